// The chart in the page: draws each record's description into its element,
// redraws when the element crosses between wide and narrow, and saves the
// drawing as an SVG or PNG file that stands alone in a report.

import { describe_chart } from "./chart_description.js";
import { draw_chart } from "./chart_svg.js";
import { standalone_svg } from "../lib/svg.js";
import { download, download_png } from "../lib/download.js";
import { report_svg } from "./report_svg.js";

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
  const save_png = save.cloneNode();
  save_png.textContent = "Save as PNG";
  container.append(figure, note, save, save_png);

  let chart = null;
  let ended = false;
  let svg = null;
  let results = null;
  let narrow = null;
  const is_narrow = () => container.clientWidth > 0 && container.clientWidth < narrow_below;

  function draw() {
    narrow = is_narrow();
    svg = chart ? draw_chart(chart, { narrow }) : null;
    figure.innerHTML = svg ?? "";
    save.hidden = svg === null;
    save_png.hidden = svg === null;
    // After the outcome, a run that gave nothing to draw says so.
    note.hidden = svg !== null || !ended;
    note.textContent =
      "No chart: no line, crossing or parallel lines to draw from the values read.";
  }

  const saved_svg = () => {
    const alone = standalone_svg(svg);
    return results ? report_svg(alone, results) : alone;
  };

  save.addEventListener("click", () => {
    if (svg !== null)
      download(document, "tolvamere-chart.svg", new Blob([saved_svg()], { type: "image/svg+xml" }));
  });

  // The PNG at twice the pixels the chart takes on this screen.
  save_png.addEventListener("click", () => {
    if (svg === null) return;
    const drawn = figure.firstElementChild?.getBoundingClientRect().width;
    download_png(document, saved_svg(), drawn, "tolvamere-chart.png");
  });

  // The page's layout moves the chart beside or below the terminal.
  new ResizeObserver(() => {
    if (chart && is_narrow() !== narrow) draw();
  }).observe(container);

  return {
    // Draws `record`; `shown` is its results description (describe_results),
    // which heads a saved figure.
    show(record, shown) {
      chart = describe_chart(record);
      results = shown;
      ended = record.step === "outcome";
      draw();
    },
  };
}
