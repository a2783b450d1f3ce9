// The chosen profile's table from and to files, and the profiles made from
// it: a file opened or dropped on the table, a block of rows pasted into it,
// with the table's messages; the profile saved as CSV or as a dense table,
// and scaled as a new profile, with the tools' message. Each asks the C++ in
// the Worker, which splits and judges the text as the tool does.

import { download } from "../lib/download.js";
import { button, choice, field_row } from "../lib/elements.js";
import { is_empty, table_keys } from "./table_editing.js";
import { fill_rows } from "./workbench_state.js";

const rows_said = (count) => `${count} row${count === 1 ? "" : "s"}`;

// mount_files(h, host) -> { elements, table_message(text, refused),
// tools_message(text), paste(text, row) }. host: { table (table_editing.js),
// worker (worker_link.js), ask(name, ...args) (a promise of the Worker's
// answer, or of null), state(), current() (the chosen profile), ready() (a promise that the kept work is back), settled() (a promise that
// the newest edit's answers are drawn), show() (the chosen profile's name
// and Levels to their fields), names() (after a profile's name changes),
// add_profile(name, kind, rows) (false when the workbench is full),
// add_table(name, kind, text) (the same from a profile file's text),
// recompute_all(), recompute_current() }. elements: the help, the messages
// and the rows of buttons, for the page to place under the table; paste():
// a promise of whether the block went in.
export function mount_files(h, host) {
  const { table, worker, ask, state, current } = host;
  const document = table.box.ownerDocument;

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
  const table_message = h("p", { id: "wb-table-message", role: "status" });
  // A message of the table's: information, or in error colours when
  // something was refused.
  const set_table_message = (text, refused = false) => {
    table_message.textContent = text;
    table_message.className = refused ? "wb-alert" : "wb-info";
  };
  const scale_mode = choice(h, "wb-scale-mode", [
    ["db", "by dB"],
    ["grms", "to G rms"],
  ]);
  const number_input = (id, value) =>
    h("input", { id, type: "text", inputmode: "decimal", size: "6", value });
  const scale_value = number_input("wb-scale-value");
  const dense_step = number_input("wb-dense-step", "1");
  const tools_message = h("p", { id: "wb-tools-message", class: "wb-alert", role: "status" });
  const set_tools_message = (text) => {
    tools_message.textContent = text;
  };
  const elements = [
    h(
      "p",
      { id: "wb-table-help", class: "wb-note" },
      `${table_keys} Paste a block of rows into any cell, or drop a file on the table.`,
    ),
    table_message,
    field_row(
      h,
      button(h, "Add row", () => table.add_row()),
      button(h, "Open file…", () => file_input.click()),
      file_input,
      button(h, "Save profile CSV", () => save_profile(), "wb-save-csv"),
    ),
    field_row(
      h,
      ["Scale", scale_mode],
      ["Amount (dB or G rms)", scale_value],
      button(h, "Scale as a new profile", () => scale_profile()),
    ),
    field_row(
      h,
      ["Dense table step (Hz)", dense_step],
      button(h, "Save dense table", () => save_dense()),
    ),
    tools_message,
  ];

  // Puts the split's rows into the chosen profile, from row `at` on, or in
  // place of the whole table, with the header's kind when it names one.
  function take_rows(split, at, whole) {
    const profile = current();
    profile.rows = whole ? split.rows : fill_rows(profile.rows, at, split.rows);
    const kind = split.header_kind ?? profile.kind;
    if (kind !== profile.kind) {
      profile.kind = kind;
      host.show();
      host.recompute_all();
    } else {
      table.build();
      host.recompute_current();
    }
  }

  // A block of rows pasted into row `at`: a promise of whether it went in;
  // refused whole, with the reader's message, when it does not split.
  function paste_block(text, at) {
    // An empty table takes the header's kind; a table with rows holds its
    // Levels, and the reader refuses a header that names the other kind.
    const levels = is_empty(current().rows) ? null : current().kind;
    return worker.call("split", text, levels).then(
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
    Promise.all([worker.open(file, null), host.ready()]).then(([split]) => {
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
        host.show();
        host.names();
        take_rows(split, 0, true);
      } else if (!host.add_profile(name, split.header_kind ?? current().kind, split.rows)) {
        return;
      }
      // Said once the rows' results are drawn.
      host.settled().then(() => {
        if (split.file.ok)
          set_table_message(`${rows_said(split.rows.length)} read from ${file.name}.`);
        else set_table_message(said(split.file.error), true);
      });
    }, unreadable);
  }

  // The table's scrolled box, where a file may be dropped too.
  const drop_zone = table.box;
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
    const answer = await ask("scale", state().chosen, to_grms, value);
    if (!took(answer)) return;
    host.add_table(`${name} ${how}`, kind, answer.table);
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
    offer(await ask("file", kind, name, state().chosen), file_name);
  }

  async function save_dense() {
    const step = dense_step.value.trim() === "" ? NaN : Number(dense_step.value);
    const file_name = `${(current().name || "profile").replace(/[^\w.-]+/g, "-")}-dense.csv`;
    offer(await ask("sample", state().chosen, step), file_name);
  }

  return {
    elements,
    table_message: set_table_message,
    tools_message: set_tools_message,
    paste: paste_block,
  };
}
