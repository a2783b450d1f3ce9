// The workbench's engine off the page's main thread: this runs in a Worker
// made from the page's own script (from its worker marker on: the page's
// bundle, which calls serve where there is no document, and the program's
// Emscripten glue, see build_page.cjs), on the program's compiled
// wasm that the page hands over, through the engine's calls
// (workbench_engine.js): the page's one instance of them. It reads a file as it arrives, saying how
// far it is, splits it, and hands back the rows in parts small enough for
// the page to take between frames. It holds each slot's rows, which a read
// changes by the splice the page sends (row_change.js), and the rows of the
// file last opened, which a read may take whole. Requests are answered in
// order; the page ends them all by ending the worker.

import { rows_changed } from "./row_change.js";
import { start_engine } from "./workbench_engine.js";

// Rows a part: a part is taken on the main thread in a few milliseconds.
const part = 20000;
const calls = ["split", "read", "keep", "envelope", "tolerance", "scale", "sample", "file", "plan"];

// The file's bytes, read in the chunks the browser gives, saying how many
// have arrived at most every 100 ms.
async function bytes_of(file, say) {
  const bytes = new Uint8Array(file.size);
  const reader = file.stream().getReader();
  let at = 0;
  let said = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    bytes.set(value, at);
    at += value.length;
    if (performance.now() - said > 100) {
      said = performance.now();
      say({ read: at, size: file.size });
    }
  }
  return bytes.subarray(0, at);
}

// Each slot's rows as last read, and the rows of the file last opened.
const slot_rows = [];
let opened = [];

// read(slot, kind, change, units): the slot's rows with `change` made
// ({ at, removed, added }, or { opened: true } for the rows of the file
// last opened), read by the engine.
function read(engine, slot, kind, change, units) {
  const rows = change.opened ? opened : rows_changed(slot_rows[slot] ?? [], change);
  if (change.opened) opened = [];
  slot_rows[slot] = rows;
  return engine.read(slot, kind, rows, units);
}

function keep(engine, count) {
  slot_rows.length = Math.min(slot_rows.length, count);
  return engine.keep(count);
}

async function open(engine, id, { file, levels, units }) {
  const say = (progress) => globalThis.postMessage({ id, progress });
  const bytes = await bytes_of(file, say);
  say({ read: bytes.length, size: file.size, splitting: true });
  const split = engine.split(bytes, levels, units);
  const rows = split.rows ?? [];
  opened = rows;
  for (let r = 0; r < rows.length; r += part) {
    globalThis.postMessage({ id, rows: rows.slice(r, r + part) });
  }
  globalThis.postMessage({ id, answer: { ...split, rows: undefined } });
}

export function serve() {
  let engine = null;
  // One request at a time, in the order they came: a file's reading waits
  // for its chunks, and the calls after it wait for it.
  let last = Promise.resolve();
  globalThis.onmessage = ({ data }) => {
    if (data.module) {
      globalThis.tolvamere_program_module = Promise.resolve(data.module);
      last = start_engine().then((started) => {
        engine = started;
        globalThis.postMessage({ ready: true });
      });
      return;
    }
    const { id, call, args } = data;
    last = last.then(() => {
      if (call === "open") return open(engine, id, args[0]);
      if (!calls.includes(call)) throw new Error(`no call ${call}`);
      const answer =
        call === "read"
          ? read(engine, ...args)
          : call === "keep"
            ? keep(engine, ...args)
            : engine[call](...args);
      globalThis.postMessage({ id, answer });
    });
  };
}
