// What the tolerance lines and their check say, for each kind of answer: the
// page's rows and the rows a saved figure repeats.
import assert from "node:assert/strict";
import test from "node:test";

import { check_outcome } from "./tolerance_check.js";

const number = (text) => ({ value: Number(text), text, exact: text });
const lines = (check) => ({ ok: true, message: "", upper: {}, lower: {}, check });
const label = (slot) => `${slot + 1}. P${slot + 1}`;

test("the check's outcome, on the page and in a figure", () => {
  const table = [
    [
      "no reference",
      null,
      -1,
      -1,
      [["note", "Choose a profile to draw tolerance lines around it."]],
      [],
    ],
    [
      "no lines",
      { ok: false, message: "No tolerance lines: why." },
      0,
      -1,
      [["alert", "No tolerance lines: why."]],
      [],
    ],
    ["lines, nothing checked", lines(null), 0, -1, [], []],
    ["lines around the checked one itself", lines(null), 0, 0, [], []],
    [
      "no check",
      lines({ ok: false, message: "No check: why." }),
      0,
      1,
      [["alert", "No check: why."]],
      ["No check: why."],
    ],
    [
      "within",
      lines({ ok: true, message: "", from: number("20"), to: number("2000"), exits: [] }),
      0,
      1,
      [["pass", "2. P2 stays within the lines from 20 to 2000 Hz."]],
      ["2. P2 stays within the lines from 20 to 2000 Hz."],
    ],
    [
      "two exits",
      lines({
        ok: true,
        message: "",
        from: number("20"),
        to: number("2000"),
        exits: [
          { from: number("20"), to: number("29.97"), side: "above" },
          { from: number("340.5"), to: number("585.7"), side: "below" },
        ],
      }),
      0,
      1,
      [["alert", "2. P2 leaves the lines (checked from 20 to 2000 Hz):"]],
      [
        "2. P2 leaves the lines (checked from 20 to 2000 Hz):",
        "Above from 20 to 29.97 Hz",
        "Below from 340.5 to 585.7 Hz",
      ],
    ],
  ];
  for (const [name, answer, reference, checked, rows, figure] of table) {
    const outcome = check_outcome(answer, { reference, checked, label });
    assert.deepEqual(
      outcome.rows.map((r) => [r.tone, r.text]),
      rows,
      name,
    );
    assert.deepEqual(outcome.figure, figure, name);
    // The ranges listed on the page are the figure's rows after the first.
    assert.deepEqual(
      outcome.exits,
      figure.slice(1).filter((t) => /^(Above|Below)/.test(t)),
      name,
    );
  }
});
