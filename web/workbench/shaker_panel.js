// Whether a shaker can run the chosen PSD as a random test: each rating's
// use as a bar, the governing limit, the scale that fits and the lowest
// start within the stroke, with "Scale to fit" making a new profile. Every
// number is a text of the C++ (workbench_shaker).

import { fields, show_message } from "../lib/form_fields.js";

// mount_shaker(h, host) -> { element, update(), fill() }.
export function mount_shaker(h, host) {
  const record = () => host.fields("shaker");
  const inputs = fields(
    h,
    [
      [
        { key: "mass", id: "wb-shaker-mass", label: "Moving mass (kg, lb)" },
        { key: "force", id: "wb-shaker-force", label: "Force rating rms (N, lbf)" },
      ],
      [
        { key: "velocity", id: "wb-shaker-velocity", label: "Velocity peak (m/s, in/s)" },
        { key: "stroke", id: "wb-shaker-stroke", label: "Stroke peak-to-peak (m, mm, in)" },
      ],
      [
        { key: "acceleration", id: "wb-shaker-acceleration", label: "Acceleration peak (G)" },
        { key: "sigma", id: "wb-shaker-sigma", label: "Peaks σ multiple", size: 4 },
        { key: "rolloff", id: "wb-shaker-rolloff", label: "Roll-off (dB/octave)", size: 4 },
      ],
    ],
    record,
    () => {
      update();
      host.changed();
    },
  );
  const note = h(
    "p",
    { class: "wb-note" },
    "Velocity, stroke and acceleration are checked when given; with a roll-off the start within the stroke rolls off below it instead of cutting the profile.",
  );
  const message = h("p", { id: "wb-shaker-message", class: "wb-alert", role: "status" });
  const uses = h("tbody", {});
  const table = h(
    "table",
    { class: "wb-results", id: "wb-shaker-uses" },
    h("caption", {}, "Use of each rating"),
    h(
      "thead",
      {},
      h(
        "tr",
        {},
        ...["Rating", "Demand", "Rated", "Use"].map((text) => h("th", { scope: "col" }, text)),
      ),
    ),
    uses,
  );
  const verdict = h("p", { id: "wb-shaker-verdict" });
  const start = h("p", { id: "wb-shaker-start" });
  const fit_button = h(
    "button",
    { type: "button", id: "wb-shaker-fit", onclick: () => scale_to_fit() },
    "Scale to fit as a new profile",
  );
  const element = h(
    "fieldset",
    { class: "wb-fieldset", id: "wb-shaker" },
    h("legend", {}, "Shaker"),
    ...inputs.rows,
    note,
    message,
    table,
    verdict,
    start,
    h("div", { class: "wb-row" }, fit_button),
  );

  let last = null;

  // A use as a bar: full at the rating, red past it.
  const bar = (use) => {
    const fill = h("span", { class: `wb-bar-fill${use.use > 1 ? " over" : ""}` });
    fill.style.width = `${Math.min(use.use, 1) * 100}%`;
    return h("span", { class: "wb-bar", "aria-hidden": "true" }, fill);
  };

  function update() {
    const f = record();
    host.ask(
      "shaker",
      [f.mass, f.force, f.velocity, f.stroke, f.acceleration, f.sigma, f.rolloff],
      show,
    );
  }

  function show(answer) {
    last = answer;
    show_message(message, last);
    table.hidden = !last.ok;
    fit_button.disabled = !last.ok;
    uses.replaceChildren(
      ...(last.ok ? last.uses : []).map((use) =>
        h(
          "tr",
          { class: use.rating === last.governing ? "governing" : null },
          h("th", { scope: "row" }, use.label),
          h("td", {}, use.demand),
          h("td", {}, use.rated),
          h("td", {}, bar(use), ` ${use.use_text}`),
        ),
      ),
    );
    verdict.textContent = last.ok ? last.verdict : "";
    start.textContent = last.ok ? (last.start ?? "") : "";
  }

  function scale_to_fit() {
    if (!last?.ok) return;
    const name = `${host.name()} scaled to fit (${last.scale_text})`;
    host.scale(last.scale_db).then(
      (scaled) => {
        if (!scaled.ok) {
          message.textContent = scaled.message;
          return;
        }
        host.add_profile(name, scaled.table);
      },
      () => {},
    );
  }

  return { element, update, fill: inputs.fill };
}
