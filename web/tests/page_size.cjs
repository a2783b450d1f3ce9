// The page's size: the built page gzipped at gzip's best (`gzip -9`). Its
// budget is 160 KB (163,840 bytes); with the test-planning panels and their
// part of the wasm it is about 177 KB. Until it is back within the budget the
// page may not grow past 180 KB (184,320 bytes) unnoticed: prints the size
// against both and fails above the ceiling.
//   node page_size.cjs GZIP PAGE
"use strict";
const { execFileSync } = require("child_process");

const budget = 160 * 1024;
const ceiling = 180 * 1024;
const [gzip, page] = process.argv.slice(2);
const size = execFileSync(gzip, ["-9", "-c", page], { maxBuffer: 1 << 26 }).length;
const against_budget = size > budget ? `${size - budget} over` : `${budget - size} to spare`;
console.log(
  `${page}: ${size} bytes gzipped; budget ${budget} (${against_budget}); ceiling ${ceiling}`,
);
if (size > ceiling) {
  console.error(`the page is ${size - ceiling} bytes over its ceiling`);
  process.exit(1);
}
