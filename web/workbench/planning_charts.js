// What the planning charts show, as pure functions of the C++ answers: the
// vibration response spectrum (exact and by Miles) and a sine
// specification's limit lines with its level and crossovers, each as a
// chart that profile_chart_svg.js draws, and either as a report figure. No
// drawing of its own here.

import { log_points, series_ranges } from "../lib/log_axes.js";
import { report_figure } from "../lib/report_figure.js";
import { standalone_svg } from "../lib/svg.js";
import { joined_pieces, legend_swatch_svg, profile_chart_pieces } from "./profile_chart_svg.js";

export const vrs_styles = {
  exact: { colour: "#1f5f9e", dash: null, width: 2 },
  miles: { colour: "#c0620e", dash: "8 4", width: 2 },
};
export const sine_styles = {
  level: { colour: "#1f5f9e", dash: null, width: 3 },
  displacement: { colour: "#2e7d32", dash: "2 3", width: 1.5 },
  velocity: { colour: "#8e24aa", dash: "8 4", width: 1.5 },
  acceleration: { colour: "#b71c1c", dash: "10 3 2 3", width: 1.5 },
};
const limit_names = {
  displacement: "Displacement limit",
  velocity: "Velocity limit",
  acceleration: "Acceleration limit",
};

// A chart in the shape profile_chart_pieces draws, around its series.
function chart_of(series, crossings, { y_title, label, ring_class }) {
  if (series.every((s) => s.points.x.length === 0)) return null;
  return {
    kind: "psd",
    y_title,
    label,
    ring_class,
    ...series_ranges(series),
    series,
    crossings,
    exits: [],
    shaded: [],
    notes: [],
  };
}

// The points of `xs` and `ys` where ys holds a number (null where it holds
// none).
function points_of(xs, ys) {
  const kept = xs.map((_, i) => i).filter((i) => ys[i] !== null);
  return log_points(
    kept.map((i) => xs[i]),
    kept.map((i) => ys[i]),
  );
}

// Takes the spectrum of a response answer (workbench_record.h) and Q as
// typed; returns the chart, or null when there is no spectrum.
export function describe_vrs_chart(spectrum, q) {
  if (!spectrum?.ok || spectrum.fn.length === 0) return null;
  const series = [
    {
      role: "response",
      name: "Exact G rms",
      points: points_of(spectrum.fn, spectrum.grms),
      ...vrs_styles.exact,
    },
  ];
  const miles = points_of(spectrum.fn, spectrum.miles_grms);
  if (miles.x.length) {
    series.push({ role: "miles", name: "Miles G rms", points: miles, ...vrs_styles.miles });
  }
  return chart_of(series, [], {
    y_title: "Response (G rms)",
    label: `Vibration response spectrum at Q ${q}, exact and by Miles' equation, on log-log axes.`,
    ring_class: "crossover",
  });
}

// Takes a sine answer (workbench_record.h); returns the chart of its limit
// lines and level with each crossover ringed, or null when it has none.
export function describe_sine_chart(answer) {
  if (!answer?.ok) return null;
  const { lines, level } = answer.chart;
  const series = [
    {
      role: "level",
      name: "Sine level",
      points: points_of(level.frequencies, level.levels),
      ...sine_styles.level,
    },
    ...lines.map((line) => ({
      role: "limit",
      name: limit_names[line.limit],
      points: points_of(line.frequencies, line.levels),
      ...sine_styles[line.limit],
    })),
  ];
  const crossings = answer.crossovers.map((c) => ({
    x: Math.log10(c.x),
    y: Math.log10(c.y),
    text: `${c.between}: ${c.frequency} Hz${c.on_level ? "" : " (off the level)"}`,
  }));
  return chart_of(series, crossings, {
    y_title: "Acceleration peak (G)",
    label: `Sine limit lines on log-log axes, ${crossings.length} crossover${crossings.length === 1 ? "" : "s"}.`,
    ring_class: "crossover",
  });
}

// The chart as a report figure: the title, a legend row a series, the
// outcome's rows (texts the C++ made) below it.
export function planning_figure(chart, { title, outcome }) {
  const drawing = standalone_svg(joined_pieces(profile_chart_pieces(chart, { legend: false })));
  const lines = chart.series.map((entry) => ({
    swatch: (x, y, length) => legend_swatch_svg(entry, x, y, length),
    text: entry.name,
  }));
  return report_figure(drawing, { title, lines, outcome });
}
