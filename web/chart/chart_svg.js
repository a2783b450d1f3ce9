// Draws a chart description (chart_description.js) as an SVG text: grid and
// labels on log axes, the lines across the plot, the points, the crossing with
// its printed numbers, the joined profile as one emphasised path over the
// lines, and the notes. Pure: text in, text out.
//
// Hooks for tests, in viewBox units: the <svg> carries data-plot-left, -top,
// -width, -height and data-log-x-min, -x-max, -y-min, -y-max; grid lines
// (line.grid.x|y.major|minor) and labels (text.tick) carry data-log; the lines
// are line.line1 and line.line2, the joined profile path.profile; .point marks
// carry data-line; the crossing is
// circle.crossing with a <title> "Crossing: <printed texts>"; notes are
// text.note.<kind>.

import { draw_grid } from "../lib/log_grid.js";
import { at, element, escape_xml, font, title } from "../lib/svg.js";

// The drawing's own units; the SVG scales to its container's width. A narrow
// container gets a narrower drawing, so that the text keeps a legible size.
const wide_width = 440;
const narrow_width = 340;
const plot_left = 64;
const plot_right_margin = 18;
const plot_height = 236;
const bottom_margin = 44;
const legend_height = 26;
const note_height = 16;
const note_left = 10;
// Widths of one character of 12-unit text, on the safe side: plain for
// wrapping notes, bold for keeping the crossing's label clear of the lines.
const char_width = 6.4;
const bold_char_width = 7;

export const colours = {
  background: "#ffffff",
  title: "#333333",
  note: "#444444",
  // Blue and orange stay apart for the common colour blindnesses; line 2 is
  // also dashed and its points square, so the lines differ in greyscale too.
  line1: "#1f5f9e",
  line2: "#c0620e",
  crossing: "#111111",
  profile: "#111111",
};
const line2_dash = "7 4";

// Splits a note into rows that fit the width.
function wrap(text, room) {
  const most = Math.max(20, Math.floor(room / char_width));
  const rows = [];
  let row = "";
  for (const word of text.split(" ")) {
    if (row && `${row} ${word}`.length > most) {
      rows.push(row);
      row = word;
    } else {
      row = row ? `${row} ${word}` : word;
    }
  }
  if (row) rows.push(row);
  return rows;
}

// The part of the endless line through a and b (log coordinates) inside the
// plot box, or null.
function clip_line(a, b, box) {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  let t0 = -Infinity;
  let t1 = Infinity;
  for (const [d, p, low, high] of [
    [dx, a.x, box.x_min, box.x_max],
    [dy, a.y, box.y_min, box.y_max],
  ]) {
    if (d === 0) continue;
    const ta = (low - p) / d;
    const tb = (high - p) / d;
    t0 = Math.max(t0, Math.min(ta, tb));
    t1 = Math.min(t1, Math.max(ta, tb));
  }
  if (!(t0 <= t1) || !Number.isFinite(t0) || !Number.isFinite(t1)) return null;
  const clamp = (v, low, high) => Math.min(high, Math.max(low, v));
  const point = (t) => ({
    x: clamp(a.x + t * dx, box.x_min, box.x_max),
    y: clamp(a.y + t * dy, box.y_min, box.y_max),
  });
  return { from: point(t0), to: point(t1) };
}

// Beside the crossing's ring, the first side (upper right, upper left, lower
// right, lower left) whose box stays in the plot and clear of what is drawn.
function place_label(cx, cy, text, area, obstacles) {
  const box_width = text.length * bold_char_width;
  const sides = [
    { dx: 10, dy: -10, anchor: "start" },
    { dx: -10, dy: -10, anchor: "end" },
    { dx: 10, dy: 20, anchor: "start" },
    { dx: -10, dy: 20, anchor: "end" },
  ];
  let best = null;
  sides.forEach((side, order) => {
    const x = cx + side.dx;
    const y = cy + side.dy;
    const left = side.anchor === "start" ? x : x - box_width;
    const box = { left: left - 2, right: left + box_width + 2, top: y - 13, bottom: y + 4 };
    let cost = order;
    if (
      box.left < area.left ||
      box.right > area.right ||
      box.top < area.top ||
      box.bottom > area.bottom
    ) {
      cost += 100;
    }
    for (const p of obstacles) {
      if (p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom) cost += 10;
    }
    if (!best || cost < best.cost) best = { x, y, anchor: side.anchor, cost };
  });
  return best;
}

