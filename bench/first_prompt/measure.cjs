// The time to the first prompt: the page against its floor, a page with
// xterm.js alone writing the same banner, loaded in turn in one headless
// Chromium, each from file:// in a fresh context. A load's time runs from
// the start of navigation to the moment the prompt is in the terminal, seen
// at the next animation frame. Prints each page's median and the ratio; a
// measurement, not a test: it judges nothing.
// node measure.cjs NODE_MODULES PAGE BARE_PAGE [LOADS]
"use strict";
const path = require("path");
const url = require("url");

const [node_modules, page_file, bare_file, loads = "10"] = process.argv.slice(2);
const { chromium } = require(path.join(node_modules, "playwright-core"));
const prompt = " Select function:  1=SRS  2=PSD \n";

async function first_prompt(browser, file) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 800 } });
  const page = await context.newPage();
  await page.goto(url.pathToFileURL(file).href, { waitUntil: "commit" });
  const handle = await page.waitForFunction(
    (text) => (globalThis.tolvamere_test?.transcript().includes(text) ? performance.now() : false),
    prompt,
    { polling: "raf", timeout: 20000 },
  );
  const at = await handle.jsonValue();
  await context.close();
  return at;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length / 2;
  return sorted.length % 2 ? sorted[Math.floor(middle)] : (sorted[middle - 1] + sorted[middle]) / 2;
};

(async () => {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking"],
  });
  const times = { page: [], bare: [] };
  try {
    // One load of each first, not counted: the disk cache and the browser
    // warm up.
    await first_prompt(browser, page_file);
    await first_prompt(browser, bare_file);
    for (let i = 0; i < Number(loads); i++) {
      times.page.push(await first_prompt(browser, page_file));
      times.bare.push(await first_prompt(browser, bare_file));
    }
  } finally {
    await browser.close();
  }
  const page = median(times.page);
  const bare = median(times.bare);
  const ms = (values) => values.map((v) => v.toFixed(0)).join(" ");
  console.log(`page: ${ms(times.page)} ms`);
  console.log(`xterm.js alone: ${ms(times.bare)} ms`);
  console.log(
    `first prompt, median of ${loads}: page ${page.toFixed(0)} ms, ` +
      `xterm.js alone ${bare.toFixed(0)} ms, ratio ${(page / bare).toFixed(2)}`,
  );
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
