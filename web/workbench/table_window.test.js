// The rows a long table builds for its view: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import { rows_in_view, whole_up_to } from "./table_window.js";

test("a long table builds the rows in view and 30 more on each side, never beyond its rows", () => {
  // Each row: the case, the table and view, then the rows [first, last).
  const table = [
    [
      "a short table whole",
      { count: whole_up_to, row_height: 36, top: 9000, view_height: 500 },
      [0, whole_up_to],
    ],
    ["an empty table", { count: 0, row_height: 36, top: 0, view_height: 500 }, [0, 0]],
    // 500 px of 36 px rows from the top: rows 0 to 13 in view.
    ["at the top", { count: 100000, row_height: 36, top: 0, view_height: 500 }, [0, 44]],
    // The view starts 72 px above the rows (the caption and headings).
    [
      "the rows below the view's top",
      { count: 100000, row_height: 36, top: -72, view_height: 500 },
      [0, 42],
    ],
    [
      "in the middle",
      { count: 100000, row_height: 36, top: 36 * 50000, view_height: 360 },
      [49970, 50040],
    ],
    [
      "at the end",
      { count: 100000, row_height: 36, top: 36 * 99990, view_height: 360 },
      [99960, 100000],
    ],
    [
      "scrolled past the end",
      { count: 1000, row_height: 36, top: 36 * 5000, view_height: 360 },
      [999, 1000],
    ],
    // Before a row is measured, 34 px.
    ["no height yet", { count: 100000, row_height: 0, top: 3400, view_height: 340 }, [70, 140]],
  ];
  for (const [name, input, [first, last]] of table) {
    assert.deepEqual(rows_in_view(input), { first, last }, name);
  }
});
