// The work's links and stored form, written and read back, on tables of
// states and damaged links: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import {
  decode_fragment,
  decode_stored,
  encode_fragment,
  link_limit,
  new_key,
  place_of,
  saved_text,
  saved_text_in_parts,
  stored_fragment,
} from "./work_link.js";
import { empty_state, new_profile, planning_defaults, profile_limit } from "./workbench_state.js";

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
    title: "Qualification, Z axis — 2 profiles",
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
    [
      "a title as a number",
      fragment_of(saved((s) => ((s.planning = planning_defaults()), (s.title = 3)))),
      /title/,
    ],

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

test("work saved before the planning panels loads, with their fields as they start", () => {
  const old = saved();
  const { state } = decode_fragment(fragment_of(old));
  assert.deepEqual(state.planning, planning_defaults());
  // Nor had it a figure title: the drawn profiles' names stand for it.
  assert.equal(state.title, "");
  assert.deepEqual(state.profiles, old.profiles);
  assert.deepEqual(
    decode_stored(JSON.stringify(old), "abcdefgh1234").state.planning,
    planning_defaults(),
  );
  // The fields typed come back.
  const typed = saved((s) => (s.planning = planning_defaults()));
  typed.planning.shaker.mass = "110lb";
  typed.planning.sine.measure = "peak";
  const read = decode_fragment(fragment_of(typed)).state.planning;
  assert.equal(read.shaker.mass, "110lb");
  assert.equal(read.sine.measure, "peak");
});

test("a fragment that is not the workbench's is no state and no error", () => {
  for (const fragment of ["", "chart", "work", "Work=e30", "workbench", "top"]) {
    assert.deepEqual(decode_fragment(fragment), { state: null }, fragment);
  }
});

test("the work goes in the link while its fragment fits in 32 KB, else to the storage", () => {
  // A state whose fragment grows with its name, from the independent
  // encoding: the longest name whose link fits, and one character more.
  const named = (name) => {
    const state = structuredClone(empty_state());
    state.profiles[0].name = name;
    return state;
  };
  const fits = (name) => fragment_of(JSON.parse(saved_text(named(name)))).length <= link_limit;
  let longest = 0;
  while (fits("a".repeat(longest + 1))) longest++;
  assert.ok(longest > 20000, "the search found no boundary");
  // Each row: the case, the state, then whether it is stored.
  const table = [
    ["the empty workbench", empty_state(), false],
    ["the longest name that fits", named("a".repeat(longest)), false],
    ["one character more", named("a".repeat(longest + 1)), true],
    // Few characters, but three bytes of UTF-8 each: too long once encoded.
    ["a name of 9000 CJK characters", named("振".repeat(9000)), true],
    [
      "3000 rows",
      {
        ...empty_state(),
        profiles: [
          new_profile(
            0,
            Array.from({ length: 3000 }, (_, i) => [`${i}`, "0.01", ""]),
          ),
        ],
      },
      true,
    ],
  ];
  for (const [name, state, stored] of table) {
    const place = place_of(saved_text(state));
    if (stored) {
      assert.deepEqual(place, { stored: true }, name);
    } else {
      assert.equal(place.link, encode_fragment(state), name);
      assert.deepEqual(decode_fragment(place.link), { state }, name);
    }
  }
});

test("a link that names stored work gives its key; a damaged key or stored text an error", () => {
  let seed = 7;
  const bytes = (n) =>
    Uint8Array.from({ length: n }, () => (seed = (seed * 75 + 74) % 65537) & 255);
  const key = new_key(bytes);
  assert.match(key, /^[a-z0-9]{16}$/);
  assert.notEqual(new_key(bytes), key);
  assert.deepEqual(decode_fragment(stored_fragment(key)), { key });
  for (const fragment of ["stored=", "stored=ABCDEFGHIJ", "stored=abc", "stored=abcdefgh/ij"]) {
    assert.match(
      decode_fragment(fragment).error,
      /^The link's saved workbench is damaged \(its storage key is not one\), so the workbench starts empty\.$/,
      fragment,
    );
  }

  const state = full_state();
  assert.deepEqual(decode_stored(saved_text(state), key), { state });
  for (const [name, text] of [
    ["nothing stored as text", undefined],
    ["not JSON", "{"],
    ["a later version", JSON.stringify(saved((s) => (s.v = 2)))],
  ]) {
    assert.match(
      decode_stored(text, key).error,
      new RegExp(
        `^The workbench kept in this browser as stored=${key} is damaged \\(.+\\), so the workbench starts empty\\.$`,
      ),
      name,
    );
  }
});

test("the saved form made in parts is the saved form, pausing between its parts", async () => {
  const big = structuredClone(full_state());
  big.profiles[1].rows = Array.from({ length: 1001 }, (_, i) => [`${i + 1}`, "0.0123", "−"]);
  // A name that holds what the parts are put in place of, and a profile of
  // no rows between two of many.
  big.profiles[2].name = '"rows":[] and {"rows":[]}';
  big.profiles[3].rows = Array.from({ length: 250 }, (_, i) => [`${i}`, "", "+3"]);
  // Each row: the state, the rows a part, then the pauses (one before each
  // part of a profile after its first).
  const table = [
    [empty_state(), 20000, 0],
    // Ten profiles of three rows, one of two, one of none.
    [full_state(), 2, 10],
    // 1001 rows in eleven parts, 250 in three, the rest in one each.
    [big, 100, 10 + 2],
  ];
  for (const [state, part, pauses] of table) {
    let paused = 0;
    const pieces = await saved_text_in_parts(state, async () => paused++, part);
    assert.equal(pieces.join(""), saved_text(state));
    assert.equal(paused, pauses);
    // As the storage keeps it: each piece a Blob as it is made.
    const blobs = await saved_text_in_parts(
      state,
      async () => {},
      part,
      (text) => new Blob([text]),
    );
    assert.equal(await new Blob(blobs).text(), saved_text(state));
  }
});
