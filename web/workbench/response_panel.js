// The response of a single-degree-of-freedom system to the chosen profile:
// at (fn, Q), exact with Miles' equation beside it, and the vibration
// response spectrum per octave on its own log-log chart and as a table.
// Every number is a text of the C++ (workbench_response).

import { fields, show_message } from "../lib/form_fields.js";
import { describe_vrs_chart } from "./planning_charts.js";
import { mount_chart_view } from "./planning_chart_view.js";

// mount_response(h, host) -> { element, update(), fill() }; host as
// planning_panels.js gives it.
export function mount_response(h, host) {
  const record = () => host.fields("response");
  const inputs = fields(
    h,
    [
      [
        { key: "fn", id: "wb-vrs-fn", label: "fn (Hz)", size: 7 },
        { key: "q", id: "wb-vrs-q", label: "Q = 1/(2ζ)", size: 5 },
      ],
      [
        { key: "from", id: "wb-vrs-from", label: "Spectrum from fn (Hz)", size: 7 },
        { key: "to", id: "wb-vrs-to", label: "to (Hz)", size: 7 },
        { key: "per_octave", id: "wb-vrs-per-octave", label: "fn per octave", size: 4 },
      ],
    ],
    record,
    () => {
      update();
      host.changed();
    },
  );
  const message = h("p", { id: "wb-vrs-message", class: "wb-alert", role: "status" });
  const point = h("div", { id: "wb-vrs-point" });
  const spectrum_message = h("p", { id: "wb-vrs-spectrum-message", class: "wb-alert" });
  const chart = mount_chart_view(h, {
    noun: "spectrum",
    id: "wb-vrs-chart",
    file: "tolvamere-response-spectrum",
    title: "Vibration response spectrum",
    empty: "The spectrum is drawn once its range reads.",
  });
  const rows = h("tbody", {});
  const column = (text) => h("th", { scope: "col" }, text);
  const unit_heading = h("th", { scope: "col" }, "");
  const miles_unit_heading = h("th", { scope: "col" }, "");
  const table = h(
    "table",
    { class: "wb-results", id: "wb-vrs-table" },
    h("caption", {}, "Response at each fn"),
    h(
      "thead",
      {},
      h(
        "tr",
        {},
        column("fn (Hz)"),
        column("G rms"),
        column("Miles G rms"),
        unit_heading,
        miles_unit_heading,
      ),
    ),
    rows,
  );
  const details = h(
    "details",
    { id: "wb-vrs-details" },
    h("summary", {}, "The spectrum as a table"),
    table,
  );

  const element = h(
    "fieldset",
    { class: "wb-fieldset", id: "wb-vrs" },
    h("legend", {}, "Response of a part (fn, Q)"),
    ...inputs.rows,
    message,
    point,
    spectrum_message,
    chart.element,
    details,
  );

  function show_point(answer) {
    if (!answer.ok) {
      point.replaceChildren(
        h("p", { class: answer.prompt ? "wb-info" : "wb-alert" }, answer.message),
      );
      return [];
    }
    const row = (name, exact, miles) =>
      h("tr", {}, h("th", { scope: "row" }, name), h("td", {}, exact), h("td", {}, miles ?? "—"));
    point.replaceChildren(
      h(
        "table",
        { class: "wb-results", id: "wb-vrs-point-table" },
        h("caption", {}, `Response at ${answer.fn}`),
        h("thead", {}, h("tr", {}, column(""), column("Exact"), column("Miles"))),
        h(
          "tbody",
          {},
          row("Absolute acceleration rms", answer.grms, answer.miles_grms),
          row(
            "Relative displacement rms",
            answer.relative_displacement,
            answer.miles_relative_displacement,
          ),
        ),
      ),
      ...(answer.miles_note ? [h("p", { class: "wb-note" }, answer.miles_note)] : []),
    );
    const miles = answer.miles_grms ? ` (Miles ${answer.miles_grms})` : "";
    return [`At ${answer.fn}: ${answer.grms} rms${miles}`];
  }

  function update() {
    const f = record();
    host.ask("response", [f.fn, f.q, f.from, f.to, f.per_octave], (answer) => show(answer, f.q));
  }

  function show(answer, q) {
    show_message(message, answer);
    point.hidden = !answer.ok;
    const outcome = answer.ok ? show_point(answer.point) : [];
    const spectrum = answer.ok ? answer.spectrum : null;
    show_message(spectrum_message, spectrum);
    chart.show(describe_vrs_chart(spectrum, q.trim()), outcome);
    if (spectrum?.ok) {
      unit_heading.textContent = `Rel. displacement rms (${spectrum.displacement_unit})`;
      miles_unit_heading.textContent = `Miles (${spectrum.displacement_unit})`;
    }
    rows.replaceChildren(
      ...(spectrum?.ok ? spectrum.rows : []).map((r) =>
        h(
          "tr",
          {},
          ...[
            r.fn,
            r.grms,
            r.miles_grms,
            r.relative_displacement,
            r.miles_relative_displacement,
          ].map((text) => h("td", {}, text)),
        ),
      ),
    );
  }

  return { element, update, fill: inputs.fill };
}
