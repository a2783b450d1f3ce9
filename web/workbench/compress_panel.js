// Equal-damage time compression of the chosen PSD: from the test's time T1
// to T2 with the fatigue exponent b (its convention named), the factors and
// the compressed profile as a new one. Every number is a text of the C++
// (workbench_compress).

import { fields, show_message } from "../lib/form_fields.js";

// mount_compress(h, host) -> { element, update(), fill() }.
export function mount_compress(h, host) {
  const record = () => host.fields("compress");
  const inputs = fields(
    h,
    [
      [
        { key: "from_time", id: "wb-compress-from", label: "From time T1 (s, min, h)" },
        { key: "to_time", id: "wb-compress-to", label: "to time T2" },
        { key: "exponent", id: "wb-compress-b", label: "Fatigue exponent b", size: 4 },
      ],
    ],
    record,
    () => {
      update();
      host.changed();
    },
  );
  const message = h("p", { id: "wb-compress-message", class: "wb-alert", role: "status" });
  const summary = h("p", { id: "wb-compress-summary" });
  const convention = h("p", { id: "wb-compress-convention", class: "wb-note" });
  const button = h(
    "button",
    { type: "button", id: "wb-compress-add", onclick: () => add() },
    "Compress as a new profile",
  );
  const element = h(
    "fieldset",
    { class: "wb-fieldset", id: "wb-compress" },
    h("legend", {}, "Time compression"),
    ...inputs.rows,
    message,
    summary,
    convention,
    h("div", { class: "wb-row" }, button),
  );

  let last = null;
  function update() {
    const f = record();
    host.ask("compress", [f.from_time, f.to_time, f.exponent], show);
  }

  function show(answer) {
    last = answer;
    show_message(message, last);
    summary.textContent = last.ok ? `${last.summary}: ${last.db}.` : "";
    convention.textContent = last.ok ? last.convention : "";
    button.disabled = !last.ok;
  }

  function add() {
    if (last?.ok) host.add_profile(`${host.name()} ${last.name}`, last.table);
  }

  return { element, update, fill: inputs.fill };
}
