// The page in headless Chromium, opened from file:// and driven as a user
// drives it: typing prompt by prompt, pasting, editing, Ctrl+D, the key wait.
// What the program writes is compared byte for byte with the native
// program's output on the same input, and the chart with what the terminal
// printed. The page's test surface is the global tolvamere_test: the xterm.js
// terminal (read through its public buffer API), the transcript, what the
// program waits for and the exit status.
// The profile workbench's groups are in workbench_test.cjs, those of its
// kept work in storage_test.cjs, of long tables in scale_test.cjs and of its
// planning panels in planning_test.cjs.
// node browser_test.cjs PAGE NODE_MODULES NATIVE_PROGRAM GROUP NATIVE_PROFILE_TOOL
"use strict";
const assert = require("assert/strict");
const child_process = require("child_process");
const fs = require("fs");
const path = require("path");
const url = require("url");

const [page_file, node_modules, native_program, group, native_tool] = process.argv.slice(2);
const { chromium } = require(path.join(node_modules, "playwright-core"));

// The native program on `input`, in a session of its own so that it can never
// reach a terminal; it then skips the key wait. Returns what it wrote, one
// character a byte.
function native_output(input) {
  const run = child_process.spawnSync(native_program, [], {
    input: Buffer.from(input, "latin1"),
    detached: true,
    timeout: 10000,
  });
  assert.equal(run.status, 1, `native exit status on ${JSON.stringify(input)}`);
  return run.stdout.toString("latin1");
}

const banner_prompt = " Select function:  1=SRS  2=PSD \n";
const key_prompt = " Press any key to exit.\n";

// One page, as a user opens it; `options` adds to the browser context's.
async function open_page(browser, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 800 }, ...options });
  const page = await context.newPage();
  // Every error the page raises or logs, policy refusals included: a
  // console full of errors would hide the next real one.
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  await page.goto(url.pathToFileURL(page_file).href);
  await page.waitForFunction(() => typeof tolvamere_test !== "undefined");
  await page.locator("#terminal textarea").focus();
  const session = {
    page,
    errors,
    transcript: () => page.evaluate(() => tolvamere_test.transcript()),
    // Waits until the program has written `text` `count` times in all.
    written: (text, count = 1) =>
      page.waitForFunction(
        ([t, n]) => tolvamere_test.transcript().split(t).length > n,
        [text, count],
        { timeout: 10000 },
      ),
    // The terminal's rows, scrollback included, trailing blanks cut.
    screen: () =>
      page.evaluate(() => {
        const buffer = tolvamere_test.terminal.buffer.active;
        const rows = [];
        for (let i = 0; i < buffer.length; ++i) {
          rows.push(buffer.getLine(i).translateToString(true).trimEnd());
        }
        return rows;
      }),
    // Typed as from a keyboard: a Tab is its key, not inserted text, which
    // xterm.js takes only from key events in screen reader mode.
    type: async (text) => {
      const parts = text.split("\t");
      for (const [i, part] of parts.entries()) {
        if (i > 0) await page.keyboard.press("Tab");
        if (part) await page.keyboard.type(part);
      }
    },
    press: (key) => page.keyboard.press(key),
    // A paste as the browser delivers one from the clipboard.
    paste: (text) =>
      page.evaluate((t) => {
        const data = new DataTransfer();
        data.setData("text/plain", t);
        document
          .querySelector("#terminal textarea")
          .dispatchEvent(
            new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }),
          );
      }, text),
    close: () => context.close(),
  };
  await session.written(banner_prompt);
  return session;
}

// The end of every run: the key prompt, a wait that nothing but a fresh key
// ends (whatever was typed ahead), the key not echoed, and the exit status
// shown outside the terminal.
async function finish(session, key = "x") {
  await session.written(key_prompt);
  await session.page.waitForTimeout(200);
  assert.equal(
    await session.page.evaluate(() => tolvamere_test.exit_status()),
    null,
    "the key wait ended without a key",
  );
  assert.equal(await session.page.isHidden("#status"), true);
  const rows_before = await session.screen();
  await session.press(key);
  await session.page.waitForSelector("#status:not([hidden])", { timeout: 5000 });
  const status = await session.page.textContent("#status .message");
  assert.equal(status, "Done. (The calculator always ends with exit status 1.)");
  assert.deepEqual(await session.screen(), rows_before, "the key changed the screen");
  assert.deepEqual(session.errors, []);
}

// Types `lines` one at a time, each after its prompt has appeared.
function type_at_prompts(session, lines) {
  return type_at_prompts_from(session, lines, 0);
}

// The same from the prompt for lines[first] on.
async function type_at_prompts_from(session, lines, first) {
  const prompts = [
    banner_prompt,
    " Enter the first coordinate: \n",
    " Enter the second coordinate: \n",
    " Enter the first coordinate: \n",
    " Enter the second coordinate: \n",
  ];
  for (let i = first; i < lines.length; ++i) {
    const count = prompts.slice(0, i + 1).filter((p) => p === prompts[i]).length;
    await session.written(prompts[i], count);
    await session.type(lines[i]);
    await session.press("Enter");
  }
}

// The crossing marker sits, within a pixel on the screen, where the printed
// crossing lies on the axes: the axes are read back from the drawn grid lines
// and their values, not from the chart's own numbers.
async function crossing_on_axes(session, fn, amplitude, name) {
  const drawn = await session.page.evaluate(() => {
    const centre = (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    };
    const grid = (axis) =>
      [...document.querySelectorAll(`#chart svg line.grid.${axis}`)].map((e) => ({
        log: Number(e.dataset.log),
        at: centre(e)[axis],
      }));
    return {
      x: grid("x"),
      y: grid("y"),
      crossing: centre(document.querySelector("#chart svg circle.crossing")),
    };
  });
  for (const [axis, value] of [
    ["x", fn],
    ["y", amplitude],
  ]) {
    const lines = drawn[axis].sort((a, b) => a.log - b.log);
    assert.ok(lines.length >= 2, `${name}: fewer than two ${axis} grid lines`);
    const low = lines[0];
    const high = lines[lines.length - 1];
    const fraction = (Math.log10(value) - low.log) / (high.log - low.log);
    const expected = low.at + fraction * (high.at - low.at);
    const off = Math.abs(drawn.crossing[axis] - expected);
    assert.ok(off <= 1, `${name}: the crossing is ${off.toFixed(2)} px off on ${axis}`);
  }
}

