// The profile workbench in the page: a breakpoint table per profile (typed,
// pasted, opened from a file or dropped), its messages by row, results for
// every profile, an envelope, tolerance lines with a check, scaling, the
// chart with its legend, saved files, and the work kept (work_storage.js).
// Every number shown comes from the C++ in the Worker (worker_link.js),
// asked after each edit (recompute.js); the pure parts are
// workbench_state.js and profile_chart.js.

import { download } from "../lib/download.js";
import { scroll_cue } from "../lib/scroll_cue.js";
import {
  describe_profile_chart,
  envelope_style,
  prepare_points,
  profile_styles,
} from "./profile_chart.js";
import { joined_pieces, profile_chart_pieces } from "./profile_chart_svg.js";
import { mount_planning } from "./planning_panels.js";
import { mount_results } from "./profile_results.js";
import { recompute_calls, recomputer } from "./recompute.js";
import { is_empty, mount_table, table_keys } from "./table_editing.js";
import { check_outcome, render_outcome } from "./tolerance_check.js";
import { keep_work } from "./work_storage.js";
import { default_title, figure_svg, save_figure } from "./workbench_figure.js";
import { connect_worker } from "./worker_link.js";
import { empty_state, fill_rows, new_profile, profile_limit } from "./workbench_state.js";

const more_columns = "More columns: scroll sideways →";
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
  return scroll_cue(box, more_columns);
}

const level_unit = (kind) => (kind === "srs" ? "G" : "G²/Hz");