// The drawing's size, the plot area, the note rows above it, and the mapping
// from log coordinates to the drawing.
function lay_out(chart, narrow) {
  const width = narrow ? narrow_width : wide_width;
  const note_rows = chart.notes.flatMap((note) =>
    wrap(note.text, width - 2 * note_left).map((text) => ({ kind: note.kind, text })),
  );
  const top = legend_height + note_height * note_rows.length + (note_rows.length ? 8 : 0);
  const box = {
    x_min: chart.x_range.min,
    x_max: chart.x_range.max,
    y_min: chart.y_range.min,
    y_max: chart.y_range.max,
  };
  const frame = {
    width,
    height: top + plot_height + bottom_margin,
    left: plot_left,
    top,
    plot_width: width - plot_left - plot_right_margin,
    plot_height,
    box,
    note_rows,
  };
  frame.px = (log_x) =>
    frame.left + (frame.plot_width * (log_x - box.x_min)) / (box.x_max - box.x_min);
  frame.py = (log_y) =>
    frame.top + (frame.plot_height * (box.y_max - log_y)) / (box.y_max - box.y_min);
  return frame;
}

// Axis titles, the legend and the notes above the plot.
function draw_words(chart, frame) {
  const srs = chart.kind === "srs";
  const words = [
    element(
      "text",
      {
        class: "axis-title x",
        x: at(frame.left + frame.plot_width / 2),
        y: frame.top + frame.plot_height + 34,
        "text-anchor": "middle",
      },
      srs ? "Natural frequency fn (Hz)" : "Frequency (Hz)",
    ),
    element(
      "text",
      {
        class: "axis-title y",
        x: 0,
        y: 0,
        "text-anchor": "middle",
        transform: `translate(15 ${at(frame.top + frame.plot_height / 2)}) rotate(-90)`,
      },
      escape_xml(srs ? "SRS (G)" : `PSD (${chart.unit})`),
    ),
  ];
  let legend_x = frame.left + frame.plot_width;
  if (chart.profile) {
    legend_x -= 80;
    words.push(
      element("line", {
        x1: legend_x,
        x2: legend_x + 22,
        y1: 13,
        y2: 13,
        stroke: colours.profile,
        "stroke-width": 4,
        "stroke-opacity": 0.45,
      }),
      element("text", { x: legend_x + 27, y: 17 }, "Profile"),
    );
  }
  for (const { line } of [...chart.lines].reverse()) {
    legend_x -= 68;
    words.push(
      element("line", {
        x1: legend_x,
        x2: legend_x + 22,
        y1: 13,
        y2: 13,
        stroke: colours[`line${line}`],
        "stroke-width": 2,
        "stroke-dasharray": line === 2 ? line2_dash : null,
      }),
      element("text", { x: legend_x + 27, y: 17 }, `Line ${line}`),
    );
  }
  frame.note_rows.forEach((row, index) => {
    words.push(
      element(
        "text",
        {
          class: `note ${row.kind}`,
          x: note_left,
          y: legend_height + note_height * index + 12,
          fill: colours.note,
        },
        escape_xml(row.text),
      ),
    );
  });
  return element("g", { "font-size": 12, fill: colours.title }, words.join(""));
}

