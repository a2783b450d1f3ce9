// Puts the page together as one file: the template with xterm's CSS and
// script, the page's own CSS and script, the chart's script, and the program
// (its wasm already inlined by Emscripten) in place of their markers.
// node build_page.cjs TEMPLATE NODE_MODULES PAGE_CSS PAGE_JS CHART_JS PROGRAM_JS OUTPUT
'use strict';
const fs = require('fs');
const path = require('path');

const [template, node_modules, page_css, page_js, chart_js, program_js, output] =
    process.argv.slice(2);
const read = (file) => fs.readFileSync(file, 'utf8');
const xterm = path.join(node_modules, '@xterm', 'xterm');

const parts = {
  xterm_css: read(path.join(xterm, 'css', 'xterm.css')),
  page_css: read(page_css),
  // The source map is not shipped, so the reference to it goes.
  xterm_js: read(path.join(xterm, 'lib', 'xterm.js'))
                .replace(/\n\/\/# sourceMappingURL=.*\s*$/, '\n'),
  chart_js: read(chart_js),
  page_js: read(page_js),
  program_js: read(program_js),
};

let page = read(template);
for (const [name, text] of Object.entries(parts)) {
  // Inside a <script> or <style> element, "</" followed by the element's name
  // would end it early.
  if (/<\/(script|style)/i.test(text)) {
    console.error(`${name} contains a closing tag and cannot be inlined`);
    process.exit(1);
  }
  const marker = `/*@${name}@*/`;
  if (!page.includes(marker)) {
    console.error(`the template has no ${marker}`);
    process.exit(1);
  }
  // A function, so that "$" in the text is not read as a replacement pattern.
  page = page.replace(marker, () => text);
}
fs.writeFileSync(output, page);
