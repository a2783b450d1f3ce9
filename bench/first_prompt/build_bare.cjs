// Puts the benchmark's floor together: bare.html with xterm.js and its CSS,
// as the page ships them, and bare.js.
// node build_bare.cjs NODE_MODULES OUTPUT
"use strict";
const fs = require("fs");
const path = require("path");

const [node_modules, output] = process.argv.slice(2);
const read = (file) => fs.readFileSync(file, "utf8");
const xterm = path.join(node_modules, "@xterm", "xterm");
const page = read(path.join(__dirname, "bare.html"))
  .replace("/*@style@*/", () => read(path.join(xterm, "css", "xterm.css")))
  .replace(
    "/*@script@*/",
    () =>
      read(path.join(xterm, "lib", "xterm.js")).replace(/\n\/\/# sourceMappingURL=.*\s*$/, "\n") +
      read(path.join(__dirname, "bare.js")),
  );
fs.writeFileSync(output, page);
