// The results of every profile and of the envelope: G rms, velocity and
// displacement rms and the peak-to-peak, as the C++ wrote them, each row
// with its series' swatch; the units and the σ multiple they are given in,
// and why there is no peak-to-peak beside the σ field; the chosen profile's
// G rms said to a screen reader once the typing pauses.

import { choice, field_row, scroller } from "../lib/elements.js";
import { envelope_style, profile_styles } from "./profile_chart.js";
import { legend_swatch_svg } from "./profile_chart_svg.js";
import { is_empty } from "./table_editing.js";

// The series' line as drawn, beside its name: the table and the chart's
// legend match.
function swatch(h, style) {
  const span = h("span", { class: "wb-swatch", "aria-hidden": "true" });
  span.innerHTML = `<svg width="28" height="8" viewBox="0 0 28 8">${legend_swatch_svg(style, 0, 4, 28)}</svg>`;
  return span;
}

// A row's cells: the totals, or why there are none.
function total_texts(answer, empty) {
  const totals = answer?.totals;
  if (totals?.grms) return [totals.grms, totals.velocity, totals.displacement, totals.peak_to_peak];
  if (answer?.ok && totals) return ["no G rms (SRS)", "", "", ""];
  return [empty ? "no rows yet" : answer?.ok === false ? "see its messages" : "—", "", "", ""];
}

// mount_results(h, host) -> { elements, fill(), render() }. host: {
// state(), answers() (the last taken: { profiles, envelope }), label(slot)
// (a profile's name as the page shows it), recompute() (after the units or
// the multiple change) }. elements: the fields' row, the table and the
// announcer, for the page to place; fill() puts the state's units and
// multiple in their fields; render() shows the last answers.
export function mount_results(h, host) {
  const units_select = choice(
    h,
    "wb-units",
    [
      ["metric", "Metric (mm/s, mm)"],
      ["imperial", "Imperial (in/s, in)"],
    ],
    (units) => {
      host.state().units = units;
      host.recompute();
    },
  );
  const sigma_input = h("input", {
    id: "wb-sigma",
    type: "text",
    inputmode: "decimal",
    size: "4",
    oninput: () => {
      host.state().sigma = sigma_input.value;
      host.recompute();
    },
  });
  const sigma_note = h("span", { id: "wb-sigma-note", class: "wb-alert", role: "status" });
  sigma_input.setAttribute("aria-describedby", "wb-sigma-note");
  const body = h("tbody", {});
  const pp_heading = h(
    "th",
    { scope: "col", id: "wb-pp-heading", "aria-describedby": "wb-sigma-note" },
    "Peak-to-peak",
  );
  const column = (text) => h("th", { scope: "col" }, text);
  const table = h(
    "table",
    { id: "wb-results", class: "wb-results" },
    h("caption", {}, "Results of each profile"),
    h(
      "thead",
      {},
      h(
        "tr",
        {},
        column("Profile"),
        column("G rms"),
        column("Velocity rms"),
        column("Displacement rms"),
        pp_heading,
      ),
    ),
    body,
  );
  const announcer = h("p", { id: "wb-announce", class: "visually-hidden", "aria-live": "polite" });
  let last_announced = "";
  let announce_timer = null;

  // rows = [{ name, answer, role, style, empty }], chosen: the row of the
  // chosen profile.
  function show(rows, chosen) {
    body.replaceChildren(
      ...rows.map(({ name, answer, role, style, empty }) =>
        h(
          "tr",
          { "data-role": role },
          h("th", { scope: "row" }, swatch(h, style), name),
          ...total_texts(answer, empty).map((text) => h("td", {}, text)),
        ),
      ),
    );
    // The multiple and why it gives no peak-to-peak, as the C++ says them.
    const totals = rows.find((r) => r.answer?.totals)?.answer.totals;
    pp_heading.textContent = totals ? `Peak-to-peak (${totals.sigma} σ)` : "Peak-to-peak";
    sigma_note.textContent = totals?.sigma_message ?? "";
    if (totals?.sigma_message) sigma_input.setAttribute("aria-invalid", "true");
    else sigma_input.removeAttribute("aria-invalid");

    const { name, answer } = rows[chosen];
    const said = answer?.ok
      ? `${name}: ${answer.totals.grms ?? "SRS, no G rms"}${answer.totals.grms ? " rms" : ""}`
      : `${name}: ${answer?.error ? "has an error" : "no result"}`;
    // Said once the typing pauses, not at every key.
    clearTimeout(announce_timer);
    announce_timer = setTimeout(() => {
      if (said !== last_announced) announcer.textContent = last_announced = said;
    }, 700);
  }

  const elements = [
    field_row(h, ["Units", units_select], ["Peak-to-peak σ multiple", sigma_input], sigma_note),
    scroller(table, "Results of each profile"),
    announcer,
  ];
  return {
    elements,
    fill() {
      units_select.value = host.state().units;
      sigma_input.value = host.state().sigma;
    },
    render() {
      const { profiles: answered, envelope } = host.answers();
      const rows = host.state().profiles.map((p, i) => ({
        name: host.label(i),
        answer: answered[i],
        role: "profile",
        style: { ...profile_styles[i % profile_styles.length], width: 2 },
        empty: is_empty(p.rows),
      }));
      if (envelope?.ok) {
        rows.push({ name: "Envelope", answer: envelope, role: "envelope", style: envelope_style });
      }
      show(rows, host.state().chosen);
    },
  };
}
