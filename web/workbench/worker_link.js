// The connection to the workbench's engine in a Worker (engine_worker.js),
// which does all of the workbench's arithmetic, so that the page takes keys
// while a file of a million rows is read or a long profile worked out: the
// worker is made from the page's own script (the part from its worker
// marker on) as a blob, and runs the same wasm, which the page has compiled
// and hands over. The page shows how far a file's reading is, with a button
// that cancels it (the worker is ended and a fresh one started).

import { unpack_in_parts } from "./answer_packing.js";
import { cells_changed, flat_cells, row_change } from "./row_change.js";

// The first of its kind in the script: the bundle after it holds this text
// too, here.
const marker = "/*@worker@*/";
// The page's script, as it runs: it holds the worker's code and the glue.
const own_script = globalThis.document?.currentScript?.text ?? "";

// connect_worker(document) -> { element, open(file, levels),
// call(name, ...args), generation(), idle() }. element shows a file's
// reading while it lasts, for the panel to place. open resolves to the
// split of the file's bytes as the engine's split gives it (levels as
// there; of its file, the verdict alone: ok and error; no lines),
// or to null when the reading was cancelled; it rejects when the file
// cannot be read. call runs one of the engine's calls (workbench_engine.js:
// split, read, keep, take, envelope, tolerance, scale, sample, file, plan) in the
// worker's instance, in order (but a plan, see engine_worker.js; a file's
// rows may be a slot, for the rows the worker holds of it), and resolves to
// its answer; a cancel rejects the calls under way. A read
// hands over only the rows changed since the slot's last (row_change.js),
// or none for the rows of the file last opened. generation() counts the
// workers started: a fresh one is given every slot's last read again before
// any other call, so that it holds the profiles the page holds. idle()
// resolves once no call is under way (for the tests).
export function connect_worker(document) {
  const view = document.defaultView;
  const said = document.createElement("span");
  const bar = document.createElement("progress");
  bar.id = "wb-reading-progress";
  const cancel = document.createElement("button");
  cancel.type = "button";
  cancel.textContent = "Cancel";
  const element = document.createElement("p");
  element.id = "wb-reading";
  element.className = "wb-row";
  element.setAttribute("role", "status");
  element.hidden = true;
  element.append(said, bar, cancel);
  bar.setAttribute("aria-labelledby", "wb-reading");

  let worker = null;
  let ready = null;
  // Ends the wait for the worker's start: a cancel ends a worker that may
  // not have started.
  let abandon = () => {};
  let generation = 0;
  // The requests under way, by id: { resolve, reject, message(data) }.
  const pending = new Map();
  let next_id = 1;
  // Each slot's last read, [kind, rows, units], which a fresh worker is
  // given again; the cells the worker holds of each slot, flat; the rows
  // of the file last opened, which the worker holds too.
  const reads = new Map();
  let sent = new Map();
  let opened = null;
  // The last answer handed on, and a moment later.
  let delivered = Promise.resolve();
  // While a long read's parts go out, the posts that wait for them; the rows
  // a part.
  let outbox = null;
  const part_rows = 20000;
  const pause = () => new Promise((resolve) => view.setTimeout(resolve, 0));

  // Ends every request under way with `end(request)`, and the worker with
  // them; a fresh one starts.
  function restart(end) {
    worker.terminate();
    abandon(new Error("cancelled"));
    const ended = [...pending.values()];
    pending.clear();
    sent = new Map();
    opened = null;
    outbox = null;
    launch();
    element.hidden = true;
    for (const request of ended) end(request);
  }

  // What the worker is sent for a read: the slot's rows as a change of the
  // cells it holds, which the page then holds as the worker's.
  function read_args(slot, kind, rows, units) {
    reads.set(slot, [kind, rows, units]);
    if (rows === opened) {
      opened = null;
      sent.set(slot, flat_cells(rows));
      return [slot, kind, { opened: true }, units];
    }
    const before = sent.get(slot) ?? [];
    const change = row_change(before, rows);
    sent.set(slot, cells_changed(before, change));
    return [slot, kind, change, units];
  }

  // Posts a request to the worker; `keep` forgets the slots beyond it here.
  // A read that changes more than part_rows rows hands them over in parts,
  // one task each (a hundred thousand rows in one message hold the page for
  // some 60 ms), and the requests after it wait for its parts: the worker
  // takes everything in the order it was asked.
  function post(id, call, args) {
    if (call === "keep") {
      for (const slot of [...reads.keys()]) {
        if (slot >= args[0]) {
          reads.delete(slot);
          sent.delete(slot);
        }
      }
    }
    const given = call === "read" ? read_args(...args) : args;
    const to = worker;
    const staged = [];
    if (call === "read" && given[2].added?.length > part_rows) {
      const [slot, , { at, removed, added }] = given;
      for (let from = 0; from < added.length; from += part_rows) {
        const rows = added.slice(from, from + part_rows);
        staged.push([slot, { at: at + from, removed: from === 0 ? removed : 0, added: rows }]);
      }
      given[2] = { at: at + added.length, removed: 0, added: [] };
    }
    if (staged.length === 0 && outbox === null) {
      to.postMessage({ id, call, args: given });
      return;
    }
    const after = outbox ?? Promise.resolve();
    const sent_out = after.then(async () => {
      for (const args of staged) {
        if (worker !== to) return;
        to.postMessage({ call: "stage", args });
        await pause();
      }
      if (worker === to) to.postMessage({ id, call, args: given });
    });
    outbox = sent_out;
    sent_out.then(() => {
      if (outbox === sent_out) outbox = null;
    });
  }

  function launch() {
    generation += 1;
    const url = URL.createObjectURL(
      new Blob([own_script.slice(own_script.indexOf(marker))], { type: "text/javascript" }),
    );
    const started = new view.Worker(url);
    worker = started;
    ready = new Promise((resolve, reject) => {
      abandon = reject;
      globalThis.tolvamere_program_module.then((module) => {
        started.onmessage = ({ data }) => {
          if (!data.ready) return;
          URL.revokeObjectURL(url);
          started.onmessage = ({ data: answer }) => pending.get(answer.id)?.message(answer);
          // Every slot's last read before any other call; their answers
          // are the page's already.
          for (const [slot, [kind, rows, units]] of [...reads].sort(([a], [b]) => a - b)) {
            post(next_id++, "read", [slot, kind, rows, units]);
          }
          resolve();
        };
        started.postMessage({ module });
      });
    });
    // Nobody waits on a start that was abandoned.
    ready.catch(() => {});
    // A failure in the worker (a file beyond its memory) fails the requests
    // under way; the worker is made anew.
    started.onerror = (event) => {
      event.preventDefault();
      restart((request) => request.reject(new Error(event.message)));
    };
  }
  launch();

  cancel.addEventListener("click", () => restart((request) => request.cancelled()));

  // Sends `call` with `args`; `message(data)` takes what comes back before the
  // answer, and `cancelled` says what a cancel makes of the request.
  function request(call, args, { message = () => {}, cancelled } = {}) {
    const given_up = () => {
      if (cancelled) return cancelled();
      throw new Error("cancelled");
    };
    under_way += 1;
    const answer = ready.then(
      () =>
        new Promise((resolve, reject) => {
          const id = next_id++;
          pending.set(id, {
            reject,
            cancelled: () => (cancelled ? resolve(cancelled()) : reject(new Error("cancelled"))),
            message(data) {
              if (!("answer" in data)) {
                message(data);
                return;
              }
              pending.delete(id);
              // In the order they came, however long each takes to unpack.
              delivered = delivered
                .then(() => (data.packed ? unpack_in_parts(data, pause) : data.answer))
                .then(resolve);
            },
          });
          post(id, call, args);
        }),
      given_up,
    );
    answer.then(done, done);
    return answer;
  }

  // Resolves once no request is under way, nor asked for in what the
  // answers set going (a macrotask later).
  let under_way = 0;
  const waiting = [];
  function done() {
    under_way -= 1;
    if (under_way > 0) return;
    for (const resolve of waiting.splice(0)) resolve();
  }
  async function idle() {
    for (;;) {
      if (under_way > 0) await new Promise((resolve) => waiting.push(resolve));
      await new Promise((resolve) => view.setTimeout(resolve, 0));
      if (under_way === 0) return;
    }
  }

  let opening = 0;
  function open(file, levels) {
    const asked = ++opening;
    opened = null;
    said.textContent = `Reading ${file.name}…`;
    bar.removeAttribute("value");
    element.hidden = false;
    const rows = [];
    const message = (data) => {
      if (data.rows) {
        for (const row of data.rows) rows.push(row);
        return;
      }
      const { read, size, splitting } = data.progress;
      bar.max = Math.max(size, 1);
      bar.value = read;
      if (splitting) said.textContent = `Splitting ${file.name} into rows…`;
    };
    const shown = request("open", [{ file, levels }], { message, cancelled: () => null });
    return shown.then(
      async (split) => {
        // The Worker resolves a long table next, which takes it a while:
        // the page says so, in a frame of its own, before it asks.
        if (split?.ok && rows.length > 20000) {
          said.textContent = `Resolving the rows of ${file.name}…`;
          bar.removeAttribute("value");
          cancel.hidden = true;
          await new Promise((resolve) =>
            view.requestAnimationFrame(() => view.setTimeout(resolve, 0)),
          );
        }
        view.setTimeout(() => {
          element.hidden = true;
          cancel.hidden = false;
        }, 0);
        // The worker holds these rows until its next file: a read of them
        // hands over none, unless another file was asked for meanwhile.
        opened = split?.ok && opening === asked ? rows : null;
        return split && { ...split, rows };
      },
      (error) => {
        element.hidden = true;
        throw error;
      },
    );
  }

  return {
    element,
    open,
    call: (name, ...args) => request(name, args),
    generation: () => generation,
    idle,
  };
}
