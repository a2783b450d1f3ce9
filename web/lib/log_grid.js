// The log grid of a chart: grid lines, frame and tick labels over a plot's
// frame, for the calculator's chart and the workbench's alike.

import { log_ticks } from "./log_axes.js";
import { at, element, escape_xml } from "./svg.js";

export const grid_colours = {
  background: "#ffffff",
  frame: "#8a8a8a",
  major: "#d4d4d4",
  minor: "#ededed",
  tick: "#555555",
  title: "#333333",
};

// Grid lines (minor first, so that the decade lines lie on top), frame and
// tick labels.
// Takes the chart's { x_range, y_range } and the frame { left, top,
// plot_width, plot_height, px, py }; returns the SVG text.
export function draw_grid(chart, frame) {
  const axes = [
    { name: "x", ticks: log_ticks(chart.x_range, frame.plot_width, "x") },
    { name: "y", ticks: log_ticks(chart.y_range, frame.plot_height, "y") },
  ];
  const grid = [];
  const labels = [];
  for (const major of [false, true]) {
    for (const axis of axes) {
      for (const t of axis.ticks.filter((tick) => tick.major === major)) {
        const common = {
          class: `grid ${axis.name} ${major ? "major" : "minor"}`,
          "data-value": t.value,
          "data-log": t.log,
        };
        const place =
          axis.name === "x"
            ? {
                x1: at(frame.px(t.log)),
                x2: at(frame.px(t.log)),
                y1: frame.top,
                y2: frame.top + frame.plot_height,
              }
            : {
                x1: frame.left,
                x2: frame.left + frame.plot_width,
                y1: at(frame.py(t.log)),
                y2: at(frame.py(t.log)),
              };
        grid.push(
          element("line", {
            ...common,
            ...place,
            stroke: major ? grid_colours.major : grid_colours.minor,
          }),
        );
      }
    }
  }
  for (const axis of axes) {
    for (const t of axis.ticks.filter((tick) => tick.label)) {
      const place =
        axis.name === "x"
          ? {
              x: at(frame.px(t.log)),
              y: frame.top + frame.plot_height + 15,
              "text-anchor": "middle",
            }
          : { x: frame.left - 6, y: at(frame.py(t.log) + 4), "text-anchor": "end" };
      labels.push(
        element(
          "text",
          { class: `tick ${axis.name}`, "data-log": t.log, ...place },
          escape_xml(t.label),
        ),
      );
    }
  }
  return (
    element("g", { "shape-rendering": "crispEdges", "stroke-width": 1 }, grid.join("")) +
    element("rect", {
      class: "frame",
      x: frame.left,
      y: frame.top,
      width: frame.plot_width,
      height: frame.plot_height,
      fill: "none",
      stroke: grid_colours.frame,
      "shape-rendering": "crispEdges",
    }) +
    element("g", { "font-size": 11, fill: grid_colours.tick }, labels.join(""))
  );
}
