// The workbench's planning panels in headless Chromium, driven by keyboard:
// the response with its spectrum, the shaker with "Scale to fit", the sine
// limits with a sweep, and time compression, each compared with
// tolvamere-profile's text for the same input; the panels' fields in the
// link, a link written before them, and axe-core over them.
// browser_test.cjs runs these groups with its page helpers.
"use strict";
const assert = require("assert/strict");
const child_process = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

// 20-80 Hz rising, flat at 0.04 G^2/Hz to 350 Hz, falling to 2000 Hz.
const random_test = "Frequency (Hz),PSD (G^2/Hz)\n20,0.01\n80,0.04\n350,0.04\n2000,0.007\n";

module.exports = function planning_groups({ open_page, no_axe_violations, native_tool }) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "tolvamere-planning-"));
  const profile_file = path.join(folder, "random_test.csv");
  fs.writeFileSync(profile_file, random_test);

  // tolvamere-profile's text on `args`, in a session of its own, with a
  // timeout.
  function tool(args) {
    const run = child_process.spawnSync(native_tool, args, { detached: true, timeout: 10000 });
    assert.equal(run.status, 0, `tolvamere-profile ${args.join(" ")}: ${run.stderr}`);
    return run.stdout.toString();
  }
  // The rows of a text table below its header, split at runs of two blanks.
  const table_rows = (text) =>
    text
      .trim()
      .split("\n")
      .map((line) => line.trim().split(/ {2,}/));

  // A page with the workbench started and the random test opened as its
  // first profile.
  async function open_with_profile(browser, hash = "") {
    const session = await open_page(browser);
    const { page } = session;
    if (hash) {
      await page.evaluate((h) => {
        location.hash = h;
        location.reload();
      }, hash);
      await page.waitForFunction(() => typeof tolvamere_test !== "undefined");
    }
    await page.waitForFunction(() => tolvamere_test.workbench);
    await page.evaluate(() => tolvamere_test.workbench.ready);
    if (!hash) {
      for (let attempt = 1; ; attempt++) {
        try {
          const [chooser] = await Promise.all([
            page.waitForEvent("filechooser", { timeout: 5000 }),
            page.click("text=Open file…"),
          ]);
          await chooser.setFiles(profile_file);
          break;
        } catch (error) {
          if (attempt === 3) throw error;
        }
      }
      await page.waitForFunction(() => document.getElementById("wb-name").value === "random_test");
    }
    await settle(page);
    return session;
  }

  // Until every answer asked for is shown, the workbench's and then the
  // planning's asked for when those are drawn: they come from the Worker.
  const settle = (page) =>
    page.evaluate(async () => {
      await tolvamere_test.workbench.computed();
      await tolvamere_test.workbench.planned();
    });

  // Types `text` into the field `id` by keyboard: to it from the one before
  // with Tab (the first with a click), everything in it replaced.
  async function type_fields(page, entries) {
    await page.focus(`#${entries[0][0]}`);
    for (const [i, [id, text]] of entries.entries()) {
      if (i > 0) {
        while ((await page.evaluate(() => document.activeElement.id)) !== id) {
          await page.keyboard.press("Tab");
        }
      }
      await page.keyboard.press("Control+A");
      if (text === "") await page.keyboard.press("Delete");
      else await page.keyboard.type(text);
    }
    await settle(page);
  }

  // Tabs on from the focus to the button `id` and presses Enter.
  async function press_button(page, id) {
    for (let i = 0; i < 40 && (await page.evaluate(() => document.activeElement.id)) !== id; i++) {
      await page.keyboard.press("Tab");
    }
    assert.equal(await page.evaluate(() => document.activeElement.id), id);
    await page.keyboard.press("Enter");
    await settle(page);
  }

  const cells_of = (page, selector) =>
    page.$$eval(`${selector} tbody tr`, (rows) =>
      rows.map((tr) => [...tr.children].map((c) => c.textContent.trim())),
    );
  const text_of = (page, selector) => page.$eval(selector, (e) => e.textContent);
  const results_grms = (page, row) =>
    page.$eval(`#wb-results tbody tr:nth-child(${row}) td:nth-child(2)`, (e) => e.textContent);

  return {
    async wb_response(browser) {
      const session = await open_with_profile(browser);
      const { page } = session;
      await type_fields(page, [
        ["wb-vrs-fn", "100"],
        ["wb-vrs-q", "10"],
        ["wb-vrs-from", "20"],
        ["wb-vrs-to", "2kHz"],
        ["wb-vrs-per-octave", "3"],
      ]);
      const at_100 = table_rows(tool(["vrs", profile_file, "--q", "10", "--fn", "100"]))[2];
      assert.deepEqual(await cells_of(page, "#wb-vrs-point-table"), [
        ["Absolute acceleration rms", `${at_100[1]} G`, `${at_100[2]} G`],
        ["Relative displacement rms", `${at_100[3]} mm`, `${at_100[4]} mm`],
      ]);
      const spectrum = table_rows(
        tool([
          "vrs",
          profile_file,
          "--q",
          "10",
          "--from",
          "20",
          "--to",
          "2000",
          "--per-octave",
          "3",
        ]),
      ).slice(2);
      assert.deepEqual(await cells_of(page, "#wb-vrs-table"), spectrum);
      assert.equal(await page.locator("#wb-vrs-chart path.series").count(), 2);
      // Outside the band Miles' equation is undefined, as the tool says.
      await type_fields(page, [["wb-vrs-fn", "3000"]]);
      const note = tool(["vrs", profile_file, "--q", "10", "--fn", "3000"])
        .trim()
        .split("\n")
        .pop();
      assert.equal(`- ${await text_of(page, "#wb-vrs-point .wb-note")}`, note);
      // A field that does not read: the reader's words.
      await type_fields(page, [["wb-vrs-fn", "100kg"]]);
      assert.equal(
        await text_of(page, "#wb-vrs-point .wb-alert"),
        "fn: 100kg is not a frequency: kg measures a mass (Hz or kHz).",
      );
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    async wb_shaker(browser) {
      const session = await open_with_profile(browser);
      const { page } = session;
      await type_fields(page, [
        ["wb-shaker-mass", "110lb"],
        ["wb-shaker-force", "1125lbf"],
        ["wb-shaker-velocity", "60in/s"],
        ["wb-shaker-stroke", "1mm"],
      ]);
      const text = tool([
        "shaker",
        profile_file,
        ...["--mass", "110lb", "--force", "1125lbf", "--velocity", "60in/s", "--stroke", "1mm"],
      ]);
      const lines = text.trim().split("\n");
      const expected = table_rows(lines.slice(2, 5).join("\n")).map(
        ([label, demand, rated, unit, use]) => [
          label,
          `${demand} ${unit}`,
          `${rated} ${unit}`,
          `${use} %`,
        ],
      );
      assert.deepEqual(await cells_of(page, "#wb-shaker-uses"), expected);
      assert.equal(await text_of(page, "#wb-shaker-verdict"), lines[5]);
      assert.equal(await text_of(page, "#wb-shaker-start"), lines[6]);
      assert.equal(await page.locator("#wb-shaker-uses tr.governing .wb-bar-fill.over").count(), 1);
      // Scale to fit: a new profile, scaled by the tool's scale_db in full;
      // the tool's answer for that profile is the page's for the new one.
      await press_button(page, "wb-shaker-fit");
      await page.waitForFunction(() => tolvamere_test.workbench.state().profiles.length === 2);
      const ratings = [
        "--mass",
        "110lb",
        "--force",
        "1125lbf",
        "--velocity",
        "60in/s",
        "--stroke",
        "1mm",
      ];
      const exact = JSON.parse(
        tool(["shaker", profile_file, ...ratings, "--format", "json"]),
      ).scale_db;
      const scaled = path.join(folder, "scaled.csv");
      fs.writeFileSync(scaled, tool(["scale", profile_file, `--db=${exact}`, "--format", "csv"]));
      const fitted = tool(["shaker", scaled, ...ratings])
        .trim()
        .split("\n");
      const name = await page.evaluate(() => tolvamere_test.workbench.state().profiles[1].name);
      assert.equal(name, `random_test scaled to fit (${/scale by (\S+ dB)/.exec(lines[5])[1]})`);
      assert.deepEqual(
        await cells_of(page, "#wb-shaker-uses"),
        table_rows(fitted.slice(2, 5).join("\n")).map(([label, demand, rated, unit, use]) => [
          label,
          `${demand} ${unit}`,
          `${rated} ${unit}`,
          `${use} %`,
        ]),
      );
      assert.equal(await text_of(page, "#wb-shaker-verdict"), fitted[5]);
      // A fresh worker (a file's reading cancelled) holds no profile: the
      // panels' next answers are still the chosen profile's.
      await page.evaluate(() => document.querySelector("#wb-reading button").click());
      await type_fields(page, [["wb-shaker-velocity", "60 in/s"]]);
      await type_fields(page, [["wb-shaker-velocity", "60in/s"]]);
      assert.equal(await text_of(page, "#wb-shaker-verdict"), fitted[5]);
      await type_fields(page, [["wb-shaker-force", "5000kg"]]);
      assert.equal(
        await text_of(page, "#wb-shaker-message"),
        "Force rating: 5000kg is not a force: kg measures a mass (N, kN or lbf).",
      );
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    async wb_sine(browser) {
      const session = await open_with_profile(browser);
      const { page } = session;
      await type_fields(page, [
        ["wb-sine-acceleration", "10"],
        ["wb-sine-velocity", "0.5"],
        ["wb-sine-displacement", "12.7mm"],
      ]);
      // The measure chosen by keyboard: zero-to-peak.
      await page.keyboard.press("Tab");
      assert.equal(await page.evaluate(() => document.activeElement.id), "wb-sine-measure");
      await page.keyboard.press("ArrowDown");
      await settle(page);
      assert.equal(await page.inputValue("#wb-sine-measure"), "peak");
      await type_fields(page, [
        ["wb-sweep-from", "5"],
        ["wb-sweep-to", "2000"],
        ["wb-sweep-rate", "1"],
      ]);
      const text = tool([
        "sine",
        "--acceleration",
        "10",
        "--velocity",
        "0.5",
        "--displacement-peak",
        "12.7mm",
      ]);
      const [, crossovers, bands] = text.trim().split("\n\n");
      assert.deepEqual(
        await cells_of(page, "#wb-sine-crossovers"),
        table_rows(crossovers).slice(1),
      );
      assert.deepEqual(
        await cells_of(page, "#wb-sine-bands"),
        table_rows(bands)
          .slice(1)
          .map((row) => row.map((cell) => (cell === "and up" ? "∞" : cell))),
      );
      assert.equal(await page.locator("#wb-sine-chart circle.crossover").count(), 3);
      assert.equal(await page.locator("#wb-sine-chart path.series").count(), 4);
      const sweep = tool(["sweep", "--from", "5", "--to", "2000", "--octaves-per-minute", "1"])
        .trim()
        .split("\n");
      assert.equal(await text_of(page, "#wb-sweep-summary"), sweep[0]);
      assert.deepEqual(
        await cells_of(page, "#wb-sweep-table"),
        table_rows(sweep.slice(2).join("\n")),
      );
      // A linear sweep, its unit chosen by keyboard.
      await page.focus("#wb-sweep-unit");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowDown");
      await type_fields(page, [["wb-sweep-rate", "2"]]);
      const linear = tool(["sweep", "--from", "5", "--to", "2000", "--hz-per-second", "2"])
        .trim()
        .split("\n");
      assert.equal(await text_of(page, "#wb-sweep-summary"), linear[0]);
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    async wb_compress(browser) {
      const session = await open_with_profile(browser);
      const { page } = session;
      await type_fields(page, [
        ["wb-compress-from", "1h"],
        ["wb-compress-to", "10min"],
        ["wb-compress-b", "4"],
      ]);
      const lines = tool([
        "compress",
        profile_file,
        "--from-time",
        "1h",
        "--to-time",
        "10min",
        "--exponent",
        "4",
      ]).split("\n");
      const db = /scaled by \+?(\S+) dB/.exec(lines[0])[1];
      assert.equal(await text_of(page, "#wb-compress-summary"), `${lines[1]}: ${db} dB.`);
      assert.equal(await text_of(page, "#wb-compress-convention"), lines[2]);
      await press_button(page, "wb-compress-add");
      await page.waitForFunction(() => tolvamere_test.workbench.state().profiles.length === 2);
      const grms = /^G rms\s+(\S+ G)$/m.exec(lines.join("\n"))[1];
      assert.equal(await results_grms(page, 2), grms);
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // The panels' fields are in the link and come back on reload; a link
    // written before the panels loads with their fields as they start.
    async wb_planning_link(browser) {
      const session = await open_with_profile(browser);
      const { page } = session;
      await type_fields(page, [
        ["wb-shaker-mass", "50kg"],
        ["wb-shaker-force", "5kN"],
      ]);
      await page.waitForFunction(() => location.hash.startsWith("#work="));
      await page.waitForTimeout(400);
      const hash = await page.evaluate(() => location.hash.slice(1));
      const verdict = await text_of(page, "#wb-shaker-verdict");
      await session.close();
      const again = await open_with_profile(browser, hash);
      assert.equal(await again.page.inputValue("#wb-shaker-force"), "5kN");
      assert.equal(await text_of(again.page, "#wb-shaker-verdict"), verdict);
      const state = await again.page.evaluate(() => tolvamere_test.workbench.state());
      await again.close();
      const old = { v: 1, ...state };
      delete old.planning;
      const before = `work=${Buffer.from(JSON.stringify(old)).toString("base64url")}`;
      const older = await open_with_profile(browser, before);
      assert.equal(await older.page.isVisible("#wb-link-message"), false);
      assert.equal(await older.page.inputValue("#wb-shaker-force"), "");
      assert.equal(await older.page.inputValue("#wb-vrs-q"), "10");
      assert.ok((await cells_of(older.page, "#wb-vrs-table")).length > 0);
      assert.deepEqual([...session.errors, ...again.errors, ...older.errors], []);
      await older.close();
    },

    async wb_planning_accessibility(browser) {
      const session = await open_with_profile(browser);
      const { page } = session;
      await type_fields(page, [
        ["wb-shaker-mass", "50"],
        ["wb-shaker-force", "5000"],
        ["wb-shaker-stroke", "1mm"],
      ]);
      await type_fields(page, [
        ["wb-sine-acceleration", "10"],
        ["wb-sine-velocity", "0.5"],
        ["wb-sine-displacement", "25.4mm"],
      ]);
      await type_fields(page, [
        ["wb-compress-from", "1h"],
        ["wb-compress-to", "10min"],
        ["wb-compress-b", "4"],
      ]);
      await no_axe_violations(page, "with every planning panel answering");
      assert.deepEqual(session.errors, []);
      await session.close();
    },
  };
};
