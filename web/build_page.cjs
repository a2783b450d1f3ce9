// Puts the page together as one file: the template with one style (xterm's CSS
// and the page's) and one script (the program's wasm gzipped and in base64
// with the code that unpacks it, xterm.js as its package ships it, the page's
// modules and the workbench's engine for its Worker bundled by esbuild, then
// the program's Emscripten glue), and a Content-Security-Policy that allows
// exactly that script, by its hash, inline styles, and Workers from blobs.
// node build_page.cjs TEMPLATE NODE_MODULES PAGE_JS PAGE_CSS PROGRAM_JS ZOPFLI OUTPUT
"use strict";
const { execFileSync } = require("child_process");
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const [template, node_modules, page_js, page_css, program_js, zopfli, output] =
  process.argv.slice(2);
const esbuild = require(path.join(node_modules, "esbuild"));
const read = (file) => fs.readFileSync(file, "utf8");

// Browsers the page is written for: modules, ?. and ??, ResizeObserver.
const target = ["chrome100", "firefox100", "safari15"];

// xterm.js goes in as shipped, ahead of the bundle, which takes Terminal from
// where that script puts it when no module system is around: minified a second
// time by esbuild it gzips about 4 KB larger.
const xterm_dir = path.join(node_modules, "@xterm", "xterm");
const xterm_as_shipped = {
  name: "xterm-as-shipped",
  setup(build) {
    build.onResolve({ filter: /^@xterm\/xterm$/ }, () => ({ path: "xterm", namespace: "shipped" }));
    build.onLoad({ filter: /.*/, namespace: "shipped" }, () => ({
      contents: "export const { Terminal } = globalThis;",
    }));
  },
};

// The page's modules and the workbench's engine for its Worker, in one
// bundle: the Worker is made from the page's own script from the marker
// before this bundle on (this and the glue), and serves the engine where
// there is no document; the page's modules, required lazily, run only on the
// page. One copy of the engine and of what it shares with the page.
const bundle = esbuild.build({
  stdin: {
    contents: `import { serve } from "../workbench/engine_worker.js";
if (typeof document > "u") serve(); else require("./${path.basename(page_js)}");`,
    resolveDir: path.dirname(page_js),
  },
  bundle: true,
  format: "iife",
  minify: true,
  target,
  nodePaths: [node_modules],
  plugins: [xterm_as_shipped],
  write: false,
});
// The wasm, with the script that unpacks and compiles it, ahead of
// everything else.
const wasm = esbuild.build({
  entryPoints: [path.join(path.dirname(page_js), "..", "terminal", "program_wasm.js")],
  bundle: true,
  format: "iife",
  minify: true,
  target,
  define: {
    // Gzipped by zopfli: its deflate is some 6% smaller than zlib's best,
    // and the browser's DecompressionStream reads it as any gzip.
    PROGRAM_WASM: JSON.stringify(
      execFileSync(zopfli, ["--i15", "-c", program_js.replace(/\.js$/, ".wasm")], {
        maxBuffer: 1 << 26,
      }).toString("base64"),
    ),
  },
  write: false,
});
const style = esbuild.transformSync(
  read(path.join(xterm_dir, "css", "xterm.css")) + read(page_css),
  { loader: "css", minify: true, target },
).code;
// The source map is not shipped, so the reference to it goes.
const xterm = read(path.join(xterm_dir, "lib", "xterm.js")).replace(
  /\n\/\/# sourceMappingURL=.*\s*$/,
  "\n",
);

// Puts `text` in place of the template's marker for `name`.
function fill(page, name, text) {
  // Inside a <script> or <style> element, "</" followed by the element's name
  // would end it early.
  if (/<\/(script|style)/i.test(text)) {
    console.error(`the ${name} contains a closing tag and cannot be inlined`);
    process.exit(1);
  }
  const marker = `/*@${name}@*/`;
  if (!page.includes(marker)) {
    console.error(`the template has no ${marker}`);
    process.exit(1);
  }
  // A function, so that "$" in the text is not read as a replacement pattern.
  return page.replace(marker, () => text);
}

// The program's glue as emcc leaves it keeps long local names; esbuild's
// minifier takes a quarter off it gzipped. Its one global, start_program,
// keeps its name: a script's top-level names are not renamed.
const glue = esbuild.transformSync(read(program_js), { minify: true, target }).code;

Promise.all([wasm, bundle]).then(([unpack, built]) => {
  const script = `${unpack.outputFiles[0].text}${xterm}/*@worker@*/${built.outputFiles[0].text}\n${glue}`;
  let page = fill(fill(read(template), "style", style), "script", script);

  // A hash covers the element's whole text, the template's blanks around the
  // marker included, so it is taken from the page as written.
  const hash = (element) => {
    const text = new RegExp(`<${element}>([^]*?)</${element}>`).exec(page)[1];
    return `'sha256-${crypto.createHash("sha256").update(text, "utf8").digest("base64")}'`;
  };
  // Nothing from the network: the script by its hash, and WebAssembly;
  // images only from the page's own blobs (the chart drawn into a canvas for
  // its PNG). Styles inline: xterm.js writes its font, sizes and colours
  // into <style> elements of its own, and colours into style attributes,
  // each new as the terminal changes, so no hash can name them. A style can
  // neither run code nor load anything under this policy, so inline styles
  // are the narrowest rule under which the terminal works without a refusal.
  // Workers only from the page's own blobs: the workbench's engine is made
  // from a part of this script's own text; a blob is made only by script
  // that the hash has already allowed to run.
  const policy = [
    "default-src 'none'",
    `script-src ${hash("script")} 'wasm-unsafe-eval'`,
    "style-src 'unsafe-inline'",
    "img-src blob:",
    "worker-src blob:",
    "base-uri 'none'",
    "form-action 'none'",
  ].join("; ");
  fs.writeFileSync(output, fill(page, "policy", policy));
});
