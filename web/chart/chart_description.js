// What the chart shows, as a pure function of the program's record: the axes,
// the lines and points that were read and can sit on log axes, the crossing as
// the terminal printed it, and the notes. No DOM here; chart_svg.js draws it.

import { axis_range } from "../lib/log_axes.js";

// A value of the record as a double: numbers, or "Infinity", "-Infinity",
// "NaN" for what JSON cannot hold.
const number = (n) => Number(n);

const loggable = (v) => Number.isFinite(v) && v > 0;

// A point whose two values were both read, as doubles with the program's
// texts; null otherwise.
function read_point(point) {
  if (!point?.frequency?.read || !point?.amplitude?.read) return null;
  return {
    frequency: number(point.frequency.value),
    amplitude: number(point.amplitude.value),
    text: [point.frequency.text, point.amplitude.text],
  };
}

// A point that can sit on log axes.
const drawable = (p) => p !== null && loggable(p.frequency) && loggable(p.amplitude);

// The printed "%8.4g" text without its padding.
const printed = (text) => String(text ?? "").trim();

// describe_chart(record) -> null when there is nothing to draw, else
//   { kind: "srs" | "psd", unit,
//     lines: [{ line: 1 | 2, from, to }]   each point { frequency, amplitude },
//     points: [{ line, order: 1 | 2, frequency, amplitude, text }],
//     profile: null | [{ frequency, amplitude }]  the joined profile's breakpoints,
//     crossing: null | { frequency, amplitude, text },
//     notes: [{ kind: "parallel", text }],
//     x_range, y_range: { min, max } as log10 }
// There is a chart only once a line has both its points read. A line is
// drawn when both its points can sit on log axes with two distinct
// frequencies; a point when both its values were read and can sit there. The
// joined profile is drawn when the program joined the lines. The crossing is
// marked when the program printed one with finite positive values and both
// lines are drawn, labelled with the printed texts: a crossing printed from
// values not read, or from a line off log axes, stands for no two lines, and
// the page names the causes instead. The parallel note appears when the
// program printed the parallel error from eight values read.
export function describe_chart(record) {
  const kind = record?.kind?.srs ? "srs" : "psd";
  const unit = kind === "srs" ? "G" : "G\u00b2/Hz";
  const typed = [0, 1].map((l) => [0, 1].map((o) => read_point(record?.lines?.[l]?.[o])));
  if (!typed.some(([from, to]) => from !== null && to !== null)) return null;

  const points = [];
  const lines = [];
  typed.forEach(([from, to], index) => {
    const line = index + 1;
    [from, to].forEach((p, o) => {
      if (drawable(p)) points.push({ line, order: o + 1, ...p });
    });
    if (drawable(from) && drawable(to) && from.frequency !== to.frequency) {
      lines.push({ line, from, to });
    }
  });

  const result = record?.result ?? null;
  let crossing = null;
  const notes = [];
  const all_read = typed.flat().every((p) => p !== null);
  if (result?.parallel && all_read) {
    const text = `Parallel lines, no crossing: n1 = ${printed(result.text?.n1)}, n2 = ${printed(result.text?.n2)}`;
    notes.push({ kind: "parallel", text });
  } else if (
    result &&
    !result.parallel &&
    lines.length === 2 &&
    loggable(number(result.fn)) &&
    loggable(number(result.amplitude))
  ) {
    crossing = {
      frequency: number(result.fn),
      amplitude: number(result.amplitude),
      text: `${printed(result.text?.fn)} Hz, ${printed(result.text?.amplitude)} ${unit}`,
    };
  }
  const joined = record?.profile?.status === "joined" && lines.length === 2;
  const profile = joined
    ? record.profile.breakpoints.map((b) => ({
        frequency: number(b.frequency.value),
        amplitude: number(b.amplitude.value),
      }))
    : null;

  if (lines.length === 0 && crossing === null && notes.length === 0) return null;

  // The axes hold every point shown, the crossing and the profile; around
  // 1 Hz and 1 G when there is only a note.
  const shown = [...points, ...(crossing ? [crossing] : []), ...(profile ?? [])];
  if (shown.length === 0) shown.push({ frequency: 1, amplitude: 1 });
  const x_range = axis_range(shown.map((p) => Math.log10(p.frequency)));
  const y_range = axis_range(shown.map((p) => Math.log10(p.amplitude)));
  return { kind, unit, lines, points, profile, crossing, notes, x_range, y_range };
}
