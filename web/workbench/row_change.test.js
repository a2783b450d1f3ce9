// The splice that brings the Worker's rows up to the page's: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import { cells_changed, flat_cells, row_change, rows_changed } from "./row_change.js";

const a = ["10", "0.01", ""];
const b = ["20", "0.02", ""];
const c = ["30", "0.03", ""];
const d = ["40", "0.04", ""];

test("the change is the rows between the same start and the same end, and makes the rows again", () => {
  // Each row: the case, the rows sent, the rows now, then [at, removed, added].
  const table = [
    ["nothing sent yet", [], [a, b], [0, 0, [a, b]]],
    ["nothing changed", [a, b, c], [a, b, c], [3, 0, []]],
    ["one cell edited", [a, b, c], [a, ["20", "0.5", ""], c], [1, 1, [["20", "0.5", ""]]]],
    ["a row added at the end", [a, b], [a, b, c], [2, 0, [c]]],
    ["a row removed in the middle", [a, b, c], [a, c], [1, 1, []]],
    ["the first row removed", [a, b, c], [b, c], [0, 1, []]],
    ["a row inserted at the start", [b, c], [a, b, c], [0, 0, [a]]],
    // A run of equal rows: the start takes what it can, the end the rest.
    ["one of two equal rows removed", [a, a, b], [a, b], [1, 1, []]],
    ["every row replaced", [a, b], [c, d, a], [0, 2, [c, d, a]]],
    ["the table emptied", [a, b], [], [0, 2, []]],
    // An empty cell typed into is a change, not a row the same.
    ["a slope typed", [a, b], [a, ["20", "0.02", "3"]], [1, 1, [["20", "0.02", "3"]]]],
  ];
  for (const [name, before, now, [at, removed, added]] of table) {
    const sent = flat_cells(before);
    const change = row_change(sent, now);
    assert.deepEqual(change, { at, removed, added }, name);
    assert.deepEqual(rows_changed(before, change), now, name);
    assert.deepEqual(cells_changed(sent, change), flat_cells(now), name);
  }
});

test("the rows handed over are the table's own, and the Worker's rows before stay as they were", () => {
  const now = [a, ["20", "9", ""], c];
  const change = row_change(flat_cells([a, b, c]), now);
  assert.equal(change.added[0], now[1]);
  const before = [a, b, c];
  rows_changed(before, change);
  assert.deepEqual(before, [a, b, c]);
});
