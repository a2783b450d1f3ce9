// The workbench's arithmetic: an instance of the program's wasm whose main
// never runs, in the workbench's Worker (engine_worker.js), called through its exported workbench_* functions (see
// workbench_record.h and workbench_cells.h in this folder). Each call hands
// over its text through the global tolvamere_workbench and takes back one
// JSON answer; the calls are synchronous.

const encoder = new TextEncoder();

// Rows of three cells as the C++ takes them: the cells' UTF-8 one after
// another, and per row its number and the byte sizes of its cells.
export function cells_of(rows) {
  // Cells of ASCII alone, as numbers are: their bytes are their characters,
  // encoded at once, a tenth of the time of a cell at a time.
  const joined = rows.map((row) => row[0] + row[1] + row[2]).join("");
  const bytes = encoder.encode(joined);
  if (bytes.length === joined.length) {
    const sizes = new Uint32Array(4 * rows.length);
    rows.forEach((row, r) => {
      sizes[4 * r] = r + 1;
      sizes[4 * r + 1] = row[0].length;
      sizes[4 * r + 2] = row[1].length;
      sizes[4 * r + 3] = row[2].length;
    });
    return { text: bytes, sizes };
  }
  const length = joined.length;
  // At most three bytes of UTF-8 for each UTF-16 unit.
  const text = new Uint8Array(3 * length);
  const sizes = new Uint32Array(4 * rows.length);
  let at = 0;
  rows.forEach((row, r) => {
    sizes[4 * r] = r + 1;
    for (let c = 0; c < 3; c++) {
      const { written } = encoder.encodeInto(row[c], text.subarray(at));
      sizes[4 * r + 1 + c] = written;
      at += written;
    }
  });
  return { text: text.subarray(0, at), sizes };
}

// start_engine() -> a promise of { split(text, levels), read(slot,
// kind, rows, units), keep(count), take(slot, frequencies, levels) (a PSD's
// breakpoints, read elsewhere, as the profile of slot), envelope(slots,
// side, units, texts),
// tolerance(reference, checked, above, below), scale(slot, to_grms, value),
// sample(slot, step), file(kind, name, rows), plan(what, slot, fields,
// units) }, each returning the parsed answer (file: a profile's rows as
// typed as a profile file to save; plan: a planning panel's answer for its
// fields as typed, what being "response", "shaker", "sine" or "compress").
// units = { imperial, sigma }. split takes a block's text or a file's bytes and the
// Levels of the profile it goes into (null for a new profile); read takes a
// profile's rows of three cells, each message naming a row by its number.
export function start_engine() {
  const link = {
    text: new Uint8Array(0),
    sizes: new Uint32Array(0),
    numbers: new Float64Array(0),
    answer: "",
  };
  globalThis.tolvamere_workbench = link;
  return globalThis.tolvamere_program_module
    .then((module) =>
      globalThis.start_program({
        noInitialRun: true,
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
          return {};
        },
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
      }),
    )
    .then((program) => {
      const answer = (call) => {
        call();
        return JSON.parse(link.answer);
      };
      return {
        split(text, levels) {
          link.text = typeof text === "string" ? encoder.encode(text) : text;
          const stated = levels === "srs" ? 1 : levels === "psd" ? 0 : -1;
          return answer(() => program._workbench_split(link.text.length, stated));
        },
        read(slot, kind, rows, { imperial, sigma }) {
          const cells = cells_of(rows);
          link.text = cells.text;
          link.sizes = cells.sizes;
          return answer(() =>
            program._workbench_read_cells(
              slot,
              kind === "srs" ? 1 : 0,
              link.text.length,
              rows.length,
              imperial ? 1 : 0,
              sigma,
            ),
          );
        },
        keep: (count) => program._workbench_keep(count),
        take(slot, frequencies, levels) {
          link.numbers = new Float64Array(2 * frequencies.length);
          link.numbers.set(frequencies);
          link.numbers.set(levels, frequencies.length);
          program._workbench_take(slot, frequencies.length);
          return { ok: true };
        },
        envelope(slots, side, { imperial, sigma }, texts = false) {
          const mask = slots.reduce((bits, slot) => bits | (1 << slot), 0);
          return answer(() =>
            program._workbench_envelope_of(
              mask,
              side === "min" ? 1 : 0,
              imperial ? 1 : 0,
              sigma,
              texts ? 1 : 0,
            ),
          );
        },
        tolerance: (reference, checked, above, below) =>
          answer(() => program._workbench_tolerance_of(reference, checked, above, below)),
        scale: (slot, to_grms, value) =>
          answer(() => program._workbench_scale(slot, to_grms ? 1 : 0, value)),
        sample: (slot, step) => answer(() => program._workbench_sample(slot, step)),
        file(kind, name, rows) {
          const cells = cells_of(rows);
          const named = encoder.encode(name);
          link.text = new Uint8Array(named.length + cells.text.length);
          link.text.set(named);
          link.text.set(cells.text, named.length);
          link.sizes = cells.sizes;
          return answer(() =>
            program._workbench_file(
              kind === "srs" ? 1 : 0,
              named.length,
              link.text.length,
              rows.length,
            ),
          );
        },
        plan(what, slot, fields, { imperial, sigma }) {
          const bytes = fields.map((field) => encoder.encode(field));
          link.text = new Uint8Array(bytes.reduce((sum, b) => sum + b.length, 0));
          link.sizes = Uint32Array.from(bytes, (b) => b.length);
          bytes.reduce((at, b) => (link.text.set(b, at), at + b.length), 0);
          const which = ["response", "shaker", "sine", "compress"].indexOf(what);
          return answer(() =>
            program._workbench_plan(
              which,
              slot,
              link.text.length,
              fields.length,
              imperial ? 1 : 0,
              sigma,
            ),
          );
        },
      };
    });
}