// The same program on the same bytes: the page's transcript must be the
// native output exactly.
async function same_as_native(session, input) {
  await session.written(key_prompt);
  assert.equal(
    await session.transcript(),
    native_output(input),
    `output differs from the native program's on ${JSON.stringify(input)}`,
  );
}

// A page with `input` pasted and, when `end`, the input ended (the first
// Ctrl+D hands in the last line, the second ends the input); its output is the
// native program's.
async function pasted_session(browser, input, end) {
  const session = await open_page(browser);
  await session.paste(input);
  if (end) {
    await session.press("Control+D");
    await session.press("Control+D");
  }
  await same_as_native(session, input);
  return session;
}

// The chart tells what the terminal printed: a crossing with finite positive
// values between two drawn lines is marked with the printed texts, the
// parallel error gives the parallel note with the printed slopes, and nothing
// else gives either.
async function chart_follows_terminal(session, name) {
  const transcript = await session.transcript();
  const shown = await session.page.evaluate(() => ({
    crossing: document.querySelector("#chart svg circle.crossing > title")?.textContent ?? null,
    parallel: document.querySelector("#chart svg text.note.parallel")?.textContent ?? null,
    lines: document.querySelectorAll("#chart svg line.line1, #chart svg line.line2").length,
    svg: document.querySelector("#chart svg") !== null,
  }));
  const unit = transcript.includes("G^2/Hz") ? "G\u00b2/Hz" : "G";
  const crossing = /Intersection at: +(\S+) Hz +(\S+) /.exec(transcript);
  const marked =
    crossing &&
    shown.lines === 2 &&
    [crossing[1], crossing[2]].every((text) => {
      const value = Number(text);
      return Number.isFinite(value) && value > 0;
    });
  assert.equal(
    shown.crossing,
    marked ? `Crossing: ${crossing[1]} Hz, ${crossing[2]} ${unit}` : null,
    `${name}: the crossing`,
  );
  // What the program read, from its last record: the parallel note is only
  // about eight values read, and there is no chart, nor a Save button, until
  // a line has both its points read.
  const record = await session.page.evaluate(() => tolvamere_test.record());
  const read = record.lines.map((line) =>
    line.every((point) => point.frequency.read && point.amplitude.read),
  );
  const parallel = /slopes must not be the same value\. \n\n n1= +(\S+) +n2= +(\S+)/.exec(
    transcript,
  );
  assert.equal(
    shown.parallel,
    parallel && read.every(Boolean)
      ? `Parallel lines, no crossing: n1 = ${parallel[1]}, n2 = ${parallel[2]}`
      : null,
    `${name}: the parallel note`,
  );
  if (!read.some(Boolean)) {
    assert.equal(shown.svg, false, `${name}: a chart drawn from nothing`);
    assert.equal(await session.page.locator(".tolvamere-chart-save:visible").count(), 0);
  }
}

// The lines the chart draws, by number.
const drawn_lines = (session) =>
  session.page.$$eval("#chart svg line.line1, #chart svg line.line2", (lines) =>
    lines.map((line) => Number(line.getAttribute("class").slice(4))),
  );

const examples = [
  {
    name: "SRS",
    lines: ["1", "10 1", "100 100", "20 25", "200 25"],
    outcome: " Intersection at:       50 Hz        25 G",
  },
  {
    name: "PSD",
    lines: ["2", "20 0.01", "80 0.04", "150 0.04", "200 0.04"],
    outcome: " Intersection at:       80 Hz      0.04 G^2/Hz",
  },
  {
    name: "steep line",
    lines: ["1", "100 1", "101 10", "20 5", "200 5"],
    outcome: " Intersection at:    100.7 Hz         5 G",
  },
];

// The same session by every way text reaches a page, a tab in the middle of
// lines: the program must get the tabs, and print what the native program
// prints for the same bytes.
const tabbed_lines = ["2", "29043.99\t535665.8", "50\t0.04", "150 \t0.04", "20000\t0.04"];
const tabbed_input = tabbed_lines.join("\n") + "\n";

async function same_typed_and_printed(session, name) {
  await same_as_native(session, tabbed_input);
  assert.equal(
    await session.page.evaluate(() => tolvamere_test.typed()),
    tabbed_input,
    `${name}: what reached the program`,
  );
  await finish(session);
  await session.close();
}

