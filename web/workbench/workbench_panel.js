// The profile workbench in the page: a breakpoint table per profile (typed,
// pasted, opened from a file or dropped), its messages by row, results for
// every profile, an envelope, tolerance lines with a check, scaling, the
// chart with its legend, saved files, and the work kept (work_storage.js).
// Every number shown comes from the C++ in the Worker (worker_link.js),
// asked after each edit (recompute.js); the pure parts are
// workbench_state.js and profile_chart.js. This module holds the state and
// the answers and hands them to the panels: the list of profiles
// (profile_list.js), the table (table_editing.js) and its files
// (profile_files.js), the chart (profile_chart_view.js), the results
// (profile_results.js), the envelope (envelope_panel.js), the tolerance
// lines (tolerance_panel.js) and test planning (planning_panels.js).

import { builder, more_columns } from "../lib/elements.js";
import { scroll_cue } from "../lib/scroll_cue.js";
import { mount_envelope } from "./envelope_panel.js";
import { mount_planning } from "./planning_panels.js";
import { prepare_points } from "./profile_chart.js";
import { mount_chart_view } from "./profile_chart_view.js";
import { mount_files } from "./profile_files.js";
import { mount_profile_list } from "./profile_list.js";
import { mount_results } from "./profile_results.js";
import { recompute_calls, recomputer } from "./recompute.js";
import { mount_table } from "./table_editing.js";
import { mount_tolerance } from "./tolerance_panel.js";
import { keep_work } from "./work_storage.js";
import { connect_worker } from "./worker_link.js";
import { empty_state, new_profile, profile_limit } from "./workbench_state.js";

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

  const storage = keep_work(view);
  const worker = connect_worker(document);

  // ---- State to the panels -----------------------------------------------
  const get_state = () => state;
  const current = () => state.profiles[state.chosen];
  const units = () => {
    // The C++ judges the multiple (sigma_message in its totals); an empty
    // field is no number.
    const sigma = state.sigma.trim() === "" ? NaN : Number(state.sigma);
    return { imperial: state.units === "imperial", sigma };
  };
  // A promise of the Worker's answer, or of null when a cancel ended it.
  const ask = (name, ...args) => worker.call(name, ...args).catch(() => null);
  const profile_label = (i) => `${i + 1}. ${state.profiles[i].name || "(no name)"}`;
  // The answers last taken.
  const answered = () => ({
    profiles: answers,
    envelope: envelope_answer,
    tolerance: tolerance_answer,
  });
  // Adds a profile of `kind` from the rows of a table the C++ wrote: a
  // promise of whether it went in.
  const add_table = (name, kind, text) =>
    worker
      .call("split", text, kind)
      .then((split) => split.rows)
      .then((rows) => add_profile(name, kind, rows));

  // ---- The page's parts ---------------------------------------------------
  const profiles = mount_profile_list(h, {
    current,
    choose,
    add: add_profile,
    remove: remove_profile,
    renamed: () => {
      refresh_names();
      changed();
    },
    recompute: recompute_all,
  });
  const table = mount_table(h, {
    rows: () => current().rows,
    kind: () => current().kind,
    edited: () => {
      files.table_message("");
      recompute_current();
    },
    paste: (text, at) => (running ? files.paste(text, at) : null),
  });
  const files = mount_files(h, {
    table,
    worker,
    ask,
    state: get_state,
    current,
    ready: () => ready,
    settled: () => computing.settled(),
    show: profiles.show,
    names: refresh_names,
    add_profile,
    add_table,
    recompute_all,
    recompute_current,
  });
  // The table's box, where files are dropped, with its cue of more columns.
  const table_frame = scroll_cue(table.box, more_columns);

  // What the panels of results read: the state, the answers last taken and
  // a profile's name as the page shows it.
  const reads = { state: get_state, answers: answered, label: profile_label };
  const results = mount_results(h, { ...reads, recompute: recompute_all });
  const envelope = mount_envelope(h, {
    ...reads,
    ask,
    units,
    recompute: recompute_shared,
    add_table,
  });
  const tolerance = mount_tolerance(h, { ...reads, recompute: recompute_shared });
  const chart = mount_chart_view(h, {
    ...reads,
    container,
    check: () => tolerance.figure(),
    changed,
  });

  container.append(
    h("h2", { id: "wb-heading" }, "Profile workbench"),
    storage.element,
    h(
      "div",
      { class: "wb-columns" },
      h(
        "div",
        { class: "wb-editor" },
        ...profiles.rows,
        h(
          "p",
          { id: "wb-worked-note", class: "wb-note" },
          "Values in blue italics are worked out from the slopes; n and dB/octave are those of the segment ending at the row.",
        ),
        table.hint,
        table_frame,
        worker.element,
        ...files.elements,
      ),
      h(
        "div",
        { class: "wb-figures" },
        chart.element,
        ...results.elements,
        envelope.element,
        tolerance.element,
      ),
    ),
  );

  // Test planning has a Worker of its own: the response of a long profile
  // takes an engine most of a second, which an edit's reads would wait
  // for. It is given the chosen profile's breakpoints as the edit's answer
  // has them (two arrays of doubles: a million rows' cells would hold the
  // page to hand over), once an answer and a Worker. A profile with an
  // error, or an SRS, is the arithmetic Worker's to refuse, in its words.
  const planner = connect_worker(document);
  let planner_took = null;
  async function plan(what, fields) {
    await pause();
    const slot = state.chosen;
    const answer = answers[slot];
    if (what !== "sine") {
      if (!answer?.ok || current().kind !== "psd") {
        return worker.call("plan", what, slot, fields, units());
      }
      const took = [answer, planner.generation(), slot];
      if (!planner_took?.every((part, i) => part === took[i])) {
        planner_took = took;
        planner
          .call(
            "take",
            slot,
            Float64Array.from(answer.frequencies),
            Float64Array.from(answer.levels),
          )
          .catch(() => {});
      }
    }
    return planner.call("plan", what, slot, fields, units());
  }
  const planning = mount_planning(h, {
    engine: () => running,
    plan,
    name: () => current().name,
    fields: (panel) => state.planning[panel],
    changed: () => changed(),
    scale: (db) => worker.call("scale", state.chosen, false, db),
    add_profile: (name, table) => add_table(name, "psd", table),
  });
  container.append(planning.element);

  function refresh_names() {
    const names = state.profiles.map((_, i) => profile_label(i));
    profiles.names(names, state.chosen);
    tolerance.names(names);
    envelope.names(names);
    table.caption.textContent = `Breakpoints of ${profile_label(state.chosen)}`;
    results.render();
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
    results.render();
    envelope.render();
    tolerance.render();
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
      () => new Promise((resolve) => later(() => resolve(chart.draw()))),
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

  function recompute_shared() {
    recompute([]);
  }
  function recompute_current() {
    recompute([state.chosen]);
  }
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
    profiles.show();
    refresh_names();
    table.build();
    table.mark(answers[state.chosen]);
    chart.draw();
    planning.update();
    changed();
  }

  function add_profile(name, kind = "psd", rows) {
    if (state.profiles.length >= profile_limit) {
      files.tools_message(
        `The workbench holds at most ${profile_limit} profiles; remove one first.`,
      );
      return false;
    }
    const made = new_profile(state.profiles.length, rows);
    if (name) made.name = name;
    made.kind = kind;
    state.profiles.push(made);
    state.chosen = state.profiles.length - 1;
    files.tools_message("");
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

  // ---- Start ----------------------------------------------------------------
  function load(from) {
    state = from;
    answers = [];
    profiles.show();
    results.fill();
    chart.fill();
    envelope.fill();
    tolerance.fill();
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
    state: get_state,
    kept: () => storage.kept(),
    worker: () => worker,
    planner: () => planner,
    planned: () => planning.settled(),
    drawn: () => computing.settled(),
    computed: () => worker.idle().then(() => computing.settled()),
    answers: answered,
  };
}
