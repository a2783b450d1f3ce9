// The page's wiring: an xterm.js terminal sized by its fit addon, the line
// discipline between the keyboard and the program, the program's connection,
// the chart with the causes of a result from bad input, and the end of the run
// below the terminal. esbuild bundles this and
// the modules it imports into the page's one script, ahead of the program.

import { FitAddon } from "@xterm/addon-fit";
import { Terminal } from "@xterm/xterm";

import { mount_chart } from "./chart_panel.js";
import { input_causes, render_causes } from "./input_causes.js";
import { line_discipline } from "./line_discipline.js";
import { connect_program } from "./program_link.js";
import { mount_results } from "./results_panel.js";

const screen_element = document.getElementById("terminal");
const status_element = document.getElementById("status");
const causes_element = document.getElementById("input-causes");

// The widest line of the dialogue fits in 48 columns: a narrow screen gets
// smaller type rather than wrapped prompts.
const columns_needed = 48;
const font_size = () =>
  Math.max(
    9,
    Math.min(15, Math.floor(((screen_element.clientWidth - 16) / columns_needed / 0.6) * 10) / 10),
  );

const term = new Terminal({
  convertEol: true,
  cursorBlink: false,
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
  fontSize: font_size(),
  lineHeight: 1.15,
  rows: 26,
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
const fit_addon = new FitAddon();
term.loadAddon(fit_addon);

// xterm.js writes its font, sizes and colours into <style> elements inside the
// terminal, which the page's policy refuses, as it refuses every inline style
// but the page's own. The same rules go into a constructed style sheet, which
// the policy does not govern; nothing outside the terminal is taken.
const terminal_sheet = new CSSStyleSheet();
document.adoptedStyleSheets = [...document.adoptedStyleSheets, terminal_sheet];
// The observer sees every row xterm.js draws; the sheet is parsed again only
// when the rules changed.
let terminal_rules = "";
function adopt_terminal_styles() {
  const rules = [...screen_element.querySelectorAll("style")].map((s) => s.textContent).join("\n");
  if (rules !== terminal_rules) terminal_sheet.replaceSync((terminal_rules = rules));
}
new MutationObserver(adopt_terminal_styles).observe(screen_element, {
  childList: true,
  subtree: true,
  characterData: true,
});
term.open(screen_element);
adopt_terminal_styles();
// Chromium puts a scrolling element in the Tab order once it overflows: the
// terminal's scrollback would become a stop of its own between the terminal
// and the control before it. Shift+PageUp and PageDown scroll it instead.
screen_element.querySelector(".xterm-viewport").tabIndex = -1;

// As many columns and rows as the element holds (its height follows the
// window, see page.css), never fewer columns than the dialogue's widest line.
function fit() {
  const size = fit_addon.proposeDimensions();
  if (size && Number.isFinite(size.cols) && Number.isFinite(size.rows)) {
    term.resize(
      Math.max(columns_needed, Math.min(100, size.cols)),
      Math.max(16, Math.min(48, size.rows)),
    );
  }
}
fit();
new ResizeObserver(() => {
  const wanted = font_size();
  if (term.options.fontSize !== wanted) term.options.fontSize = wanted;
  fit();
}).observe(screen_element);

// Every byte the program wrote, one character a byte, for the tests.
let transcript = "";
let mode = "line";
let pasting = false;
let exit_status = null;
const chart = mount_chart(document.getElementById("chart"));
const results = mount_results(document.getElementById("results"));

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
    term.write(bytes);
  },
  record(record) {
    chart.show(record);
    results.show(record);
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
// Keys the terminal leaves to the browser, for every kind of key event:
// Ctrl+V (Cmd+V on a Mac) pastes as every page does, through the browser's
// paste event, as the menu and Ctrl+Shift+V do (a literal Ctrl+V means nothing
// in line mode); Shift+Tab moves the focus to the control before the terminal,
// so the keyboard can always leave it, and during the key wait it is no key.
// Tab stays a character of the dialogue until the run has ended; then it
// moves on, as on the rest of the page.
term.attachCustomKeyEventHandler((event) => {
  const only = (modifier) =>
    ["ctrlKey", "metaKey", "altKey", "shiftKey"].every((m) => event[m] === (m === modifier));
  const paste = (only("ctrlKey") || only("metaKey")) && event.key.toLowerCase() === "v";
  const back_out = only("shiftKey") && event.key === "Tab";
  const move_on = mode === "done" && only(null) && event.key === "Tab";
  return !paste && !back_out && !move_on;
});
// A paste is not a key press: it must not end the key wait.
screen_element.addEventListener(
  "paste",
  () => {
    pasting = true;
    setTimeout(() => {
      pasting = false;
    });
  },
  true,
);

document.getElementById("again").addEventListener("click", () => location.reload());
term.focus();

// What the browser tests read, in one place: the terminal (its screen through
// term.buffer.active), the transcript, what the program waits for, and the
// exit status.
globalThis.tolvamere_test = {
  terminal: term,
  transcript: () => transcript,
  typed: () => new TextDecoder().decode(typed_bytes()),
  waiting: program.waiting,
  exit_status: () => exit_status,
};
