// The workbench's state on tables of pasted rows, profile files and links: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import {
  decode_fragment,
  empty_state,
  encode_fragment,
  fill_rows,
  new_profile,
  pasted_rows,
  planning_defaults,
  profile_file,
  profile_limit,
} from "./workbench_state.js";

test("a paste is rows when a tab or a line break is inside it, else one cell's text", () => {
  // Each row: the pasted text, then whether it fills the table.
  const table = [
    ["1,5", false],
    // A spreadsheet copies one cell with a line break after it.
    ["1,5\r\n", false],
    ["  +3 dB/oct ", false],
    ["20,0.01", false],
    ["20\t0.01", true],
    ["20\t0.01\r\n", true],
    ["\t0.04\t3\n", true],
    // A spreadsheet's row whose frequency is open: the level goes in its
    // own cell.
    ["\t0.04\r\n", true],
    ["\n\n", false],
    ["20,0.01\n80,0.04", true],
    ["20,0.01\r80,0.04", true],
    ["", false],
  ];
  for (const [text, rows] of table) {
    assert.equal(pasted_rows(text), rows, JSON.stringify(text));
  }
});

test("rows pasted into the middle overwrite and extend, leaving the old rows alone", () => {
  const rows = [
    ["10", "1", ""],
    ["20", "2", ""],
    ["30", "3", ""],
  ];
  const before = structuredClone(rows);
  const pasted = [
    ["21", "2.1", ""],
    ["31", "", "3"],
    ["41", "4.1", ""],
  ];
  const next = fill_rows(rows, 1, pasted);
  assert.deepEqual(next, [["10", "1", ""], ...pasted]);
  assert.deepEqual(rows, before);
  // The new rows share no arrays with either input: editing a cell of one
  // must not change another.
  next[0][0] = "x";
  next[1][0] = "y";
  assert.equal(rows[0][0], "10");
  assert.equal(pasted[0][0], "21");

  // A short paste at the top leaves the rows below it.
  assert.deepEqual(fill_rows(rows, 0, [["5", "0.5", ""]]), [["5", "0.5", ""], ...before.slice(1)]);
});

test("a profile file has the kind's heading, no blank rows, and two cells where no slope", () => {
  const rows = [
    ["20", "0.01", ""],
    [" ", "", "  "],
    ["80", "0.04", "+3"],
    ["", "0.04", " "],
    ["", "", ""],
  ];
  const psd = profile_file({ name: "Axis Z, 2 h", kind: "psd", rows });
  assert.equal(
    psd,
    "# Axis Z, 2 h\nFrequency (Hz),PSD (G^2/Hz),Slope (dB/octave)\n20,0.01\n80,0.04,+3\n,0.04\n",
  );
  const srs = profile_file({ name: "Shock", kind: "srs", rows: [["100", "10", ""]] });
  assert.equal(srs, "# Shock\nFrequency (Hz),SRS (G),Slope (dB/octave)\n100,10\n");
  // A name of several lines stays one comment: its second line is no header.
  const named = profile_file({ name: "Axis Z\r\nrun 2\nHz,G", kind: "psd", rows });
  assert.equal(named.split("\n")[0], "# Axis Z run 2 Hz,G");
  assert.equal(named.split("\n")[1], "Frequency (Hz),PSD (G^2/Hz),Slope (dB/octave)");
});

// A workbench with everything a link has to carry.
function full_state() {
  const profiles = Array.from({ length: profile_limit }, (_, i) =>
    new_profile(i, [
      [String(20 + i), "0.01", ""],
      ["80", "", "+3"],
      ["2000", "0.01", "-6"],
    ]),
  );
  profiles[0].name = "Prüfstand 3, Achse Z";
  profiles[1].name = "振動試験 — 軸 X";
  profiles[2].name = 'Shock "A", 1/2 sine 🚀';
  profiles[3].name = "";
  profiles[4].kind = "srs";
  profiles[4].rows = [
    ["100", "10", ""],
    ["", "", ""],
  ];
  profiles[5].rows = [];
  const planning = planning_defaults();
  planning.shaker = { ...planning.shaker, mass: "110lb", force: "5 kN", rolloff: "24" };
  planning.sine.measure = "peak";
  planning.compress.to_time = "10min";
  return {
    profiles,
    chosen: profile_limit - 1,
    envelope: { side: "min", members: [0, 7, profile_limit - 1] },
    tolerance: { reference: 2, checked: 6, above: "+3", below: "1.5" },
    units: "imperial",
    sigma: "2.5",
    planning,
  };
}

