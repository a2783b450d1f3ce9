// Labelled fields bound by key to a record of texts that the caller holds
// (and may replace): each field writes its text there as it is typed, and
// fill() puts the record's texts back in the fields.

import { choice } from "./elements.js";

// fields(h, specs, record, changed) -> { rows: [element], fill() }. specs:
// [{ key, id, label, size, options: [[value, text]] (a choice) }] in rows of
// specs ([[spec, ...], ...]); record(): the record now; changed(key): after
// each edit.
export function fields(h, rows, record, changed) {
  const controls = [];
  const made = rows.map((specs) =>
    h(
      "div",
      { class: "wb-row" },
      ...specs.flatMap((spec) => {
        const edited = () => {
          record()[spec.key] = control.value;
          changed(spec.key);
        };
        const control = spec.options
          ? choice(h, spec.id, spec.options, edited)
          : h("input", {
              id: spec.id,
              type: "text",
              size: String(spec.size ?? 8),
              autocomplete: "off",
              oninput: edited,
            });
        controls.push([spec.key, control]);
        // A label and its field wrap as one.
        return [
          h("span", { class: "field-pair" }, h("label", { for: spec.id }, spec.label), control),
        ];
      }),
    ),
  );
  return {
    rows: made,
    fill() {
      for (const [key, control] of controls) control.value = record()[key];
    },
  };
}

// Shows an answer's message in `element`: nothing when the answer is ok or
// absent, information when it only says what to type next, else an error.
export function show_message(element, answer) {
  element.textContent = answer && !answer.ok ? answer.message : "";
  element.classList.toggle("wb-info", Boolean(answer?.prompt));
  element.classList.toggle("wb-alert", !answer?.prompt);
}
