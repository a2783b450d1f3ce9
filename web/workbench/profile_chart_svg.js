// Draws the workbench's chart (profile_chart.js) as an SVG text: the log
// grid of the calculator's chart, the ranges where a checked profile leaves
// its tolerance lines shaded, every series as one path (the envelope's band
// beneath the profiles), the envelope's crossings ringed, and a legend below
// the axes that names every drawn thing and wraps rather than clips (or none,
// for a report whose header holds the legend). Pure: data in, text out.
//
// Hooks for tests: paths carry class series and data-role, data-name; rings
// are circle.envelope-crossing; shaded ranges rect.exit with data-side.

import { draw_grid, grid_colours } from "../lib/log_grid.js";
import { at, element, escape_xml, font, title } from "../lib/svg.js";
import { exit_styles } from "./profile_chart.js";

const wide_width = 560;
const narrow_width = 340;
const plot_left = 64;
const plot_right = 18;
const plot_top = 12;
const plot_height = 280;
const axis_room = 44;
const legend_row = 18;
const legend_swatch = 30;
// One character of 12-unit text, on the safe side.
const char_width = 7;

// A name cut to `most` characters around an ellipsis, keeping its start (a
// profile's number) and its end (a tolerance line's dB). The full name stays
// on the series' path and in the drawing's label.
function shortened(name, most) {
  const chars = Array.from(name);
  if (chars.length <= most) return name;
  const tail = Math.floor((most - 1) / 2);
  return `${chars.slice(0, most - 1 - tail).join("")}\u2026${chars.slice(-tail).join("")}`;
}

// Each series' path, by its points, while the axes and the size stay: an
// edit changes one profile and the envelope, not the rest.
const paths = new WeakMap();

// A series' path through `points` (log coordinates) on `frame`. A series
// of more points than four a quarter of a unit across the plot (a measured
// spectrum of many thousand rows) is drawn through the first, the lowest,
// the highest and the last point of each quarter unit, in their order: the
// same line to the eye, and a path the browser reads in a few milliseconds
// rather than tens.
const columns_per_unit = 4;
export function path_text(points, frame) {
  const { x, y } = points;
  const count = x.length;
  const point = (i) => `${at(frame.px(x[i]))} ${at(frame.py(y[i]))}`;
  if (count <= 4 * Math.ceil(frame.plot_width * columns_per_unit)) {
    return Array.from(x, (_, i) => `${i === 0 ? "M" : "L"}${point(i)}`).join("");
  }
  // One pass, each point placed once: a million points in a few
  // milliseconds.
  const kept = [];
  let from = 0;
  let from_x = frame.px(x[0]);
  while (from < count) {
    const column = Math.floor(from_x * columns_per_unit);
    let to = from + 1;
    let low = from;
    let high = from;
    let low_y = frame.py(y[from]);
    let high_y = low_y;
    while (to < count) {
      from_x = frame.px(x[to]);
      if (Math.floor(from_x * columns_per_unit) !== column) break;
      const py = frame.py(y[to]);
      if (py < low_y) {
        low = to;
        low_y = py;
      }
      if (py > high_y) {
        high = to;
        high_y = py;
      }
      to++;
    }
    for (const i of [...new Set([from, low, high, to - 1])].sort((a, b) => a - b)) {
      kept.push(`${kept.length === 0 ? "M" : "L"}${point(i)}`);
    }
    from = to;
  }
  return kept.join("");
}

// The legend's entries placed in rows across `width`; a name too long for a
// row of its own is shortened, so that no text runs off the drawing.
function lay_out_legend(entries, width) {
  const most = Math.floor((width - 8 - plot_left - legend_swatch - 8 - 16) / char_width);
  const placed = [];
  let x = plot_left;
  let row = 0;
  for (const entry of entries) {
    const label = shortened(entry.name, most);
    const room = legend_swatch + 8 + Array.from(label).length * char_width + 16;
    if (x > plot_left && x + room > width - 8) {
      row += 1;
      x = plot_left;
    }
    placed.push({ ...entry, label, x, row });
    x += room;
  }
  return { placed, rows: entries.length ? row + 1 : 0 };
}

// A legend's swatch at (x, y): the series' line, or a shaded range's patch.
export function legend_swatch_svg(entry, x, y, length) {
  if (entry.fill) {
    return element("rect", {
      class: "swatch",
      x,
      y: y - 6,
      width: length,
      height: 12,
      fill: entry.fill,
      "fill-opacity": entry.opacity,
      stroke: entry.fill,
      "stroke-opacity": 0.5,
    });
  }
  return element("line", {
    x1: x,
    x2: x + length,
    y1: y,
    y2: y,
    stroke: entry.colour,
    "stroke-width": Math.min(entry.width, 8),
    "stroke-opacity": entry.opacity,
    "stroke-dasharray": entry.dash,
  });
}

// The series in the order they are drawn: the envelope's band first, beneath.
const drawing_order = (series) => [
  ...series.filter((s) => s.role === "envelope"),
  ...series.filter((s) => s.role !== "envelope"),
];

