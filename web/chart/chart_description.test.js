// What the chart shows for a table of the program's records: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import { describe_chart } from "./chart_description.js";
import { make_record, shown } from "../tests/test_record.js";

// A record as the program writes it, from make_record. values: up to eight
// numbers in typed order (f1, a1, f2, a2, f3, a3, f4, a4); those given were
// read, the rest are 0 and unread. result: null, or [n1, n2, fn, amplitude,
// parallel], each printed number as p(value, text).
function record({ kind = 1, values = [], result = null, step, profile = null }) {
  let outcome = null;
  let printed;
  if (result) {
    const [n1, n2, fn, amplitude, parallel = false] = result;
    outcome = { n1: n1.value, n2: n2.value, fn: fn.value, amplitude: amplitude.value, parallel };
    printed = { n1: n1.text, n2: n2.text, fn: fn.text, amplitude: amplitude.text };
  }
  return make_record({
    step: step ?? (result ? "outcome" : "coordinate"),
    kind,
    values,
    result: outcome,
    printed,
    profile,
  });
}
// A printed number: its value and the terminal's text.
const p = (value, text) => ({ value, text });

const srs_example = [10, 1, 100, 100, 20, 25, 200, 25];
const srs_result = [p(2, "2"), p(0, "0"), p(50, "50"), p(25, "25")];

// Each row: a record, then the lines drawn (by number), the points marked (as
// "line.order"), the crossing's label (or null) and the notes' kinds; null for
// no chart at all.
const table = [
  ["nothing read", record({ values: [] }), null],
  ["the kind alone", { ...record({ values: [] }), step: "kind", lines: undefined }, null],
  ["one point", record({ values: [10, 1] }), null],
  ["line 1", record({ values: [10, 1, 100, 100] }), [[1], ["1.1", "1.2"], null, []]],
  [
    "line 1 and a frequency",
    record({ values: [10, 1, 100, 100, 20] }),
    [[1], ["1.1", "1.2"], null, []],
  ],
  [
    "three points",
    record({ values: srs_example.slice(0, 6) }),
    [[1], ["1.1", "1.2", "2.1"], null, []],
  ],
  [
    "both lines, before the outcome",
    record({ values: srs_example }),
    [[1, 2], ["1.1", "1.2", "2.1", "2.2"], null, []],
  ],
  [
    "the SRS example",
    record({ values: srs_example, result: srs_result }),
    [[1, 2], ["1.1", "1.2", "2.1", "2.2"], "50 Hz, 25 G", []],
  ],
  [
    "a PSD: the unit is G\u00b2/Hz",
    record({
      kind: 2,
      values: [20, 0.01, 80, 0.04, 150, 0.04, 200, 0.04],
      result: [p(1, "1"), p(0, "0"), p(80, "80"), p(0.04, "0.04")],
    }),
    [[1, 2], ["1.1", "1.2", "2.1", "2.2"], "80 Hz, 0.04 G\u00b2/Hz", []],
  ],
  [
    // A failed whole number then decimals: the coordinates come from ".5" on.
    ".5 10 1 100 100 20 25 200 25 at the kind prompt",
    record({
      kind: 0,
      values: [0.5, 10, 1, 100, 100, 20, 25, 200],
      result: [p(0.5, "0.5"), p(-0.5229, "-0.5229"), p(3.3598, "3.36"), p(5606.2, "5606")],
    }),
    [[1, 2], ["1.1", "1.2", "2.1", "2.2"], "3.36 Hz, 5606 G\u00b2/Hz", []],
  ],
  [
    // Reading stopped in the middle of line 2: its values were never read, and
    // the program still printed a crossing of line 1 with the unread zeros.
    "a failure in the middle of a coordinate",
    record({
      values: [10, 1, 100, 100, 20],
      result: [p(2, "2"), p(NaN, "nan"), p(NaN, "nan"), p(NaN, "nan")],
    }),
    [[1], ["1.1", "1.2"], null, []],
  ],
  [
    "a printed crossing from values not read is not marked",
    record({
      values: [10, 1, 100],
      result: [p(2, "2"), p(0, "0"), p(1e-200, "1e-200"), p(3e5, "3e+05")],
    }),
    null,
  ],
  [
    // The last amplitude typed as 0: all read, the terminal prints 1 Hz 0.01 G,
    // but line 2 cannot sit on log axes.
    "a printed crossing with a line off log axes is not marked",
    record({
      kind: 1,
      values: [10, 1, 100, 100, 20, 25, 200, 0],
      result: [p(2, "2"), p(-Infinity, "-inf"), p(1, "1"), p(0.01, "0.01")],
    }),
    [[1], ["1.1", "1.2", "2.1"], null, []],
  ],
  [
    "parallel lines: both drawn, the note with the printed slopes",
    record({
      values: [10, 1, 100, 10, 20, 5, 200, 50],
      result: [p(1, "1"), p(1, "1"), p(0, "0"), p(0, "0"), true],
    }),
    [[1, 2], ["1.1", "1.2", "2.1", "2.2"], null, ["parallel"]],
  ],
  [
    "the parallel error with nothing to draw still gets its note",
    record({
      values: [50, 1, 50, 1, 0, 0, 0, 0],
      result: [p(NaN, "-nan"), p(NaN, "-nan"), p(0, "0"), p(0, "0"), true],
    }),
    [[], ["1.1", "1.2"], null, ["parallel"]],
  ],
  [
    // The parallel error is about values never read: nothing to draw.
    "letters at the kind prompt: nothing read, no chart",
    record({
      kind: 0,
      values: [],
      result: [p(NaN, "-nan"), p(NaN, "-nan"), p(0, "0"), p(0, "0"), true],
    }),
    null,
  ],
  [
    "the end of input after line 1: the line, and no parallel note about unread values",
    record({
      values: [10, 1, 100, 10],
      result: [p(1, "1"), p(NaN, "nan"), p(0, "0"), p(0, "0"), true],
    }),
    [[1], ["1.1", "1.2"], null, []],
  ],
  [
    "a vertical line is not drawn; its points are, and the printed crossing is not marked",
    record({
      values: [50, 1, 50, 100, 20, 25, 200, 25],
      result: [p(Infinity, "inf"), p(0, "0"), p(50, "50"), p(25, "25")],
    }),
    [[2], ["1.1", "1.2", "2.1", "2.2"], null, []],
  ],
  [
    "values off log axes: no line, no point, no crossing",
    record({
      values: [0, 1, 100, -5, 20, Infinity, 200, 25],
      result: [p(-Infinity, "-inf"), p(NaN, "nan"), p(0, "0"), p(NaN, "nan")],
    }),
    null,
  ],
  [
    "a crossing at infinity is not marked",
    record({
      values: srs_example,
      result: [p(2, "2"), p(0, "0"), p(Infinity, "inf"), p(25, "25")],
    }),
    [[1, 2], ["1.1", "1.2", "2.1", "2.2"], null, []],
  ],
];