// axe-core finds no WCAG 2.1 A or AA violation on the page as it stands. Its
// script is evaluated through the driver, which the page's policy does not
// govern.
async function no_axe_violations(page, when) {
  const axe_source = fs.readFileSync(path.join(node_modules, "axe-core", "axe.min.js"), "utf8");
  if (!(await page.evaluate(() => typeof globalThis.axe !== "undefined"))) {
    await page.evaluate(axe_source);
  }
  const violations = await page.evaluate(async () => {
    const result = await globalThis.axe.run(document, {
      runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] },
    });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`);
  });
  assert.deepEqual(violations, [], `axe-core ${when}`);
}

// The texts of a saved SVG figure that lie outside it, once the page draws
// the file as it stands: { found: [descriptions], count: texts in all }.
function texts_outside(page, saved) {
  return page.evaluate((text) => {
    const figure = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
    const holder = document.createElement("div");
    holder.append(document.importNode(figure, true));
    document.body.append(holder);
    const svg = holder.firstElementChild;
    const frame = svg.getBoundingClientRect();
    const found = [];
    for (const t of svg.querySelectorAll("text")) {
      const r = t.getBoundingClientRect();
      if (
        r.left < frame.left - 0.5 ||
        r.right > frame.right + 0.5 ||
        r.top < frame.top - 0.5 ||
        r.bottom > frame.bottom + 0.5
      ) {
        found.push(
          `${t.textContent} (${Math.round(r.left)}..${Math.round(r.right)} of ${Math.round(frame.right)})`,
        );
      }
    }
    holder.remove();
    return { found, count: svg.querySelectorAll("text").length };
  }, saved);
}

// A phone: touch, a narrow screen, and text from its on-screen keyboard or
// dictation as input events alone.
const phone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true };

const groups = {
  async text_paths(browser) {
    // Keys: a Tab is its key.
    const keys = await open_page(browser);
    await type_at_prompts(keys, tabbed_lines);
    await same_typed_and_printed(keys, "keys");

    // Input events without key presses, as input methods and dictation
    // deliver text, line by line and all at once, on a desktop and a phone.
    for (const [name, options] of [
      ["desktop", {}],
      ["phone", phone],
    ]) {
      const by_line = await open_page(browser, options);
      for (const [i, line] of tabbed_lines.entries()) {
        // After the kind, the i-th coordinate's prompt.
        if (i > 0) await by_line.written(" coordinate: \n", i);
        await by_line.page.keyboard.insertText(line);
        await by_line.press("Enter");
      }
      await same_typed_and_printed(by_line, `${name}, inserted line by line`);
      const whole = await open_page(browser, options);
      await whole.page.keyboard.insertText(tabbed_input);
      await same_typed_and_printed(whole, `${name}, inserted at once`);
    }

    // An input method: each line composed (a full-width digit first, as a
    // Japanese input method shows it), then committed, through Chromium's
    // own input method calls.
    const composed = await open_page(browser);
    const cdp = await composed.page.context().newCDPSession(composed.page);
    for (const [i, line] of tabbed_lines.entries()) {
      if (i > 0) await composed.written(" coordinate: \n", i);
      await cdp.send("Input.imeSetComposition", {
        text: "\uff12",
        selectionStart: 1,
        selectionEnd: 1,
      });
      await cdp.send("Input.insertText", { text: line });
      // xterm.js hands on a composition once it has ended, a moment later:
      // Enter follows once the line is echoed, as a user's would.
      let shown = "";
      for (const c of line) shown += c === "\t" ? " ".repeat(8 - (shown.length % 8)) : c;
      await composed.page.waitForFunction(
        (text) => {
          const buffer = tolvamere_test.terminal.buffer.active;
          return buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true) === text;
        },
        shown,
        { timeout: 10000 },
      );
      await composed.press("Enter");
    }
    await same_typed_and_printed(composed, "an input method");

    // Pastes: Ctrl+V and Ctrl+Shift+V from the clipboard, and the paste
    // event itself, as the context menu's Paste sends it.
    for (const key of ["Control+V", "Control+Shift+V", null]) {
      const pasted = await open_page(browser, {
        permissions: ["clipboard-read", "clipboard-write"],
      });
      if (key) {
        await pasted.page.evaluate((t) => navigator.clipboard.writeText(t), tabbed_input);
        await pasted.press(key);
      } else {
        await pasted.paste(tabbed_input);
      }
      await same_typed_and_printed(pasted, key ?? "the paste event");
    }
  },

  // A rising knee, flat into a rising line: the table gives the profile that
  // was typed and its G rms, and the chart draws that profile over the lines.
  async rising_knee(browser) {
    // Tall enough for the terminal, the chart and the whole table at once.
    const session = await open_page(browser, { viewport: { width: 1100, height: 1200 } });
    await type_at_prompts(session, ["2", "20 0.01", "100 0.01", "200 0.02", "1000 0.1"]);
    await session.written(key_prompt);
    const rows = await session.page.$$eval("#results-table tr", (trs) =>
      trs.map((tr) => [...tr.children].map((c) => c.textContent).join("|")),
    );
    for (const row of [
      "Profile, low end|20 Hz|0.01 G\u00b2/Hz",
      "Profile, crossing|100 Hz|0.01 G\u00b2/Hz",
      "Profile, high end|1000 Hz|0.1 G\u00b2/Hz",
      "Overall|7.092 G rms|",
    ]) {
      assert.ok(rows.includes(row), `${row} in ${rows.join("; ")}`);
    }
    // The profile's corners sit on the typed ends and the crossing, read off
    // the drawn grid as the crossing's ring is.
    const corners = await session.page.evaluate(() => {
      const path = document.querySelector("#chart svg path.profile");
      const svg = path.ownerSVGElement;
      const box = svg.getBoundingClientRect();
      const scale = box.width / svg.viewBox.baseVal.width;
      return path
        .getAttribute("d")
        .split(/[ML]/)
        .filter(Boolean)
        .map((corner) => {
          const [x, y] = corner.trim().split(" ").map(Number);
          return { x: box.left + x * scale, y: box.top + y * scale };
        });
    });
    const grid = await session.page.evaluate(() =>
      ["x", "y"].map((axis) =>
        [...document.querySelectorAll(`#chart svg line.grid.${axis}.major`)].map((e) => {
          const r = e.getBoundingClientRect();
          return { log: Number(e.dataset.log), at: axis === "x" ? r.left : r.top };
        }),
      ),
    );
    const on_axis = (lines, value) => {
      const sorted = [...lines].sort((a, b) => a.log - b.log);
      const [low, high] = [sorted[0], sorted[sorted.length - 1]];
      return low.at + ((Math.log10(value) - low.log) / (high.log - low.log)) * (high.at - low.at);
    };
    const typed = [
      [20, 0.01],
      [100, 0.01],
      [1000, 0.1],
    ];
    assert.equal(corners.length, 3);
    corners.forEach((corner, i) => {
      const off_x = Math.abs(corner.x - on_axis(grid[0], typed[i][0]));
      const off_y = Math.abs(corner.y - on_axis(grid[1], typed[i][1]));
      assert.ok(off_x <= 1.5 && off_y <= 1.5, `corner ${i} is ${off_x}, ${off_y} px off`);
    });
    if (process.env.TOLVAMERE_SHOTS) {
      await session.page.screenshot({
        path: path.join(process.env.TOLVAMERE_SHOTS, "rising-knee.png"),
      });
    }
    await finish(session);
    await session.close();
  },

  // Every text of a saved figure lies inside its drawing, at a desktop's
  // width and at a phone's, for a long legend (slopes with many digits).
  async figures(browser) {
    const lines = ["2", "10.123456 0.1234567", "31.6 0.0123456", "20.5 0.0111", "2000.25 0.0099"];
    for (const [name, options] of [
      ["desktop", {}],
      ["phone", phone],
    ]) {
      const session = await open_page(browser, options);
      const { page } = session;
      await type_at_prompts(session, lines);
      await session.written(key_prompt);
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        page.getByRole("button", { name: "Save as SVG" }).click(),
      ]);
      const saved = fs.readFileSync(await download.path(), "utf8");
      const outside = await texts_outside(page, saved);
      assert.deepEqual(outside.found, [], `${name}: texts outside the figure`);
      assert.ok(outside.count > 10, `${name}: only ${outside.count} texts`);
      await page.locator("#terminal textarea").focus();
      await finish(session);
      await session.close();
    }
  },

  // axe-core finds no WCAG 2.1 A or AA violation before typing, during the
  // dialogue and after the outcome.
  async accessibility(browser) {
    const session = await open_page(browser);
    const { page } = session;
    const check = (when) => no_axe_violations(page, when);
    await check("before typing");
    await type_at_prompts(session, ["1", "10 9.44194", "80 75"]);
    await session.written(" Enter the first coordinate: \n", 2);
    await check("during the dialogue");
    await type_at_prompts_from(session, ["1", "10 9.44194", "80 75", "80 75", "2000 75"], 3);
    await session.written(key_prompt);
    await check("after the outcome");
    await finish(session);
    await session.close();
  },
  // The results table for the two examples, the copied table as it reads back
  // from the clipboard, the CSV, and the saved SVG and PNG standing alone.
  async results(browser) {
    const examples = [
      {
        lines: ["1", "10 9.44194", "80 75", "80 75", "2000 75"],
        rows: [
          ["Line 1, slope", "6 dB/octave", ""],
          ["Crossing", "80 Hz", "75 G"],
          ["Profile, high end", "2000 Hz", "75 G"],
        ],
        // Every digit of the crossing the program computed.
        copied: "Frequency (Hz)\tSRS (G)\n10\t9.44194\n79.99999999999999\t75\n2000\t75\n",
        saved: [
          "Shock response spectrum (SRS)",
          "6 dB/octave",
          "(10 Hz, 9.44194 G)",
          "Crossing: 80 Hz, 75 G",
        ],
      },
      {
        lines: ["2", "20 0.01", "80 0.04", "80 0.04", "350 0.04"],
        rows: [
          ["Line 1, slope", "3.01 dB/octave", ""],
          ["Profile, low end", "20 Hz", "0.01 G\u00b2/Hz"],
          ["Overall", "3.507 G rms", ""],
        ],
        copied: "Frequency (Hz)\tPSD (G^2/Hz)\n20\t0.01\n80\t0.04\n350\t0.04\n",
        // The record as the module tables build it.
        record: (shown) => ({
          kind: 2,
          values: [20, 0.01, 80, 0.04, 80, 0.04, 350, 0.04],
          ends: [9, 17, 25, 34],
          laws: [
            { n: "1", db_per_octave: "3.01", coefficient: "0.0005" },
            { n: "0", db_per_octave: "0", coefficient: "0.04" },
          ],
          result: { parallel: false, n1: 1, n2: 0, fn: 80, amplitude: 0.04 },
          printed: { n1: "1", n2: "0", fn: "80", amplitude: "0.04" },
          profile: {
            status: "joined",
            breakpoints: [
              [shown(20, "20"), shown(0.01, "0.01")],
              [shown(80, "80"), shown(0.04, "0.04")],
              [shown(350, "350"), shown(0.04, "0.04")],
            ],
            grms: shown(3.5071355833500366, "3.507"),
            table: "Frequency (Hz),PSD (G^2/Hz)\n20,0.01\n80,0.04\n350,0.04\n",
          },
        }),
        saved: [
          "Power spectral density (PSD)",
          "3.01 dB/octave",
          "(350 Hz, 0.04 G\u00b2/Hz)",
          "3.507 G rms",
        ],
      },
    ];
    for (const example of examples) {
      const session = await open_page(browser);
      const { page } = session;
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
      await type_at_prompts(session, example.lines);
      await session.written(key_prompt);
      if (example.record) {
        const { make_record, shown } = await import(
          url.pathToFileURL(path.join(__dirname, "test_record.js")).href
        );
        assert.deepEqual(
          await page.evaluate(() => tolvamere_test.record()),
          make_record(example.record(shown)),
          "the module tables' record builder against the program's record",
        );
      }
      const rows = await page.$$eval("#results-table tr", (trs) =>
        trs.map((tr) => [...tr.children].map((c) => c.textContent)),
      );
      for (const row of example.rows)
        assert.ok(
          rows.some((r) => r.join("|") === row.join("|")),
          row.join("|"),
        );
      assert.equal(await page.getAttribute("#chart", "aria-describedby"), "results-table");

      await page.getByRole("button", { name: "Copy table" }).click();
      await page.waitForFunction(
        () => document.querySelector("#results [role=status]").textContent !== "",
      );
      assert.equal(
        await page.evaluate(() => globalThis.navigator.clipboard.readText()),
        example.copied,
      );

      const saved = async (name) => {
        const [download] = await Promise.all([
          page.waitForEvent("download"),
          page.getByRole("button", { name }).click(),
        ]);
        return fs.readFileSync(await download.path());
      };
      // The CSV is the profile file the tool writes: the breakpoint table,
      // with commas and LF line ends.
      const csv = (await saved("Save CSV")).toString("utf8");
      assert.equal(csv, example.copied.replace(/\t/g, ","));
      const svg = (await saved("Save as SVG")).toString("utf8");
      // The header's rows wrap: its words are read row after row.
      const words = [...svg.matchAll(/<text[^>]*>([^<]*)<\/text>/g)].map((m) => m[1]).join(" ");
      for (const text of example.saved) assert.ok(words.includes(text), `${text} in the SVG`);
      const png = await saved("Save as PNG");
      assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
      const drawn = await page.$eval("#chart svg", (e) => e.getBoundingClientRect().width);
      assert.equal(png.readUInt32BE(16), Math.round(2 * drawn));
      // The buttons took the focus; the key that ends the run goes to the terminal.
      await page.locator("#terminal textarea").focus();
      await finish(session);
      await session.close();
    }
  },
  async examples(browser) {
    for (const example of examples) {
      const session = await open_page(browser);
      await type_at_prompts(session, example.lines);
      await same_as_native(session, example.lines.join("\n") + "\n");
      const screen = await session.screen();
      assert.ok(screen.includes(example.outcome), `${example.name}: ${screen.join("\n")}`);
      // Each typed line is echoed on the row below its prompt.
      for (const line of example.lines.slice(1)) {
        assert.ok(screen.includes(line), `${example.name}: "${line}" not echoed`);
      }
      await finish(session);
      await session.close();
    }
  },

  async paste_ahead(browser) {
    // The whole session on one line, words after it: the words stay typed
    // ahead, and the key wait throws them away rather than end on them.
    const session = await open_page(browser);
    await session.paste("1 10 1 100 100 20 25 200 25 and some words\n");
    await same_as_native(session, "1 10 1 100 100 20 25 200 25 and some words\n");
    assert.ok((await session.screen()).includes(" Intersection at:       50 Hz        25 G"));
    await finish(session, "Enter");
    await session.close();

    // Several lines pasted at once arrive as lines typed ahead.
    const lines = await open_page(browser);
    await lines.paste("2\n20 0.01\n80 0.04\n150 0.04\n200 0.04\n");
    await same_as_native(lines, "2\n20 0.01\n80 0.04\n150 0.04\n200 0.04\n");
    await finish(lines);
    await lines.close();
  },

  async editing(browser) {
    // Backspace takes back what the program never sees; Tab is a character.
    const session = await open_page(browser);
    await session.type("3");
    await session.press("Backspace");
    await session.type("1");
    await session.press("Enter");
    await session.written(" Enter the first coordinate: \n");
    const kind_screen = await session.screen();
    assert.ok(kind_screen.includes("1"), kind_screen.join("\n"));
    assert.ok(!kind_screen.some((row) => row.startsWith("3")), "the erased 3 is still shown");
    await session.type("10\t19");
    await session.press("Backspace");
    await session.press("Enter");
    await session.written(" Enter the second coordinate: \n");
    await session.type("100\t\t100\n20\t25\n200 \t 25\n");
    await same_as_native(session, "1\n10\t1\n100\t\t100\n20\t25\n200 \t 25\n");
    // A Tab is shown as blanks up to the next multiple of 8 columns.
    const screen = await session.screen();
    assert.ok(screen.includes("10      1"), screen.join("\n"));
    assert.ok(screen.includes("100             100"), screen.join("\n"));
    await finish(session);
    await session.close();
  },

  async letters_at_kind(browser) {
    const session = await open_page(browser);
    await type_at_prompts(session, ["abc"]);
    // The failed read consumes nothing: every later read stops on the same
    // letters, so the run goes through to the outcome on its own.
    await same_as_native(session, "abc\n");
    assert.ok((await session.transcript()).includes("freq(Hz) PSD(G^2/Hz)"));
    await finish(session);
    await session.close();
  },

  async end_of_input(browser) {
    const session = await open_page(browser);
    await session.press("Control+D");
    await same_as_native(session, "");
    await finish(session);
    await session.close();

    // Ctrl+D on a line that has text hands the text in without a line end.
    const partial = await open_page(browser);
    await partial.type("1 10 1 100 100 20 25 200 2");
    await partial.press("Control+D");
    await partial.press("Control+D");
    await same_as_native(partial, "1 10 1 100 100 20 25 200 2");
    await finish(partial);
    await partial.close();
  },

  async chart(browser) {
    for (const example of examples) {
      const session = await open_page(browser);
      // Line 1 is drawn once its two points are in, before line 2 is typed.
      await type_at_prompts(session, example.lines.slice(0, 3));
      await session.written(" Enter the first coordinate: \n", 2);
      await session.page.waitForSelector("#chart svg line.line1");
      assert.equal(await session.page.locator("#chart svg line.line2").count(), 0);
      assert.equal(await session.page.locator("#chart svg circle.crossing").count(), 0);
      await type_at_prompts_from(session, example.lines, 3);
      await session.written(key_prompt);
      await session.page.waitForSelector("#chart svg circle.crossing");
      const printed = /Intersection at: +(\S+) Hz +(\S+) /.exec(await session.transcript());
      const [, fn, amplitude] = printed;
      await crossing_on_axes(session, Number(fn), Number(amplitude), example.name);
      // Every marked point says in its tooltip what was typed or printed.
      const titles = await session.page.$$eval(
        "#chart svg .point > title, #chart svg circle.crossing > title",
        (elements) => elements.map((e) => e.textContent),
      );
      const expected = example.lines.slice(1).map((line) => {
        const [frequency, value] = line.split(" ");
        return `${frequency} Hz, ${value} `;
      });
      expected.push(`${fn} Hz, ${amplitude} `);
      assert.equal(titles.length, expected.length, titles.join(" | "));
      for (const [i, title] of titles.entries()) {
        assert.ok(title.includes(expected[i]), `${example.name}: "${title}" lacks ${expected[i]}`);
      }
      await finish(session);
      await session.close();
    }

    // Parallel lines: both drawn, no crossing, and a note with the slopes.
    const parallel = await open_page(browser);
    await parallel.paste("1\n10 1\n100 10\n20 5\n200 50\n");
    await parallel.written(key_prompt);
    await parallel.page.waitForSelector("#chart svg line.line2");
    assert.equal(await parallel.page.locator("#chart svg line.line1").count(), 1);
    assert.equal(await parallel.page.locator("#chart svg circle.crossing").count(), 0);
    const note = await parallel.page.textContent("#chart svg text.note.parallel");
    assert.match(note, /parallel/i);
    assert.match(note, /n1 = 1\b.*n2 = 1\b/);

    // Saving gives a well-formed SVG file.
    const [download] = await Promise.all([
      parallel.page.waitForEvent("download"),
      parallel.page.getByRole("button", { name: "Save as SVG" }).click(),
    ]);
    assert.match(download.suggestedFilename(), /\.svg$/);
    const saved = fs.readFileSync(await download.path(), "utf8");
    const parsed = await parallel.page.evaluate((text) => {
      const document = new DOMParser().parseFromString(text, "image/svg+xml");
      return {
        error: document.getElementsByTagName("parsererror").length > 0,
        root: document.documentElement.localName,
        namespace: document.documentElement.namespaceURI,
        lines: document.querySelectorAll("line.line1, line.line2").length,
      };
    }, saved);
    const svg_namespace = "http://www.w3.org/2000/svg";
    assert.deepEqual(parsed, { error: false, root: "svg", namespace: svg_namespace, lines: 2 });
    // The button has the focus now; the key goes to the terminal once it is clicked.
    await parallel.page.click("#terminal");
    await finish(parallel);
    await parallel.close();

    // Letters at the kind prompt, or Ctrl+D before any number: nothing is
    // read, so there is no chart and nothing to save, though the terminal
    // prints the parallel error; the page says there is no chart.
    for (const keys of [["a", "b", "c", "Enter"], ["Control+D"]]) {
      const nothing = await open_page(browser);
      for (const key of keys) await nothing.press(key);
      await nothing.written(key_prompt);
      await nothing.page.waitForSelector(".tolvamere-chart-note:not([hidden])");
      await chart_follows_terminal(nothing, keys.join(" "));
      assert.equal(await nothing.page.locator("#chart svg").count(), 0);
      assert.equal(
        await nothing.page.locator("main button:visible", { hasText: /^Save/ }).count(),
        0,
      );
      await finish(nothing);
      await nothing.close();
    }
  },

  // Reads that stop or resume part-way: the terminal and the chart against
  // the native program. Pasted, since a key typed after the reads stop would
  // end the key wait.
  async read_cases(browser) {
    const cases = [
      // The whole number fails at '.', and the coordinates are read from
      // ".5" on: a crossing at 3.36 Hz, 5606 G^2/Hz.
      {
        input: ".5 10 1 100 100 20 25 200 25\n",
        lines: [1, 2],
        crossing: "Crossing: 3.36 Hz, 5606 G\u00b2/Hz",
      },
      // Letters inside line 2's first coordinate: line 1 only.
      { input: "1\n10 1\n100 100\n20 x25\n200 25\n", lines: [1] },
      // The input ends after line 2's first frequency.
      { input: "1 10 1 100 100 20", end: true, lines: [1] },
    ];
    for (const c of cases) {
      const session = await pasted_session(browser, c.input, c.end);
      await chart_follows_terminal(session, JSON.stringify(c.input));
      assert.deepEqual(await drawn_lines(session), c.lines, `${JSON.stringify(c.input)}: lines`);
      if (c.crossing) {
        assert.equal(
          await session.page.textContent("#chart svg circle.crossing > title"),
          c.crossing,
        );
      }
      await finish(session);
      await session.close();
    }
  },

  // The page asks for nothing but itself (and its reader's blob), and its
  // policy is in force: an inline script added later does not run, and
  // nothing loads from the network.
  async policy(browser) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const requests = [];
    const failed = [];
    page.on("request", (request) => requests.push(request.url()));
    page.on("requestfailed", (request) => failed.push(request.url()));
    const page_url = url.pathToFileURL(page_file).href;
    await page.goto(page_url);
    await page.waitForFunction(() => typeof tolvamere_test !== "undefined");
    await page.locator("#terminal textarea").focus();
    await page.keyboard.type("1 10 1 100 100 20 25 200 25\n");
    await page.waitForFunction(() => tolvamere_test.waiting() === "key", null, { timeout: 10000 });
    const [download] = await Promise.all([
      page.waitForEvent("download"),
      page.getByRole("button", { name: "Save as SVG" }).click(),
    ]);
    assert.match(fs.readFileSync(await download.path(), "utf8"), /<svg /);
    // The workbench's arithmetic and its planning run in two Workers, each
    // made from a blob of the page's own script: requests that never leave
    // the browser.
    assert.deepEqual(
      requests.filter((r) => !r.startsWith("blob:")),
      [page_url],
      "requests besides the page",
    );
    assert.ok(requests.filter((r) => r.startsWith("blob:")).length <= 2, requests.join(" "));

    const refused = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const violations = [];
          document.addEventListener("securitypolicyviolation", (event) =>
            violations.push(event.effectiveDirective),
          );
          const script = document.createElement("script");
          script.textContent = "window.injected_script_ran = true;";
          document.body.append(script);
          const image = document.createElement("img");
          image.src = "http://127.0.0.1:9/tracker.png";
          document.body.append(image);
          setTimeout(() => resolve({ ran: window.injected_script_ran === true, violations }), 500);
        }),
    );
    assert.equal(refused.ran, false, "an injected inline script ran");
    assert.ok(refused.violations.includes("script-src-elem"), refused.violations.join(" "));
    assert.ok(refused.violations.includes("img-src"), refused.violations.join(" "));
    // The image was asked for, and the policy stopped it before the network.
    assert.deepEqual(failed, ["http://127.0.0.1:9/tracker.png"]);
    await context.close();
  },

  // A megabyte pasted at once: a whole session, then lines of junk. The page
  // stays responsive, the outcome is the native program's, and the key wait
  // throws the junk away. The time it takes is reported, not judged.
  async long_paste(browser) {
    const session = await open_page(browser);
    let text = "1 10 1 100 100 20 25 200 25\n";
    const junk = "junk 12 3.5e2 -7 +.5 and words, 1e400 nan\t0x1F ";
    while (text.length < 1 << 20) {
      text += junk.repeat(1 + (text.length % 3)) + "\n";
    }
    const started = Date.now();
    await session.paste(text);
    await same_as_native(session, text);
    const outcome_after = Date.now() - started;
    // The page answers while xterm.js still draws the echo.
    assert.equal(await session.page.evaluate(() => 1 + 1), 2);
    await chart_follows_terminal(session, "the long paste");
    // The screen is still for the key's check once xterm.js has drawn the echo.
    await session.page.evaluate(
      () => new Promise((resolve) => tolvamere_test.terminal.write("", resolve)),
    );
    await finish(session);
    console.log(
      `long paste: ${text.length} bytes, outcome after ${outcome_after} ms, ` +
        `key wait ended after ${Date.now() - started} ms`,
    );
    await session.close();
  },

  // The keyboard alone: Ctrl+V pastes, Shift+Tab leaves the terminal during
  // the run and during the key wait (which goes on), and Enter after the end
  // does not start a new run.
  async keyboard(browser) {
    const session = await open_page(browser, {
      permissions: ["clipboard-read", "clipboard-write"],
    });
    const { page } = session;
    const focused = () =>
      page.evaluate(() => {
        const e = document.activeElement;
        return e.matches("#terminal textarea") ? "terminal" : e.id || e.localName;
      });
    // Shift+Tab during the run: to the control before the terminal, nothing
    // typed; Tab comes back and typing goes on.
    await type_at_prompts(session, ["1"]);
    await session.written(" Enter the first coordinate: \n");
    await session.type("10");
    await session.press("Shift+Tab");
    assert.equal(await focused(), "skip-workbench");
    await session.press("Tab");
    assert.equal(await focused(), "terminal");
    // The rest of the session from the clipboard, by Ctrl+V.
    await page.evaluate(() => navigator.clipboard.writeText(" 1\n100 100\n20 25\n200 25\n"));
    await session.press("Control+V");
    const input = "1\n10 1\n100 100\n20 25\n200 25\n";
    await same_as_native(session, input);
    assert.equal(await page.evaluate(() => tolvamere_test.typed()), input);
    // During the key wait: Shift+Tab leaves, and is not the key; a Ctrl+V
    // paste is not the key either.
    await session.press("Control+V");
    await session.press("Shift+Tab");
    assert.equal(await focused(), "skip-workbench");
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => tolvamere_test.waiting()), "key");
    assert.equal(await page.evaluate(() => tolvamere_test.exit_status()), null);
    await session.press("Tab");
    assert.equal(await focused(), "terminal");
    await finish(session);
    // After the end the focus is on no control: Enter typed by habit does
    // nothing, and Run again starts a new run when it is chosen.
    await page.evaluate(() => (globalThis.same_page = true));
    const transcript = await session.transcript();
    await session.press("Enter");
    await session.press("Enter");
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => globalThis.same_page), true, "Enter started a new run");
    assert.equal(await session.transcript(), transcript);
    await session.press("Tab");
    assert.equal(await focused(), "again");
    // Clicked into after the end, the terminal lets Tab and Shift+Tab move on.
    await page.click("#terminal");
    assert.equal(await focused(), "terminal");
    await session.press("Tab");
    assert.equal(await focused(), "again");
    await session.press("Shift+Tab");
    assert.equal(await focused(), "terminal");
    await session.press("Tab");
    await Promise.all([page.waitForEvent("load"), session.press("Enter")]);
    await page.waitForFunction(() => typeof tolvamere_test !== "undefined");
    await session.written(banner_prompt);
    await session.close();

    // A whole session by Ctrl+V, as the same bytes pasted by other means.
    const whole = await open_page(browser, { permissions: ["clipboard-read", "clipboard-write"] });
    const text = "2\n20 0.01\n80 0.04\n150 0.04\n200 0.04\n";
    await whole.page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await whole.press("Control+V");
    await same_as_native(whole, text);
    await finish(whole);
    await whole.close();
  },

  // A printed outcome from bad input: beside the chart, the page says it
  // stands for no two lines on log axes and names each cause; for good input
  // it says nothing. Pasted, as in read_cases.
  async causes(browser) {
    const crossing = "The printed crossing does not stand for two lines on log axes:";
    const decimal_comma =
      "read as 0: reading stopped at `,04`, since the program takes a point, not a comma, " +
      "as the decimal mark";
    const cases = [
      {
        name: "amplitude-0",
        input: "1\n10 1\n100 100\n20 25\n200 0\n",
        printed: " Intersection at:        1 Hz      0.01 G",
        heading: crossing,
        causes: ["line 2, second amplitude: 0"],
      },
      {
        name: "last-value-left-out",
        input: "1\n10 1\n100 100\n20 25\n200",
        end: true,
        printed: " Intersection at:        1 Hz      0.01 G",
        heading: crossing,
        causes: ["line 2, second amplitude: not read (the input ended)"],
      },
      {
        name: "decimal-comma-last",
        input: "2\n20 0.01\n80 0.04\n150 0.04\n350 0,04\n",
        printed: " Intersection at:        1 Hz    0.0005 G^2/Hz",
        heading: crossing,
        causes: [`line 2, second amplitude: ${decimal_comma}`],
      },
      {
        name: "decimal-comma-line-2",
        input: "2\n20 0.01\n80 0.04\n350 0,04\n200 0.04\n",
        heading: "The printed slopes do not stand for two lines on log axes:",
        causes: [
          `line 2, first amplitude: ${decimal_comma}`,
          "line 2, second frequency: not read (the text stopped at `,04`)",
          "line 2, second amplitude: not read (the text stopped at `,04`)",
        ],
      },
      {
        name: "negative-frequency",
        input: "1\n-10 1\n100 100\n20 25\n200 25\n",
        heading: "The printed slopes do not stand for two lines on log axes:",
        causes: ["line 1, first frequency: negative (-10)"],
      },
      { name: "good", input: "1 10 1 100 100 20 25 200 25\n", heading: null, causes: [] },
    ];
    for (const c of cases) {
      const session = await pasted_session(browser, c.input, c.end);
      if (c.printed) assert.ok((await session.screen()).includes(c.printed), c.name);
      const shown = await session.page.evaluate(() => {
        const element = document.getElementById("input-causes");
        return {
          hidden: element.hidden,
          heading: element.querySelector("p")?.textContent ?? null,
          causes: [...element.querySelectorAll("li")].map((li) => li.textContent),
        };
      });
      assert.deepEqual(
        shown,
        { hidden: c.heading === null, heading: c.heading, causes: c.causes },
        c.name,
      );
      // Screenshots to look at, outside the repository, when asked for.
      if (process.env.TOLVAMERE_SHOTS) {
        await session.page.screenshot({
          path: path.join(process.env.TOLVAMERE_SHOTS, `causes-${c.name}.png`),
        });
      }
      await finish(session);
      await session.close();
    }
  },

  // Forty inputs in two halves, so that each half stays well inside its
  // timeout.
  generated_1: (browser) => compare_generated(browser, generated_inputs(40).slice(0, 20)),
  generated_2: (browser) => compare_generated(browser, generated_inputs(40).slice(20)),
};

