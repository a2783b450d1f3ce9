// Answers packed in the Worker and unpacked on the page: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import { pack, unpack, unpack_in_parts } from "./answer_packing.js";

const numbers = (count) => Array.from({ length: count }, (_, i) => i / 3);
const texts = (count) => Array.from({ length: count }, (_, i) => (i % 7 === 0 ? "" : `${i} Hz`));

test("an answer comes back as the engine gave it, its long lists packed and only those", () => {
  // Each row: the case, the answer, then the paths packed.
  const table = [
    ["no answer (keep)", undefined, []],
    ["short lists as they are", { ok: true, levels: numbers(999), names: texts(999) }, []],
    [
      "a read's numbers and its segments' texts",
      {
        ok: true,
        error: null,
        lines: numbers(1000),
        frequencies: numbers(5000),
        warnings: [],
        segments: { n: texts(4999), db_per_octave: texts(4999) },
      },
      [
        [["lines"], "numbers"],
        [["frequencies"], "numbers"],
        [["segments", "n"], "texts"],
        [["segments", "db_per_octave"], "texts"],
      ],
    ],
    // A list with a hole (a profile that governs nowhere) or with a line
    // break in a text is not packed.
    [
      "lists that do not pack",
      { governing: [...numbers(1500), null], said: [...texts(1500), "two\nlines"] },
      [],
    ],
    ["lists of objects", { rows: Array.from({ length: 2000 }, () => ["1", "2", ""]) }, []],
  ];
  for (const [name, answer, paths] of table) {
    const given = structuredClone(answer);
    const packed = pack(answer);
    assert.deepEqual(
      packed.packed.map(([path, kind]) => [path, kind]),
      paths,
      name,
    );
    assert.equal(packed.transfer.length, paths.filter(([, kind]) => kind === "numbers").length);
    // As postMessage hands it over.
    const handed = structuredClone(
      { answer: packed.answer, packed: packed.packed },
      { transfer: packed.transfer },
    );
    assert.deepEqual(unpack(handed), given, name);
  }
});

test("unpacked in parts, a list of 200,000 items or more takes a pause a part", async () => {
  // Texts of every length, empty ones at the ends and at the places a part
  // may be cut.
  const long_texts = (count) =>
    Array.from({ length: count }, (_, i) =>
      i % 5 === 0 || i === count - 1 ? "" : "x".repeat(i % 13),
    );
  const table = [
    // [case, answer, pauses]
    ["short lists at once", { lines: numbers(199999), n: texts(199999) }, 0],
    ["one part each", { lines: numbers(200000), n: long_texts(200000) }, 2],
    ["a million numbers", { frequencies: numbers(1000000) }, 5],
    ["texts in three parts or so", { n: long_texts(450001) }, 3],
    ["all texts empty", { n: Array.from({ length: 300000 }, () => "") }, 2],
  ];
  for (const [name, answer, pauses] of table) {
    const given = structuredClone(answer);
    const packed = pack(answer);
    let paused = 0;
    const unpacked = await unpack_in_parts(packed, async () => paused++);
    assert.deepEqual(unpacked, given, name);
    assert.ok(Math.abs(paused - pauses) <= 1, `${name}: ${paused} pauses`);
  }
});
