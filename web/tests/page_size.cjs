// The page's size budget: the built page gzipped at gzip's best (`gzip -9`)
// must stay within 160 KB (163,840 bytes); prints the size and fails when it
// is over.
//   node page_size.cjs GZIP PAGE
"use strict";
const { execFileSync } = require("child_process");

const budget = 160 * 1024;
const [gzip, page] = process.argv.slice(2);
const size = execFileSync(gzip, ["-9", "-c", page], { maxBuffer: 1 << 26 }).length;
console.log(`${page}: ${size} bytes gzipped, budget ${budget} (${budget - size} to spare)`);
if (size > budget) {
  console.error(`the page is ${size - budget} bytes over its budget`);
  process.exit(1);
}
