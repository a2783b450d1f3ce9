// The program's record as the page receives it (see page_record.h), built for
// the module tables from the values a test names. The browser tests check it
// against the records the real program hands the page.

// A double as the record holds it: a number, or for what JSON has no number
// for, the name Number() reads.
const json_number = (v) => (Number.isFinite(v) ? v : String(v));

// A computed number: its value, its four-digit text and its exact text.
export const shown = (value, text, exact = String(value)) => ({
  value: json_number(value),
  text,
  exact,
});

// make_record({ step, coordinate, kind, kind_stop, values, stops, ends,
//               result, printed, laws, profile }) -> a record.
//   values: up to eight numbers in typed order (f1, a1, f2, a2, f3, a3, f4,
//     a4); null, or a value left out at the end, was not read (and is 0);
//     a read value's text is the shortest form JavaScript writes.
//   stops, ends: per coordinate, where reading stopped (null when all of it
//     was read) and where its reads ended.
//   result: null, or { n1, n2, fn, amplitude, parallel } with printed, the
//     four "%8.4g" texts, unpadded (padded here as the terminal pads them).
//   laws: two entries, null or { n, db_per_octave, coefficient } texts.
//   profile: null, or { status, breakpoints: [[frequency, amplitude]] of
//     shown(...), grms: shown(...) or null, table: the profile file's text or null }.
export function make_record({
  step = "outcome",
  coordinate,
  kind = 2,
  kind_stop = null,
  values = [],
  stops = [],
  ends = [],
  result = null,
  printed = { n1: "", n2: "", fn: "", amplitude: "" },
  laws = [null, null],
  profile = null,
}) {
  const value = (i) => {
    const read = i < values.length && values[i] !== null;
    const v = read ? values[i] : 0;
    return { read, value: json_number(v), text: read ? String(v) : null };
  };
  const point = (c) => ({
    frequency: value(2 * c),
    amplitude: value(2 * c + 1),
    stopped_at: stops[c] ?? null,
    ended_at: ends[c] ?? 0,
  });
  const record = {
    step,
    kind: { read: kind_stop === null, number: kind, stopped_at: kind_stop, srs: kind === 1 },
    lines: [
      [point(0), point(1)],
      [point(2), point(3)],
    ],
    result: result && {
      parallel: Boolean(result.parallel),
      n1: json_number(result.n1),
      n2: json_number(result.n2),
      fn: json_number(result.fn),
      amplitude: json_number(result.amplitude),
      text: Object.fromEntries(
        ["n1", "n2", "fn", "amplitude"].map((name) => [name, printed[name].padStart(8)]),
      ),
    },
    laws,
    profile: profile && {
      status: profile.status,
      breakpoints: (profile.breakpoints ?? []).map(([frequency, amplitude]) => ({
        frequency,
        amplitude,
      })),
      grms: profile.grms ?? null,
      table: profile.table ?? null,
    },
  };
  if (coordinate !== undefined) record.coordinate = coordinate;
  return record;
}
