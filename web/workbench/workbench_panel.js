// The profile workbench in the page: a breakpoint table per profile (typed,
// pasted, opened from a file or dropped), its messages by row, results for
// every profile, an envelope, tolerance lines with a check, scaling, the
// chart with its legend, saved files, and the work kept (work_storage.js).
// Every number shown comes from the C++ (workbench_engine.js); the
// pure parts are workbench_state.js and profile_chart.js.

import { standalone_svg } from "../chart/chart_svg.js";
import { report_figure } from "../chart/report_svg.js";
import { download, download_png } from "../wiring/download.js";
import { describe_profile_chart, envelope_style, profile_styles } from "./profile_chart.js";
import { joined_pieces, profile_chart_pieces } from "./profile_chart_svg.js";
import { mount_table_window } from "./table_window.js";
import { keep_work } from "./work_storage.js";
import { connect_worker } from "./worker_link.js";
import {
  empty_row,
  empty_state,
  fill_rows,
  new_profile,
  pasted_rows,
  profile_file,
  profile_limit,
} from "./workbench_state.js";

const column_names = ["frequency (Hz)", "level", "slope (dB/octave)"];
const narrow_below = 500;

// Builds an element: h("button", { type: "button" }, "Add row").
function builder(document) {
  return (tag, attributes = {}, ...children) => {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      if (value === null || value === undefined || value === false) continue;
      if (name.startsWith("on")) made.addEventListener(name.slice(2), value);
      else made.setAttribute(name, value === true ? "" : value);
    }
    made.append(...children);
    return made;
  };
}

// A table in a box of its own that scrolls sideways on a narrow screen,
// reachable by keyboard to scroll it.
function scroller(content, label) {
  const box = content.ownerDocument.createElement("div");
  box.className = "wb-scroll";
  box.tabIndex = 0;
  box.setAttribute("role", "region");
  box.setAttribute("aria-label", label);
  box.append(content);
  return box;
}

const level_unit = (kind) => (kind === "srs" ? "G" : "G²/Hz");

