// A sine specification: its acceleration, velocity and displacement limits
// (the displacement's measure chosen), where their lines cross on log-log
// axes and which governs each band, and the time of a sweep. Every number is
// a text of the C++ (workbench_sine).

import { fields, show_message } from "../lib/form_fields.js";
import { describe_sine_chart } from "./planning_charts.js";
import { mount_chart_view } from "./planning_chart_view.js";

// mount_sine(h, host) -> { element, update(), fill() }.
export function mount_sine(h, host) {
  const record = () => host.fields("sine");
  const inputs = fields(
    h,
    [
      [
        { key: "acceleration", id: "wb-sine-acceleration", label: "Acceleration peak (G)" },
        { key: "velocity", id: "wb-sine-velocity", label: "Velocity peak (m/s, in/s)" },
      ],
      [
        { key: "displacement", id: "wb-sine-displacement", label: "Displacement (m, mm, in)" },
        {
          key: "measure",
          id: "wb-sine-measure",
          label: "measured",
          options: [
            ["pp", "peak-to-peak"],
            ["peak", "zero-to-peak"],
          ],
        },
      ],
      [
        { key: "from", id: "wb-sweep-from", label: "Sweep from (Hz)", size: 6 },
        { key: "to", id: "wb-sweep-to", label: "to (Hz)", size: 6 },
        { key: "rate", id: "wb-sweep-rate", label: "Rate", size: 5 },
        {
          key: "rate_unit",
          id: "wb-sweep-unit",
          label: "Rate unit",
          options: [
            ["octaves_per_minute", "octaves/min"],
            ["decades_per_minute", "decades/min"],
            ["hz_per_second", "Hz/s"],
            ["hz_per_minute", "Hz/min"],
          ],
        },
      ],
    ],
    record,
    () => {
      update();
      host.changed();
    },
  );
  const message = h("p", { id: "wb-sine-message", class: "wb-alert", role: "status" });
  const column = (text) => h("th", { scope: "col" }, text);
  const crossovers = h("tbody", {});
  const bands = h("tbody", {});
  const sweep_rows = h("tbody", {});
  const results = h(
    "div",
    { class: "wb-row" },
    h(
      "table",
      { class: "wb-results", id: "wb-sine-crossovers" },
      h("caption", {}, "Crossovers"),
      h(
        "thead",
        {},
        h("tr", {}, column("Lines"), column("Frequency (Hz)"), column("On the level")),
      ),
      crossovers,
    ),
    h(
      "table",
      { class: "wb-results", id: "wb-sine-bands" },
      h("caption", {}, "Governing limit"),
      h("thead", {}, h("tr", {}, column("From (Hz)"), column("To (Hz)"), column("Limit"))),
      bands,
    ),
  );
  const note = h("p", { id: "wb-sine-note", class: "wb-note" });
  const chart = mount_chart_view(h, {
    noun: "sine limits",
    id: "wb-sine-chart",
    file: "tolvamere-sine-limits",
    title: "Sine limits",
    empty: "The limit lines are drawn once the acceleration reads.",
  });
  const sweep_message = h("p", { id: "wb-sweep-message", class: "wb-alert" });
  const sweep_summary = h("p", { id: "wb-sweep-summary" });
  const sweep_table = h(
    "table",
    { class: "wb-results", id: "wb-sweep-table" },
    h("caption", {}, "Sweep time"),
    h("thead", {}, h("tr", {}, column(""), column("Minutes"), column("Cycles"))),
    sweep_rows,
  );
  const element = h(
    "fieldset",
    { class: "wb-fieldset", id: "wb-sine" },
    h("legend", {}, "Sine limits and sweep"),
    ...inputs.rows,
    message,
    results,
    note,
    chart.element,
    sweep_message,
    sweep_summary,
    sweep_table,
  );

  function update() {
    const f = record();
    host.ask(
      "sine",
      [f.acceleration, f.velocity, f.displacement, f.measure, f.from, f.to, f.rate, f.rate_unit],
      show,
    );
  }

  function show(answer) {
    show_message(message, answer);
    results.hidden = !answer.ok;
    const cell = (text) => h("td", {}, text);
    crossovers.replaceChildren(
      ...(answer.ok ? answer.crossovers : []).map((c) =>
        h("tr", {}, cell(c.between), cell(c.frequency), cell(c.on_level ? "yes" : "no")),
      ),
    );
    bands.replaceChildren(
      ...(answer.ok ? answer.bands : []).map((b) =>
        h("tr", {}, cell(b.from), cell(b.to), cell(b.limit)),
      ),
    );
    note.textContent = answer.ok ? answer.note : "";
    const outcome = answer.ok
      ? answer.bands.map((b) => `${b.limit} from ${b.from} to ${b.to} Hz`)
      : [];
    const sweep = answer.ok ? answer.sweep : null;
    show_message(sweep_message, sweep);
    sweep_summary.textContent = sweep?.ok ? sweep.summary : "";
    sweep_table.hidden = !sweep?.ok;
    sweep_rows.replaceChildren(
      ...(sweep?.ok
        ? [
            h(
              "tr",
              {},
              h("th", { scope: "row" }, "One way"),
              cell(sweep.minutes),
              cell(sweep.cycles),
            ),
            h(
              "tr",
              {},
              h("th", { scope: "row" }, "Up and down"),
              cell(sweep.up_and_down_minutes),
              cell(sweep.up_and_down_cycles),
            ),
          ]
        : []),
    );
    if (sweep?.ok) outcome.push(sweep.summary);
    chart.show(describe_sine_chart(answer), outcome);
  }

  return { element, update, fill: inputs.fill };
}
