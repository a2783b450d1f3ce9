// The results panel in the page: the results table drawn from each record,
// beside the chart, with Copy table and Save CSV. When the input cannot make
// two lines the table says there is no result; the causes are listed above
// the chart.

import { download } from "../lib/download.js";
import { table_csv, table_text } from "./results_table.js";

function cell(document, tag, text, attributes = {}) {
  const element = document.createElement(tag);
  element.textContent = text;
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
  return element;
}

// Draws the description into `table` as rows of header and value cells.
export function render_results(table, description) {
  const document = table.ownerDocument;
  table.replaceChildren();
  if (!description) return;
  table.append(cell(document, "caption", description.title));
  const body = document.createElement("tbody");
  const row = (heading, ...values) => {
    const tr = document.createElement("tr");
    tr.append(cell(document, "th", heading, { scope: "row" }));
    for (const v of values) tr.append(cell(document, "td", v));
    body.append(tr);
  };
  const unit = description.unit;
  for (const l of description.lines) {
    l.points.forEach((p, i) => row(`Line ${l.line}, point ${i + 1}`, p.frequency, p.amplitude));
    if (l.n !== "") {
      row(`Line ${l.line}, n`, l.n, "");
      row(`Line ${l.line}, slope`, `${l.db_per_octave} dB/octave`, "");
      row(`Line ${l.line}, a = c\u00b7f^n`, `c = ${l.coefficient}`, "");
    }
  }
  if (description.crossing) {
    row(
      "Crossing",
      `${description.crossing.frequency} Hz`,
      `${description.crossing.amplitude} ${unit}`,
    );
  }
  if (description.parallel) {
    row(
      "Parallel lines, no crossing",
      `n1 = ${description.parallel.n1}`,
      `n2 = ${description.parallel.n2}`,
    );
  }
  for (const b of description.breakpoints) {
    row(`Profile, ${b.label.toLowerCase()}`, `${b.frequency} Hz`, `${b.amplitude} ${unit}`);
  }
  if (description.profile_note) row("Profile", description.profile_note, "");
  if (description.grms !== null) row("Overall", `${description.grms} G rms`, "");
  if (description.no_result) row("Result", description.no_result, "");
  table.append(body);
}

// mount_results(container, { open_as_profile(record) }) builds the panel;
// after a joined result its "Open as a profile" button hands the record's
// profile to open_as_profile.
export function mount_results(container, { open_as_profile } = {}) {
  const document = container.ownerDocument;
  const heading = cell(document, "h2", "Results");
  const table = document.createElement("table");
  table.id = "results-table";
  table.className = "tolvamere-results";
  const actions = document.createElement("div");
  actions.className = "tolvamere-results-actions";
  const copy = cell(document, "button", "Copy table", {
    type: "button",
    class: "tolvamere-chart-save",
  });
  const save_csv = cell(document, "button", "Save CSV", {
    type: "button",
    class: "tolvamere-chart-save",
  });
  const open = cell(document, "button", "Open as a profile", {
    type: "button",
    class: "tolvamere-chart-save",
  });
  const said = cell(document, "span", "", { role: "status" });
  actions.append(copy, save_csv, open, said);
  container.append(heading, table, actions);
  container.hidden = true;

  let description = null;
  let joined = null;
  open.addEventListener("click", () => {
    if (joined && open_as_profile) {
      said.textContent = open_as_profile(joined)
        ? "Opened in the profile workbench."
        : "The workbench is full; remove a profile first.";
    }
  });
  copy.addEventListener("click", async () => {
    if (!description) return;
    try {
      await document.defaultView.navigator.clipboard.writeText(table_text(description));
      said.textContent = "Table copied.";
    } catch {
      said.textContent = "The browser refused the clipboard.";
    }
  });
  save_csv.addEventListener("click", () => {
    if (description) {
      download(
        document,
        "tolvamere-results.csv",
        new Blob([table_csv(description)], { type: "text/csv" }),
      );
    }
  });

  return {
    // Shows `shown`, the description of `record` (describe_results).
    show(record, shown) {
      description = shown;
      container.hidden = description === null;
      render_results(table, description);
      // Nothing to copy or save until a line has both its points read.
      const a_line = (record.lines ?? []).some((line) =>
        line.every((point) => point.frequency.read && point.amplitude.read),
      );
      actions.hidden = description === null || record.step !== "outcome" || !a_line;
      joined = record.profile?.status === "joined" ? record : null;
      open.hidden = joined === null || !open_as_profile;
    },
  };
}