// mount_workbench(container, engine_promise) -> { add_profile(name, kind,
// rows), ready } builds the workbench in `container`; it works once the
// engine has started.
export function mount_workbench(container, engine_promise) {
  const document = container.ownerDocument;
  const view = document.defaultView;
  const h = builder(document);

  let state = empty_state();
  let engine = null;
  let answers = [];
  let envelope_answer = null;
  let tolerance_answer = null;
  let narrow = null;
  // The chart as drawn: its pieces (profile_chart_svg.js), or null.
  let drawn = null;

  // ---- The page's parts ---------------------------------------------------
  const storage = keep_work(view);
  const worker = connect_worker(document);
  const picker = h("select", { id: "wb-pick", onchange: () => choose(Number(picker.value)) });
  const name_input = h("input", {
    id: "wb-name",
    type: "text",
    maxlength: "80",
    autocomplete: "off",
    oninput: () => {
      current().name = name_input.value;
      refresh_names();
      changed();
    },
  });
  const kind_select = h(
    "select",
    {
      id: "wb-kind",
      onchange: () => {
        current().kind = kind_select.value;
        recompute_all();
      },
    },
    h("option", { value: "psd" }, "PSD (G²/Hz)"),
    h("option", { value: "srs" }, "SRS (G)"),
  );
  const new_button = h("button", { type: "button", onclick: () => add_profile() }, "New profile");
  const remove_profile_button = h(
    "button",
    { type: "button", onclick: () => remove_profile() },
    "Remove profile",
  );

  const file_input = h("input", {
    type: "file",
    accept: ".csv,.txt,.tsv,text/csv,text/plain",
    class: "visually-hidden",
    tabindex: "-1",
    "aria-hidden": "true",
    onchange: () => {
      if (file_input.files[0]) open_file(file_input.files[0]);
      file_input.value = "";
    },
  });
  const worked_note = h(
    "p",
    { id: "wb-worked-note", class: "wb-note" },
    "Values in blue italics are worked out from the slopes; n and dB/octave are those of the segment ending at the row.",
  );
  // The table is laid out as a grid (page.css), so its parts carry their
  // table roles themselves.
  const table_caption = h("caption", { id: "wb-table-caption" });
  const body = h("tbody", { role: "rowgroup" });
  const column = (text, attributes = {}) =>
    h("th", { scope: "col", role: "columnheader", ...attributes }, text);
  const table = h(
    "table",
    { id: "wb-table", class: "wb-table", role: "table", "aria-labelledby": "wb-table-caption" },
    table_caption,
    h(
      "thead",
      { role: "rowgroup" },
      h(
        "tr",
        { role: "row" },
        column("Row"),
        column("Frequency (Hz)"),
        column("Level", { id: "wb-level-heading" }),
        column("Slope (dB/octave)"),
        column("n"),
        column("dB/octave"),
        column(h("span", { class: "visually-hidden" }, "Remove")),
      ),
    ),
    body,
  );
  const table_message = h("p", { id: "wb-table-message", class: "wb-alert", role: "status" });
  const drop_zone = h(
    "div",
    { class: "wb-table-wrap", id: "wb-drop" },
    table,
    h("p", { class: "wb-note" }, "Paste a block of rows into any cell, or drop a file here."),
  );
  // A long table has only the rows in view built; the focus stays in its
  // cell as the view moves.
  const table_window = mount_table_window({
    box: drop_zone,
    body,
    count: () => current().rows.length,
    render() {
      const focused = document.activeElement;
      const at = body.contains(focused) && focused.dataset.row !== undefined ? focused : null;
      const column = at?.dataset.column;
      const selector = column
        ? `input[data-row="${at.dataset.row}"][data-column="${column}"]`
        : `button[data-row="${at?.dataset.row}"]`;
      build_table();
      mark_table();
      if (at) body.querySelector(selector)?.focus({ preventScroll: true });
    },
  });

  const units_select = h(
    "select",
    {
      id: "wb-units",
      onchange: () => {
        state.units = units_select.value;
        recompute_all();
      },
    },
    h("option", { value: "metric" }, "Metric (mm/s, mm)"),
    h("option", { value: "imperial" }, "Imperial (in/s, in)"),
  );
  const sigma_note = h("span", { id: "wb-sigma-note", class: "wb-alert", role: "status" });
  const sigma_input = h("input", {
    id: "wb-sigma",
    type: "text",
    inputmode: "decimal",
    size: "4",
    oninput: () => {
      state.sigma = sigma_input.value;
      recompute_all();
    },
  });
  const results_body = h("tbody", {});
  const results_table = h(
    "table",
    { id: "wb-results", class: "wb-results" },
    h("caption", {}, "Results of each profile"),
    h(
      "thead",
      {},
      h(
        "tr",
        {},
        h("th", { scope: "col" }, "Profile"),
        h("th", { scope: "col" }, "G rms"),
        h("th", { scope: "col" }, "Velocity rms"),
        h("th", { scope: "col" }, "Displacement rms"),
        h("th", { scope: "col", id: "wb-pp-heading" }, "Peak-to-peak"),
      ),
    ),
    results_body,
  );
  const announcer = h("p", { id: "wb-announce", class: "visually-hidden", "aria-live": "polite" });

  const envelope_members = h("div", { class: "wb-members" });
  const envelope_side = h(
    "select",
    {
      id: "wb-envelope-side",
      onchange: () => {
        state.envelope.side = envelope_side.value;
        recompute_shared();
      },
    },
    h("option", { value: "max" }, "Maximum"),
    h("option", { value: "min" }, "Minimum"),
  );
  const envelope_output = h("div", { id: "wb-envelope", class: "wb-output" });
  const envelope_add = h(
    "button",
    { type: "button", onclick: () => envelope_as_profile() },
    "Add envelope as a profile",
  );
  const envelope_save = h(
    "button",
    { type: "button", onclick: () => save_envelope() },
    "Save envelope CSV",
  );

  const reference_select = h("select", {
    id: "wb-reference",
    onchange: () => {
      state.tolerance.reference = Number(reference_select.value);
      recompute_shared();
    },
  });
  const checked_select = h("select", {
    id: "wb-checked",
    onchange: () => {
      state.tolerance.checked = Number(checked_select.value);
      recompute_shared();
    },
  });
  const db_input = (id, key) => {
    const input = h("input", {
      id,
      type: "text",
      inputmode: "decimal",
      size: "4",
      oninput: () => {
        state.tolerance[key] = input.value;
        recompute_shared();
      },
    });
    return input;
  };
  const above_input = db_input("wb-above", "above");
  const below_input = db_input("wb-below", "below");
  const tolerance_output = h("div", { id: "wb-tolerance", class: "wb-output" });

  const scale_mode = h(
    "select",
    { id: "wb-scale-mode" },
    h("option", { value: "db" }, "by dB"),
    h("option", { value: "grms" }, "to G rms"),
  );
  const scale_value = h("input", {
    id: "wb-scale-value",
    type: "text",
    inputmode: "decimal",
    size: "6",
  });
  const dense_step = h("input", {
    id: "wb-dense-step",
    type: "text",
    inputmode: "decimal",
    size: "6",
    value: "1",
  });
  const tools_message = h("p", { id: "wb-tools-message", class: "wb-alert", role: "status" });

  const figure = h("div", { class: "wb-figure" });
  const save_svg = h(
    "button",
    { type: "button", onclick: () => save_chart("svg") },
    "Save chart as SVG",
  );
  const save_png = h(
    "button",
    { type: "button", onclick: () => save_chart("png") },
    "Save chart as PNG",
  );

  const label = (text, control) => h("label", { for: control.id }, text);
  container.append(
    h("h2", { id: "wb-heading" }, "Profile workbench"),
    storage.element,
    h(
      "div",
      { class: "wb-columns" },
      h(
        "div",
        { class: "wb-editor" },
        h(
          "div",
          { class: "wb-row" },
          label("Profile", picker),
          picker,
          new_button,
          remove_profile_button,
        ),
        h(
          "div",
          { class: "wb-row" },
          label("Name", name_input),
          name_input,
          label("Levels", kind_select),
          kind_select,
        ),
        worked_note,
        drop_zone,
        worker.element,
        table_message,
        h(
          "div",
          { class: "wb-row" },
          h("button", { type: "button", onclick: () => add_row() }, "Add row"),
          h("button", { type: "button", onclick: () => file_input.click() }, "Open file…"),
          file_input,
          h(
            "button",
            { type: "button", id: "wb-save-csv", onclick: () => save_profile() },
            "Save profile CSV",
          ),
        ),
        h(
          "div",
          { class: "wb-row" },
          label("Scale", scale_mode),
          scale_mode,
          label("Amount (dB or G rms)", scale_value),
          scale_value,
          h("button", { type: "button", onclick: () => scale_profile() }, "Scale as a new profile"),
        ),
        h(
          "div",
          { class: "wb-row" },
          label("Dense table step (Hz)", dense_step),
          dense_step,
          h("button", { type: "button", onclick: () => save_dense() }, "Save dense table"),
        ),
        tools_message,
      ),
      h(
        "div",
        { class: "wb-figures" },
        h(
          "figure",
          { id: "wb-chart", class: "wb-chart" },
          figure,
          h("div", { class: "wb-row" }, save_svg, save_png),
        ),
        h(
          "div",
          { class: "wb-row" },
          label("Units", units_select),
          units_select,
          label("Peak-to-peak σ multiple", sigma_input),
          sigma_input,
          sigma_note,
        ),
        scroller(results_table, "Results of each profile"),
        announcer,
        h(
          "fieldset",
          { class: "wb-fieldset" },
          h("legend", {}, "Envelope"),
          envelope_members,
          h(
            "div",
            { class: "wb-row" },
            label("Side", envelope_side),
            envelope_side,
            envelope_add,
            envelope_save,
          ),
          envelope_output,
        ),
        h(
          "fieldset",
          { class: "wb-fieldset" },
          h("legend", {}, "Tolerance lines and check"),
          h(
            "div",
            { class: "wb-row" },
            label("Around", reference_select),
            reference_select,
            label("+ dB", above_input),
            above_input,
            label("− dB", below_input),
            below_input,
          ),
          h("div", { class: "wb-row" }, label("Check", checked_select), checked_select),
          tolerance_output,
        ),
      ),
    ),
  );

  // ---- State to the page -------------------------------------------------
  const current = () => state.profiles[state.chosen];
  const units = () => {
    const sigma = Number(state.sigma);
    return {
      imperial: state.units === "imperial",
      sigma: sigma > 0 && Number.isFinite(sigma) ? sigma : NaN,
    };
  };
  const profile_label = (i) => `${i + 1}. ${state.profiles[i].name || "(no name)"}`;

  function option_list(select, with_none, selected) {
    const options = with_none ? [h("option", { value: "-1" }, "None")] : [];
    state.profiles.forEach((_, i) =>
      options.push(h("option", { value: String(i) }, profile_label(i))),
    );
    select.replaceChildren(...options);
    select.value = String(selected);
  }

  function refresh_names() {
    option_list(picker, false, state.chosen);
    option_list(reference_select, true, state.tolerance.reference);
    option_list(checked_select, true, state.tolerance.checked);
    envelope_members.replaceChildren(
      ...state.profiles.map((_, i) => {
        const box = h("input", {
          type: "checkbox",
          id: `wb-member-${i}`,
          checked: state.envelope.members.includes(i),
          onchange: () => {
            const members = new Set(state.envelope.members);
            if (box.checked) members.add(i);
            else members.delete(i);
            state.envelope.members = [...members].sort((a, b) => a - b);
            recompute_shared();
          },
        });
        return h(
          "span",
          { class: "wb-member" },
          box,
          h("label", { for: box.id }, profile_label(i)),
        );
      }),
    );
    table_caption.textContent = `Breakpoints of ${profile_label(state.chosen)}`;
    render_results();
  }

  // The table's rows for the chosen profile, built anew, with what each row
  // shows beyond its typed cells, so that marking it touches only what
  // changes.
  let table_rows = [];
  let shown_messages = "";
  function build_table() {
    const rows = current().rows;
    const unit = level_unit(current().kind);
    column_names[1] = `level (${unit})`;
    document.getElementById("wb-level-heading").textContent = `Level (${unit})`;
    table.classList.toggle("wb-long", rows.length > 9999);
    const { first, last } = table_window.range();
    table_rows = rows.slice(first, last).map((row, i) => {
      const r = first + i;
      const inputs = row.map((text, c) => {
        const input = h("input", {
          type: "text",
          inputmode: "decimal",
          autocomplete: "off",
          spellcheck: "false",
          "aria-label": `Row ${r + 1}, ${column_names[c]}`,
          "data-row": r,
          "data-column": c,
        });
        input.value = text;
        return input;
      });
      const n = h("td", { class: "wb-n", role: "cell" });
      const db = h("td", { class: "wb-db", role: "cell" });
      const tr = h(
        "tr",
        { "data-row": r, role: "row" },
        h("th", { scope: "row", role: "rowheader" }, String(r + 1)),
        ...inputs.map((input) => h("td", { role: "cell" }, input)),
        n,
        db,
        h(
          "td",
          { role: "cell" },
          h(
            "button",
            {
              type: "button",
              class: "wb-remove",
              "aria-label": `Remove row ${r + 1}`,
              "data-row": r,
            },
            "×",
          ),
        ),
      );
      return { r, tr, inputs, n, db, shown: ["", "", "", "", "", ""] };
    });
    const { above, below } = table_window.spacers(first, last);
    body.replaceChildren(...[above, ...table_rows.map((row) => row.tr), below].filter(Boolean));
    shown_messages = "";
  }

  // What the reader worked out, the segments and the messages, changing only
  // the cells whose text changes: a long table is marked at every key.
  function mark_table() {
    const answer = answers[state.chosen];
    // Only the rows built are marked: wanted[i] is row first + i's.
    const first = table_rows[0]?.r ?? 0;
    const wanted = table_rows.map(() => ["", "", "", ""]);
    if (answer?.ok) {
      const { lines, worked, segments } = answer;
      lines.forEach((line, i) => {
        const want = wanted[line - 1 - first];
        if (want && i > 0) {
          want[2] = segments.n[i - 1];
          want[3] = segments.db_per_octave[i - 1];
        }
      });
      for (const w of worked) {
        const want = wanted[lines[w.index] - 1 - first];
        if (!want) continue;
        want[0] = w.frequency ?? "";
        want[1] = w.level ?? "";
      }
    }
    const messages = (answer?.warnings ?? []).map((w) => ({ ...w, kind: "Warning" }));
    if (answer?.error) messages.push({ ...answer.error, kind: "Error" });
    const by_row = new Map();
    let loose = "";
    for (const m of messages) {
      const text = `${m.kind}, line ${m.line}: ${m.text}`;
      if (!(m.line >= 1 && m.line <= current().rows.length)) {
        loose += `${loose ? " " : ""}${text}`;
        continue;
      }
      const list = by_row.get(m.line - 1) ?? [];
      list.push({ text, error: m.kind === "Error" });
      by_row.set(m.line - 1, list);
    }
    const message_key = JSON.stringify([...by_row]);
    const messages_changed = message_key !== shown_messages;
    if (messages_changed) {
      for (const tr of body.querySelectorAll("tr.wb-message-row")) tr.remove();
      shown_messages = message_key;
    }
    table_rows.forEach((row, i) => {
      const { r } = row;
      const list = by_row.get(r);
      const id = `wb-message-${r}`;
      const worked = [wanted[i][0], wanted[i][1]];
      const described = worked.map((text) =>
        [text ? "wb-worked-note" : "", list ? id : ""].filter(Boolean).join(" "),
      );
      const invalid = list?.some((m) => m.error) ? "true" : "";
      const want = [...wanted[i], ...described, invalid];
      if (want.join("\u0000") !== row.shown.join("\u0000")) {
        row.inputs.forEach((input, c) => {
          const text = c < 2 ? worked[c] : "";
          input.placeholder = text;
          input.classList.toggle("worked", text !== "");
          const ids = c < 2 ? described[c] : list ? id : "";
          if (ids) input.setAttribute("aria-describedby", ids);
          else input.removeAttribute("aria-describedby");
          if (invalid) input.setAttribute("aria-invalid", "true");
          else input.removeAttribute("aria-invalid");
        });
        row.n.textContent = wanted[i][2];
        row.db.textContent = wanted[i][3];
        row.shown = want;
      }
      if (list && messages_changed) {
        const cell = h("td", { colspan: "7", id, role: "cell" }, list.map((m) => m.text).join(" "));
        row.tr.after(
          h("tr", { class: `wb-message-row${invalid ? " error" : ""}`, role: "row" }, cell),
        );
      }
    });
    table_message.textContent = loose;
  }

  // The series' line as drawn, beside its name: the table and the chart's
  // legend match.
  function swatch({ colour, dash, width }) {
    const span = h("span", { class: "wb-swatch", "aria-hidden": "true" });
    span.innerHTML =
      `<svg width="28" height="8" viewBox="0 0 28 8"><line x1="0" x2="28" y1="4" y2="4" ` +
      `stroke="${colour}" stroke-width="${Math.min(width, 3)}"${dash ? ` stroke-dasharray="${dash}"` : ""}/></svg>`;
    return span;
  }

  function total_cells(name, answer, role, style) {
    const totals = answer?.totals;
    const no_rms = answer?.ok === false ? "see its messages" : "—";
    // No peak-to-peak from a σ multiple that is not a number above 0.
    const peak = Number.isNaN(units().sigma) ? "—" : totals?.peak_to_peak;
    const cells = totals?.grms
      ? [totals.grms, totals.velocity, totals.displacement, peak]
      : [answer?.ok && totals ? "no G rms (SRS)" : no_rms, "", "", ""];
    return h(
      "tr",
      { "data-role": role },
      h("th", { scope: "row" }, swatch(style), name),
      ...cells.map((text) => h("td", {}, text)),
    );
  }

  function check_sigma() {
    const wrong = Number.isNaN(units().sigma);
    sigma_note.textContent = wrong ? "The σ multiple is a number above 0." : "";
    if (wrong) sigma_input.setAttribute("aria-invalid", "true");
    else sigma_input.removeAttribute("aria-invalid");
    sigma_input.setAttribute("aria-describedby", "wb-sigma-note");
  }

  let last_announced = "";
  let announce_timer = null;
  function render_results() {
    check_sigma();
    const rows = state.profiles.map((_, i) =>
      total_cells(profile_label(i), answers[i], "profile", {
        ...profile_styles[i % profile_styles.length],
        width: 2,
      }),
    );
    if (envelope_answer?.ok) {
      rows.push(total_cells("Envelope", envelope_answer, "envelope", envelope_style));
    }
    results_body.replaceChildren(...rows);
    const sigma = answers.find((a) => a?.totals)?.totals.sigma;
    document.getElementById("wb-pp-heading").textContent =
      `Peak-to-peak (${sigma ?? state.sigma} σ)`;
    const answer = answers[state.chosen];
    const said = answer?.ok
      ? `${profile_label(state.chosen)}: ${answer.totals.grms ?? "SRS, no G rms"}${answer.totals.grms ? " rms" : ""}`
      : `${profile_label(state.chosen)}: ${answer?.error ? "has an error" : "no result"}`;
    // Said once the typing pauses, not at every key.
    clearTimeout(announce_timer);
    announce_timer = setTimeout(() => {
      if (said !== last_announced) announcer.textContent = last_announced = said;
    }, 700);
  }

  // The envelope's summary, and its breakpoints as a table (their texts
  // asked of the C++ only while the table is open: an envelope of long
  // profiles has thousands).
  const envelope_breakpoints = h("div", {});
  const envelope_details = h(
    "details",
    { id: "wb-envelope-details" },
    h("summary", {}, "Breakpoints, crossings and governing profiles"),
    scroller(envelope_breakpoints, "Envelope breakpoints"),
  );
  envelope_details.addEventListener("toggle", () => render_envelope());
  const envelope_text = h("p", { id: "wb-envelope-summary" });
  envelope_output.append(envelope_text, envelope_details);
  function render_envelope() {
    const chosen = state.envelope.members;
    envelope_add.disabled = !envelope_answer?.ok;
    envelope_save.disabled = !envelope_answer?.ok;
    envelope_details.hidden = !envelope_answer?.ok;
    envelope_text.className = envelope_answer && !envelope_answer.ok ? "wb-alert" : "";
    if (chosen.length === 0) {
      envelope_text.textContent = "Tick two profiles or more to envelope them.";
      return;
    }
    if (!envelope_answer?.ok) {
      envelope_text.textContent = envelope_answer?.message ?? "";
      return;
    }
    const crossings = envelope_answer.crossings;
    const side = state.envelope.side === "min" ? "minimum" : "maximum";
    envelope_text.textContent =
      `The ${side} of ${chosen.map((i) => profile_label(i)).join(", ")}: ${envelope_answer.frequencies.length} breakpoints, ` +
      (crossings.length
        ? `crossings at ${crossings.map((c) => `${c.frequency} Hz`).join(", ")}.`
        : "no crossing.");
    const rows = [];
    if (envelope_details.open) {
      const full = engine.envelope(chosen, state.envelope.side, units(), true);
      const crossing = new Set(full.crossings.map((c) => c.index));
      full.texts.frequencies.forEach((frequency, i) => {
        const governs = full.governing[i];
        rows.push(
          h(
            "tr",
            {},
            h("td", {}, frequency),
            h("td", {}, full.texts.levels[i]),
            h("td", {}, crossing.has(i) ? "crossing" : ""),
            h("td", {}, governs === undefined ? "" : profile_label(governs)),
          ),
        );
      });
    }
    const unit = level_unit(state.profiles[chosen[0]].kind);
    envelope_breakpoints.replaceChildren(
      h(
        "table",
        { class: "wb-results", id: "wb-envelope-table" },
        h("caption", {}, `Envelope (${side}) breakpoints`),
        h(
          "thead",
          {},
          h(
            "tr",
            {},
            h("th", { scope: "col" }, "Frequency (Hz)"),
            h("th", { scope: "col" }, `Level (${unit})`),
            h("th", { scope: "col" }, "Kind"),
            h("th", { scope: "col" }, "Governed up to the next by"),
          ),
        ),
        h("tbody", {}, ...rows),
      ),
    );
  }

  function render_tolerance() {
    const { reference, checked } = state.tolerance;
    const parts = [];
    if (reference < 0) {
      parts.push(h("p", {}, "Choose a profile to draw tolerance lines around it."));
    } else if (!tolerance_answer?.ok) {
      parts.push(h("p", { class: "wb-alert" }, tolerance_answer?.message ?? ""));
    } else {
      const check = tolerance_answer.check;
      if (checked >= 0 && checked !== reference && check) {
        if (!check.ok) {
          parts.push(h("p", { class: "wb-alert" }, check.message));
        } else if (check.exits.length === 0) {
          parts.push(
            h(
              "p",
              { class: "wb-pass" },
              `${profile_label(checked)} stays within the lines from ${check.from.text} to ${check.to.text} Hz.`,
            ),
          );
        } else {
          parts.push(
            h(
              "p",
              { class: "wb-alert" },
              `${profile_label(checked)} leaves the lines (checked from ${check.from.text} to ${check.to.text} Hz):`,
            ),
            h(
              "ul",
              { id: "wb-exits" },
              ...check.exits.map((e) =>
                h(
                  "li",
                  {},
                  `${e.side === "above" ? "Above" : "Below"} from ${e.from.text} to ${e.to.text} Hz`,
                ),
              ),
            ),
          );
        }
      }
    }
    tolerance_output.replaceChildren(...parts);
  }

  function draw_chart() {
    const kind = current().kind;
    const { reference } = state.tolerance;
    const chart = describe_profile_chart({
      kind,
      profiles: state.profiles.map((p, i) => ({
        index: i,
        name: profile_label(i),
        kind: p.kind,
        answer: answers[i],
      })),
      envelope:
        envelope_answer?.ok && state.profiles[state.envelope.members[0]]?.kind === kind
          ? { side: state.envelope.side, answer: envelope_answer }
          : null,
      tolerance:
        reference >= 0 && tolerance_answer?.ok && state.profiles[reference].kind === kind
          ? {
              name: profile_label(reference),
              above: state.tolerance.above.trim(),
              below: state.tolerance.below.trim(),
              answer: tolerance_answer,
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
    save_svg.disabled = save_png.disabled = pieces === null;
  }

  // ---- Computing ----------------------------------------------------------
  function read(i) {
    if (!engine) return;
    const p = state.profiles[i];
    answers[i] = engine.read(i, p.kind, p.rows, units());
  }

  function recompute_shared() {
    if (!engine) return;
    const members = state.envelope.members;
    envelope_answer = members.length
      ? engine.envelope(members, state.envelope.side, units())
      : null;
    const { reference, checked, above, below } = state.tolerance;
    const number = (text) => (text.trim() === "" ? NaN : Number(text));
    tolerance_answer =
      reference >= 0
        ? engine.tolerance(
            reference,
            checked >= 0 ? checked : reference,
            number(above),
            number(below),
          )
        : null;
    render_results();
    render_envelope();
    render_tolerance();
    draw_chart();
    changed();
  }

  function recompute_current() {
    read(state.chosen);
    mark_table();
    recompute_shared();
  }

  function recompute_all() {
    if (engine) {
      engine.keep(state.profiles.length);
      state.profiles.forEach((_, i) => read(i));
    }
    build_table();
    mark_table();
    recompute_shared();
  }

  // Until the engine's first answers, nothing is kept: a damaged link stays
  // in the address bar until the work changes.
  let started = false;
  function changed() {
    if (started) storage.changed(state);
  }

  // ---- Editing -------------------------------------------------------------
  function choose(index) {
    state.chosen = index;
    name_input.value = current().name;
    kind_select.value = current().kind;
    refresh_names();
    build_table();
    mark_table();
    draw_chart();
    changed();
  }

  function set_tools_message(text) {
    tools_message.textContent = text;
  }

  function add_profile(name, kind = "psd", rows) {
    if (state.profiles.length >= profile_limit) {
      set_tools_message(`The workbench holds at most ${profile_limit} profiles; remove one first.`);
      return false;
    }
    const made = new_profile(state.profiles.length, rows);
    if (name) made.name = name;
    made.kind = kind;
    state.profiles.push(made);
    state.chosen = state.profiles.length - 1;
    set_tools_message("");
    recompute_all();
    choose(state.chosen);
    return true;
  }

  function remove_profile() {
    const gone = state.chosen;
    if (state.profiles.length === 1) {
      state.profiles[0] = new_profile(0);
    } else {
      state.profiles.splice(gone, 1);
    }
    const shift = (i) => (i === gone ? -1 : i > gone ? i - 1 : i);
    state.envelope.members = state.envelope.members.map(shift).filter((i) => i >= 0);
    state.tolerance.reference = shift(state.tolerance.reference);
    state.tolerance.checked = shift(state.tolerance.checked);
    state.chosen = Math.min(gone, state.profiles.length - 1);
    recompute_all();
    choose(state.chosen);
  }

  function add_row() {
    current().rows.push(empty_row());
    build_table();
    recompute_current();
    table_window.reveal(current().rows.length - 1);
    body.querySelector(`tr[data-row="${current().rows.length - 1}"] input`)?.focus();
  }

  function remove_row(r) {
    const rows = current().rows;
    rows.splice(r, 1);
    if (rows.length === 0) rows.push(empty_row());
    build_table();
    recompute_current();
    const next = Math.min(r, rows.length - 1);
    table_window.reveal(next);
    (
      body.querySelector(`button.wb-remove[data-row="${next}"]`) ?? body.querySelector("input")
    )?.focus();
  }

  const is_empty = (rows) => rows.every((row) => row.every((cell) => cell.trim() === ""));

  // Puts the split's rows into the chosen profile, from row `at` on, or in
  // place of the whole table, with the header's kind when it names one.
  function take_rows(split, at, whole) {
    const profile = current();
    profile.rows = whole ? split.rows : fill_rows(profile.rows, at, split.rows);
    const kind = split.header_kind ?? profile.kind;
    if (kind !== profile.kind) {
      profile.kind = kind;
      kind_select.value = kind;
      recompute_all();
    } else {
      build_table();
      recompute_current();
    }
  }

  const rows_said = (count) => `${count} row${count === 1 ? "" : "s"}`;

  // A block of rows pasted into row `at`: refused whole, with the reader's
  // message, when it does not split.
  function paste_block(text, at) {
    // An empty table takes the header's kind; a table with rows holds its
    // Levels, and the reader refuses a header that names the other kind.
    const levels = is_empty(current().rows) ? null : current().kind;
    const split = engine.split(text, levels, units());
    if (!split.ok) {
      table_message.textContent = `Nothing pasted: line ${split.error.line} of the pasted text: ${split.error.text}`;
      return false;
    }
    take_rows(split, at, false);
    table_message.textContent = `${rows_said(split.rows.length)} pasted.`;
    return true;
  }

  // A file fills an empty table, or else becomes a new profile, either way
  // with the header's kind when it names one; one that does not split
  // changes nothing. Its verdict is the tool's, on its bytes and its lines.
  // A file opened before the engine has started and the kept work is back
  // waits for both. The engine's worker reads and splits it.
  function open_file(file) {
    const unreadable = () => {
      table_message.textContent = `Nothing read: ${file.name} cannot be read.`;
    };
    table_message.textContent = "";
    Promise.all([worker.open(file, null, units()), ready]).then(([split]) => {
      if (split === null) {
        table_message.textContent = `Nothing read: the reading of ${file.name} was cancelled.`;
        return;
      }
      const name = file.name.replace(/\.[^.]*$/, "");
      const said = (message) => `${file.name}:${message.line}: ${message.text}`;
      if (!split.ok) {
        table_message.textContent = `Nothing read: ${said(split.error)}`;
        return;
      }
      if (is_empty(current().rows)) {
        current().name = name;
        name_input.value = name;
        refresh_names();
        take_rows(split, 0, true);
      } else if (!add_profile(name, split.header_kind ?? current().kind, split.rows)) {
        return;
      }
      table_message.textContent = split.file.ok
        ? `${rows_said(split.rows.length)} read from ${file.name}.`
        : said(split.file.error);
    }, unreadable);
  }

  body.addEventListener("input", (event) => {
    const input = event.target;
    if (!input.dataset.column) return;
    current().rows[Number(input.dataset.row)][Number(input.dataset.column)] = input.value;
    recompute_current();
  });
  body.addEventListener("click", (event) => {
    const button = event.target.closest("button.wb-remove");
    if (button) remove_row(Number(button.dataset.row));
  });
  // A paste of rows (a tab or a line break in it) fills the table from that
  // row on; a single line is an ordinary paste, which the reader then judges
  // as the cell's text.
  body.addEventListener("paste", (event) => {
    const input = event.target;
    const text = event.clipboardData?.getData("text/plain") ?? "";
    if (!engine || !input.dataset?.column || !pasted_rows(text)) return;
    event.preventDefault();
    const at = Number(input.dataset.row);
    if (paste_block(text, at)) {
      table_window.reveal(at);
      body.querySelector(`input[data-row="${at}"][data-column="0"]`)?.focus();
    }
  });
  drop_zone.addEventListener("dragover", (event) => {
    event.preventDefault();
    drop_zone.classList.add("dropping");
  });
  drop_zone.addEventListener("dragleave", () => drop_zone.classList.remove("dropping"));
  drop_zone.addEventListener("drop", (event) => {
    event.preventDefault();
    drop_zone.classList.remove("dropping");
    const file = event.dataTransfer?.files?.[0];
    if (file) open_file(file);
  });

  // ---- Derived profiles and files ----------------------------------------
  // The rows of a table the C++ wrote, of the kind it wrote.
  function rows_of_table(text, kind) {
    return engine.split(text, kind, units()).rows;
  }

  function scale_profile() {
    const value = Number(scale_value.value);
    const to_grms = scale_mode.value === "grms";
    if (scale_value.value.trim() === "" || !Number.isFinite(value)) {
      set_tools_message("Type the amount to scale by: a number of dB, or the target G rms.");
      return;
    }
    const answer = engine.scale(state.chosen, to_grms, value);
    if (!answer.ok) {
      set_tools_message(answer.message);
      return;
    }
    const how = to_grms
      ? `to ${scale_value.value.trim()} G rms`
      : `${value >= 0 ? "+" : ""}${scale_value.value.trim()} dB`;
    const { kind } = current();
    add_profile(`${current().name} ${how}`, kind, rows_of_table(answer.table, kind));
  }

  function save_profile() {
    const name = (current().name || "profile").replace(/[^\w.-]+/g, "-");
    download(document, `${name}.csv`, new Blob([profile_file(current())], { type: "text/csv" }));
  }

  function save_dense() {
    const step = Number(dense_step.value);
    const answer = engine.sample(state.chosen, dense_step.value.trim() === "" ? NaN : step);
    if (!answer.ok) {
      set_tools_message(answer.message);
      return;
    }
    set_tools_message("");
    const name = (current().name || "profile").replace(/[^\w.-]+/g, "-");
    download(document, `${name}-dense.csv`, new Blob([answer.table], { type: "text/csv" }));
  }

  function envelope_table() {
    const kind = state.profiles[state.envelope.members[0]].kind;
    const level = kind === "srs" ? "SRS (G)" : "PSD (G^2/Hz)";
    const { texts } = engine.envelope(state.envelope.members, state.envelope.side, units(), true);
    const lines = texts.exact_frequencies.map((f, i) => `${f},${texts.exact_levels[i]}`);
    return { kind, text: `Frequency (Hz),${level}\n${lines.join("\n")}\n` };
  }

  function envelope_as_profile() {
    if (!envelope_answer?.ok) return;
    const { kind, text } = envelope_table();
    add_profile(
      `Envelope (${state.envelope.side === "min" ? "minimum" : "maximum"})`,
      kind,
      rows_of_table(text, kind),
    );
  }

  function save_envelope() {
    if (!envelope_answer?.ok) return;
    download(document, "envelope.csv", new Blob([envelope_table().text], { type: "text/csv" }));
  }

  // The chart with the results above it, as one figure for a report.
  function report() {
    const series = [];
    state.profiles.forEach((p, i) => {
      const answer = answers[i];
      if (!answer?.ok || p.kind !== current().kind) return;
      const style = profile_styles[i % profile_styles.length];
      const totals = answer.totals.grms
        ? `: ${answer.totals.grms} rms, ${answer.totals.velocity}, ${answer.totals.displacement} rms, ${answer.totals.peak_to_peak} peak-to-peak (${answer.totals.sigma} σ)`
        : "";
      series.push({ ...style, width: 2, text: `${profile_label(i)}${totals}` });
    });
    if (envelope_answer?.ok) {
      const totals = envelope_answer.totals.grms ? `: ${envelope_answer.totals.grms} rms` : "";
      series.push({
        ...envelope_style,
        text: `Envelope (${state.envelope.side === "min" ? "minimum" : "maximum"})${totals}`,
      });
    }
    const outcome = tolerance_output.textContent;
    return report_figure(standalone_svg(joined_pieces(drawn)), {
      title: `Profiles: ${current().kind === "srs" ? "SRS (G)" : "PSD (G²/Hz)"}`,
      lines: series.map((s) => ({
        style: `stroke="${s.colour}"${s.dash ? ` stroke-dasharray="${s.dash}"` : ""}`,
        text: s.text,
      })),
      outcome,
    });
  }

  function save_chart(format) {
    if (drawn === null) return;
    const text = report();
    if (format === "svg") {
      download(document, "tolvamere-profiles.svg", new Blob([text], { type: "image/svg+xml" }));
    } else {
      download_png(
        document,
        text,
        figure.firstElementChild?.getBoundingClientRect().width,
        "tolvamere-profiles.png",
      );
    }
  }

  // The width comes from the observer: reading it while drawing would force
  // a layout of the whole table at every key.
  new view.ResizeObserver(([entry]) => {
    const width = entry.contentRect.width;
    const now = width > 0 && width < narrow_below;
    if (now === narrow) return;
    narrow = now;
    if (drawn !== null) draw_chart();
  }).observe(container);

  // ---- Start ----------------------------------------------------------------
  function load(from) {
    state = from;
    answers = [];
    name_input.value = current().name;
    kind_select.value = current().kind;
    units_select.value = state.units;
    sigma_input.value = state.sigma;
    envelope_side.value = state.envelope.side;
    above_input.value = state.tolerance.above;
    below_input.value = state.tolerance.below;
    refresh_names();
    recompute_all();
  }

  load(empty_state());
  const ready = Promise.all([engine_promise, storage.restore()]).then(([running, saved]) => {
    engine = running;
    load(saved ?? empty_state());
    started = true;
  });

  return {
    ready,
    // Adds a profile (rows of three cells as typed); false when the
    // workbench is full.
    add_profile: (name, kind, rows) => add_profile(name, kind, rows),
    // For the tests: the state, the last answers, and a promise that every
    // change so far is kept.
    state: () => state,
    kept: () => storage.kept(),
    worker: () => worker,
    answers: () => ({ profiles: answers, envelope: envelope_answer, tolerance: tolerance_answer }),
  };
}
