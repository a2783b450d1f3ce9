// The workbench at work scale, in headless Chromium: the time to open a
// measured PSD of 100,000 and 1,000,000 rows from the file picker until its
// results are on screen, beside tolvamere-profile's `show` on the same file
// (its floor: the same reader and arithmetic, natively), with the longest
// main-thread task while it opens; then the time from a cell's edit to the
// next frame, and to the frame after the Worker's answers to it are drawn,
// at 500, 20,000 and 100,000 rows. A measurement, not a test: it judges
// nothing.
// node measure.cjs NODE_MODULES PAGE TOOL [OPEN_SIZES [EDIT_SIZES]]
// (sizes as comma-separated row counts; defaults 100000,1000000 and
// 500,20000,100000)
"use strict";
const child_process = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const url = require("url");

const [node_modules, page_file, tool, open_sizes, edit_sizes] =
  process.argv.slice(2);
const { chromium } = require(path.join(node_modules, "playwright-core"));
const sizes = (text, otherwise) => (text ?? otherwise).split(",").map(Number);
const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tolvamere-bench-"));

// A measured spectrum's shape, as bench/tool_scale_bench.sh writes it: rows
// evenly spaced on log frequency from 10 to 2000 Hz, a hump with a ripple.
function measured(rows) {
  const file = path.join(folder, `measured_${rows}.csv`);
  const lines = ["Frequency (Hz),PSD (G^2/Hz)"];
  for (let i = 0; i < rows; i++) {
    const f = 10 * Math.exp((Math.log(200) * i) / (rows - 1));
    const level =
      0.01 * (1.5 + Math.sin(i * 0.001)) * (1 + 0.3 * Math.sin(i * 0.37));
    lines.push(`${f.toPrecision(10)},${level.toPrecision(6)}`);
  }
  fs.writeFileSync(file, `${lines.join("\n")}\n`);
  return file;
}

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The tool's `show` on `file`, in a session of its own: median of 3, in ms.
function tool_show(file) {
  const times = [];
  for (let i = 0; i < 3; i++) {
    const start = process.hrtime.bigint();
    const run = child_process.spawnSync(tool, ["show", file], {
      detached: true,
      timeout: 120000,
      stdio: ["ignore", "ignore", "pipe"],
    });
    if (run.status !== 0)
      throw new Error(`tolvamere-profile show ${file}: ${run.stderr}`);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

async function workbench(browser) {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 1000 },
  });
  const page = await context.newPage();
  await page.goto(url.pathToFileURL(page_file).href);
  await page.waitForFunction(() => globalThis.tolvamere_test?.workbench);
  await page.evaluate(() => tolvamere_test.workbench.ready);
  // Every main-thread task over 50 ms from here on.
  await page.evaluate(() => {
    globalThis.bench_long_tasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        globalThis.bench_long_tasks.push(entry.duration);
    }).observe({ type: "longtask" });
  });
  return { context, page };
}

// Opens `file` of `rows` rows; the time from the chosen file to the frame
// after its results are shown, and the long tasks meanwhile.
async function open_rows(page, file, rows) {
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.click("text=Open file…"),
  ]);
  await page.evaluate(() => {
    globalThis.bench_long_tasks.length = 0;
    globalThis.bench_start = performance.now();
  });
  await chooser.setFiles(file);
  const done = await page.waitForFunction(
    (said) =>
      document.getElementById("wb-table-message").textContent === said &&
      new Promise((resolve) =>
        requestAnimationFrame(() => resolve(performance.now())),
      ),
    `${rows} rows read from ${path.basename(file)}.`,
    { timeout: 900000, polling: 100 },
  );
  const at = await done.jsonValue();
  const tasks = await page.evaluate(() =>
    globalThis.bench_long_tasks.splice(0),
  );
  const start = await page.evaluate(() => globalThis.bench_start);
  // Then the work kept, in the browser's storage.
  const kept = await page.evaluate(async () => {
    const start = performance.now();
    await tolvamere_test.workbench.kept();
    return {
      ms: performance.now() - start,
      tasks: globalThis.bench_long_tasks.splice(0),
    };
  });
  return {
    ms: at - start,
    longest: Math.max(0, ...tasks),
    over_50: tasks.length,
    kept: kept.ms,
    kept_longest: Math.max(0, ...kept.tasks),
  };
}

// The median time from an edit of one cell in view to the end of the next
// frame, as the browser tests' edit_to_frame measures it, of 15 edits; and
// to the end of the frame after the Worker's answers to it are drawn.
function edit_to_frame(page) {
  return page.evaluate(async () => {
    const input = document.querySelector(
      '#wb-table input[data-row="5"][data-column="1"]',
    );
    const original = input.value;
    const edits = [];
    const answered = [];
    globalThis.bench_long_tasks.length = 0;
    for (let i = 0; i < 15; i++) {
      await new Promise((resolve) =>
        requestAnimationFrame(() => setTimeout(resolve, 0)),
      );
      input.value = i % 2 ? original : String(Number(original) * 1.5);
      const start = performance.now();
      input.dispatchEvent(new Event("input", { bubbles: true }));
      const frame = await new Promise((resolve) =>
        requestAnimationFrame(() =>
          setTimeout(() => resolve(performance.now()), 0),
        ),
      );
      edits.push(frame - start);
      await tolvamere_test.workbench.drawn();
      const drawn = await new Promise((resolve) =>
        requestAnimationFrame(() =>
          setTimeout(() => resolve(performance.now()), 0),
        ),
      );
      answered.push(drawn - start);
    }
    const middle = (values) =>
      values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
    return {
      ms: middle(edits),
      answered: middle(answered),
      longest: Math.max(0, ...globalThis.bench_long_tasks),
    };
  });
}

(async () => {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking"],
  });
  try {
    for (const rows of sizes(open_sizes, "100000,1000000")) {
      const file = measured(rows);
      const floor = tool_show(file);
      const { context, page } = await workbench(browser);
      const opened = await open_rows(page, file, rows);
      console.log(
        `open ${rows} rows: page ${opened.ms.toFixed(0)} ms, tool show ${floor.toFixed(0)} ms ` +
          `(${(opened.ms / floor).toFixed(1)}x); longest main-thread task ${opened.longest.toFixed(0)} ms, ` +
          `${opened.over_50} over 50 ms; then kept in ${opened.kept.toFixed(0)} ms, ` +
          `its longest task ${opened.kept_longest.toFixed(0)} ms`,
      );
      await context.close();
    }
    for (const rows of sizes(edit_sizes, "500,20000,100000")) {
      const file = measured(rows);
      const { context, page } = await workbench(browser);
      await open_rows(page, file, rows);
      const edit = await edit_to_frame(page);
      console.log(
        `edit one cell of ${rows} rows: to the end of the next frame ${edit.ms.toFixed(1)} ms, ` +
          `to the frame after its answers are drawn ${edit.answered.toFixed(1)} ms ` +
          `(medians of 15; a frame is 16.7 ms); longest main-thread task ${edit.longest.toFixed(0)} ms`,
      );
      await context.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
})();
