// What the planning charts show, as pure functions of the C++ answers: the
// vibration response spectrum (exact and by Miles) and a sine
// specification's limit lines with its level and crossovers, each as a
// chart that profile_chart_svg.js draws, and either as a report figure. No
// drawing of its own here.

import { axis_range } from "../lib/log_axes.js";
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
  const xs = [];
  const ys = [];
  for (const s of series) {
    for (const [x, y] of s.points) {
      xs.push(x);
      ys.push(y);
    }
  }
  if (xs.length === 0) return null;
  return {
    kind: "psd",
    y_title,
    label,
    ring_class,
    x_range: axis_range([Math.min(...xs), Math.max(...xs)]),
    y_range: axis_range([Math.min(...ys), Math.max(...ys)]),
    series,
    crossings,
    exits: [],
    shaded: [],
    notes: [],
  };
}

const log_points = (xs, ys) =>
  xs.flatMap((x, i) => (ys[i] === null ? [] : [[Math.log10(x), Math.log10(ys[i])]]));

// Takes the spectrum of a response answer (workbench_record.h) and Q as
// typed; returns the chart, or null when there is no spectrum.
export function describe_vrs_chart(spectrum, q) {
  if (!spectrum?.ok || spectrum.fn.length === 0) return null;
  const series = [
    {
      role: "response",
      name: "Exact G rms",
      points: log_points(spectrum.fn, spectrum.grms),
      ...vrs_styles.exact,
    },
  ];
  const miles = log_points(spectrum.fn, spectrum.miles_grms);
  if (miles.length) {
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
      points: log_points(level.frequencies, level.levels),
      ...sine_styles.level,
    },
    ...lines.map((line) => ({
      role: "limit",
      name: limit_names[line.limit],
      points: log_points(line.frequencies, line.levels),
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
