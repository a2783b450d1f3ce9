// Tables for what the page says about an outcome from bad input: the causes
// named for each case, the heading above them, and the quoted text.
import assert from "node:assert/strict";
import { test } from "node:test";

import { causes_heading, input_causes, text_at } from "./input_causes.js";
import { make_record } from "../tests/test_record.js";

const bytes = (text) => new TextEncoder().encode(text);

// A record at the outcome, from make_record: `values` the eight numbers in
// typing order, null for a value not read; `stops` where each coordinate's
// read stopped (null when all of it was read), `ends` where its reads ended.
const record = ({ kind = 1, kind_stop = null, values, stops = [], ends = [] }) =>
  make_record({
    kind,
    kind_stop,
    values,
    stops,
    ends,
    result: { parallel: false, n1: 0, n2: 0, fn: 1, amplitude: 0.01 },
  });

const comma = (value, text) =>
  `read as ${value}: reading stopped at \`${text}\`, ` +
  "since the program takes a point, not a comma, as the decimal mark";

test("the causes of each bad input, by where they lie", () => {
  const table = [
    {
      // Printed 1 Hz 0.01 G.
      name: "an amplitude of 0",
      typed: "1\n10 1\n100 100\n20 25\n200 0\n",
      record: record({ values: [10, 1, 100, 100, 20, 25, 200, 0] }),
      causes: ["line 2, second amplitude: 0"],
    },
    {
      // The same printed outcome: the value left out stays 0.
      name: "the last value left out",
      typed: "1\n10 1\n100 100\n20 25\n200",
      record: record({
        values: [10, 1, 100, 100, 20, 25, 200, null],
        stops: [null, null, null, 24],
      }),
      causes: ["line 2, second amplitude: not read (the input ended)"],
    },
    {
      // A decimal comma: "0,04" reads as 0, printed 1 Hz 0.0005 G^2/Hz.
      name: "a decimal comma in the last amplitude",
      typed: "2\n20 0.01\n80 0.04\n150 0.04\n350 0,04\n",
      record: record({
        kind: 2,
        values: [20, 0.01, 80, 0.04, 150, 0.04, 350, 0],
        ends: [9, 17, 26, 32],
      }),
      causes: [`line 2, second amplitude: ${comma(0, ",04")}`],
    },
    {
      // A decimal comma earlier: the reads stop at ",04" from there on.
      name: "a decimal comma in line 2's first amplitude",
      typed: "2\n20 0.01\n80 0.04\n350 0,04\n200 0.04\n",
      record: record({
        kind: 2,
        values: [20, 0.01, 80, 0.04, 350, 0, null, null],
        stops: [null, null, null, 23],
        ends: [9, 17, 23, 23],
      }),
      causes: [
        `line 2, first amplitude: ${comma(0, ",04")}`,
        "line 2, second frequency: not read (the text stopped at `,04`)",
        "line 2, second amplitude: not read (the text stopped at `,04`)",
      ],
    },
    {
      // A comma in a frequency: 350 is read, and its amplitude is not.
      name: "a decimal comma in a frequency",
      typed: "1 10 1 100 100 20 25 350,5 25",
      record: record({
        values: [10, 1, 100, 100, 20, 25, 350, null],
        stops: [null, null, null, 24],
        ends: [6, 14, 20, 24],
      }),
      causes: [
        `line 2, second frequency: ${comma(350, ",5")}`,
        "line 2, second amplitude: not read (the text stopped at `,5`)",
      ],
    },
    {
      // A comma after a blank is no decimal comma: only what was not read.
      name: "a comma on its own",
      typed: "1 10 1 100 100 20 25 350 ,5",
      record: record({
        values: [10, 1, 100, 100, 20, 25, 350, null],
        stops: [null, null, null, 25],
        ends: [6, 14, 20, 25],
      }),
      causes: ["line 2, second amplitude: not read (the text stopped at `,5`)"],
    },
    {
      name: "a negative frequency",
      typed: "1\n-10 1\n100 100\n20 25\n200 25\n",
      record: record({ values: [-10, 1, 100, 100, 20, 25, 200, 25] }),
      causes: ["line 1, first frequency: negative (-10)"],
    },
    {
      name: "an infinite value and a negative infinite one",
      typed: "1 1e400 1 100 100 20 -1e400 200 25",
      record: record({
        values: ["Infinity", 1, 100, 100, 20, "-Infinity", 200, 25],
      }),
      causes: [
        "line 1, first frequency: infinite",
        "line 2, first amplitude: negative and infinite",
      ],
    },
    {
      name: "two equal frequencies on one line",
      typed: "1\n10 1\n10 100\n20 25\n200 25\n",
      record: record({ values: [10, 1, 10, 100, 20, 25, 200, 25] }),
      causes: ["line 1: both frequencies are 10, so it has no slope"],
    },
    {
      // Letters at the kind: every read stops on them.
      name: "letters at the kind",
      typed: "abc\n",
      record: record({
        kind: 0,
        kind_stop: 0,
        values: [null, null, null, null, null, null, null, null],
        stops: [0, 0, 0, 0],
      }),
      causes: [
        "kind of spectrum: not read (the text stopped at `abc`), taken as PSD",
        ...["line 1", "line 2"].flatMap((line) =>
          ["first", "second"].flatMap((c) =>
            ["frequency", "amplitude"].map(
              (v) => `${line}, ${c} ${v}: not read (the text stopped at \`abc\`)`,
            ),
          ),
        ),
      ],
    },
    {
      name: "a kind that is neither 1 nor 2, good lines",
      typed: "3 10 1 100 100 20 25 200 25",
      record: record({ kind: 3, values: [10, 1, 100, 100, 20, 25, 200, 25] }),
      causes: ["kind of spectrum: 3, taken as PSD"],
    },
    {
      name: "good input",
      typed: "1 10 1 100 100 20 25 200 25\n",
      record: record({ values: [10, 1, 100, 100, 20, 25, 200, 25] }),
      causes: [],
    },
  ];
  for (const c of table) {
    assert.deepEqual(input_causes(c.record, bytes(c.typed)), c.causes, c.name);
  }
});

test("no causes before the outcome", () => {
  const early = { ...record({ values: [0, 0, 0, 0, 0, 0, 0, 0] }), step: "kind", result: null };
  assert.deepEqual(input_causes(early, bytes("")), []);
});

test("the heading says what the causes spoil", () => {
  const bad = record({ values: [10, 1, 100, 100, 20, 25, 200, 0] });
  const causes = input_causes(bad, bytes(""));
  assert.equal(
    causes_heading(bad, causes),
    "The printed crossing does not stand for two lines on log axes:",
  );
  const parallel = { ...bad, result: { ...bad.result, parallel: true } };
  assert.equal(
    causes_heading(parallel, causes),
    "The printed slopes do not stand for two lines on log axes:",
  );
  assert.equal(
    causes_heading(bad, ["kind of spectrum: 3, taken as PSD"]),
    "The printed result reads the input as PSD:",
  );
  assert.equal(causes_heading(bad, []), null);
});

test("the quoted text: up to the next blank, cut when long, null at the end", () => {
  const table = [
    ["350 0,04\n", 5, ",04"],
    ["x  \t\n", 1, null],
    ["abc", 3, null],
    ["  ab\tcd", 0, "ab"],
    ["2 m²/s", 2, "m²/s"],
    [`${"z".repeat(40)} more`, 0, `${"z".repeat(24)}…`],
    [`${"z".repeat(24)} more`, 0, "z".repeat(24)],
  ];
  for (const [typed, at, text] of table) assert.equal(text_at(bytes(typed), at), text, typed);
});