test("what the chart shows for each record", () => {
  for (const [name, given, expected] of table) {
    const chart = describe_chart(given);
    if (expected === null) {
      assert.equal(chart, null, name);
      continue;
    }
    const [lines, points, crossing, notes] = expected;
    assert.deepEqual(
      [
        chart.lines.map((l) => l.line),
        chart.points.map((q) => `${q.line}.${q.order}`),
        chart.crossing?.text ?? null,
        chart.notes.map((n) => n.kind),
      ],
      [lines, points, crossing, notes],
      name,
    );
    // The axes hold every point and the crossing, each off the frame.
    const shown = chart.crossing ? [...chart.points, chart.crossing] : chart.points;
    for (const q of shown) {
      const [x, y] = [Math.log10(q.frequency), Math.log10(q.amplitude)];
      assert.ok(x > chart.x_range.min && x < chart.x_range.max, `${name}: x ${x} outside the axis`);
      assert.ok(y > chart.y_range.min && y < chart.y_range.max, `${name}: y ${y} outside the axis`);
    }
  }
});

test("the numbers shown are the record's: printed texts, and the doubles that were read", () => {
  const odd = record({
    values: [0.1, 3e-7, 1e5, 123456789, 2, 5, 20, 5],
    result: [p(1.5, "1.5"), p(0, "0"), p(12345.678, "1.235e+04"), p(0.000123, "0.000123")],
  });
  const chart = describe_chart(odd);
  assert.deepEqual(chart.crossing, {
    frequency: 12345.678,
    amplitude: 0.000123,
    text: "1.235e+04 Hz, 0.000123 G",
  });
  assert.deepEqual(
    chart.points.map((q) => [q.frequency, q.amplitude, ...q.text]),
    [
      [0.1, 3e-7, "0.1", "3e-7"],
      [1e5, 123456789, "100000", "123456789"],
      [2, 5, "2", "5"],
      [20, 5, "20", "5"],
    ],
  );

  const parallel = describe_chart(
    record({
      values: [10, 1, 100, 10, 20, 5, 200, 50],
      result: [p(1, "1"), p(1.00005, "1"), p(0, "0"), p(0, "0"), true],
    }),
  );
  assert.equal(parallel.notes[0].text, "Parallel lines, no crossing: n1 = 1, n2 = 1");
});

// A rising knee: flat, then a line that rises through the crossing. The
// profile drawn is the program's, and the axes hold all of it.
test("the joined profile is drawn from the program's breakpoints, and only when joined", () => {
  const knee = {
    kind: 2,
    values: [20, 0.01, 100, 0.01, 200, 0.02, 1000, 0.1],
    result: [p(0, "0"), p(1, "1"), p(100, "100"), p(0.01, "0.01")],
  };
  const breakpoints = [
    [shown(20, "20"), shown(0.01, "0.01")],
    [shown(100, "100"), shown(0.01, "0.01")],
    [shown(1000, "1000"), shown(0.1, "0.1")],
  ];
  const chart = describe_chart(
    record({ ...knee, profile: { status: "joined", breakpoints, grms: shown(7.09, "7.09") } }),
  );
  assert.deepEqual(chart.profile, [
    { frequency: 20, amplitude: 0.01 },
    { frequency: 100, amplitude: 0.01 },
    { frequency: 1000, amplitude: 0.1 },
  ]);
  for (const q of chart.profile) {
    assert.ok(Math.log10(q.frequency) > chart.x_range.min);
    assert.ok(Math.log10(q.amplitude) < chart.y_range.max);
  }
  for (const status of ["outside_band", "ambiguous_order", "parallel", "off_log_axes"]) {
    assert.equal(describe_chart(record({ ...knee, profile: { status } })).profile, null, status);
  }
});
