// The chart in the page: draws each record's description into its element,
// redraws when the element crosses between wide and narrow, and saves the
// drawing as an SVG file.

import { describe_chart } from "./chart_description.js";
import { draw_chart, standalone_svg } from "./chart_svg.js";

// Below this width the narrow drawing keeps its text at about its nominal size.
const narrow_below = 420;

export function mount_chart(container) {
  const document = container.ownerDocument;
  const figure = document.createElement("div");
  const note = document.createElement("p");
  note.className = "tolvamere-chart-note";
  note.hidden = true;
  const save = document.createElement("button");
  save.type = "button";
  save.className = "tolvamere-chart-save";
  save.textContent = "Save as SVG";
  save.hidden = true;
  container.append(figure, note, save);

  let chart = null;
  let ended = false;
  let svg = null;
  let narrow = null;
  const is_narrow = () => container.clientWidth > 0 && container.clientWidth < narrow_below;

  function draw() {
    narrow = is_narrow();
    svg = chart ? draw_chart(chart, { narrow }) : null;
    figure.innerHTML = svg ?? "";
    save.hidden = svg === null;
    // After the outcome, a run that gave nothing to draw says so.
    note.hidden = svg !== null || !ended;
    note.textContent =
      "No chart: no line, crossing or parallel lines to draw from the values read.";
  }

  save.addEventListener("click", () => {
    if (svg === null) return;
    const url = URL.createObjectURL(new Blob([standalone_svg(svg)], { type: "image/svg+xml" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = "tolvamere-chart.svg";
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  });

  // The page's layout moves the chart beside or below the terminal.
  new ResizeObserver(() => {
    if (chart && is_narrow() !== narrow) draw();
  }).observe(container);

  return {
    show(record) {
      chart = describe_chart(record);
      ended = record.step === "outcome";
      draw();
    },
  };
}
