// The workbench's arithmetic: a second instance of the program's wasm whose
// main never runs, called through its exported workbench_* functions (see
// workbench_record.h in this folder). Each call hands over its text through
// the global tolvamere_workbench and takes back one JSON answer; the calls
// are synchronous.

// start_engine() -> a promise of { read(slot, kind, text, units), keep(count),
// envelope(slots, side, units, texts), tolerance(reference, checked, above, below),
// scale(slot, to_grms, value), sample(slot, step) }, each returning the
// parsed answer. units = { imperial, sigma }.
export function start_engine() {
  const link = { text: new Uint8Array(0), answer: "" };
  globalThis.tolvamere_workbench = link;
  const encoder = new TextEncoder();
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
        read(slot, kind, text, { imperial, sigma }) {
          link.text = encoder.encode(text);
          return answer(() =>
            program._workbench_read(
              slot,
              kind === "srs" ? 1 : 0,
              link.text.length,
              imperial ? 1 : 0,
              sigma,
            ),
          );
        },
        keep: (count) => program._workbench_keep(count),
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
      };
    });
}
