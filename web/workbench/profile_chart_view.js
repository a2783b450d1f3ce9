// The workbench's chart in the page: the profiles of the chosen one's Levels
// with the envelope and the tolerance lines, redrawn in place where only
// the paths changed and again when the workbench turns narrow or wide; its
// title, and the report figure saved from it as SVG or PNG.

import { button, field_row } from "../lib/elements.js";
import { describe_profile_chart, envelope_name } from "./profile_chart.js";
import { joined_pieces, profile_chart_pieces } from "./profile_chart_svg.js";
import { default_title, figure_svg, save_figure } from "./workbench_figure.js";

const narrow_below = 500;

// mount_chart_view(h, host) -> { element, draw(), fill() }. host: {
// container (the workbench, whose width decides narrow or wide), state(),
// answers() (the last taken: { profiles, envelope, tolerance }), label(slot)
// (a profile's name as the page shows it), check() (the rows of the
// tolerance check's outcome), changed() (after the title is typed) }.
// draw() draws the last answers; fill() puts the state's title in its field.
export function mount_chart_view(h, host) {
  const document = host.container.ownerDocument;
  // Whether the workbench is narrow; null until the observer says.
  let narrow = null;
  // The chart as drawn: its pieces (profile_chart_svg.js), or null.
  let drawn = null;
  // What the chart shows (profile_chart.js), or null.
  let drawn_chart = null;

  const figure = h("div", { class: "wb-figure" });
  // Kept with the work; empty, the figure is titled with the drawn
  // profiles' names (its placeholder).
  const title_input = h("input", {
    id: "wb-title",
    type: "text",
    maxlength: "200",
    autocomplete: "off",
    size: "30",
    oninput: () => {
      host.state().title = title_input.value;
      host.changed();
    },
  });
  const save_svg = button(h, "Save chart as SVG", () => save_chart("svg"));
  const save_png = button(h, "Save chart as PNG", () => save_chart("png"));
  const element = h(
    "figure",
    { id: "wb-chart", class: "wb-chart" },
    figure,
    field_row(h, ["Figure title", title_input], save_svg, save_png),
  );

  function draw() {
    const { profiles, chosen, envelope, tolerance } = host.state();
    const kind = profiles[chosen].kind;
    const { reference } = tolerance;
    const last = host.answers();
    const chart = describe_profile_chart({
      kind,
      profiles: profiles.map((p, i) => ({
        index: i,
        name: host.label(i),
        kind: p.kind,
        answer: last.profiles[i],
      })),
      envelope:
        last.envelope?.ok && profiles[envelope.members[0]]?.kind === kind
          ? { side: envelope.side, answer: last.envelope }
          : null,
      tolerance:
        reference >= 0 && last.tolerance?.ok && profiles[reference].kind === kind
          ? {
              name: host.label(reference),
              above: tolerance.above.trim(),
              below: tolerance.below.trim(),
              answer: last.tolerance,
            }
          : null,
    });
    const pieces = chart ? profile_chart_pieces(chart, { narrow: narrow === true }) : null;
    const same_frame =
      pieces !== null &&
      drawn !== null &&
      pieces.fixed.length === drawn.fixed.length &&
      pieces.fixed.every((text, i) => text === drawn.fixed[i]);
    if (same_frame) {
      // Only the paths and the rings that changed: parsing the whole drawing
      // again costs more than the rest of an edit.
      const paths = figure.querySelectorAll("path.series");
      pieces.layers.forEach((layer, i) => {
        if (layer === drawn.layers[i]) return;
        if (i < paths.length) paths[i].setAttribute("d", layer);
        else figure.querySelector("g.crossings").innerHTML = layer;
      });
    } else {
      figure.innerHTML = pieces
        ? joined_pieces(pieces)
        : '<p class="wb-note">The chart draws each profile once its table reads.</p>';
    }
    drawn = pieces;
    drawn_chart = chart;
    title_input.placeholder = figure_title();
    save_svg.disabled = save_png.disabled = pieces === null;
  }

  // The figure's title unless one is typed: the drawn profiles' names.
  const figure_title = () =>
    default_title(
      (drawn_chart?.series ?? [])
        .filter((s) => s.role === "profile")
        .map((s) => host.state().profiles[s.index].name),
    );

  function save_chart(format) {
    if (drawn === null) return;
    const last = host.answers();
    const { profiles, envelope } = host.state();
    const totals = new Map(profiles.map((_, i) => [host.label(i), last.profiles[i]?.totals]));
    if (last.envelope?.ok) totals.set(envelope_name(envelope.side), last.envelope.totals);
    const svg = figure_svg(drawn_chart, {
      title: title_input.value.trim() || figure_title(),
      totals,
      check: host.check(),
      narrow: narrow === true,
    });
    save_figure(document, format, svg, figure.firstElementChild?.getBoundingClientRect().width);
  }

  // The width comes from the observer: reading it while drawing would force
  // a layout of the whole table at every key.
  new document.defaultView.ResizeObserver(([entry]) => {
    const width = entry.contentRect.width;
    const now = width > 0 && width < narrow_below;
    if (now === narrow) return;
    narrow = now;
    if (drawn !== null) draw();
  }).observe(host.container);

  return {
    element,
    draw,
    fill() {
      title_input.value = host.state().title;
    },
  };
}
