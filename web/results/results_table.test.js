// The results table's description, clipboard text and CSV for a table of the
// program's records: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import { describe_results, table_csv, table_text } from "./results_table.js";
import { make_record, shown } from "../tests/test_record.js";

const law = (n, db_per_octave, coefficient) => ({ n, db_per_octave, coefficient });

// The two examples at their outcome, with the program's texts.
const srs = make_record({
  kind: 1,
  values: [10, 9.44194, 80, 75, 80, 75, 2000, 75],
  laws: [law("0.9966", "6", "0.9576"), law("0", "0", "75")],
  result: { parallel: false, n1: 0.99658, n2: 0, fn: 80, amplitude: 75 },
  printed: { n1: "0.9966", n2: "0", fn: "80", amplitude: "75" },
  profile: {
    status: "joined",
    breakpoints: [
      [shown(10, "10"), shown(9.44194, "9.442")],
      [shown(80, "80"), shown(75, "75")],
      [shown(2000, "2000"), shown(75, "75")],
    ],
    grms: null,
  },
});
const psd = make_record({
  kind: 2,
  values: [20, 0.01, 80, 0.04, 80, 0.04, 350, 0.04],
  laws: [law("1", "3.01", "5e-04"), law("0", "0", "0.04")],
  result: { parallel: false, n1: 1, n2: 0, fn: 80, amplitude: 0.04 },
  printed: { n1: "1", n2: "0", fn: "80", amplitude: "0.04" },
  profile: {
    status: "joined",
    breakpoints: [
      [shown(20, "20"), shown(0.01, "0.01")],
      [shown(80, "80"), shown(0.04000000000000001, "0.04")],
      [shown(350, "350"), shown(0.04, "0.04")],
    ],
    grms: shown(3.5071355833500366, "3.507"),
    table: "Frequency (Hz),PSD (G^2/Hz)\n20,0.01\n80,0.04000000000000001\n350,0.04\n",
  },
});

test("the examples: crossing as printed, slopes, profile, G rms, all as the program wrote them", () => {
  const s = describe_results(srs);
  assert.equal(s.title, "Shock response spectrum (SRS)");
  assert.deepEqual(s.crossing, { frequency: "80", amplitude: "75" });
  assert.equal(s.lines[0].db_per_octave, "6");
  assert.deepEqual(s.lines[0].points[0], { frequency: "10 Hz", amplitude: "9.44194 G" });
  assert.equal(s.grms, null);
  const p = describe_results(psd);
  assert.equal(p.lines[0].db_per_octave, "3.01");
  assert.equal(p.lines[0].coefficient, "5e-04");
  assert.deepEqual(
    p.breakpoints.map((b) => [b.frequency, b.amplitude]),
    [
      ["20", "0.01"],
      ["80", "0.04"],
      ["350", "0.04"],
    ],
  );
  assert.equal(p.grms, "3.507");
  assert.equal(p.profile_note, null);
  assert.equal(p.no_result, null);
});

test("the clipboard and the CSV: an ASCII header, then every digit of each breakpoint", () => {
  assert.equal(
    table_text(describe_results(psd)),
    "Frequency (Hz)\tPSD (G^2/Hz)\n20\t0.01\n80\t0.04000000000000001\n350\t0.04\n",
  );
  // The program's file, as it wrote it.
  assert.equal(describe_results(psd).table, psd.profile.table);
  assert.equal(
    table_csv(describe_results(psd)),
    "Frequency (Hz),PSD (G^2/Hz)\n20,0.01\n80,0.04000000000000001\n350,0.04\n",
  );
  // Without a profile, the typed points that were read, with the file's line ends.
  const outside = { ...psd, profile: { status: "outside_band", breakpoints: [], grms: null } };
  assert.equal(
    table_csv(describe_results(outside)),
    "Frequency (Hz),PSD (G^2/Hz)\n20,0.01\n80,0.04\n80,0.04\n350,0.04\n",
  );
});

// Each row: a record, then the crossing, the parallel texts, the profile note
// and the no-result text expected.
const none = (reason) => [null, null, null, reason];
const no_profile = (status) => ({ status, breakpoints: [], grms: null });
const table = [
  [
    "parallel",
    {
      ...srs,
      result: { ...srs.result, parallel: true, text: { ...srs.result.text, n2: "       1" } },
      profile: no_profile("parallel"),
    },
    [
      null,
      { n1: "0.9966", n2: "1" },
      "No profile: the lines are parallel, so they do not cross.",
      null,
    ],
  ],
  [
    "crossing outside the band",
    { ...srs, profile: no_profile("outside_band") },
    [
      { frequency: "80", amplitude: "75" },
      null,
      "No profile: the lines cross outside the typed frequency band.",
      null,
    ],
  ],
  [
    "both lines about the same middle frequency",
    { ...srs, profile: no_profile("ambiguous_order") },
    [
      { frequency: "80", amplitude: "75" },
      null,
      "No profile: both lines span the same middle frequency, so neither comes first.",
      null,
    ],
  ],
  [
    "off log axes: the printed numbers are not a result",
    { ...srs, profile: no_profile("off_log_axes") },
    none(/cannot sit on log axes/),
  ],
  [
    "a value not read",
    make_record({
      kind: 1,
      values: [10, 9.44194, 80],
      result: srs.result,
      printed: { n1: "2", n2: "nan", fn: "nan", amplitude: "nan" },
      profile: no_profile("parallel"),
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
      // The typed values remain; no law is shown.
      assert.equal(d.lines[0].points[0].frequency, "10 Hz");
      assert.equal(d.lines[0].n, "");
    } else {
      assert.equal(d.no_result, null);
    }
  });
}

test("before the outcome and before the kind; no unit after a value not read", () => {
  assert.equal(describe_results({ step: "kind", kind: { read: false } }), null);
  const d = describe_results({ ...srs, step: "coordinate", result: null, profile: null });
  assert.equal(d.crossing, null);
  assert.equal(d.no_result, null);
  assert.equal(d.lines[1].points[1].amplitude, "75 G");
  const partial = describe_results(make_record({ step: "coordinate", values: [20, 0.01, 80] }));
  assert.deepEqual(partial.lines[0].points[1], { frequency: "80 Hz", amplitude: "not read" });
  assert.deepEqual(partial.lines[1].points[0], { frequency: "not read", amplitude: "not read" });
});
