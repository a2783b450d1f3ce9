// ESLint for the page's modules, their tests and the build and test scripts.
import js from "@eslint/js";

const browser = {
  document: "readonly",
  location: "readonly",
  globalThis: "readonly",
  console: "readonly",
  setTimeout: "readonly",
  TextEncoder: "readonly",
  TextDecoder: "readonly",
  Blob: "readonly",
  URL: "readonly",
  CSSStyleSheet: "readonly",
  atob: "readonly",
  btoa: "readonly",
  DecompressionStream: "readonly",
  Response: "readonly",
  WebAssembly: "readonly",
  MutationObserver: "readonly",
  clearTimeout: "readonly",
  performance: "readonly",
  requestAnimationFrame: "readonly",
  ResizeObserver: "readonly",
};
const node = {
  console: "readonly",
  process: "readonly",
  require: "readonly",
  module: "writable",
  __dirname: "readonly",
  structuredClone: "readonly",
  Buffer: "readonly",
};

export default [
  { ignores: ["node_modules/"] },
  js.configs.recommended,
  {
    files: ["**/*.js"],
    languageOptions: { sourceType: "module", globals: browser },
  },
  {
    files: ["**/*.test.js"],
    languageOptions: { globals: node },
  },
  {
    files: ["**/*.cjs"],
    languageOptions: {
      sourceType: "commonjs",
      // Functions passed to page.evaluate run in the page.
      globals: {
        ...node,
        ...browser,
        window: "readonly",
        tolvamere_test: "readonly",
        DataTransfer: "readonly",
        ClipboardEvent: "readonly",
        DOMParser: "readonly",
        getComputedStyle: "readonly",
        File: "readonly",
        DragEvent: "readonly",
        Event: "readonly",
        navigator: "readonly",
      },
    },
  },
];
