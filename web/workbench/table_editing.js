// The breakpoint table of the chosen profile and its editing, as in a
// spreadsheet: Tab along a row's cells, Enter down to the next row (to the
// column where typing in this row began, adding a row at the end), the
// arrow keys between cells, Ctrl+Delete to remove a row. It builds the rows
// and marks what the reader worked out and said; the reading itself is the
// panel's (hooks.edited), as is a pasted block (hooks.paste). A long table
// has only the rows in view built (table_window.js); a key that moves to a
// row out of view builds it first.

import { mount_table_window } from "./table_window.js";
import { empty_row, pasted_rows } from "./workbench_state.js";

// The keys, as the page's help says them.
export const table_keys =
  "Tab moves along a row, Enter to the next row (adding one at the end), the arrow keys between cells; Ctrl+Delete removes the row.";

export const is_empty = (rows) => rows.every((row) => row.every((cell) => cell.trim() === ""));

// Where a key moves from cell (row, column) in a table of `count` rows:
// { row, column }, { add: true } for Enter on the last row, or null when
// the key is not the table's (the input keeps it). `start` is the column
// where typing in this row began; `caret` says whether the caret is at the
// cell's start or its end (both when the whole text is selected).
export function key_move(key, { row, column, count, start, caret }) {
  switch (key) {
    case "Enter":
      return row + 1 < count ? { row: row + 1, column: start } : { add: true, column: start };
    case "ArrowDown":
      return row + 1 < count ? { row: row + 1, column } : null;
    case "ArrowUp":
      return row > 0 ? { row: row - 1, column } : null;
    case "ArrowRight":
      return caret.at_end && column < 2 ? { row, column: column + 1 } : null;
    case "ArrowLeft":
      return caret.at_start && column > 0 ? { row, column: column - 1 } : null;
    default:
      return null;
  }
}

