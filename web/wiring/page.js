// The page's wiring: an xterm.js terminal with its addons (sizing, text that
// arrives without key presses), the line discipline between the keyboard and
// the program, the program's connection, the chart and the results table
// with the causes of a result from bad input, and the end of the run below
// the terminal. esbuild bundles this and the modules it imports into the
// page's one script, ahead of the program.

import { Terminal } from "@xterm/xterm";

import { mount_chart } from "../chart/chart_panel.js";
import { input_causes, render_causes } from "../results/input_causes.js";
import { line_discipline } from "../terminal/line_discipline.js";
import { connect_program } from "../terminal/program_link.js";
import { mount_results } from "../results/results_panel.js";
import { describe_results } from "../results/results_table.js";
import { estimated_size, fit_to_element, font_size_for } from "../terminal/terminal_fit.js";
import { text_input } from "../terminal/text_input.js";
import { mount_workbench } from "../workbench/workbench_panel.js";

const screen_element = document.getElementById("terminal");
const status_element = document.getElementById("status");
const causes_element = document.getElementById("input-causes");

// The widest line of the dialogue fits in 48 columns.
const columns_needed = 48;
const font_size = font_size_for(screen_element, columns_needed);
const line_height = 1.15;
const term = new Terminal({
  convertEol: true,
  cursorBlink: false,
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
  fontSize: font_size,
  lineHeight: line_height,
  // Fitted exactly once the first prompt is on screen (see output): sizing
  // the terminal again as it opens would draw it twice first.
  ...estimated_size(screen_element, columns_needed, font_size, line_height),
  scrollback: 1000,
  // The program's output reaches a screen reader.
  screenReaderMode: true,
  theme: {
    background: "#1f2428",
    foreground: "#e4e6e8",
    cursor: "#9ecbff",
    cursorAccent: "#1f2428",
    selectionBackground: "#44515e",
  },
});
term.open(screen_element);

// Every byte the program wrote, one character a byte, for the tests.
let transcript = "";
let last_record = null;
let mode = "line";
let pasting = false;
let exit_status = null;
// The chart and the results are built once the first prompt is on screen
// (see output), or with the first record if it comes sooner, and the
// workbench after them: none of them delays the terminal.
let figures = null;
function mounted_figures() {
  figures ??= {
    chart: mount_chart(document.getElementById("chart")),
    results: mount_results(document.getElementById("results"), {
      open_as_profile(record) {
        const srs = record.kind.srs;
        const rows = record.profile.breakpoints.map((b) => [
          b.frequency.exact,
          b.amplitude.exact,
          "",
        ]);
        return workbench?.add_profile("Two-line profile", srs ? "srs" : "psd", rows) ?? false;
      },
    }),
  };
  return figures;
}
let workbench = null;
// Once the first prompt is on screen: the terminal fitted to its element,
// the chart, the results and the workbench.
function after_first_prompt() {
  if (workbench !== null) return;
  term.loadAddon(fit_to_element(screen_element, { columns_needed }));
  mounted_figures();
  workbench = mount_workbench(document.getElementById("workbench"));
  globalThis.tolvamere_test.workbench = workbench;
}

// Every byte handed to the program, in order: where a read stopped is counted
// in these bytes.
const typed_chunks = [];
function typed_bytes() {
  const all = new Uint8Array(typed_chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of typed_chunks) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
}

// The program always exits with status 1, which reads like a failure: the
// page says the run is done and keeps the status in view. The focus leaves
// the terminal but does not go to Run again, so that an Enter typed by habit
// does not start a new run.
function ended(status) {
  exit_status = status;
  mode = "done";
  term.options.cursorInactiveStyle = "none";
  term.blur();
  status_element.querySelector(".message").textContent =
    status === 1
      ? "Done. (The calculator always ends with exit status 1.)"
      : `The calculator ended with exit status ${status}.`;
  status_element.hidden = false;
}

const program = connect_program({
  output(bytes) {
    for (let i = 0; i < bytes.length; i += 8192) {
      transcript += String.fromCharCode(...bytes.subarray(i, i + 8192));
    }
    term.write(bytes, () => requestAnimationFrame(() => setTimeout(after_first_prompt, 0)));
  },
  record(record) {
    last_record = record;
    const described = describe_results(record);
    const { chart, results } = mounted_figures();
    chart.show(record, described);
    results.show(record, described);
    if (record.step === "outcome") {
      render_causes(causes_element, record, input_causes(record, typed_bytes()));
    }
  },
  key_wait() {
    discipline.clear();
    mode = "key";
  },
  ended,
  stopped(what) {
    status_element.querySelector(".message").textContent =
      `The calculator stopped with an error: ${what}`;
    status_element.hidden = false;
  },
});

const discipline = line_discipline({
  echo: (text) => term.write(text),
  hand_in(bytes) {
    if (bytes !== null) typed_chunks.push(bytes);
    program.hand_in(bytes);
  },
  columns: () => term.cols,
});

term.onData((data) => {
  if (mode === "line") {
    // A cursor or function key sends an escape sequence: not part of a line.
    if (data.length > 1 && data[0] === "\x1b" && !pasting) return;
    discipline.typed(data);
  } else if (mode === "key" && !pasting) {
    // The key that ends the wait is not echoed.
    mode = "done";
    program.key();
  }
});
// Text inserted without key presses is typed text too; it ends no key wait.
term.loadAddon(
  text_input({
    inserted(text) {
      if (mode === "line") discipline.typed(text);
    },
    pasting(active) {
      pasting = active;
    },
  }),
);
// Keys the terminal leaves to the browser, for every kind of key event:
// Ctrl+V, Ctrl+Shift+V and Cmd+V (with or without Shift) paste as every page
// does, through the browser's paste event, as the menu does (a literal Ctrl+V
// means nothing in line mode); Shift+Tab moves the focus to the control before
// the terminal, so the keyboard can always leave it, and during the key wait
// it is no key. Tab stays a character of the dialogue until the run has
// ended; then it moves on, as on the rest of the page.
term.attachCustomKeyEventHandler((event) => {
  const held = (...modifiers) =>
    ["ctrlKey", "metaKey", "altKey", "shiftKey"].every((m) => event[m] === modifiers.includes(m));
  const paste =
    (held("ctrlKey") ||
      held("metaKey") ||
      held("ctrlKey", "shiftKey") ||
      held("metaKey", "shiftKey")) &&
    event.key.toLowerCase() === "v";
  const back_out = held("shiftKey") && event.key === "Tab";
  const move_on = mode === "done" && held() && event.key === "Tab";
  return !paste && !back_out && !move_on;
});

document.getElementById("again").addEventListener("click", () => location.reload());
// The skip links move the focus without touching the address: its fragment
// holds the workbench.
for (const link of document.querySelectorAll("a.skip")) {
  link.addEventListener("click", (event) => {
    event.preventDefault();
    document.querySelector(link.getAttribute("href")).focus();
  });
}
term.focus();

// What the browser tests read, in one place: the terminal (its screen through
// term.buffer.active), the transcript, the program's last record, what the
// program waits for, and the exit status.
globalThis.tolvamere_test = {
  terminal: term,
  transcript: () => transcript,
  typed: () => new TextDecoder().decode(typed_bytes()),
  record: () => last_record,
  waiting: program.waiting,
  exit_status: () => exit_status,
};