// mount_workbench(container) -> { add_profile(name, kind, rows), ready }
// builds the workbench in `container`, and starts its Worker; it works once
// the kept work is back.
export function mount_workbench(container) {
  const document = container.ownerDocument;
  const view = document.defaultView;
  const h = builder(document);

  let state = empty_state();
  // Whether the kept work is back, and the Worker asked for it.
  let running = false;
  let answers = [];
  let envelope_answer = null;
  let tolerance_answer = null;
  let narrow = null;
  // The chart as drawn: its pieces (profile_chart_svg.js), or null.
  let drawn = null;
  // What the chart shows (profile_chart.js), or null.
  let drawn_chart = null;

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
  const table = mount_table(h, {
    rows: () => current().rows,
    kind: () => current().kind,
    edited: () => {
      set_table_message("");
      recompute_current();
    },
    paste: (text, at) => (running ? paste_block(text, at) : null),
  });
  const table_message = h("p", { id: "wb-table-message", role: "status" });
  // A message of the table's: information, or in error colours when
  // something was refused.
  const set_table_message = (text, refused = false) => {
    table_message.textContent = text;
    table_message.className = refused ? "wb-alert" : "wb-info";
  };
  // The table's scrolled box, where a file may be dropped too.
  const drop_zone = table.box;
  const table_help = h(
    "p",
    { id: "wb-table-help", class: "wb-note" },
    `${table_keys} Paste a block of rows into any cell, or drop a file on the table.`,
  );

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
  const results = mount_results(h, sigma_input);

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
  // Kept with the work; empty, the figure is titled with the drawn
  // profiles' names (its placeholder).
  const title_input = h("input", {
    id: "wb-title",
    type: "text",
    maxlength: "200",
    autocomplete: "off",
    size: "30",
    oninput: () => {
      state.title = title_input.value;
      changed();
    },
  });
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
        table.hint,
        scroll_cue(drop_zone, more_columns),
        worker.element,
        table_help,
        table_message,
        h(
          "div",
          { class: "wb-row" },
          h("button", { type: "button", onclick: () => table.add_row() }, "Add row"),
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
          h(
            "div",
            { class: "wb-row" },
            label("Figure title", title_input),
            title_input,
            save_svg,
            save_png,
          ),
        ),
        h(
          "div",
          { class: "wb-row" },
          label("Units", units_select),
          units_select,
          label("Peak-to-peak σ multiple", sigma_input),
          sigma_input,
          results.sigma_note,
        ),
        scroller(results.table, "Results of each profile"),
        results.announcer,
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

  const planning = mount_planning(h, {
    engine: () => running,
    // The Worker has read the chosen profile (every edit reads it there
    // first, in order).
    plan: (what, fields) => worker.call("plan", what, state.chosen, fields, units()),
    name: () => current().name,
    fields: (panel) => state.planning[panel],
    changed: () => changed(),
    scale: (db) => worker.call("scale", state.chosen, false, db),
    add_profile: (name, table) =>
      rows_of_table(table, "psd").then((rows) => add_profile(name, "psd", rows)),
  });
  container.append(planning.element);

  // ---- State to the page -------------------------------------------------
  const current = () => state.profiles[state.chosen];
  const units = () => {
    // The C++ judges the multiple (sigma_message in its totals); an empty
    // field is no number.
    const sigma = state.sigma.trim() === "" ? NaN : Number(state.sigma);
    return { imperial: state.units === "imperial", sigma };
  };
  // A promise of the Worker's answer, or of null when a cancel ended it.
  const ask = (name, ...args) => worker.call(name, ...args).catch(() => null);
  // As the chart names the envelope's series.
  const envelope_name = () => `Envelope (${state.envelope.side === "min" ? "minimum" : "maximum"})`;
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
    table.caption.textContent = `Breakpoints of ${profile_label(state.chosen)}`;
    render_results();
  }

  function render_results() {
    const rows = state.profiles.map((p, i) => ({
      name: profile_label(i),
      answer: answers[i],
      role: "profile",
      style: { ...profile_styles[i % profile_styles.length], width: 2 },
      empty: is_empty(p.rows),
    }));
    if (envelope_answer?.ok) {
      rows.push({
        name: "Envelope",
        answer: envelope_answer,
        role: "envelope",
        style: envelope_style,
      });
    }
    results.render(rows, state.chosen);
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
    // One profile ticked is a step on the way, not a fault: said plainly.
    const refused = envelope_answer && !envelope_answer.ok && chosen.length > 1;
    envelope_text.className = refused ? "wb-alert" : "";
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
    const unit = level_unit(state.profiles[chosen[0]].kind);
    const table = (...rows) =>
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
      );
    // The rows' texts asked for while the details are open; until they
    // come, the table as it was.
    if (!envelope_details.open) {
      envelope_breakpoints.replaceChildren(table());
      return;
    }
    const shown = envelope_answer;
    const row = (...texts) => h("tr", {}, ...texts.map((text) => h("td", {}, text)));
    ask("envelope", chosen, state.envelope.side, units(), true).then((full) => {
      if (!full || envelope_answer !== shown) return;
      const crossing = new Set(full.crossings.map((c) => c.index));
      const { frequencies, levels } = full.texts;
      const rows = frequencies.map((frequency, i) => {
        const governs = full.governing[i];
        const by = governs === undefined ? "" : profile_label(governs);
        return row(frequency, levels[i], crossing.has(i) ? "crossing" : "", by);
      });
      envelope_breakpoints.replaceChildren(table(...rows));
    });
  }

  // The check's outcome as last shown, which a saved figure repeats.
  let outcome = { rows: [], exits: [], figure: [] };
  function render_tolerance() {
    const { reference, checked } = state.tolerance;
    outcome = check_outcome(tolerance_answer, { reference, checked, label: profile_label });
    render_outcome(h, tolerance_output, outcome);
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
    drawn_chart = chart;
    title_input.placeholder = figure_title();
    save_svg.disabled = save_png.disabled = pieces === null;
  }

  // ---- Computing ----------------------------------------------------------
  // Long tables' answers are drawn in the next frame and their chart in the
  // one after, each taking most of a frame; short ones' at once.
  const pause = () => new Promise((resolve) => view.setTimeout(resolve, 0));
  const later = (then) =>
    state.profiles.reduce((sum, p) => sum + p.rows.length, 0) > 20000
      ? view.requestAnimationFrame(then)
      : then();
  function draw() {
    table.mark(answers[state.chosen]);
    render_results();
    render_envelope();
    render_tolerance();
    planning.update();
    // A long profile's log coordinates are worked out over several tasks
    // first.
    const drawn_answers = [
      ...answers,
      envelope_answer,
      tolerance_answer?.upper,
      tolerance_answer?.lower,
    ];
    return prepare_points(drawn_answers, pause).then(
      () => new Promise((resolve) => later(() => resolve(draw_chart()))),
    );
  }
  const take = (key, answer) => {
    if (key === "envelope") envelope_answer = answer;
    else if (key === "tolerance") tolerance_answer = answer;
    else answers[key] = answer;
  };
  const computing = recomputer(worker, take, draw, later);

  // Asks the Worker for the reads of `slots` (every profile's, with the
  // count kept, when `all`), the envelope and the tolerance lines; the
  // newest edit's answers are drawn once they are in.
  function recompute(slots, all = false) {
    changed();
    if (running) computing.recompute(recompute_calls(state, slots, all, units()));
    else draw();
  }

  const recompute_shared = () => recompute([]);
  const recompute_current = () => recompute([state.chosen]);
  function recompute_all() {
    table.build();
    recompute(state.profiles.keys(), true);
  }

  // Until the kept work is back, nothing is kept: a damaged link stays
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
    table.build();
    table.mark(answers[state.chosen]);
    draw_chart();
    planning.update();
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
    answers.splice(gone, 1);
    recompute_all();
    choose(state.chosen);
  }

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
      table.build();
      recompute_current();
    }
  }

  const rows_said = (count) => `${count} row${count === 1 ? "" : "s"}`;

  // A block of rows pasted into row `at`: a promise of whether it went in;
  // refused whole, with the reader's message, when it does not split.
  function paste_block(text, at) {
    // An empty table takes the header's kind; a table with rows holds its
    // Levels, and the reader refuses a header that names the other kind.
    const levels = is_empty(current().rows) ? null : current().kind;
    return worker.call("split", text, levels, units()).then(
      (split) => {
        if (!split.ok) {
          set_table_message(
            `Nothing pasted: line ${split.error.line} of the pasted text: ${split.error.text}`,
            true,
          );
          return false;
        }
        take_rows(split, at, false);
        set_table_message(`${rows_said(split.rows.length)} pasted.`);
        return true;
      },
      () => false,
    );
  }

  // A file fills an empty table, or else becomes a new profile, either way
  // with the header's kind when it names one; one that does not split
  // changes nothing. Its verdict is the tool's, on its bytes and its lines.
  // A file opened before the kept work is back waits for it. The Worker
  // reads and splits it.
  function open_file(file) {
    const unreadable = () => set_table_message(`Nothing read: ${file.name} cannot be read.`, true);
    set_table_message("");
    Promise.all([worker.open(file, null, units()), ready]).then(([split]) => {
      if (split === null) {
        set_table_message(`Nothing read: the reading of ${file.name} was cancelled.`);
        return;
      }
      const name = file.name.replace(/\.[^.]*$/, "");
      const said = (message) => `${file.name}:${message.line}: ${message.text}`;
      if (!split.ok) {
        set_table_message(`Nothing read: ${said(split.error)}`, true);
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
      // Said once the rows' results are drawn.
      computing.settled().then(() => {
        if (split.file.ok)
          set_table_message(`${rows_said(split.rows.length)} read from ${file.name}.`);
        else set_table_message(said(split.file.error), true);
      });
    }, unreadable);
  }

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
  // Each asks the Worker and acts on its answer; a download is offered
  // within the click's few seconds of activation, which is what a browser
  // that asks for one counts.
  // A promise of the rows of a table the C++ wrote, of the kind it wrote.
  const rows_of_table = (text, kind) =>
    worker.call("split", text, kind, units()).then((split) => split.rows);

  async function scale_profile() {
    const value = Number(scale_value.value);
    const to_grms = scale_mode.value === "grms";
    if (scale_value.value.trim() === "" || !Number.isFinite(value)) {
      set_tools_message("Type the amount to scale by: a number of dB, or the target G rms.");
      return;
    }
    const how = to_grms
      ? `to ${scale_value.value.trim()} G rms`
      : `${value >= 0 ? "+" : ""}${scale_value.value.trim()} dB`;
    const { kind, name } = current();
    const answer = await ask("scale", state.chosen, to_grms, value);
    if (!took(answer)) return;
    add_profile(`${name} ${how}`, kind, await rows_of_table(answer.table, kind));
  }

  // Whether `answer` came and is ok; one refused says why.
  function took(answer) {
    if (answer && !answer.ok) set_tools_message(answer.message);
    return answer?.ok === true;
  }

  // Offers the C++'s table of `answer` as `name`, or says why there is none.
  function offer(answer, name) {
    if (!took(answer)) return;
    set_tools_message("");
    download(document, name, new Blob([answer.table], { type: "text/csv" }));
  }

  async function save_profile() {
    const { kind, name } = current();
    const file_name = `${(name || "profile").replace(/[^\w.-]+/g, "-")}.csv`;
    offer(await ask("file", kind, name, state.chosen), file_name);
  }

  async function save_dense() {
    const step = dense_step.value.trim() === "" ? NaN : Number(dense_step.value);
    const file_name = `${(current().name || "profile").replace(/[^\w.-]+/g, "-")}-dense.csv`;
    offer(await ask("sample", state.chosen, step), file_name);
  }

  // A promise of the envelope's breakpoints as a profile file's text, or
  // of null when there is no envelope.
  async function envelope_table() {
    if (!envelope_answer?.ok) return null;
    const kind = state.profiles[state.envelope.members[0]].kind;
    const level = kind === "srs" ? "SRS (G)" : "PSD (G^2/Hz)";
    const full = await ask("envelope", state.envelope.members, state.envelope.side, units(), true);
    if (!full?.ok) return null;
    const { texts } = full;
    const lines = texts.exact_frequencies.map((f, i) => `${f},${texts.exact_levels[i]}`);
    return { kind, text: `Frequency (Hz),${level}\n${lines.join("\n")}\n` };
  }

  async function envelope_as_profile() {
    const name = envelope_name();
    const table = await envelope_table();
    if (table) add_profile(name, table.kind, await rows_of_table(table.text, table.kind));
  }

  async function save_envelope() {
    const table = await envelope_table();
    if (table) download(document, "envelope.csv", new Blob([table.text], { type: "text/csv" }));
  }

  // The figure's title unless one is typed: the drawn profiles' names.
  const figure_title = () =>
    default_title(
      (drawn_chart?.series ?? [])
        .filter((s) => s.role === "profile")
        .map((s) => state.profiles[s.index].name),
    );

  function save_chart(format) {
    if (drawn === null) return;
    const totals = new Map(state.profiles.map((_, i) => [profile_label(i), answers[i]?.totals]));
    if (envelope_answer?.ok) totals.set(envelope_name(), envelope_answer.totals);
    const svg = figure_svg(drawn_chart, {
      title: title_input.value.trim() || figure_title(),
      totals,
      check: outcome.figure,
      narrow: narrow === true,
    });
    save_figure(document, format, svg, figure.firstElementChild?.getBoundingClientRect().width);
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
    title_input.value = state.title;
    envelope_side.value = state.envelope.side;
    above_input.value = state.tolerance.above;
    below_input.value = state.tolerance.below;
    planning.fill();
    refresh_names();
    recompute_all();
  }

  load(empty_state());
  const ready = storage.restore().then((saved) => {
    running = true;
    load(saved ?? empty_state());
    started = true;
    return computing.settled();
  });

  return {
    ready,
    // Adds a profile (rows of three cells as typed); false when the
    // workbench is full.
    add_profile: (name, kind, rows) => add_profile(name, kind, rows),
    // For the tests: the state, the last answers, a promise that every
    // change so far is kept, that the newest edit's answers are drawn, and
    // that every call asked for is answered.
    state: () => state,
    kept: () => storage.kept(),
    worker: () => worker,
    planned: () => planning.settled(),
    drawn: () => computing.settled(),
    computed: () => worker.idle().then(() => computing.settled()),
    answers: () => ({ profiles: answers, envelope: envelope_answer, tolerance: tolerance_answer }),
  };
}
