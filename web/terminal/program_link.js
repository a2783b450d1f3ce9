// The connection to the program: starting it (its Emscripten glue follows the
// page's script as start_program, its wasm is compiled by program_wasm.js,
// which the page runs first), the calls it makes into the page through the
// global tolvamere_page (typed_text, write, fresh_key, record), and its exit.

// connect_program({ output(bytes), record(record), key_wait(), ended(status),
// stopped(what) }) starts the program and returns { hand_in(bytes | null),
// key(), waiting() }. hand_in queues a typed line (null: the end of input) for
// the program's reads; key() ends the key wait; waiting() says what the
// program waits for now: "line" when it wants a line and none is queued, "key"
// during the key wait, else null.
export function connect_program({ output, record, key_wait, ended, stopped }) {
  // Lines handed in and not yet read: UTF-8 bytes, or null for the end of input.
  const lines = [];
  // The program's pending read: { size, resolve }, or null.
  let reader = null;
  let key_waiter = null;
  let exit_status = null;

  function deliver() {
    if (reader === null || lines.length === 0) return;
    const { size, resolve } = reader;
    reader = null;
    const next = lines[0];
    if (next === null || next.length <= size) {
      lines.shift();
      resolve(next ?? new Uint8Array(0));
    } else {
      lines[0] = next.subarray(size);
      resolve(next.subarray(0, size));
    }
  }

  function exit(status) {
    if (exit_status !== null) return;
    exit_status = status;
    ended(status);
  }

  globalThis.tolvamere_page = {
    typed_text: (size) =>
      new Promise((resolve) => {
        reader = { size, resolve };
        deliver();
      }),
    write: output,
    fresh_key: () =>
      new Promise((resolve) => {
        // What was typed ahead of the wait is thrown away, as the console's
        // key wait flushes its input.
        lines.length = 0;
        key_waiter = resolve;
        key_wait();
      }),
    record,
  };

  // The glue is defined once the whole script has run, before the wasm is
  // compiled.
  globalThis.tolvamere_program_module.then(
    (module) =>
      globalThis.start_program({
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
          return {};
        },
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        onExit: exit,
        onAbort: stopped,
      }),
    (error) => stopped(String(error)),
  );
  // After a resumed read, exit reaches the page as a rejected promise that
  // carries the exit status rather than as a call to onExit.
  globalThis.addEventListener("unhandledrejection", (event) => {
    if (event.reason?.name === "ExitStatus") {
      event.preventDefault();
      exit(event.reason.status);
    }
  });

  return {
    hand_in(bytes) {
      lines.push(bytes);
      deliver();
    },
    key() {
      const resolve = key_waiter;
      key_waiter = null;
      resolve?.();
    },
    waiting: () => (reader !== null ? "line" : key_waiter !== null ? "key" : null),
  };
}
