// The terminal's line discipline on a table of keystrokes: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import { line_discipline } from "./line_discipline.js";

// Types each string of `typed` as one burst of data into a terminal `columns`
// wide; returns what was echoed (joined) and the lines handed in (as text,
// null for the end of input).
function run(typed, columns = 64) {
  let echoed = "";
  const lines = [];
  const discipline = line_discipline({
    echo: (text) => {
      echoed += text;
    },
    hand_in: (bytes) => lines.push(bytes === null ? null : new TextDecoder().decode(bytes)),
    columns: () => columns,
  });
  for (const data of typed) discipline.typed(data);
  return { echoed, lines };
}

test("keystrokes give the lines a console in line mode gives", () => {
  const table = [
    ["Enter hands in the line with its end", ["1 10 1", "\r"], ["1 10 1\n"], "1 10 1\r\n"],
    [
      "a paste of several lines, CR or LF",
      ["2\r20 0.01\n80"],
      ["2\n", "20 0.01\n"],
      "2\r\n20 0.01\r\n80",
    ],
    ["Backspace takes back what the program never sees", ["13\x7f", "\r"], ["1\n"], null],
    ["Backspace on an empty line does nothing", ["\x7f\b1\r"], ["1\n"], "1\r\n"],
    ["Ctrl+U takes the whole line", ["10 19\x15", "20\r"], ["20\n"], null],
    ["Ctrl+D hands in the line so far, without an end", ["1 2\x04"], ["1 2"], "1 2"],
    ["Ctrl+D on an empty line is the end of input", ["\x04"], [null], ""],
    ["a tab runs to the next multiple of 8", ["10\t1\r"], ["10\t1\n"], "10      1\r\n"],
    ["a control character shows as ^X", ["a\x01b\r"], ["a\x01b\n"], "a^Ab\r\n"],
    ["a lone Escape is not part of the line", ["\x1b1\r"], ["1\n"], "1\r\n"],
    ["characters beyond ASCII are sent as UTF-8", ["\u00b5\r"], ["\u00b5\n"], "\u00b5\r\n"],
  ];
  for (const [name, typed, lines, echoed] of table) {
    const got = run(typed);
    assert.deepEqual(got.lines, lines, name);
    if (echoed !== null) assert.equal(got.echoed, echoed, name);
  }
});

test("an erased line is drawn anew from its first row, tabs and wrapping included", () => {
  // Twelve characters on a terminal 10 wide take two rows: the redraw goes
  // back one row, erases below and draws what is left.
  const wrapped = run(["abcdefghijkl", "\x7f"], 10);
  assert.equal(wrapped.echoed, "abcdefghijkl\r\x1b[1A\x1b[Jabcdefghijk");
  // A tab's width depends on where it starts: after erasing "x", the tab that
  // followed "1x" is drawn again from column 1.
  const tab = run(["1x\t2", "\x7f\x7f", "\x7f"]);
  assert.equal(tab.echoed.split("\r\x1b[J").at(-1), "1");
  assert.equal(run(["1x\t2", "\x7f"]).echoed.split("\r\x1b[J").at(-1), "1x      ");
});

test("a megabyte pasted at once is echoed in one write", () => {
  const writes = [];
  const lines = [];
  const discipline = line_discipline({
    echo: (text) => writes.push(text),
    hand_in: (bytes) => lines.push(bytes),
    columns: () => 64,
  });
  const text = `${"junk 12 3.5e2 ".repeat(74898)}\r`;
  discipline.typed(text);
  assert.equal(writes.length, 1);
  assert.equal(lines.length, 1);
  assert.equal(lines[0].length, text.length);
});
