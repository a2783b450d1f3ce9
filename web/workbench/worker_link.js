// The connection to the workbench's engine in a Worker (engine_worker.js),
// so that a file of a million rows is read and split while the page takes
// keys: the worker is made from the page's own script (the part from its
// worker marker on) as a blob, and runs the same wasm, which the page has
// compiled and hands over. The page shows how far a file's reading is, with
// a button that cancels it (the worker is ended and a fresh one started).

// The first of its kind in the script: the bundle after it holds this text
// too, here.
const marker = "/*@worker@*/";
// The page's script, as it runs: it holds the worker's code and the glue.
const own_script = globalThis.document?.currentScript?.text ?? "";

// connect_worker(document) -> { element, open(file, levels, units),
// call(name, ...args), generation() }. element shows a file's reading while it lasts, for
// the panel to place. open resolves to the split of the file's bytes as the
// engine's split gives it (levels and units as there), or to null when the
// reading was cancelled; it rejects when the file cannot be read. call runs
// one of the engine's calls (workbench_engine.js: split, read, keep,
// envelope, tolerance, scale, sample, plan) in the worker's instance, in order,
// and resolves to its answer; a cancel rejects the calls under way.
// generation() counts the workers started: a fresh one holds no profiles.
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
  let generation = 0;
  // The requests under way, by id: { resolve, reject, message(data) }.
  const pending = new Map();
  let next_id = 1;

  // Ends every request under way with `end(request)`, and the worker with
  // them; a fresh one starts.
  function restart(end) {
    worker.terminate();
    const ended = [...pending.values()];
    pending.clear();
    launch();
    element.hidden = true;
    for (const request of ended) end(request);
  }

  function launch() {
    generation += 1;
    const url = URL.createObjectURL(
      new Blob([own_script.slice(own_script.indexOf(marker))], { type: "text/javascript" }),
    );
    const started = new view.Worker(url);
    worker = started;
    ready = globalThis.tolvamere_program_module.then(
      (module) =>
        new Promise((resolve) => {
          started.onmessage = ({ data }) => {
            if (data.ready) {
              URL.revokeObjectURL(url);
              started.onmessage = ({ data: answer }) => pending.get(answer.id)?.message(answer);
              resolve();
            }
          };
          started.postMessage({ module });
        }),
    );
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
    return ready.then(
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
              resolve(data.answer);
            },
          });
          worker.postMessage({ id, call, args });
        }),
    );
  }

  function open(file, levels, units) {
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
    const shown = request("open", [{ file, levels, units }], { message, cancelled: () => null });
    return shown.then(
      async (split) => {
        // The page resolves a long table on its own thread, which holds it
        // for a while: it says so first, in a frame of its own, and takes the
        // note away once that is done.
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
  };
}
