// The workbench's chart as a figure for a report: a title, one legend that
// names every drawn thing (each profile and the envelope with its totals,
// each tolerance line, the shaded exits), the check's outcome a range a
// line, then the chart without a legend of its own; saved as SVG or PNG.
// Every number in it is a text the C++ made.

import { download, download_png } from "../lib/download.js";
import { report_figure } from "../lib/report_figure.js";
import { standalone_svg } from "../lib/svg.js";
import { joined_pieces, legend_swatch_svg, profile_chart_pieces } from "./profile_chart_svg.js";

// The title a figure has unless one is typed: the drawn profiles' names.
export const default_title = (names) => names.filter((name) => name !== "").join(", ");

// A profile's totals as the legend gives them after its name; nothing for
// an SRS, which has none.
export function totals_text(totals) {
  if (!totals?.grms) return "";
  // "(3 σ)" kept on one row of a wrapped legend.
  const peak = `${totals.peak_to_peak} peak-to-peak (${totals.sigma}\u00a0σ)`;
  const why = totals.sigma_message ? `. ${totals.sigma_message}` : "";
  return `: ${totals.grms} rms, ${totals.velocity} rms, ${totals.displacement} rms, ${peak}${why}`;
}

// figure_svg(chart, { title, totals, check, narrow }) -> the figure's SVG
// text. chart: as profile_chart.js describes it; totals: a series' name ->
// its C++ totals; check: the rows of the check's outcome (none when no check
// is made).
export function figure_svg(chart, { title, totals, check, narrow }) {
  const drawing = standalone_svg(
    joined_pieces(profile_chart_pieces(chart, { narrow, legend: false })),
  );
  const lines = [...chart.series, ...chart.shaded].map((entry) => ({
    swatch: (x, y, length) => legend_swatch_svg(entry, x, y, length),
    text: `${entry.name}${entry.role === "tolerance" ? "" : totals_text(totals.get(entry.name))}`,
  }));
  return report_figure(drawing, { title, lines, outcome: check });
}

// Offers the figure for download as tolvamere-profiles.svg or .png; a PNG
// has twice the pixels of `shown_width`, the width the chart takes on screen.
export function save_figure(document, format, svg, shown_width) {
  if (format === "svg") {
    download(document, "tolvamere-profiles.svg", new Blob([svg], { type: "image/svg+xml" }));
  } else {
    download_png(document, svg, shown_width, "tolvamere-profiles.png");
  }
}
