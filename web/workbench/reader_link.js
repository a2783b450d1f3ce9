// The connection to the workbench's reader in a Worker (engine_worker.js),
// so that a file of a million rows is read and split while the page takes
// keys: the worker is made from the page's own script (the part from its
// worker marker on) as a blob, and runs the same wasm, which the page has
// compiled and hands over. The page shows how far the reading is, with a
// button that cancels it (the worker is ended and a fresh one started).

const marker = "/*@worker@*/";
// The page's script, as it runs: it holds the worker's code and the glue.
const own_script = globalThis.document?.currentScript?.text ?? "";

// connect_reader(document) -> { element, open(file, levels, units) }.
// element shows the reading while it lasts, for the panel to place.
// open resolves to the split of the file's bytes as the engine's split
// gives it (levels and units as there), or to null when the reading was
// cancelled; it rejects when the file cannot be read.
export function connect_reader(document) {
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
  // The request under way: its resolve and reject.
  let pending = null;

  function launch() {
    const url = URL.createObjectURL(
      new Blob([own_script.slice(own_script.lastIndexOf(marker))], { type: "text/javascript" }),
    );
    worker = new view.Worker(url);
    const started = worker;
    ready = globalThis.tolvamere_program_module.then(
      (module) =>
        new Promise((resolve) => {
          started.onmessage = ({ data }) => {
            if (data.ready) {
              URL.revokeObjectURL(url);
              resolve();
            }
          };
          started.postMessage({ module });
        }),
    );
    // A failure in the worker (a file beyond its memory) ends the request
    // as unreadable; the worker is made anew.
    worker.onerror = (event) => {
      event.preventDefault();
      const failed = pending;
      pending = null;
      worker.terminate();
      launch();
      failed?.reject(new Error(event.message));
    };
  }
  launch();

  cancel.addEventListener("click", () => {
    const cancelled = pending;
    pending = null;
    worker.terminate();
    launch();
    element.hidden = true;
    cancelled?.resolve(null);
  });

  function open(file, levels, { imperial, sigma }) {
    said.textContent = `Reading ${file.name}…`;
    bar.removeAttribute("value");
    element.hidden = false;
    return ready.then(
      () =>
        new Promise((resolve, reject) => {
          const rows = [];
          const done = (value) => {
            element.hidden = true;
            resolve(value);
          };
          pending = {
            resolve: done,
            reject: (error) => {
              element.hidden = true;
              reject(error);
            },
          };
          worker.onmessage = ({ data }) => {
            if (pending?.resolve !== done) return;
            if (data.progress) {
              const { read, size, splitting } = data.progress;
              bar.max = Math.max(size, 1);
              bar.value = read;
              if (splitting) said.textContent = `Splitting ${file.name} into rows…`;
            } else if (data.rows) {
              for (const row of data.rows) rows.push(row);
            } else if (data.split) {
              pending = null;
              done({ ...data.split, rows });
            }
          };
          worker.postMessage({ file, levels, imperial, sigma });
        }),
    );
  }

  return { element, open };
}
