// Puts the page together as one file: the template with one style (xterm's CSS
// and the page's) and one script (the page's modules bundled by esbuild, then
// the program, its wasm inlined by Emscripten), and a Content-Security-Policy
// that allows exactly that style and that script, by their hashes.
// node build_page.cjs TEMPLATE NODE_MODULES PAGE_JS PAGE_CSS PROGRAM_JS OUTPUT
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");

const [template, node_modules, page_js, page_css, program_js, output] = process.argv.slice(2);
const esbuild = require(path.join(node_modules, "esbuild"));
const read = (file) => fs.readFileSync(file, "utf8");

// Browsers the page is written for: modules, ?. and ??, ResizeObserver.
const target = ["chrome100", "firefox100", "safari15"];

const bundle = esbuild.buildSync({
  entryPoints: [page_js],
  bundle: true,
  format: "iife",
  minify: true,
  target,
  nodePaths: [node_modules],
  write: false,
}).outputFiles[0].text;
const style = esbuild.transformSync(
  read(path.join(node_modules, "@xterm", "xterm", "css", "xterm.css")) + read(page_css),
  { loader: "css", minify: true, target },
).code;
const script = `${bundle}\n${read(program_js)}`;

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

let page = fill(fill(read(template), "style", style), "script", script);

// A hash covers the element's whole text, the template's blanks around the
// marker included, so it is taken from the page as written.
const hash = (element) => {
  const text = new RegExp(`<${element}>([^]*?)</${element}>`).exec(page)[1];
  return `'sha256-${crypto.createHash("sha256").update(text, "utf8").digest("base64")}'`;
};
// Nothing from the network: the script and the style by hash; the program's
// wasm, which Emscripten fetches from a data: URL in its own script; nothing
// else.
const policy = [
  "default-src 'none'",
  `script-src ${hash("script")} 'wasm-unsafe-eval'`,
  `style-src ${hash("style")}`,
  "connect-src data:",
  "base-uri 'none'",
  "form-action 'none'",
].join("; ");
fs.writeFileSync(output, fill(page, "policy", policy));