test("a state read back from its link is the same state", () => {
  const long = structuredClone(empty_state());
  // A name from a long file name, a long cell from a paste and long texts
  // typed into the settings: the page writes them, so it must read them.
  long.profiles[0].name = `${"Random vibration, category 24 ".repeat(8)}é`;
  long.profiles[0].rows[0] = ["1".repeat(300), "0.01", ""];
  long.tolerance.above = "3".repeat(60);
  long.sigma = " 3 ".repeat(20);
  // Thousands of rows: more bytes than one conversion step of the encoder.
  const big = structuredClone(empty_state());
  big.profiles[0].rows = Array.from({ length: 3000 }, (_, i) => [`${i + 1}`, "0.0123", "−"]);

  for (const [name, state] of [
    ["the empty workbench", empty_state()],
    ["twelve profiles, names beyond ASCII, SRS, envelope and tolerance", full_state()],
    ["long texts", long],
    ["thousands of rows", big],
  ]) {
    const fragment = encode_fragment(state);
    assert.match(fragment, /^work=[A-Za-z0-9_-]+$/, name);
    assert.deepEqual(decode_fragment(fragment), { state }, name);
  }
});

// The fragment for any value, encoded independently of the module.
const fragment_of = (value) =>
  `work=${Buffer.from(typeof value === "string" ? value : JSON.stringify(value)).toString("base64url")}`;

// The saved form of a small workbench of two profiles, changed by `change`.
function saved(change = () => {}) {
  const value = {
    v: 1,
    profiles: [new_profile(0), { ...new_profile(1), kind: "srs" }],
    chosen: 1,
    envelope: { side: "max", members: [0, 1] },
    tolerance: { reference: 0, checked: 1, above: "3", below: "3" },
    units: "metric",
    sigma: "3",
  };
  change(value);
  return value;
}

