// The workbench's engine off the page's main thread: this runs in a Worker
// made from the page's own script (from its worker marker on: the page's
// bundle, which calls serve where there is no document, and the program's
// Emscripten glue, see build_page.cjs), on the program's compiled wasm that
// the page hands over, through the engine's calls (workbench_engine.js):
// the page's one instance of them. It reads a file as it arrives, saying
// how far it is, splits it, and hands back the rows in parts small enough
// for the page to take between frames. It holds each slot's rows, which a
// read changes by the splice the page sends (row_change.js), and the rows
// of the file last opened, which a read may take whole. Answers go packed
// (answer_packing.js). Requests are answered in order, but for the
// planning's: see serve. The page ends them all by ending the worker.

import { pack } from "./answer_packing.js";
import { rows_changed } from "./row_change.js";
import { start_engine } from "./workbench_engine.js";

// Rows a part: a part is taken on the main thread in a few milliseconds.
const part = 20000;
const calls = [
  "split",
  "read",
  "keep",
  "take",
  "envelope",
  "tolerance",
  "scale",
  "sample",
  "file",
  "plan",
];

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

// stage(slot, change): the slot's rows with `change` made, not read yet: a
// long change comes in parts, each a message of its own, before its read.
function stage(slot, change) {
  slot_rows[slot] = rows_changed(slot_rows[slot] ?? [], change);
}

function keep(engine, count) {
  slot_rows.length = Math.min(slot_rows.length, count);
  return engine.keep(count);
}

async function open(engine, id, { file, levels }) {
  const say = (progress) => globalThis.postMessage({ id, progress });
  const bytes = await bytes_of(file, say);
  say({ read: bytes.length, size: file.size, splitting: true });
  const split = engine.split(bytes, levels);
  const rows = split.rows ?? [];
  opened = rows;
  for (let r = 0; r < rows.length; r += part) {
    globalThis.postMessage({ id, rows: rows.slice(r, r + part) });
  }
  // Of the file's reading the page takes the verdict only: the rows'
  // answers come from their read into a slot, and the answer for a
  // million rows is a second's copying.
  const { ok, error } = split.file ?? {};
  globalThis.postMessage({
    id,
    answer: { ...split, rows: undefined, lines: undefined, file: split.file && { ok, error } },
  });
}

// A macrotask later: the messages that came meanwhile are taken.
function a_moment() {
  const channel = new globalThis.MessageChannel();
  return new Promise((resolve) => {
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(null);
  });
}

// How long the queue is quiet, holding only the planning's calls, before
// one runs: a plan of a long profile takes the engine most of a second,
// which the next key's recompute would wait for.
const quiet_ms = 150;

export function serve() {
  let engine = null;
  // The requests not yet taken, in the order they came.
  const queue = [];
  let running = false;
  // Ends the quiet wait when a call that is not a plan comes.
  let wake = () => {};

  function answer(id, call, args) {
    if (call === "stage") {
      stage(...args);
      return;
    }
    if (!calls.includes(call)) throw new Error(`no call ${call}`);
    // A file of a slot's rows is of the rows held here: a long table is not
    // handed over again.
    const file_of_slot = call === "file" && typeof args[2] === "number";
    const given =
      call === "read"
        ? read(engine, ...args)
        : call === "keep"
          ? keep(engine, ...args)
          : file_of_slot
            ? engine.file(args[0], args[1], slot_rows[args[2]] ?? [])
            : engine[call](...args);
    const { packed, transfer } = pack(given);
    globalThis.postMessage({ id, answer: given, packed }, transfer);
  }

  // One request at a time (a file's reading waits for its chunks, and the
  // calls after it wait for it), in the order they came, but that a plan
  // waits for every other call and for a quiet moment: it answers for the
  // rows as they are by then, and the page shows only each panel's latest
  // plan anyway, so a plan that a later one of its panel follows is
  // answered as passed over.
  async function run() {
    running = true;
    while (queue.length > 0) {
      let at = queue.findIndex((request) => request.call !== "plan");
      if (at < 0) {
        await new Promise((resolve) => {
          wake = resolve;
          setTimeout(resolve, quiet_ms);
        });
        at = Math.max(
          0,
          queue.findIndex((request) => request.call !== "plan"),
        );
      }
      const [{ id, call, args }] = queue.splice(at, 1);
      try {
        if (call === "open") await open(engine, id, args[0]);
        else answer(id, call, args);
      } catch (error) {
        // An error of the worker's (a file beyond its memory), which the
        // page takes as such: it ends this worker.
        setTimeout(() => {
          throw error;
        });
        return;
      }
      await a_moment();
    }
    running = false;
  }

  globalThis.onmessage = ({ data }) => {
    if (data.module) {
      globalThis.tolvamere_program_module = Promise.resolve(data.module);
      start_engine().then((started) => {
        engine = started;
        globalThis.postMessage({ ready: true });
      });
      return;
    }
    if (data.call === "plan") {
      const what = data.args[0];
      const passed = queue.findIndex(
        (request) => request.call === "plan" && request.args[0] === what,
      );
      if (passed >= 0) {
        const [{ id }] = queue.splice(passed, 1);
        globalThis.postMessage({ id, answer: { ok: false, passed_over: true } });
      }
    }
    queue.push(data);
    if (data.call !== "plan") wake();
    if (!running) run();
  };
}