Object.assign(
  groups,
  require("./workbench_test.cjs")({
    open_page,
    type_at_prompts,
    key_prompt,
    texts_outside,
    no_axe_violations,
    native_tool,
  }),
  require("./planning_test.cjs")({ open_page, no_axe_violations, native_tool }),
);
Object.assign(groups, require("./storage_test.cjs")({ open_page, no_axe_violations }));
Object.assign(groups, require("./scale_test.cjs")({ open_page, no_axe_violations }));

async function compare_generated(browser, inputs) {
  for (const input of inputs) {
    const session = await open_page(browser);
    await session.paste(input);
    // Ctrl+D while the program still waits for a line: it hands in a last
    // line that has no line end, and then ends the input.
    for (;;) {
      await session.page.waitForFunction(() => tolvamere_test.waiting() !== null);
      if ((await session.page.evaluate(() => tolvamere_test.waiting())) !== "line") {
        break;
      }
      await session.press("Control+D");
    }
    await same_as_native(session, input);
    await chart_follows_terminal(session, JSON.stringify(input));
    await finish(session);
    await session.close();
  }
}

// Inputs made from the shapes that matter to the reader and the arithmetic:
// kinds, numbers with and without fraction, exponent and sign, zeros,
// negatives, huge and tiny values, half-numbers and letters, with blanks,
// tabs and line ends between them. A fixed seed keeps the table the same on
// every run.
function generated_inputs(count) {
  let seed = 12345;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return Math.floor((seed / 2147483648) * n);
  };
  const pick = (list) => list[random(list.length)];
  const kinds = ["1", "2", "1", "2", "3", "-1", "+1", "01", "1.5", "x", "2e1"];
  const numbers = [
    "10",
    "100",
    "1",
    "0.5",
    "20",
    "200",
    "25",
    "3.5e2",
    "1e-3",
    ".5",
    "5.",
    "7E+1",
    "0",
    "-10",
    "-0",
    "1e400",
    "1e-400",
    "123456789",
    "0.001",
    "50",
    "1e",
    "2.5e-",
    "+.5",
  ];
  const bad = ["abc", "-", ".", "+.", "e5", ",", "1,5"];
  const separators = [" ", " ", "\t", "\n", "\n", "  \t"];
  const inputs = [];
  for (let i = 0; i < count; ++i) {
    let text = pick(kinds) + pick(["\n", " ", "\t"]);
    const values = 8 - (random(4) === 0 ? random(8) : 0);
    for (let v = 0; v < values; ++v) {
      text += (random(12) === 0 ? pick(bad) : pick(numbers)) + pick(separators);
    }
    if (random(3) === 0) {
      text = text.trimEnd();
    }
    inputs.push(text);
  }
  return inputs;
}

(async () => {
  if (!groups[group]) {
    throw new Error(`no test group ${group}`);
  }
  // Headless, and a fresh profile in a temporary folder: Playwright's own.
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  try {
    await groups[group](browser);
    console.log(`${group}: passed`);
  } finally {
    await browser.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