test("a damaged link gives an error that says the workbench starts empty, never a state", () => {
  const whole = encode_fragment(full_state());
  assert.ok(decode_fragment(fragment_of(saved())).state, "the unchanged fixture reads");
  // Each row: the fragment, then a pattern the reason in the error matches.
  const table = [
    ["not base64url", "work=abc$def", /not readable/],
    ["standard base64 with padding", "work=ab+/cd==", /not readable/],
    ["nothing after the marker", "work=", /not readable/],
    [
      "truncated to a length base64 never has",
      whole.slice(0, "work=".length + 4 * 40 + 1),
      /not readable/,
    ],
    ["truncated", whole.slice(0, -7), /not readable/],
    [
      "cut inside a UTF-8 character",
      `work=${Buffer.from([0x22, 0xc3]).toString("base64url")}`,
      /not readable/,
    ],
    ["valid base64 of text that is not JSON", fragment_of("hello, workbench"), /not readable/],
    ["JSON null", fragment_of("null"), /not readable/],
    ["a JSON array", fragment_of([]), /fields/],
    ["a JSON number", fragment_of(1), /fields/],
    ["an unknown field", fragment_of(saved((s) => (s.colour = "red"))), /fields/],
    ["a missing field", fragment_of(saved((s) => delete s.sigma)), /fields/],
    ["a later version", fragment_of(saved((s) => (s.v = 2))), /version 2, not 1/],
    ["a version as text", fragment_of(saved((s) => (s.v = "1"))), /version is not a number/],
    ["no profiles", fragment_of(saved((s) => (s.profiles = []))), /1 to 12 profiles/],
    [
      "more profiles than the workbench holds",
      fragment_of(
        saved((s) => (s.profiles = Array.from({ length: 13 }, (_, i) => new_profile(i)))),
      ),
      /1 to 12 profiles/,
    ],
    [
      "a row of two cells",
      fragment_of(saved((s) => (s.profiles[1].rows = [["10", "1"]]))),
      /profile 2 /,
    ],
    [
      "a cell that is a number",
      fragment_of(saved((s) => (s.profiles[0].rows[0][0] = 10))),
      /profile 1 /,
    ],
    [
      "a cell that is null",
      fragment_of(saved((s) => (s.profiles[1].rows[1][2] = null))),
      /profile 2 /,
    ],
    [
      "rows that are not a list",
      fragment_of(saved((s) => (s.profiles[0].rows = "10,1"))),
      /profile 1 /,
    ],
    ["an unknown kind", fragment_of(saved((s) => (s.profiles[0].kind = "sine"))), /profile 1 /],
    ["a name that is a number", fragment_of(saved((s) => (s.profiles[1].name = 2))), /profile 2 /],
    [
      "a profile with another field",
      fragment_of(saved((s) => (s.profiles[0].colour = "red"))),
      /profile 1 /,
    ],
    ["the chosen index out of range", fragment_of(saved((s) => (s.chosen = 2))), /chosen/],
    ["the chosen index -1", fragment_of(saved((s) => (s.chosen = -1))), /chosen/],
    ["the chosen index as text", fragment_of(saved((s) => (s.chosen = "0"))), /chosen/],
    ["a member out of range", fragment_of(saved((s) => (s.envelope.members = [0, 2]))), /envelope/],
    ["a member repeated", fragment_of(saved((s) => (s.envelope.members = [1, 1]))), /envelope/],
    ["a member -1", fragment_of(saved((s) => (s.envelope.members = [-1]))), /envelope/],
    ["a member not whole", fragment_of(saved((s) => (s.envelope.members = [0.5]))), /envelope/],
    ["an unknown side", fragment_of(saved((s) => (s.envelope.side = "both"))), /envelope/],
    [
      "a reference out of range",
      fragment_of(saved((s) => (s.tolerance.reference = 2))),
      /tolerance/,
    ],
    [
      "a checked index below -1",
      fragment_of(saved((s) => (s.tolerance.checked = -2))),
      /tolerance/,
    ],
    ["a tolerance as a number", fragment_of(saved((s) => (s.tolerance.above = 3))), /tolerance/],
    ["unknown units", fragment_of(saved((s) => (s.units = "si"))), /units/],
    ["a sigma multiple as a number", fragment_of(saved((s) => (s.sigma = 3))), /sigma/],
    ["planning as text", fragment_of(saved((s) => (s.planning = "shaker"))), /planning/],
    [
      "a planning panel missing",
      fragment_of(saved((s) => (s.planning = { ...planning_defaults(), sine: undefined }))),
      /planning/,
    ],
    [
      "a planning field missing",
      fragment_of(
        saved((s) => ((s.planning = planning_defaults()), delete s.planning.shaker.mass)),
      ),
      /planning/,
    ],
    [
      "a planning field as a number",
      fragment_of(saved((s) => ((s.planning = planning_defaults()), (s.planning.response.q = 10)))),
      /planning/,
    ],
  ];
  for (const [name, fragment, pattern] of table) {
    const got = decode_fragment(fragment);
    assert.deepEqual(Object.keys(got), ["error"], name);
    assert.match(
      got.error,
      /^The link's saved workbench is damaged \(.+\), so the workbench starts empty\.$/,
      name,
    );
    assert.match(got.error, pattern, name);
  }
  // JSON.parse makes "__proto__" an own field, which is not the workbench's.
  const polluted = `{"__proto__":{"chosen":0},${JSON.stringify(saved()).slice(1)}`;
  assert.match(decode_fragment(fragment_of(polluted)).error, /fields/);
});

test("a link written before the planning panels loads, with their fields as they start", () => {
  const old = saved();
  const { state } = decode_fragment(fragment_of(old));
  assert.deepEqual(state.planning, planning_defaults());
  assert.deepEqual(state.profiles, old.profiles);
  // And the planning fields typed come back from a new link.
  const typed = saved((s) => (s.planning = planning_defaults()));
  typed.planning.shaker.mass = "110lb";
  typed.planning.sine.measure = "peak";
  assert.equal(decode_fragment(fragment_of(typed)).state.planning.shaker.mass, "110lb");
  assert.equal(decode_fragment(fragment_of(typed)).state.planning.sine.measure, "peak");
});

test("a fragment that is not the workbench's is no state and no error", () => {
  for (const fragment of ["", "chart", "work", "Work=e30", "workbench", "top"]) {
    assert.deepEqual(decode_fragment(fragment), { state: null }, fragment);
  }
});
