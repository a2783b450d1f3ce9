// The workbench's state on tables of pasted rows and profile files: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import { fill_rows, pasted_rows } from "./workbench_state.js";

test("a paste is rows when a tab or a line break is inside it, else one cell's text", () => {
  // Each row: the pasted text, then whether it fills the table.
  const table = [
    ["1,5", false],
    // A spreadsheet copies one cell with a line break after it.
    ["1,5\r\n", false],
    ["  +3 dB/oct ", false],
    ["20,0.01", false],
    ["20\t0.01", true],
    ["20\t0.01\r\n", true],
    ["\t0.04\t3\n", true],
    // A spreadsheet's row whose frequency is open: the level goes in its
    // own cell.
    ["\t0.04\r\n", true],
    ["\n\n", false],
    ["20,0.01\n80,0.04", true],
    ["20,0.01\r80,0.04", true],
    ["", false],
  ];
  for (const [text, rows] of table) {
    assert.equal(pasted_rows(text), rows, JSON.stringify(text));
  }
});

test("rows pasted into the middle overwrite and extend, leaving the old rows alone", () => {
  const rows = [
    ["10", "1", ""],
    ["20", "2", ""],
    ["30", "3", ""],
  ];
  const before = structuredClone(rows);
  const pasted = [
    ["21", "2.1", ""],
    ["31", "", "3"],
    ["41", "4.1", ""],
  ];
  const next = fill_rows(rows, 1, pasted);
  assert.deepEqual(next, [["10", "1", ""], ...pasted]);
  assert.deepEqual(rows, before);
  // The new rows share no arrays with either input: editing a cell of one
  // must not change another.
  next[0][0] = "x";
  next[1][0] = "y";
  assert.equal(rows[0][0], "10");
  assert.equal(pasted[0][0], "21");

  // A short paste at the top leaves the rows below it.
  assert.deepEqual(fill_rows(rows, 0, [["5", "0.5", ""]]), [["5", "0.5", ""], ...before.slice(1)]);
});
