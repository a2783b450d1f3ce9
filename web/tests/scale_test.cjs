// The workbench at work scale in headless Chromium: a long breakpoint table
// has only the rows in view in the page, and the rows in view are the right
// ones as it scrolls, take edits and show their messages, and let the
// keyboard move on past the rows built; a big file is read off the main
// thread with its progress shown, the terminal taking keys meanwhile, and
// can be cancelled. browser_test.cjs runs these groups.
"use strict";
const assert = require("assert/strict");
const fs = require("fs");
const os = require("os");
const path = require("path");

const rows = 5000;

// A PSD of `count` rows whose frequency is 10 + row number: row r (from 0)
// says its own place.
function counted_file(count = rows, name = "counted") {
  const lines = ["Frequency (Hz),PSD (G^2/Hz)"];
  for (let r = 0; r < count; r++) lines.push(`${10 + r},0.01`);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "tolvamere-")), `${name}.csv`);
  fs.writeFileSync(file, `${lines.join("\n")}\n`);
  return file;
}

const cell = (row, column) => `#wb-table input[data-row="${row}"][data-column="${column}"]`;

module.exports = function scale_groups({ open_page, no_axe_violations }) {
  async function open_workbench(browser) {
    const session = await open_page(browser);
    await session.page.waitForFunction(() => tolvamere_test.workbench);
    await session.page.evaluate(() => tolvamere_test.workbench.ready);
    return session;
  }

  async function choose_file(page, file) {
    const [chooser] = await Promise.all([
      page.waitForEvent("filechooser"),
      page.click("text=Open file…"),
    ]);
    await chooser.setFiles(file);
  }

  return {
    // The answers the page took from the Worker edit by edit (rows handed
    // over as changes, answers packed) are its answers to the profiles read
    // again: two profiles, their envelope and tolerance lines around one,
    // the same to the bit.
    async wb_worker_engine(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      const profiles = path.join(__dirname, "..", "..", "tests", "profiles");
      for (const [name, rows_read] of [
        ["navmat_p9492", 4],
        ["measured", null],
      ]) {
        await choose_file(page, path.join(profiles, `${name}.csv`));
        await page.waitForFunction(
          (n) => document.getElementById("wb-table-message").textContent.includes(`${n}.csv`),
          name,
        );
        if (rows_read !== null) {
          assert.equal(
            await page.textContent("#wb-table-message"),
            `${rows_read} rows read from ${name}.csv.`,
          );
        }
      }
      await page.check("#wb-member-0");
      await page.check("#wb-member-1");
      await page.selectOption("#wb-reference", "0");
      await page.selectOption("#wb-checked", "1");
      const both = await page.evaluate(async () => {
        const bench = tolvamere_test.workbench;
        const worker = bench.worker();
        const { profiles, tolerance } = bench.state();
        const units = { imperial: false, sigma: 3 };
        const read = [];
        await worker.call("keep", profiles.length);
        for (const [i, p] of profiles.entries()) {
          read.push(await worker.call("read", i, p.kind, p.rows, units));
        }
        return {
          worker: {
            profiles: read,
            envelope: await worker.call("envelope", [0, 1], "max", units),
            tolerance: await worker.call(
              "tolerance",
              0,
              1,
              Number(tolerance.above),
              Number(tolerance.below),
            ),
          },
          page: bench.answers(),
        };
      });
      assert.equal(both.page.profiles.length, 2);
      assert.equal(both.page.envelope.ok, true, both.page.envelope.message);
      assert.equal(both.page.tolerance.ok, true, both.page.tolerance.message);
      assert.deepEqual(both.worker, both.page);
      // No instance of the engine on the page's own thread: the one in the
      // Worker gave every answer.
      assert.equal(await page.evaluate(() => "tolvamere_workbench" in globalThis), false);
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // A million rows: the reading shows its progress and a Cancel button
    // while the terminal echoes what is typed; cancelled, it changes nothing,
    // and the next file opens.
    async wb_file_cancel(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      await choose_file(page, counted_file(1000000, "million"));
      await page.waitForSelector("#wb-reading:not([hidden])");
      assert.match(
        await page.textContent("#wb-reading"),
        /^(Reading|Splitting) million\.csv into rows…|^Reading million\.csv…/,
      );
      assert.equal(await page.isVisible("#wb-reading-progress"), true);
      await no_axe_violations(page, "while a file is read");
      // The terminal takes a key and echoes it while the file is read.
      await page.focus("#terminal textarea");
      await page.keyboard.type("2");
      await page.waitForFunction(
        () =>
          tolvamere_test.terminal.buffer.active
            .getLine(tolvamere_test.terminal.buffer.active.cursorY)
            ?.translateToString(true)
            .includes("2"),
        null,
        { timeout: 2000 },
      );
      assert.equal(await page.isVisible("#wb-reading"), true, "the reading ended before the key");
      await page.click("#wb-reading button");
      assert.equal(await page.isHidden("#wb-reading"), true);
      assert.equal(
        await page.textContent("#wb-table-message"),
        "Nothing read: the reading of million.csv was cancelled.",
      );
      await page.waitForTimeout(300);
      const state = await page.evaluate(() => tolvamere_test.workbench.state());
      assert.deepEqual(state.profiles[0].rows, [
        ["", "", ""],
        ["", "", ""],
      ]);
      await choose_file(page, counted_file(20, "twenty"));
      await page.waitForFunction(
        () =>
          document.getElementById("wb-table-message").textContent ===
          "20 rows read from twenty.csv.",
      );
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // A cancel ends the Worker that holds the profiles: an edit made while
    // the file was read, and the envelope of both profiles, are answered by
    // the fresh one, which the link has given both profiles first.
    async wb_worker_restart(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      await page.evaluate(() => {
        const bench = tolvamere_test.workbench;
        bench.add_profile("Flat", "psd", [
          ["20", "0.01", ""],
          ["2000", "0.01", ""],
        ]);
        bench.add_profile("Falling", "psd", [
          ["20", "0.02", ""],
          ["2000", "0.005", ""],
        ]);
      });
      await page.check("#wb-member-1");
      await page.check("#wb-member-2");
      await choose_file(page, counted_file(1000000, "million"));
      await page.waitForSelector("#wb-reading:not([hidden])");
      // The chosen profile (the third) edited while the file is read.
      await page.fill(cell(0, 1), "0.03");
      await page.click("#wb-reading button");
      const answers = await page.evaluate(async () => {
        await tolvamere_test.workbench.computed();
        return tolvamere_test.workbench.answers();
      });
      assert.deepEqual(answers.profiles[2].levels, [0.03, 0.005]);
      assert.equal(answers.envelope.ok, true, answers.envelope.message);
      assert.equal(answers.envelope.levels[0], 0.03);
      assert.equal(answers.envelope.levels.at(-1), 0.01);
      assert.match(await page.textContent("#wb-envelope-summary"), /crossings at/);
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // A profile of many rows made on the page goes to the Worker in parts
    // of 20,000 rows: 50,000 rows arrive whole and in order; a read asked
    // right after them (one cell, in the last part) waits for them, and so
    // does one that changes nearly all of them (a row removed in the first
    // part).
    async wb_worker_parts(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      const answers = await page.evaluate(async () => {
        const bench = tolvamere_test.workbench;
        const rows = Array.from({ length: 50000 }, (_, r) => [String(10 + r), "0.01", ""]);
        const worker = bench.worker();
        const units = { imperial: false, sigma: 3 };
        const whole = worker.call("read", 0, "psd", rows, units);
        const edited = rows.map((row) => [...row]);
        edited[45000][1] = "0.04";
        const cell = worker.call("read", 0, "psd", edited, units);
        const removed = edited.map((row) => [...row]);
        removed.splice(3, 1);
        const after = worker.call("read", 0, "psd", removed, units);
        return Promise.all([whole, cell, after]);
      });
      const [whole, cell, after] = answers;
      assert.equal(whole.ok, true, whole.error?.text);
      assert.equal(whole.frequencies.length, 50000);
      assert.equal(whole.frequencies[0], 10);
      assert.equal(whole.frequencies[49999], 50009);
      assert.equal(cell.ok, true, cell.error?.text);
      assert.equal(cell.frequencies.length, 50000);
      assert.equal(cell.levels[45000], 0.04);
      assert.equal(cell.levels[44999], 0.01);
      assert.equal(after.ok, true, after.error?.text);
      assert.equal(after.frequencies.length, 49999);
      assert.equal(after.frequencies[3], 14);
      assert.equal(after.frequencies[44999], 45010);
      assert.equal(after.levels[44999], 0.04);
      assert.equal(after.levels[45000], 0.01);
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // A plan runs in a Worker of its own, which takes the chosen profile's
    // breakpoints: an edit's read made while a long plan runs (the response
    // of 20,000 breakpoints at 48 frequencies an octave, about a second
    // here) is answered before the plan, and the planning's answer is the
    // arithmetic Worker's own.
    async wb_planning_apart(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      const result = await page.evaluate(async () => {
        const bench = tolvamere_test.workbench;
        const rows = Array.from({ length: 20000 }, (_, r) => [
          String(20 + r * 0.099),
          String(0.01 * (1 + 0.3 * Math.sin(r))),
          "",
        ]);
        bench.add_profile("Measured", "psd", rows);
        await bench.computed();
        await bench.planned();
        const slot = bench.state().chosen;
        const units = { imperial: false, sigma: 3 };
        const fields = ["100", "10", "20", "2000", "48"];
        const finished = [];
        const plan = bench
          .planner()
          .call("plan", "response", slot, fields, units)
          .then((answer) => {
            finished.push("plan");
            return answer;
          });
        // Past the planning Worker's quiet wait: the plan is under way.
        await new Promise((resolve) => setTimeout(resolve, 300));
        const read = bench
          .worker()
          .call("read", slot, "psd", rows, units)
          .then((answer) => finished.push(answer.ok ? "read" : answer.error.text));
        const [planned] = await Promise.all([plan, read]);
        const own = await bench.worker().call("plan", "response", slot, fields, units);
        return { finished, same: JSON.stringify(planned) === JSON.stringify(own), planned };
      });
      assert.deepEqual(result.finished, ["read", "plan"]);
      assert.equal(result.planned.ok, true, result.planned.message);
      assert.equal(result.same, true);
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    async wb_table_window(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      await choose_file(page, counted_file());
      await page.waitForFunction(
        (said) => document.getElementById("wb-table-message").textContent === said,
        `${rows} rows read from counted.csv.`,
      );
      // The rows built, and those whose cells are inside the scrolled box.
      const built = () =>
        page.evaluate(() => {
          const box = document.getElementById("wb-drop").getBoundingClientRect();
          const trs = [...document.querySelectorAll("#wb-table tbody tr[data-row]")];
          const seen = trs.filter((tr) => {
            const r = tr.getBoundingClientRect();
            return r.top >= box.top && r.bottom <= box.bottom;
          });
          return {
            count: trs.length,
            seen: seen.map((tr) => [
              Number(tr.dataset.row),
              tr.querySelector("th").textContent,
              tr.querySelector('input[data-column="0"]').value,
            ]),
          };
        });
      const check_view = async (name) => {
        const now = await built();
        assert.ok(now.count > 10 && now.count < 150, `${name}: ${now.count} rows built`);
        assert.ok(now.seen.length >= 5, `${name}: ${now.seen.length} rows in view`);
        for (const [r, number, frequency] of now.seen) {
          assert.equal(number, String(r + 1), name);
          assert.equal(frequency, String(10 + r), name);
        }
        return now.seen.map(([r]) => r);
      };
      assert.equal((await check_view("the top"))[0], 0);

      // Scrolled to three places, the rows in view are those rows.
      for (const fraction of [0.5, 0.999, 0.25]) {
        await page.evaluate((f) => {
          const box = document.getElementById("wb-drop");
          box.scrollTop = f * (box.scrollHeight - box.clientHeight);
        }, fraction);
        await page.waitForTimeout(200);
        const seen = await check_view(`scrolled to ${fraction}`);
        // The spacers take the rows' height once one is measured, so the
        // place is that fraction of the rows to within a few hundredths.
        const expected = fraction * rows;
        assert.ok(
          Math.abs(seen[0] - expected) < 0.03 * rows || seen.at(-1) === rows - 1,
          `scrolled to ${fraction}: rows from ${seen[0]} in view`,
        );
      }

      // An edit in the middle: a frequency out of order is that row's error,
      // shown under it, and the profile's state holds the new text.
      const [middle] = await check_view("before the edit");
      const target = middle + 3;
      await page.fill(cell(target, 0), "5");
      const message = `#wb-table tr[data-row="${target}"] + tr.wb-message-row.error`;
      await page.waitForSelector(message);
      assert.match(await page.textContent(message), new RegExp(`^Error, line ${target + 1}: `));
      const state = await page.evaluate(() => tolvamere_test.workbench.state());
      assert.equal(state.profiles[0].rows[target][0], "5");
      assert.equal(state.profiles[0].rows.length, rows);
      // The table is as tall with the message's row built as with it left
      // out, above or below the rows in view: the spacers count it (to
      // within the rounding of the rows' heights to whole pixels, which
      // the spacers take).
      const message_height = await page.$eval(message, (tr) => tr.offsetHeight);
      const height_at = (fraction) =>
        page.evaluate(async (f) => {
          const box = document.getElementById("wb-drop");
          if (f !== null) box.scrollTop = f * (box.scrollHeight - box.clientHeight);
          await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
          return box.scrollHeight;
        }, fraction);
      const with_message = await height_at(null);
      for (const fraction of [0, 1]) {
        const height = await height_at(fraction);
        assert.ok(
          Math.abs(height - with_message) < message_height / 2,
          `${height} px against ${with_message} px, the message ${message_height} px`,
        );
      }
      // Back where the edit was made (the last place scrolled to above).
      await height_at(0.25);
      await page.waitForSelector(message);
      await page.fill(cell(target, 0), String(10 + target));
      await page.waitForFunction(() => !document.querySelector("#wb-table tr.wb-message-row"));

      // Tab through more rows than are built (three cells a row; Remove is
      // out of the Tab order): the focus walks down the rows and stays in
      // the table.
      await page.focus(cell(target, 0));
      for (let i = 0; i < 3 * 60; i++) await page.keyboard.press("Tab");
      const focused = await page.evaluate(() => ({ ...document.activeElement.dataset }));
      assert.deepEqual(focused, { row: String(target + 60), column: "0" });
      await check_view("after the Tabs");

      // A key that moves the focus to a row not built builds it first: from
      // a cell of the first or last row built, focused without scrolling so
      // that the window stays, the key lands in the row beyond, in view and
      // with its text selected. Ctrl+Delete last: its row's place then
      // holds the next row.
      const edges = () =>
        page.evaluate(() => {
          const trs = document.querySelectorAll("#wb-table tbody tr[data-row]");
          return {
            first: Number(trs[0].dataset.row),
            last: Number(trs[trs.length - 1].dataset.row),
          };
        });
      // The window settles first: a scroll of the step before moves it in
      // the next frame, and the rows it replaces no longer take the focus.
      const focus_at = async (edge, column) => {
        await page.evaluate(
          () =>
            new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))),
        );
        const row = (await edges())[edge];
        await page.$eval(cell(row, column), (input) => input.focus({ preventScroll: true }));
        return row;
      };
      const landed = () =>
        page.evaluate(() => {
          const input = document.activeElement;
          const box = document.getElementById("wb-drop").getBoundingClientRect();
          const at = input.getBoundingClientRect();
          return {
            row: Number(input.dataset.row),
            column: Number(input.dataset.column),
            value: input.value,
            selected: input.selectionStart === 0 && input.selectionEnd === input.value.length,
            in_view: at.top >= box.top && at.bottom <= box.bottom,
          };
        });
      for (const [key, edge, from, to, step] of [
        ["ArrowDown", "last", 1, 1, 1],
        ["Enter", "last", 1, 1, 1],
        ["Tab", "last", 2, 0, 1],
        ["ArrowUp", "first", 1, 1, -1],
        ["Shift+Tab", "first", 0, 2, -1],
      ]) {
        const row = await focus_at(edge, from);
        await page.keyboard.press(key);
        const now = await landed();
        const value = to === 0 ? String(10 + row + step) : to === 1 ? "0.01" : "";
        assert.deepEqual(
          now,
          { row: row + step, column: to, value, selected: true, in_view: true },
          `${key} from row ${row}`,
        );
        await check_view(`after ${key}`);
      }
      const removed = await focus_at("last", 0);
      await page.keyboard.press("Control+Delete");
      assert.deepEqual(await landed(), {
        row: removed,
        column: 0,
        value: String(10 + removed + 1),
        selected: true,
        in_view: true,
      });
      const after = await page.evaluate(() => tolvamere_test.workbench.state().profiles[0].rows);
      assert.equal(after.length, rows - 1);
      assert.equal(after[removed][0], String(10 + removed + 1));
      assert.deepEqual(session.errors, []);
      await session.close();
    },
  };
};
