// The workbench's reader off the page's main thread: this runs in a Worker
// made from the page's own script (from its worker marker on: this and the
// program's Emscripten glue, see build_page.cjs), on the program's compiled
// wasm that the page hands over. It reads a file as it arrives, saying how
// far it is, splits it with the program's reader, and hands back the rows in
// parts small enough for the page to take between frames. One request at a
// time; the page ends a request by ending the worker.

const link = { text: new Uint8Array(0), sizes: new Uint32Array(0), answer: "" };
// Rows a part: a part is taken on the main thread in a few milliseconds.
const part = 20000;

function start(module) {
  globalThis.tolvamere_workbench = link;
  return globalThis.start_program({
    noInitialRun: true,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  });
}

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

export function serve() {
  let program = null;
  globalThis.onmessage = async ({ data }) => {
    if (data.module) {
      program = await start(data.module);
      globalThis.postMessage({ ready: true });
      return;
    }
    const { file, levels, imperial, sigma } = data;
    const say = (progress) => globalThis.postMessage({ progress });
    const bytes = await bytes_of(file, say);
    say({ read: bytes.length, size: file.size, splitting: true });
    link.text = bytes;
    const stated = levels === "srs" ? 1 : levels === "psd" ? 0 : -1;
    program._workbench_split(bytes.length, stated, imperial ? 1 : 0, sigma);
    const split = JSON.parse(link.answer);
    link.answer = "";
    link.text = new Uint8Array(0);
    // The rows go in parts, then the rest of the answer.
    const rows = split.rows ?? [];
    for (let r = 0; r < rows.length; r += part) {
      globalThis.postMessage({ rows: rows.slice(r, r + part) });
    }
    globalThis.postMessage({ split: { ...split, rows: undefined } });
  };
}