// The lines, each across the whole plot, and the points: circles on line 1,
// squares on line 2. Everything drawn goes into obstacles, for placing the
// crossing's label.
function draw_lines_and_points(chart, frame, obstacles) {
  const log_point = (p) => ({ x: Math.log10(p.frequency), y: Math.log10(p.amplitude) });
  const drawn = [];
  for (const { line, from, to } of chart.lines) {
    const part = clip_line(log_point(from), log_point(to), frame.box);
    if (!part) continue;
    const a = { x: frame.px(part.from.x), y: frame.py(part.from.y) };
    const b = { x: frame.px(part.to.x), y: frame.py(part.to.y) };
    for (let step = 0; step <= 200; step++) {
      const t = step / 200;
      obstacles.push({ x: a.x + t * (b.x - a.x), y: a.y + t * (b.y - a.y) });
    }
    drawn.push(
      element(
        "line",
        {
          class: `line${line}`,
          x1: at(a.x),
          y1: at(a.y),
          x2: at(b.x),
          y2: at(b.y),
          stroke: colours[`line${line}`],
          "stroke-width": 2,
          "stroke-dasharray": line === 2 ? line2_dash : null,
          "stroke-linecap": "round",
        },
        title(`Line ${line}`),
      ),
    );
  }
  // The profile whose G rms the table gives: wide and translucent, so that
  // the lines it follows show through it.
  if (chart.profile) {
    const corners = chart.profile.map((p) => ({
      x: frame.px(Math.log10(p.frequency)),
      y: frame.py(Math.log10(p.amplitude)),
    }));
    corners.slice(1).forEach((b, i) => {
      const a = corners[i];
      for (let step = 0; step <= 100; step++) {
        const t = step / 100;
        obstacles.push({ x: a.x + t * (b.x - a.x), y: a.y + t * (b.y - a.y) });
      }
    });
    const d = corners.map((c, i) => `${i === 0 ? "M" : "L"}${at(c.x)} ${at(c.y)}`).join(" ");
    drawn.push(
      element(
        "path",
        {
          class: "profile",
          d,
          stroke: colours.profile,
          "stroke-width": 6,
          "stroke-opacity": 0.45,
          "stroke-linejoin": "round",
          "stroke-linecap": "round",
        },
        title("Joined profile"),
      ),
    );
  }
  const marks = chart.points.map((p) => {
    const x = frame.px(Math.log10(p.frequency));
    const y = frame.py(Math.log10(p.amplitude));
    obstacles.push({ x, y });
    // The typed values as the program wrote them: the shortest text that
    // reads back as the same value.
    const tip = title(
      `Line ${p.line}, point ${p.order}: ${p.text[0]} Hz, ${p.text[1]} ${chart.unit}`,
    );
    const common = {
      class: "point",
      "data-line": p.line,
      fill: colours[`line${p.line}`],
      stroke: colours.background,
      "stroke-width": 1,
    };
    return p.line === 1
      ? element("circle", { ...common, cx: at(x), cy: at(y), r: 4 }, tip)
      : element("rect", { ...common, x: at(x - 4), y: at(y - 4), width: 8, height: 8 }, tip);
  });
  return element("g", { fill: "none" }, drawn.join("")) + element("g", {}, marks.join(""));
}

// The crossing: a ring, with its printed numbers beside it where they hide
// nothing.
function draw_crossing(crossing, frame, obstacles) {
  const cx = frame.px(Math.log10(crossing.frequency));
  const cy = frame.py(Math.log10(crossing.amplitude));
  const area = {
    left: frame.left,
    top: frame.top,
    right: frame.left + frame.plot_width,
    bottom: frame.top + frame.plot_height,
  };
  const label = place_label(cx, cy, crossing.text, area, obstacles);
  return (
    element(
      "circle",
      {
        class: "crossing",
        cx: at(cx),
        cy: at(cy),
        r: 6,
        fill: "none",
        stroke: colours.crossing,
        "stroke-width": 2,
      },
      title(`Crossing: ${crossing.text}`),
    ) +
    element(
      "text",
      {
        class: "crossing-label",
        x: at(label.x),
        y: at(label.y),
        "text-anchor": label.anchor,
        "font-size": 12,
        "font-weight": 600,
        fill: colours.crossing,
        stroke: colours.background,
        "stroke-width": 3,
        "stroke-linejoin": "round",
        "paint-order": "stroke",
      },
      escape_xml(crossing.text),
    )
  );
}

// draw_chart(chart, { narrow }) -> the SVG text for a description, sized to
// the width of its container.
export function draw_chart(chart, { narrow = false } = {}) {
  const frame = lay_out(chart, narrow);
  const obstacles = [];
  const body =
    element("rect", {
      x: 0,
      y: 0,
      width: frame.width,
      height: frame.height,
      fill: colours.background,
    }) +
    draw_grid(chart, frame) +
    draw_words(chart, frame) +
    draw_lines_and_points(chart, frame, obstacles) +
    (chart.crossing ? draw_crossing(chart.crossing, frame, obstacles) : "");
  const what =
    (chart.lines.map((l) => `line ${l.line}`).join(" and ") || "no line") +
    (chart.profile ? ", the joined profile" : "");
  const summary =
    `${chart.kind === "srs" ? "SRS" : "PSD"} chart on log-log axes: ${what}` +
    (chart.crossing ? `, crossing at ${chart.crossing.text}` : "") +
    ["."].concat(chart.notes.map((n) => n.text)).join(" ");
  return element(
    "svg",
    {
      xmlns: "http://www.w3.org/2000/svg",
      class: "tolvamere-chart-svg",
      viewBox: `0 0 ${frame.width} ${frame.height}`,
      width: "100%",
      role: "img",
      "aria-label": summary,
      "font-family": font,
      "data-plot-left": frame.left,
      "data-plot-top": frame.top,
      "data-plot-width": frame.plot_width,
      "data-plot-height": frame.plot_height,
      "data-log-x-min": frame.box.x_min,
      "data-log-x-max": frame.box.x_max,
      "data-log-y-min": frame.box.y_min,
      "data-log-y-max": frame.box.y_max,
    },
    body,
  );
}
