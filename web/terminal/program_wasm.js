// The program's wasm (PROGRAM_WASM: gzipped, in base64), unpacked by the
// browser's own gzip and compiled, as the global promise
// tolvamere_program_module. This script comes first in the page, ahead of
// xterm.js, so that the browser decompresses and compiles the wasm while it
// parses xterm.js and the page sets itself up.

/* global PROGRAM_WASM */

globalThis.tolvamere_program_module = (() => {
  // A plain loop: Uint8Array.from with a function takes some 30 ms here.
  const text = atob(PROGRAM_WASM);
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) packed[i] = text.charCodeAt(i);
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Response(stream).arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
})();
