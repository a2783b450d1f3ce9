// The cells as the C++ takes them, bytes and sizes: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import { cells_of } from "./workbench_engine.js";

test("cells go as their UTF-8 one after another, each row its number and its cells' byte sizes", () => {
  // Each row: the rows, the bytes as text, then the sizes.
  const table = [
    ["no rows", [], "", []],
    ["empty cells", [["", "", ""]], "", [1, 0, 0, 0]],
    [
      "ASCII, a comma kept in its cell",
      [
        ["20", "0,04", ""],
        ["80", "", "+3 dB/oct"],
      ],
      "200,0480+3 dB/oct",
      [1, 2, 4, 0, 2, 2, 0, 9],
    ],
    // ² is two bytes, − three, 🚀 four (two UTF-16 units), and a lone
    // surrogate the three of the replacement character.
    ["characters of several bytes", [["²", "−6", "🚀\ud800"]], "²−6🚀\ufffd", [1, 2, 4, 7]],
  ];
  for (const [name, rows, text, sizes] of table) {
    const cells = cells_of(rows);
    assert.equal(new TextDecoder().decode(cells.text), text, name);
    assert.deepEqual([...cells.sizes], sizes, name);
  }
});
