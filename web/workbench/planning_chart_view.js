// A planning chart on the page: the drawing of a chart (planning_charts.js)
// with a title field and its report figure saved as SVG or PNG.

import { download, download_png } from "../lib/download.js";
import { planning_figure } from "./planning_charts.js";
import { profile_chart_svg } from "./profile_chart_svg.js";

// mount_chart_view(h, { id, noun, file, title, empty }) -> { element,
// show(chart, outcome) }: id names its parts, noun the chart on its buttons
// ("Save spectrum as SVG"), file its saved files, title the figure's title
// unless one is typed, empty the note shown without a chart; outcome: the
// rows of text (from the C++) a saved figure carries.
export function mount_chart_view(h, { id, noun, file, title, empty }) {
  const drawing = h("div", { id: `${id}-drawing` });
  const title_input = h("input", {
    id: `${id}-title`,
    type: "text",
    size: "24",
    autocomplete: "off",
    placeholder: title,
  });
  let shown = null;
  const save = (format) => {
    if (shown === null) return;
    const svg = planning_figure(shown.chart, {
      title: title_input.value.trim() || title,
      outcome: shown.outcome,
    });
    const document = drawing.ownerDocument;
    if (format === "svg") {
      download(document, `${file}.svg`, new Blob([svg], { type: "image/svg+xml" }));
    } else {
      const width = drawing.firstElementChild?.getBoundingClientRect().width;
      download_png(document, svg, width, `${file}.png`);
    }
  };
  const buttons = ["svg", "png"].map((format) =>
    h(
      "button",
      { type: "button", id: `${id}-save-${format}`, onclick: () => save(format) },
      `Save ${noun} as ${format.toUpperCase()}`,
    ),
  );
  const element = h(
    "figure",
    { id, class: "wb-chart" },
    drawing,
    h(
      "div",
      { class: "wb-row" },
      h("label", { for: title_input.id }, "Figure title"),
      title_input,
      ...buttons,
    ),
  );
  return {
    element,
    show(chart, outcome = []) {
      shown = chart ? { chart, outcome } : null;
      if (chart) drawing.innerHTML = profile_chart_svg(chart);
      else drawing.replaceChildren(h("p", { class: "wb-note" }, empty));
      for (const button of buttons) button.disabled = chart === null;
    },
  };
}
