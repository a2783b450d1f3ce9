// The chart as a figure for a report: above the drawing, the kind as the
// title, a legend row per line with its typed points and slope in dB/octave,
// and the crossing or why there is none. Pure: strings in, a string out.

import { report_figure } from "../lib/report_figure.js";

const line_style = {
  1: 'stroke="#1f5f9e"',
  2: 'stroke="#c0620e" stroke-dasharray="7 4"',
};

// The header's lines of text for a results description.
export function report_lines(description) {
  const unit = description.unit;
  const lines = description.lines.map((l) => {
    const points = l.points.map((p) => `(${p.frequency}, ${p.amplitude})`).join(" to ");
    const slope = l.db_per_octave === "" ? "" : `, ${l.db_per_octave} dB/octave`;
    return { line: l.line, text: `Line ${l.line}: ${points}${slope}` };
  });
  let outcome = "";
  if (description.crossing) {
    outcome = `Crossing: ${description.crossing.frequency} Hz, ${description.crossing.amplitude} ${unit}`;
  } else if (description.parallel) {
    outcome = `Parallel lines, no crossing: n1 = ${description.parallel.n1}, n2 = ${description.parallel.n2}`;
  } else if (description.no_result) {
    outcome = description.no_result;
  }
  if (description.grms !== null) outcome += `; overall ${description.grms} G rms`;
  return { title: description.title, lines, outcome };
}

// chart_svg: the standalone chart (with its viewBox); returns the report
// figure with the same width and a header above the chart, whose rows wrap
// to that width: the header grows rather than lose text.
export function report_svg(chart_svg, description) {
  const { title, lines, outcome } = report_lines(description);
  return report_figure(chart_svg, {
    title,
    lines: lines.map(({ line, text }) => ({ style: line_style[line], text })),
    outcome,
  });
}