// profile_chart_pieces(chart, { narrow, legend }) -> the SVG text in pieces,
// { fixed, layers }: fixed texts with a layer between each two, the layers
// being each series' path data, in the order they are drawn (drawing_order),
// and then the crossings' rings. A page whose fixed texts stay the same
// changes only the layers.
export function profile_chart_pieces(chart, { narrow = false, legend: with_legend = true } = {}) {
  const width = narrow ? narrow_width : wide_width;
  const notes = chart.notes;
  // The notes above the plot, clear of the top tick label, which rises
  // above the frame.
  const top = plot_top + notes.length * 16 + (notes.length ? 8 : 0);
  const frame = {
    left: plot_left,
    top,
    plot_width: width - plot_left - plot_right,
    plot_height,
  };
  const { x_range, y_range } = chart;
  frame.px = (x) =>
    frame.left + (frame.plot_width * (x - x_range.min)) / (x_range.max - x_range.min);
  frame.py = (y) =>
    frame.top + (frame.plot_height * (y_range.max - y)) / (y_range.max - y_range.min);
  const legend = with_legend
    ? lay_out_legend([...chart.series, ...chart.shaded], width)
    : { placed: [], rows: 0 };
  const legend_top = top + plot_height + axis_room;
  const height = legend_top + legend.rows * legend_row + 8;

  const parts = [element("rect", { x: 0, y: 0, width, height, fill: grid_colours.background })];
  parts.push(draw_grid(chart, frame));
  for (const exit of chart.exits) {
    const x1 = frame.px(Math.max(exit.from, x_range.min));
    const x2 = frame.px(Math.min(exit.to, x_range.max));
    parts.push(
      element(
        "rect",
        {
          class: "exit",
          "data-side": exit.side,
          x: at(x1),
          y: frame.top,
          width: at(Math.max(x2 - x1, 1)),
          height: frame.plot_height,
          fill: exit_styles[exit.side].fill,
          "fill-opacity": exit_styles[exit.side].opacity,
        },
        title(exit.text),
      ),
    );
  }
  const mapping = `${width} ${x_range.min} ${x_range.max} ${y_range.min} ${y_range.max} ${top}`;
  for (const s of drawing_order(chart.series)) {
    let d = paths.get(s.points);
    if (d?.mapping !== mapping) {
      d = { mapping, text: path_text(s.points, frame) };
      paths.set(s.points, d);
    }
    // The path as `<path d="` + its d + the rest: the d is a layer of its own.
    const rest = element(
      "path",
      {
        class: "series",
        "data-role": s.role,
        "data-name": s.name,
        fill: "none",
        stroke: s.colour,
        "stroke-width": s.width,
        "stroke-dasharray": s.dash,
        "stroke-opacity": s.opacity,
        "stroke-linejoin": "round",
      },
      title(s.name),
    ).slice("<path".length);
    parts.push('<path d="', { layer: d.text }, `"${rest}`);
  }
  const rings = [];
  for (const c of chart.crossings) {
    rings.push(
      element(
        "circle",
        {
          class: chart.ring_class ?? "envelope-crossing",
          cx: at(frame.px(c.x)),
          cy: at(frame.py(c.y)),
          r: 5,
          fill: "#ffffff",
          stroke: "#111111",
          "stroke-width": 2,
        },
        title(c.text),
      ),
    );
  }
  const words = [
    element(
      "text",
      {
        x: at(frame.left + frame.plot_width / 2),
        y: top + plot_height + 34,
        "text-anchor": "middle",
      },
      "Frequency (Hz)",
    ),
    element(
      "text",
      {
        x: 14,
        y: at(top + plot_height / 2),
        "text-anchor": "middle",
        transform: `rotate(-90 14 ${at(top + plot_height / 2)})`,
      },
      escape_xml(chart.y_title ?? (chart.kind === "srs" ? "SRS (G)" : "PSD (G²/Hz)")),
    ),
  ];
  notes.forEach((note, i) => {
    words.push(
      element("text", { class: "note", x: 10, y: plot_top + 16 * i + 12 }, escape_xml(note)),
    );
  });
  for (const entry of legend.placed) {
    const y = legend_top + entry.row * legend_row + 8;
    words.push(
      legend_swatch_svg(entry, entry.x, y - 4, legend_swatch),
      element(
        "text",
        { class: "legend", x: entry.x + legend_swatch + 6, y },
        escape_xml(entry.label),
      ),
    );
  }
  parts.push('<g class="crossings">', { layer: rings.join("") }, "</g>");
  parts.push(element("g", { "font-size": 12, fill: grid_colours.title }, words.join("")));
  const names = chart.series.map((s) => s.name).join(", ");
  const svg = element(
    "svg",
    {
      xmlns: "http://www.w3.org/2000/svg",
      class: "tolvamere-chart-svg",
      viewBox: `0 0 ${width} ${height}`,
      width: "100%",
      role: "img",
      "aria-label":
        chart.label ??
        `Profiles on log-log axes: ${names}.${chart.crossings.length ? ` ${chart.crossings.length} envelope crossing${chart.crossings.length > 1 ? "s" : ""}.` : ""}`,
      "font-family": font,
      "data-log-x-min": x_range.min,
      "data-log-x-max": x_range.max,
    },
    "",
  );
  // The text in pieces: fixed texts between layers.
  const fixed = [svg.slice(0, -"</svg>".length)];
  const layers = [];
  for (const part of [...parts, "</svg>"]) {
    if (typeof part === "string") {
      fixed[fixed.length - 1] += part;
    } else {
      layers.push(part.layer);
      fixed.push("");
    }
  }
  return { fixed, layers };
}

// The SVG text of pieces (profile_chart_pieces).
export const joined_pieces = ({ fixed, layers }) =>
  fixed.map((text, i) => (i < layers.length ? text + layers[i] : text)).join("");

// profile_chart_svg(chart, { narrow }) -> the SVG text.
export const profile_chart_svg = (chart, options) =>
  joined_pieces(profile_chart_pieces(chart, options));