// mount_table(h, hooks) -> { table, box, hint, caption, build(),
// mark(answer), focus(row, column), add_row() } over hooks = { rows() (the
// chosen profile's rows, changed in place), kind() (its Levels), edited()
// (after any change to them), paste(text, row) -> a promise of whether the
// block went in, or null when it cannot be taken yet (the browser pastes it
// into the cell) }. `box` is the scrolled box that holds the table, for the page to
// place.
export function mount_table(h, hooks) {
  const column_names = ["frequency (Hz)", "level", "slope (dB/octave)"];
  const caption = h("caption", { id: "wb-table-caption" });
  const body = h("tbody", { role: "rowgroup" });
  const level_heading = h("th", { scope: "col", role: "columnheader", id: "wb-level-heading" });
  const column = (text) => h("th", { scope: "col", role: "columnheader" }, text);
  // The table is laid out as a grid (page.css), so its parts carry their
  // table roles themselves.
  const table = h(
    "table",
    { id: "wb-table", class: "wb-table", role: "table", "aria-labelledby": "wb-table-caption" },
    caption,
    h(
      "thead",
      { role: "rowgroup" },
      h(
        "tr",
        { role: "row" },
        column("Row"),
        column("Frequency (Hz)"),
        level_heading,
        column("Slope (dB/octave)"),
        column("n"),
        column("dB/octave"),
        column(h("span", { class: "visually-hidden" }, "Remove")),
      ),
    ),
    body,
  );
  const hint = h(
    "p",
    { id: "wb-table-hint", class: "wb-note", role: "status" },
    "Type the first frequency in Hz and its level, then Enter for the next row; a slope in dB/octave may stand for a level that follows from its neighbours.",
  );
  const box = h("div", { class: "wb-table-wrap", id: "wb-drop" }, table);
  const document = box.ownerDocument;

  // A long table has only the rows in view built; the cell or button that
  // has the focus keeps it, and its selection, as the view moves.
  let restoring = false;
  const table_window = mount_table_window({
    box,
    body,
    count: () => hooks.rows().length,
    render() {
      const focused = document.activeElement;
      const at = body.contains(focused) && focused.dataset.row !== undefined ? focused : null;
      const column = at?.dataset.column;
      const selector = column
        ? `input[data-row="${at.dataset.row}"][data-column="${column}"]`
        : `button[data-row="${at?.dataset.row}"]`;
      const selection = column ? [at.selectionStart, at.selectionEnd, at.selectionDirection] : null;
      build();
      mark(marked);
      const again = at ? body.querySelector(selector) : null;
      if (!again) return;
      restoring = true;
      again.focus({ preventScroll: true });
      restoring = false;
      if (selection) again.setSelectionRange(...selection);
    },
  });

  // The rows as built (row r of the profile's rows in each), with what each
  // shows beyond its typed cells, so that marking touches only what
  // changes: a long table is marked at every key.
  let rows_shown = [];
  let shown_messages = "";
  // The answer last marked, for the rows built as the view moves.
  let marked = null;

  function build() {
    const rows = hooks.rows();
    const unit = hooks.kind() === "srs" ? "G" : "G²/Hz";
    column_names[1] = `level (${unit})`;
    level_heading.textContent = `Level (${unit})`;
    // The row column as wide as the longest row number (page.css).
    table.style.setProperty("--row-digits", String(String(rows.length).length));
    const { first, last } = table_window.range();
    rows_shown = rows.slice(first, last).map((row, i) => {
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
      // Out of the Tab order: Tab goes from a row's slope to the next row's
      // frequency; Ctrl+Delete is the keyboard's way to remove a row.
      const remove = h(
        "button",
        {
          type: "button",
          class: "wb-remove",
          tabindex: "-1",
          "aria-label": `Remove row ${r + 1}`,
          "aria-keyshortcuts": "Control+Delete",
          "data-row": r,
        },
        "×",
      );
      const tr = h(
        "tr",
        { "data-row": r, role: "row" },
        h("th", { scope: "row", role: "rowheader" }, String(r + 1)),
        ...inputs.map((input) => h("td", { role: "cell" }, input)),
        n,
        db,
        h("td", { role: "cell" }, remove),
      );
      return { r, tr, inputs, n, db, shown: ["", "", "", "", "", ""] };
    });
    const { above, below } = table_window.spacers(first, last);
    body.replaceChildren(...[above, ...rows_shown.map((row) => row.tr), below].filter(Boolean));
    shown_messages = "";
  }

  // What the reader worked out, the segments and the messages, by row; a
  // table with nothing typed yet says what to type instead of the reader's
  // error.
  function mark(answer) {
    marked = answer;
    const count = hooks.rows().length;
    const empty = is_empty(hooks.rows());
    hint.hidden = !empty;
    // Only the rows built are marked: wanted[i] is row first + i's.
    const first = rows_shown[0]?.r ?? 0;
    const wanted = rows_shown.map(() => ["", "", "", ""]);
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
    const messages = empty ? [] : (answer?.warnings ?? []).map((w) => ({ ...w, kind: "Warning" }));
    if (answer?.error && !empty) messages.push({ ...answer.error, kind: "Error" });
    const by_row = new Map();
    // By the row of the profile each is under (one past the end under the
    // last), shown once that row is built.
    for (const m of messages) {
      const r = Math.min(m.line, count) - 1;
      const list = by_row.get(r) ?? [];
      list.push({ text: `${m.kind}, line ${m.line}: ${m.text}`, error: m.kind === "Error" });
      by_row.set(r, list);
    }
    // The message rows under rows not built are in the spacers' height.
    const last = first + rows_shown.length;
    const outside = [...by_row.keys()];
    table_window.messages(
      outside.filter((r) => r < first).length,
      outside.filter((r) => r >= last).length,
    );
    const message_key = JSON.stringify([...by_row]);
    const messages_changed = message_key !== shown_messages;
    if (messages_changed) {
      for (const tr of body.querySelectorAll("tr.wb-message-row")) tr.remove();
      shown_messages = message_key;
    }
    rows_shown.forEach((row, i) => {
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
  }

  const cell_at = (row, column) =>
    body.querySelector(`input[data-row="${row}"][data-column="${column}"]`);
  // A cell reached by a key has its text selected, as in a spreadsheet:
  // typing replaces it, and the arrows go on to the next cell. A row out of
  // view is scrolled to and built first.
  const focus = (row, column) => {
    table_window.reveal(row);
    const input = cell_at(row, column);
    input?.focus();
    input?.select();
  };

  function add_row(column) {
    hooks.rows().push(empty_row());
    build_and_read();
    focus(hooks.rows().length - 1, column);
  }

  function remove_row(r, column) {
    const rows = hooks.rows();
    rows.splice(r, 1);
    if (rows.length === 0) rows.push(empty_row());
    build_and_read();
    const next = Math.min(r, rows.length - 1);
    if (column === null) {
      table_window.reveal(next);
      (body.querySelector(`button.wb-remove[data-row="${next}"]`) ?? cell_at(next, 0))?.focus();
    } else {
      focus(next, column);
    }
  }

  function build_and_read() {
    build();
    hooks.edited();
  }

  // Where typing in the focused row began: Tab and Shift+Tab within a row
  // keep it, any other way into a row starts it anew.
  let start = { row: -1, column: 0 };
  let tabbing = false;
  body.addEventListener("focusin", (event) => {
    const input = event.target;
    if (!input.dataset?.column || restoring) return;
    const row = Number(input.dataset.row);
    if (!(tabbing && row === start.row)) start = { row, column: Number(input.dataset.column) };
    tabbing = false;
  });
  body.addEventListener("keydown", (event) => {
    const input = event.target;
    if (!input.dataset?.column || event.altKey || event.metaKey || event.isComposing) return;
    const row = Number(input.dataset.row);
    const column = Number(input.dataset.column);
    if (event.key === "Tab") {
      // Past the rows built, Tab goes on to the next row's cell, built
      // first, rather than out of the table.
      const to = event.shiftKey ? { row: row - 1, column: 2 } : { row: row + 1, column: 0 };
      const across = event.shiftKey ? column === 0 : column === 2;
      if (across && to.row >= 0 && to.row < hooks.rows().length && !cell_at(to.row, to.column)) {
        event.preventDefault();
        focus(to.row, to.column);
        return;
      }
      tabbing = true;
      setTimeout(() => (tabbing = false));
      return;
    }
    if (event.key === "Delete" && event.ctrlKey) {
      event.preventDefault();
      remove_row(row, column);
      return;
    }
    if (event.ctrlKey || event.shiftKey) return;
    const { value, selectionStart, selectionEnd } = input;
    const whole = selectionStart === 0 && selectionEnd === value.length;
    const move = key_move(event.key, {
      row,
      column,
      count: hooks.rows().length,
      start: row === start.row ? start.column : column,
      caret: {
        at_start: whole || selectionEnd === 0,
        at_end: whole || selectionStart === value.length,
      },
    });
    if (!move) return;
    event.preventDefault();
    if (move.add) {
      // A row at the end, unless this last row is still empty.
      if (hooks.rows()[row].some((text) => text.trim() !== "")) add_row(move.column);
    } else {
      focus(move.row, move.column);
    }
  });
  body.addEventListener("input", (event) => {
    const input = event.target;
    if (!input.dataset.column) return;
    hooks.rows()[Number(input.dataset.row)][Number(input.dataset.column)] = input.value;
    hooks.edited();
  });
  body.addEventListener("click", (event) => {
    const button = event.target.closest("button.wb-remove");
    if (button) remove_row(Number(button.dataset.row), null);
  });
  // A paste of rows (a tab or a line break in it) fills the table from that
  // row on; a single line is an ordinary paste, which the reader then judges
  // as the cell's text.
  body.addEventListener("paste", (event) => {
    const input = event.target;
    const text = event.clipboardData?.getData("text/plain") ?? "";
    if (!input.dataset?.column || !pasted_rows(text)) return;
    const at = Number(input.dataset.row);
    const taken = hooks.paste(text, at);
    if (taken === null) return;
    event.preventDefault();
    taken.then((went_in) => went_in && focus(at, 0));
  });

  return {
    table,
    box,
    hint,
    caption,
    build,
    mark,
    focus,
    add_row: () => add_row(0),
  };
}
