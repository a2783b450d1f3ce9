// What the workbench's chart shows, as a pure function of the C++ answers:
// every profile of the chart's kind in its own style, the envelope
// emphasised with its crossings marked, the tolerance lines dashed, and the
// ranges where the checked profile leaves them. No drawing here.

import { log_points, series_ranges, write_logs } from "../lib/log_axes.js";

// A colour and a dash pattern per profile: the patterns alone tell the
// profiles apart in greyscale or for a colour-blind reader.
export const profile_styles = [
  { colour: "#1f5f9e", dash: null },
  { colour: "#c0620e", dash: "8 4" },
  { colour: "#2e7d32", dash: "2 3" },
  { colour: "#8e24aa", dash: "10 3 2 3" },
  { colour: "#b71c1c", dash: "14 4" },
  { colour: "#00727d", dash: "4 2" },
  { colour: "#5d4037", dash: "1 5" },
  { colour: "#37474f", dash: "10 3 2 3 2 3" },
  { colour: "#ad1457", dash: "6 2 1 2" },
  { colour: "#5f6a00", dash: "3 7" },
  { colour: "#283593", dash: "14 3 3 3" },
  { colour: "#6a1b9a", dash: "8 2 2 2 2 2" },
];
// The envelope as a broad grey band drawn beneath the profiles, so that a
// profile on it shows, the band beside it on either side.
export const envelope_style = { colour: "#6e7781", dash: null, width: 9, opacity: 0.4 };
// The tolerance lines each with a dash of its own, unlike any profile's.
export const tolerance_styles = {
  upper: { colour: "#444c56", dash: "7 3", width: 1.5 },
  lower: { colour: "#444c56", dash: "2 2", width: 1.5 },
};
// The envelope's series as the chart names it, of side "max" or "min".
export const envelope_name = (side) => `Envelope (${side === "min" ? "minimum" : "maximum"})`;
// The ranges where a checked profile leaves the lines, shaded.
export const exit_styles = {
  above: { fill: "#c62828", opacity: 0.14, name: "Above the tolerance lines" },
  below: { fill: "#1565c0", opacity: 0.14, name: "Below the tolerance lines" },
};

// Breakpoints as the C++ answers them, { frequencies, levels }, in log
// coordinates (log_points); the same answer gives the same points, so that
// the drawing can keep what it made of a profile that has not changed.
const logs_of = new WeakMap();
function log_points_of(answer) {
  let points = logs_of.get(answer);
  if (!points) {
    points = log_points(answer.frequencies, answer.levels);
    logs_of.set(answer, points);
  }
  return points;
}

// Breakpoints a part: a million take some 150 ms.
const points_a_part = 100000;

// prepare_points(answers, pause) -> a promise, kept once the log coordinates
// of each of `answers` ({ frequencies, levels }, or null) with more than
// points_a_part breakpoints are worked out, a part at a time after a pause()
// of its own (a promise of a moment later), so that drawing them takes no
// long task.
export async function prepare_points(answers, pause) {
  for (const answer of answers) {
    const count = answer?.frequencies?.length ?? 0;
    if (count <= points_a_part || logs_of.has(answer)) continue;
    const points = { x: new Float64Array(count), y: new Float64Array(count) };
    for (let from = 0; from < count; from += points_a_part) {
      await pause();
      const to = Math.min(from + points_a_part, count);
      write_logs(points, answer.frequencies, answer.levels, from, to);
    }
    logs_of.set(answer, points);
  }
}

// Takes {
//   kind: "psd" | "srs",
//   profiles: [{ index, name, answer }] (answer: the C++ reading),
//   envelope: null | { side, answer },
//   tolerance: null | { name, above, below, answer },
// }; returns the chart: { kind, unit, x_range, y_range, series: [{ role,
// name, points: { x, y } (log f and log a, log_points), colour, dash, width, opacity }], crossings:
// [{ x, y, text }], exits: [{ from, to, side, text }], shaded: [{ side,
// name, fill, opacity }] (the legend's entry of each side that has exits),
// notes: [text] }, or null when nothing can be drawn.
export function describe_profile_chart({ kind, profiles, envelope, tolerance }) {
  const series = [];
  const notes = [];
  const other_kind = profiles.filter((p) => p.kind !== kind && p.answer?.ok).length;
  for (const p of profiles) {
    if (p.kind !== kind || !p.answer?.ok) continue;
    series.push({
      role: "profile",
      index: p.index,
      name: p.name,
      points: log_points_of(p.answer),
      ...profile_styles[p.index % profile_styles.length],
      width: 2,
    });
  }
  if (other_kind > 0) {
    notes.push(
      `${other_kind} ${kind === "psd" ? "SRS" : "PSD"} profile${other_kind > 1 ? "s" : ""} not drawn on these axes.`,
    );
  }
  const unit = kind === "srs" ? "G" : "G²/Hz";
  const crossings = [];
  if (envelope?.answer?.ok) {
    series.push({
      role: "envelope",
      name: envelope_name(envelope.side),
      points: log_points_of(envelope.answer),
      ...envelope_style,
    });
    const { frequencies, levels } = envelope.answer;
    for (const c of envelope.answer.crossings) {
      crossings.push({
        x: Math.log10(frequencies[c.index]),
        y: Math.log10(levels[c.index]),
        text: `Crossing: ${c.frequency} Hz, ${c.level} ${unit}`,
      });
    }
  }
  const exits = [];
  if (tolerance?.answer?.ok) {
    // The dB as typed, less a sign of its own: "+3" is drawn "+3 dB", not "++3 dB".
    for (const [side, sign, db] of [
      ["upper", "+", tolerance.above.replace(/^\+/, "")],
      ["lower", "\u2212", tolerance.below.replace(/^\+/, "")],
    ]) {
      series.push({
        role: "tolerance",
        name: `${tolerance.name} ${sign}${db} dB`,
        points: log_points_of(tolerance.answer[side]),
        ...tolerance_styles[side],
      });
    }
    for (const exit of tolerance.answer.check?.exits ?? []) {
      exits.push({
        from: Math.log10(exit.from.value),
        to: Math.log10(exit.to.value),
        side: exit.side,
        text: `${exit.side === "above" ? "Above" : "Below"} the lines from ${exit.from.text} to ${exit.to.text} Hz`,
      });
    }
  }
  if (series.length === 0) return null;
  return {
    kind,
    unit,
    ...series_ranges(series),
    series,
    crossings,
    exits,
    shaded: ["above", "below"]
      .filter((side) => exits.some((e) => e.side === side))
      .map((side) => ({ side, ...exit_styles[side] })),
    notes,
  };
}
