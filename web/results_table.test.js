// The results table's description, clipboard text and CSV for a table of the
// program's records: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import { describe_results, four_digits, table_csv, table_text } from "./results_table.js";

// A record at the outcome as the program writes it. values: the eight typed
// values (those given were read); laws and profile as the program's figures.
function record({ srs, values, laws, result, profile, step = "outcome" }) {
  const value = (i) => ({ read: i < values.length, value: i < values.length ? values[i] : 0 });
  const point = (p) => ({ frequency: value(2 * p), amplitude: value(2 * p + 1) });
  return {
    step,
    kind: { read: true, number: srs ? 1 : 2, srs },
    lines: [
      [point(0), point(1)],
      [point(2), point(3)],
    ],
    laws,
    result,
    profile,
  };
}
const law = (n, db_per_octave, coefficient) => ({ n, db_per_octave, coefficient });
const text = (n1, n2, fn, amplitude) => ({
  n1: n1.padStart(8),
  n2: n2.padStart(8),
  fn: fn.padStart(8),
  amplitude: amplitude.padStart(8),
});

const srs = record({
  srs: true,
  values: [10, 9.44194, 80, 75, 80, 75, 2000, 75],
  laws: [law(0.99658, 6.0001, 0.9576), law(0, 0, 75)],
  result: {
    parallel: false,
    n1: 0.99658,
    n2: 0,
    fn: 80,
    amplitude: 75,
    text: text("0.9966", "0", "80", "75"),
  },
  profile: {
    status: "joined",
    breakpoints: [
      [10, 9.44194],
      [80, 75],
      [2000, 75],
    ],
    slopes: [0.99658, 0],
    grms: null,
  },
});
const psd = record({
  srs: false,
  values: [20, 0.01, 80, 0.04, 80, 0.04, 350, 0.04],
  laws: [law(1, 3.0103, 0.0005), law(0, 0, 0.04)],
  result: {
    parallel: false,
    n1: 1,
    n2: 0,
    fn: 80,
    amplitude: 0.04,
    text: text("1", "0", "80", "0.04"),
  },
  profile: {
    status: "joined",
    breakpoints: [
      [20, 0.01],
      [80, 0.04],
      [350, 0.04],
    ],
    slopes: [1, 0],
    grms: Math.sqrt(1.5 + 10.8),
  },
});

test("the examples: crossing as printed, slopes, profile, GRMS", () => {
  const s = describe_results(srs);
  assert.equal(s.title, "Shock response spectrum (SRS)");
  assert.deepEqual(s.crossing, { frequency: "80", amplitude: "75" });
  assert.equal(s.lines[0].db_per_octave, "6.000");
  assert.deepEqual(s.lines[0].points[0], { frequency: "10", amplitude: "9.44194" });
  assert.equal(s.grms, null);
  const p = describe_results(psd);
  assert.equal(p.lines[0].db_per_octave, "3.010");
  assert.deepEqual(
    p.breakpoints.map((b) => [b.frequency, b.amplitude]),
    [
      ["20.00", "0.01000"],
      ["80.00", "0.04000"],
      ["350.0", "0.04000"],
    ],
  );
  assert.equal(p.grms, "3.507");
  assert.equal(p.profile_note, null);
  assert.equal(p.no_result, null);
});

test("the clipboard text: a header, then frequency TAB amplitude per breakpoint", () => {
  assert.equal(
    table_text(describe_results(psd)),
    "Frequency (Hz)\tAmplitude (G\u00b2/Hz)\n20.00\t0.01000\n80.00\t0.04000\n350.0\t0.04000\n",
  );
  const csv = table_csv(describe_results(psd));
  assert.match(csv, /^Kind,Power spectral density \(PSD\)\r\n/);
  assert.match(csv, /\r\nLine 1 slope \(dB\/octave\),3\.010\r\n/);
  assert.match(csv, /\r\n"Crossing \(Hz, G²\/Hz\)",80,0\.04\r\n/);
  assert.match(csv, /\r\nOverall \(G rms\),3\.507\r\n$/);
  // A cell with a comma is quoted.
  assert.match(csv, /\r\n"Line 1 a = c\*f\^n, c",0\.0005000\r\n/);
  const outside = { ...psd, profile: { status: "outside_band", breakpoints: [], grms: null } };
  assert.match(table_csv(describe_results(outside)), /\r\nNo profile: the lines cross outside/);
});

// Each row: a record, then the crossing, the parallel texts, the profile note
// and the no-result text expected.
const none = (reason) => [null, null, null, reason];
const table = [
  [
    "parallel",
    {
      ...srs,
      result: { ...srs.result, parallel: true, text: text("1", "1", "", "") },
      profile: { status: "parallel", breakpoints: [], slopes: [1, 1], grms: null },
    },
    [null, { n1: "1", n2: "1" }, "No profile: the lines are parallel, so they do not cross.", null],
  ],
  [
    "crossing outside the band",
    { ...srs, profile: { status: "outside_band", breakpoints: [], slopes: [0, 0], grms: null } },
    [
      { frequency: "80", amplitude: "75" },
      null,
      "No profile: the lines cross outside the typed frequency band.",
      null,
    ],
  ],
  [
    "off log axes: the printed numbers are not a result",
    { ...srs, profile: { status: "off_log_axes", breakpoints: [], slopes: [0, 0], grms: null } },
    none(/cannot sit on log axes/),
  ],
  [
    "a value not read",
    record({
      srs: true,
      values: [10, 9.44194, 80],
      laws: [null, null],
      result: srs.result,
      profile: null,
    }),
    none(/not every value was read/),
  ],
];

for (const [name, rec, [crossing, parallel, note, no_result]] of table) {
  test(`no full result: ${name}`, () => {
    const d = describe_results(rec);
    assert.deepEqual(d.crossing, crossing);
    assert.deepEqual(d.parallel, parallel);
    assert.equal(d.profile_note, note);
    assert.deepEqual(d.breakpoints, []);
    assert.equal(d.grms, null);
    if (no_result) {
      assert.match(d.no_result, no_result);
      assert.equal(d.has_result, false);
      // The typed values remain; no law is shown.
      assert.equal(d.lines[0].points[0].frequency, "10");
      assert.equal(d.lines[0].n, "");
      assert.doesNotMatch(table_csv(d), /Crossing|slope/);
    } else {
      assert.equal(d.no_result, null);
    }
  });
}

test("before the outcome and before the kind", () => {
  assert.equal(describe_results({ step: "kind", kind: { read: false } }), null);
  const d = describe_results({ ...srs, step: "coordinate", result: null, profile: null });
  assert.equal(d.crossing, null);
  assert.equal(d.no_result, null);
  assert.equal(d.lines[1].points[1].amplitude, "75");
});

test("four significant digits, and non-finite values by name", () => {
  assert.deepEqual([1234567, 0.000123456, 6, "Infinity", "NaN"].map(four_digits), [
    "1.235e+6",
    "0.0001235",
    "6.000",
    "Infinity",
    "NaN",
  ]);
});
