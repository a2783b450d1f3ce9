// The profile workbench in headless Chromium, driven as a user drives it:
// typing a slope-written specification cell by cell, pasting a spreadsheet
// block, opening and dropping files, enveloping two profiles (the envelope
// saved and added as a profile) and checking one against tolerance lines
// (compared with tolvamere-profile on the same files), a full workbench,
// reloading, a damaged link, "Open as a profile" after a two-line run, the
// keyboard alone, axe-core, and the time from a cell's edit to the next frame.
// browser_test.cjs runs these groups with its page helpers.
"use strict";
const assert = require("assert/strict");
const child_process = require("child_process");
const fs = require("fs");
const path = require("path");

const profiles_dir = path.join(__dirname, "..", "..", "tests", "profiles");
const tables_dir = path.join(__dirname, "..", "..", "tests", "tables");
const navmat_file = path.join(profiles_dir, "navmat_p9492.csv");
const measured_file = path.join(profiles_dir, "measured.csv");
// A qualification level: +6 dB/octave to 50 Hz, flat, -6 dB/octave from 800 Hz.
const qualification =
  "Frequency (Hz),PSD (G^2/Hz),Slope\n20,0.026\n50,0.16,+6\n800,0.16\n2000,,-6\n";

const cell = (row, column) => `#wb-table input[data-row="${row}"][data-column="${column}"]`;

module.exports = function workbench_groups({
  open_page,
  type_at_prompts,
  key_prompt,
  texts_outside,
  no_axe_violations,
  native_tool,
}) {
  // tolvamere-profile on `args`, in a session of its own, with a timeout.
  function tool(args, input) {
    const run = child_process.spawnSync(native_tool, args, {
      input: input ?? "",
      detached: true,
      timeout: 10000,
    });
    assert.equal(run.status, 0, `tolvamere-profile ${args.join(" ")}: ${run.stderr}`);
    return run.stdout.toString();
  }

  // A page with the workbench started, on `hash` when given.
  async function open_workbench(browser, options = {}, hash = "") {
    const session = await open_page(browser, options);
    if (hash) {
      await session.page.evaluate((h) => {
        location.hash = h;
        location.reload();
      }, hash);
      await session.page.waitForFunction(() => typeof tolvamere_test !== "undefined");
    }
    await session.page.waitForFunction(() => tolvamere_test.workbench);
    await session.page.evaluate(() => tolvamere_test.workbench.ready);
    return session;
  }

  // Waits for the Worker's answers to every edit so far, and their drawing.
  const settle = (page) => page.evaluate(() => tolvamere_test.workbench.computed());
  const results_row = async (page, number) => {
    await settle(page);
    return page.$eval(`#wb-results tbody tr:nth-child(${number})`, (tr) =>
      [...tr.children].map((c) => c.textContent).join("|"),
    );
  };
  const answers = async (page) => {
    await settle(page);
    return page.evaluate(() => tolvamere_test.workbench.answers());
  };

  // Opens `file` through the file picker, as a user does. A click can land
  // beside the button while the terminal above still settles its size, so a
  // click that opens no picker is made again.
  async function open_file(page, file) {
    for (let attempt = 1; ; attempt++) {
      try {
        const [chooser] = await Promise.all([
          page.waitForEvent("filechooser", { timeout: 5000 }),
          page.click("text=Open file…"),
        ]);
        await chooser.setFiles(file);
        return;
      } catch (error) {
        if (attempt === 3) throw error;
      }
    }
  }

  // Adds a new profile and pastes `text` into its first cell with Ctrl+V.
  async function paste_profile(page, text, name) {
    await page.click("text=New profile");
    await page.fill("#wb-name", name);
    await page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await page.focus(cell(0, 0));
    await page.keyboard.press("Control+V");
    await settle(page);
  }

  const clipboard = { permissions: ["clipboard-read", "clipboard-write"] };

  // The page's envelope against the tool's CSV, breakpoint by breakpoint:
  // the same to 1e-13, since the page's logarithms and powers come from
  // another C library than the native tool's, which may differ in the last
  // bit.
  function envelope_against_tool(envelope, files, side) {
    const csv = tool([
      "envelope",
      "--format",
      "csv",
      ...(side === "min" ? ["--min"] : []),
      ...files,
    ]);
    const rows = csv
      .trim()
      .split("\n")
      .slice(1)
      .map((row) => row.split(",").map(Number));
    assert.equal(envelope.frequencies.length, rows.length, csv);
    envelope.frequencies.forEach((frequency, i) => {
      for (const [page_value, tool_value] of [
        [frequency, rows[i][0]],
        [envelope.levels[i], rows[i][1]],
      ]) {
        const off = Math.abs(page_value - tool_value) / tool_value;
        assert.ok(
          off <= 1e-13,
          `breakpoint ${i + 1}: ${page_value} against the tool's ${tool_value}`,
        );
      }
    });
  }

  return {
    // A slope-written specification typed cell by cell: the worked-out levels
    // in their cells, n and dB/octave, the totals, and the announcement.
    async wb_typing(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      // A new workbench says what to type, and names no error.
      assert.equal(await page.isVisible("#wb-table-hint"), true);
      assert.match(await page.textContent("#wb-table-hint"), /^Type the first frequency/);
      assert.equal(await page.locator("#wb-table tr.wb-message-row").count(), 0);
      assert.equal(await results_row(page, 1), "1. Profile 1|no rows yet|||");
      // Typed as in a spreadsheet: Enter goes down to the column where the
      // row's typing began, and adds a row at the end.
      await page.focus(cell(0, 0));
      for (const key of "20 Enter 80 Tab 0.04 Tab +3 Enter 350 Tab 0.04 Enter 2000 Tab Tab -3 Enter".split(
        " ",
      )) {
        if (key === "Enter" || key === "Tab") await page.keyboard.press(key);
        else await page.keyboard.type(key);
      }
      await settle(page);
      assert.deepEqual(
        await page.evaluate(() => tolvamere_test.workbench.state().profiles[0].rows),
        [
          ["20", "", ""],
          ["80", "0.04", "+3"],
          ["350", "0.04", ""],
          ["2000", "", "-3"],
          ["", "", ""],
        ],
      );
      assert.equal(
        await page.evaluate(() => document.activeElement.getAttribute("aria-label")),
        "Row 5, frequency (Hz)",
      );
      assert.equal(await page.isHidden("#wb-table-hint"), true);
      assert.equal(
        await results_row(page, 1),
        "1. Profile 1|6.064 G|52.61 mm/s|0.1946 mm|1.168 mm",
      );
      // Enter on an empty last row adds no other.
      await page.keyboard.press("Enter");
      assert.equal(await page.locator("#wb-table tbody tr[data-row]").count(), 5);
      // The arrow keys: up and down in the column, left and right across a
      // cell's edge only (inside its text they move the caret).
      const focused = () => page.evaluate(() => document.activeElement.getAttribute("aria-label"));
      await page.keyboard.press("ArrowUp");
      assert.equal(await focused(), "Row 4, frequency (Hz)");
      await page.keyboard.press("Home");
      await page.keyboard.press("ArrowRight");
      assert.equal(await focused(), "Row 4, frequency (Hz)");
      await page.keyboard.press("End");
      await page.keyboard.press("ArrowRight");
      await page.keyboard.press("ArrowRight");
      assert.equal(await focused(), "Row 4, slope (dB/octave)");
      // A cell reached by a key is selected whole: typing replaces it.
      assert.equal(await page.evaluate(() => document.getSelection().toString()), "-3");
      await page.keyboard.press("ArrowUp");
      await page.keyboard.press("ArrowLeft");
      assert.equal(await focused(), "Row 3, level (G²/Hz)");
      // Enter after arrows: down in the column it is in.
      await page.keyboard.press("Enter");
      assert.equal(await focused(), "Row 4, level (G²/Hz)");
      // Ctrl+Delete removes the row the focus is in (the empty fifth here),
      // the focus staying in its column; the help says so.
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Control+Delete");
      await settle(page);
      assert.equal(await page.locator("#wb-table tbody tr[data-row]").count(), 4);
      assert.equal(await focused(), "Row 4, level (G²/Hz)");
      assert.match(await page.textContent("#wb-table-help"), /Ctrl\+Delete removes the row/);
      // Worked out: shown in the cell, set apart and described.
      for (const [row, text] of [
        [0, "0.01005"],
        [3, "0.007042"],
      ]) {
        const shown = await page.$eval(cell(row, 1), (input) => ({
          value: input.value,
          placeholder: input.placeholder,
          worked: input.classList.contains("worked"),
          described: document.getElementById(input.getAttribute("aria-describedby"))?.textContent,
          style: getComputedStyle(input, "::placeholder").fontStyle,
        }));
        assert.deepEqual(shown, {
          value: "",
          placeholder: text,
          worked: true,
          described: await page.textContent("#wb-worked-note"),
          style: "italic",
        });
      }
      const segments = await page.$$eval("#wb-table tbody tr", (trs) =>
        trs.map(
          (tr) =>
            `${tr.querySelector(".wb-n").textContent}/${tr.querySelector(".wb-db").textContent}`,
        ),
      );
      assert.deepEqual(segments, ["/", "0.9966/3", "0/0", "-0.9966/-3"]);
      await page.waitForFunction(() =>
        document.getElementById("wb-announce").textContent.includes("6.064 G rms"),
      );
      // Imperial units and a 2-sigma peak-to-peak.
      await page.selectOption("#wb-units", "imperial");
      await page.fill("#wb-sigma", "2");
      await settle(page);
      assert.equal(
        await results_row(page, 1),
        `1. Profile 1|6.064 G|2.071 in/s|0.007662 in|0.03065 in`,
      );
      // A σ multiple that is not a number above 0: no peak-to-peak, a dash
      // and the reason in the results, their heading and the saved figure.
      const reason = "No peak-to-peak: the σ multiple is a number above 0.";
      for (const sigma of ["0", "-2", "abc", "", "1e999"]) {
        await page.fill("#wb-sigma", sigma);
        await settle(page);
        assert.equal((await results_row(page, 1)).split("|")[4], "—", sigma);
        assert.equal(await page.textContent("#wb-pp-heading"), "Peak-to-peak (— σ)", sigma);
        assert.equal(await page.textContent("#wb-sigma-note"), reason, sigma);
        assert.equal(await page.getAttribute("#wb-sigma", "aria-invalid"), "true");
      }
      const [figure] = await Promise.all([
        page.waitForEvent("download"),
        page.click("text=Save chart as SVG"),
      ]);
      const svg = fs.readFileSync(await figure.path(), "utf8");
      // Its texts, the rows of a wrapped line joined.
      const svg_text = svg.replace(/<title>[^<]*<\/title>/g, "").replace(/<[^>]+>/g, " ");
      assert.ok(svg_text.replace(/\s+/g, " ").includes(`— peak-to-peak (— σ). ${reason}`), svg);
      const [csv] = await Promise.all([page.waitForEvent("download"), page.click("#wb-save-csv")]);
      const page_text = [
        svg,
        fs.readFileSync(await csv.path(), "utf8"),
        await page.textContent("#workbench"),
      ];
      for (const text of page_text) assert.doesNotMatch(text, /\bnan\b/i);
      await page.fill("#wb-sigma", "2");
      await settle(page);
      assert.equal(await page.textContent("#wb-sigma-note"), "");
      assert.equal(await page.getAttribute("#wb-sigma", "aria-invalid"), null);
      // A slope that disagrees with its levels: the warning beside its row.
      await page.fill(cell(2, 2), "+1");
      const warning = await page.textContent("#wb-table tr.wb-message-row");
      assert.match(warning, /^Warning, line 3: /);
      assert.equal(
        await page.$eval(cell(2, 0), (i) => i.getAttribute("aria-describedby")),
        "wb-message-2",
      );
      // An error: named on its row, the inputs marked invalid.
      await page.fill(cell(2, 0), "70");
      await settle(page);
      assert.match(await page.textContent("#wb-table tr.wb-message-row.error"), /^Error, line 3: /);
      assert.equal(await page.$eval(cell(2, 0), (i) => i.getAttribute("aria-invalid")), "true");
      assert.match(await results_row(page, 1), /see its messages/);
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // A block from a spreadsheet (tabs, a header, two columns) and one from a
    // text file (commas, three columns, a comment), pasted with Ctrl+V.
    async wb_paste(browser) {
      const session = await open_workbench(browser, clipboard);
      const { page } = session;
      await page.evaluate(() =>
        navigator.clipboard.writeText(
          "Frequency\tPSD\r\n20\t0.03\r\n300\t0.03\r\n400\t0.012\r\n2000\t0.012\r\n",
        ),
      );
      await page.focus(cell(0, 0));
      await page.keyboard.press("Control+V");
      await settle(page);
      assert.equal(await page.$$eval("#wb-table tbody tr[data-row]", (trs) => trs.length), 4);
      assert.equal(await page.inputValue(cell(2, 1)), "0.012");
      const measured = tool(["show", measured_file]);
      const grms = /G rms\s+(\S+) G/.exec(measured)[1];
      assert.equal((await results_row(page, 1)).split("|")[1], `${grms} G`);
      // Pasted from the third row on: over what is there, and beyond.
      await page.evaluate(() =>
        navigator.clipboard.writeText("# from a file\n350,0.04\n2000,,-3\n3000,,-3\n"),
      );
      await page.focus(cell(2, 0));
      await page.keyboard.press("Control+V");
      await settle(page);
      const rows = await page.$$eval("#wb-table tbody tr[data-row]", (trs) =>
        trs.map((tr) => [...tr.querySelectorAll("input")].map((i) => i.value).join(",")),
      );
      assert.deepEqual(rows, ["20,0.03,", "300,0.03,", "350,0.04,", "2000,,-3", "3000,,-3"]);
      // A single value is an ordinary paste into the cell.
      await page.evaluate(() => navigator.clipboard.writeText("25"));
      await page.fill(cell(0, 0), "");
      await page.focus(cell(0, 0));
      await page.keyboard.press("Control+V");
      await settle(page);
      assert.equal(await page.inputValue(cell(0, 0)), "25");
      // Four columns: refused with the reader's message and its line, the
      // table kept.
      await page.evaluate(() => navigator.clipboard.writeText("20,1,2\n30,1,2,3\n"));
      await page.focus(cell(0, 0));
      await page.keyboard.press("Control+V");
      await settle(page);
      assert.equal(
        await page.textContent("#wb-table-message"),
        "Nothing pasted: line 2 of the pasted text: more than three fields: frequency, level and slope expected",
      );
      assert.equal(await page.inputValue(cell(0, 0)), "25");
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // What a paste and a file become, as the reader has them: one value with
    // a comma stays in its cell and is named there; a block from a
    // spreadsheet (tabs, or semicolons with decimal commas) fills the table;
    // a header that names the other kind than the Levels is refused; an SRS
    // file becomes an SRS profile; a binary file changes nothing.
    async wb_cells(browser) {
      const session = await open_workbench(browser, clipboard);
      const { page } = session;
      const paste_at = async (row, column, text) => {
        await page.evaluate((t) => navigator.clipboard.writeText(t), text);
        await page.focus(cell(row, column));
        await page.keyboard.press("Control+V");
        await settle(page);
      };
      const rows = () =>
        page.evaluate(() =>
          tolvamere_test.workbench.state().profiles[0].rows.map((r) => r.join("|")),
        );

      // One value with a comma: the cell holds it as pasted, and the reader
      // names it; the row keeps its other cells.
      await page.fill(cell(0, 1), "0.01");
      await paste_at(0, 0, "1,5");
      assert.equal(await page.inputValue(cell(0, 0)), "1,5");
      assert.equal(await page.inputValue(cell(0, 1)), "0.01");
      assert.equal(
        await page.textContent("#wb-table tr.wb-message-row.error"),
        'Error, line 1: decimal comma in "1,5": this program reads a point as the decimal mark (write 1.5)',
      );
      // A slope with its unit, typed in its cell, reads.
      await page.fill(cell(0, 0), "20");
      await page.fill(cell(1, 0), "80");
      await page.fill(cell(1, 2), "3 dB/oct");
      await settle(page);
      assert.equal(await page.locator("#wb-table tr.wb-message-row").count(), 0);
      assert.equal(await page.textContent('#wb-table tr[data-row="1"] .wb-db'), "3");
      // A cell of several bytes a character (a minus sign copied from a
      // document) reaches the reader whole, which reads it as a minus; a
      // character it cannot read is named as typed.
      await page.fill(cell(1, 2), "−3 dB/oct");
      await page.waitForFunction(
        () => document.querySelector('#wb-table tr[data-row="1"] .wb-db')?.textContent === "-3",
      );
      assert.equal(await page.locator("#wb-table tr.wb-message-row").count(), 0);
      await page.fill(cell(1, 2), "–3 dB/oct");
      await settle(page);
      assert.equal(
        await page.textContent("#wb-table tr.wb-message-row.error"),
        'Error, line 2: slope is not a number: "–3 dB/oct"',
      );

      // A tab block from the second row on: over what is there, and beyond.
      await paste_at(1, 0, "80\t0.04\t\r\n350\t0.04\t\r\n2000\t\t-3 dB/oct\r\n");
      assert.deepEqual(await rows(), ["20|0.01|", "80|0.04|", "350|0.04|", "2000||-3 dB/oct"]);
      assert.equal(await page.textContent("#wb-table-message"), "3 rows pasted.");
      // Information, not in an error's colours; a refusal in them.
      const message_colour = () =>
        page.$eval("#wb-table-message", (p) => [p.className, getComputedStyle(p).color]);
      const [info_class, info_colour] = await message_colour();
      assert.equal(info_class, "wb-info");

      // A header that names an SRS, pasted into this PSD: refused with the
      // reader's message, nothing changed.
      await paste_at(0, 0, "Frequency (Hz),SRS (G)\n100,20\n1000,200\n");
      assert.equal(
        await page.textContent("#wb-table-message"),
        "Nothing pasted: line 1 of the pasted text: the header names an SRS (levels in G), but Levels says a PSD (levels in G^2/Hz): they must agree",
      );
      assert.deepEqual(await rows(), ["20|0.01|", "80|0.04|", "350|0.04|", "2000||-3 dB/oct"]);
      assert.equal(await page.inputValue("#wb-kind"), "psd");
      const [refused_class, refused_colour] = await message_colour();
      assert.equal(refused_class, "wb-alert");
      assert.notEqual(refused_colour, info_colour);

      // Semicolons with decimal commas, pasted into a new profile: its cells
      // hold the numbers with points, and they read as the tool reads the file.
      await page.click("text=New profile");
      await paste_at(0, 0, "Frequenz (Hz);PSD (g²/Hz)\r\n20;0,01\r\n2000;0,01\r\n");
      assert.deepEqual(
        await page.evaluate(() => tolvamere_test.workbench.state().profiles[1].rows),
        [
          ["20", "0.01", ""],
          ["2000", "0.01", ""],
        ],
      );
      assert.equal((await results_row(page, 2)).split("|")[1], "4.45 G");

      // An SRS file opened: a new profile whose Levels are SRS.
      await open_file(page, path.join(tables_dir, "tool_show_srs.csv"));
      await page.waitForFunction(
        () => document.getElementById("wb-name").value === "tool_show_srs",
      );
      assert.equal(await page.inputValue("#wb-kind"), "srs");
      assert.equal(await page.textContent("#wb-level-heading"), "Level (G)");
      assert.equal(await results_row(page, 3), "3. tool_show_srs|no G rms (SRS)|||");
      assert.equal(
        await page.textContent("#wb-table-message"),
        "3 rows read from tool_show_srs.csv.",
      );

      // A picture opened by mistake: the reader's message with the file's
      // line, and nothing changed.
      const before = await page.evaluate(() => JSON.stringify(tolvamere_test.workbench.state()));
      await open_file(page, path.join(tables_dir, "image.png"));
      await page.waitForFunction(() =>
        document
          .getElementById("wb-table-message")
          .textContent.startsWith("Nothing read: image.png:2: "),
      );
      assert.equal(
        await page.evaluate(() => JSON.stringify(tolvamere_test.workbench.state())),
        before,
      );
      if (process.env.TOLVAMERE_SHOTS) {
        await page.screenshot({
          path: path.join(process.env.TOLVAMERE_SHOTS, "workbench-cells.png"),
          fullPage: true,
        });
      }
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // The shared table of real files (tests/tables/outcomes.txt) through the
    // page's Open file, each into an empty profile: the outcome the list
    // gives, as tolvamere-profile gives it (table_cases_tool_test.cpp).
    async wb_tables(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      const list = fs.readFileSync(path.join(tables_dir, "outcomes.txt"), "utf8").split("\n");
      let count = 0;
      const wrong = [];
      for (const [index, line] of list.entries()) {
        if (line === "" || line.startsWith("#")) continue;
        const [file, stated, outcome, ...rest] = line.split(" | ");
        // A stated kind is a profile's Levels, which a file opened does not
        // have: those cases run under Node (table_cases_page_test.cpp).
        if (stated !== "-") continue;
        const where = `outcomes.txt:${index + 1}: ${file}`;
        await page.setInputFiles("#workbench input[type=file]", path.join(tables_dir, file));
        await page.waitForFunction(
          (name) => document.getElementById("wb-table-message").textContent.includes(name),
          file,
        );
        const message = await page.textContent("#wb-table-message");
        // Every case is checked, a disagreement hiding no other.
        try {
          if (outcome === "error") {
            const [line_number, text] = rest;
            // Refused at the split ("Nothing read"), or read into the cells
            // with the file's error.
            assert.equal(message.replace(/^Nothing read: /, ""), `${file}:${line_number}: ${text}`);
          } else {
            const [kind, breakpoints, grms, warnings] = rest;
            assert.ok(message.endsWith(` read from ${file}.`), message);
            assert.equal(await page.inputValue("#wb-kind"), kind);
            const answer = (await answers(page)).profiles[0];
            assert.equal(answer.ok, true);
            assert.equal(answer.frequencies.length, Number(breakpoints));
            assert.equal(
              (await results_row(page, 1)).split("|")[1],
              grms === "-" ? "no G rms (SRS)" : `${grms} G`,
            );
            assert.equal(answer.warnings.length, warnings === "-" ? 0 : warnings.split(",").length);
          }
        } catch (error) {
          if (!(error instanceof assert.AssertionError)) throw error;
          wrong.push(`${where}: ${error.message}`);
        }
        // Remove profile empties the only one, for the next file.
        await page.click("text=Remove profile");
        count++;
      }
      assert.ok(count > 20, `only ${count} cases`);
      assert.deepEqual(wrong, []);
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // A file from the picker fills the empty table and names the profile; a
    // second one, dropped on the table, becomes a new profile; the tool's
    // CSV reads back to the same totals.
    async wb_file(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      await open_file(page, navmat_file);
      await page.waitForFunction(() => document.getElementById("wb-name").value === "navmat_p9492");
      assert.equal(
        await results_row(page, 1),
        "1. navmat_p9492|6.064 G|52.61 mm/s|0.1946 mm|1.168 mm",
      );
      const tool_csv = tool(["show", "--format", "csv", navmat_file]);
      await page.evaluate((text) => {
        const data = new DataTransfer();
        data.items.add(new File([text], "navmat-resolved.csv", { type: "text/csv" }));
        const drop = document.getElementById("wb-drop");
        drop.dispatchEvent(
          new DragEvent("dragover", { dataTransfer: data, bubbles: true, cancelable: true }),
        );
        drop.dispatchEvent(
          new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }),
        );
      }, tool_csv);
      await page.waitForFunction(
        () => document.querySelectorAll("#wb-results tbody tr").length === 2,
      );
      assert.equal(
        await results_row(page, 2),
        "2. navmat-resolved|6.064 G|52.61 mm/s|0.1946 mm|1.168 mm",
      );
      // Save CSV writes a file that tolvamere-profile reads to the same totals.
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        page.click("#wb-save-csv"),
      ]);
      const saved = fs.readFileSync(await download.path(), "utf8");
      assert.match(tool(["show", "-"], saved), /G rms\s+6\.064 G/);
      // The dense table: every 10 Hz from 20 to 2000 Hz, read by the tool.
      await page.fill("#wb-dense-step", "10");
      const [dense] = await Promise.all([
        page.waitForEvent("download"),
        page.click("text=Save dense table"),
      ]);
      const dense_text = fs.readFileSync(await dense.path(), "utf8");
      assert.equal(dense_text.trim().split("\n").length, 1 + 199);
      assert.match(tool(["show", "-"], dense_text), /Frequency/);
      await page.fill("#wb-dense-step", "0.000001");
      await page.click("text=Save dense table");
      await settle(page);
      assert.match(await page.textContent("#wb-tools-message"), /more than 1000000 rows/);
      // A cell that no line of a file can hold is named, and nothing is saved.
      await page.fill(cell(1, 1), "0,04");
      await page.click("#wb-save-csv");
      await settle(page);
      assert.match(
        await page.textContent("#wb-tools-message"),
        /^Not saved: row 2: the level holds a comma, which a line of a profile file cannot/,
      );
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // NAVMAT and a qualification level 6 dB down: their maximum crosses twice,
    // at the tool's frequencies to the last digit; the crossings are ringed on
    // the chart and each segment names its governing profile. Then tolerance
    // lines around NAVMAT and a check of the measured profile against them.
    async wb_envelope(browser) {
      const session = await open_workbench(browser, {
        ...clipboard,
        viewport: { width: 1280, height: 1500 },
      });
      const { page } = session;
      await open_file(page, navmat_file);
      await page.waitForFunction(() => document.getElementById("wb-name").value === "navmat_p9492");
      await paste_profile(page, qualification, "Qualification");
      await page.selectOption("#wb-scale-mode", "db");
      await page.fill("#wb-scale-value", "-6");
      await page.click("text=Scale as a new profile");
      await settle(page);
      assert.equal(await page.inputValue("#wb-name"), "Qualification -6 dB");
      await page.check("#wb-member-0");
      // One profile ticked: what to do next, not in an error's colours.
      assert.equal(await page.getAttribute("#wb-envelope-summary", "class"), "");
      await page.check("#wb-member-2");
      const { envelope } = await answers(page);
      assert.equal(envelope.ok, true, envelope.message);
      // The tool on the same two files: NAVMAT and the scaled level as the
      // page saves it.
      const [saved] = await Promise.all([
        page.waitForEvent("download"),
        page.click("#wb-save-csv"),
      ]);
      const scaled_file = await saved.path();
      envelope_against_tool(envelope, [navmat_file, scaled_file], "max");
      const crossings = envelope.crossings.map((c) => c.frequency);
      // 30.951142485821313 and 1837.2954248161528 Hz by a 40-digit solution
      // of the two power laws.
      assert.deepEqual(crossings, ["30.95", "1837"]);
      assert.equal(await page.locator("#wb-chart circle.envelope-crossing").count(), 2);
      await page.click("#wb-envelope-details summary");
      await page.waitForSelector("#wb-envelope-table tbody tr");
      const governing = await page.$$eval("#wb-envelope-table tbody tr", (trs) =>
        trs.map((tr) => tr.lastElementChild.textContent),
      );
      assert.deepEqual(governing, [
        "1. navmat_p9492",
        "3. Qualification -6 dB",
        "3. Qualification -6 dB",
        "3. Qualification -6 dB",
        "1. navmat_p9492",
        "",
      ]);
      await page.selectOption("#wb-envelope-side", "min");
      envelope_against_tool((await answers(page)).envelope, [navmat_file, scaled_file], "min");

      // Tolerance lines: dashed, and the check's exits as the tool finds them.
      await open_file(page, measured_file);
      await page.selectOption("#wb-reference", "0");
      await page.fill("#wb-above", "3");
      await page.fill("#wb-below", "3");
      await page.selectOption("#wb-checked", "3");
      await settle(page);
      const dashes = await page.$$eval('#wb-chart path[data-role="tolerance"]', (paths) =>
        paths.map((p) => p.getAttribute("stroke-dasharray")),
      );
      assert.deepEqual(dashes, ["7 3", "2 2"]);
      const check = JSON.parse(
        tool([
          "--format",
          "json",
          "check",
          "--above",
          "3",
          "--below",
          "3",
          navmat_file,
          measured_file,
        ]),
      );
      const page_exits = (await answers(page)).tolerance.check.exits;
      assert.deepEqual(
        page_exits.map((e) => e.side),
        check.exits.map((e) => e.side),
      );
      page_exits.forEach((e, i) => {
        for (const end of ["from", "to"]) {
          const off = Math.abs(Number(e[end].exact) - check.exits[i][end]) / check.exits[i][end];
          assert.ok(
            off <= 1e-13,
            `exit ${i + 1} ${end}: ${e[end].exact}, the tool ${check.exits[i][end]}`,
          );
        }
      });
      assert.deepEqual(
        await page.$$eval("#wb-exits li", (lis) => lis.map((li) => li.textContent)),
        ["Above from 20 to 29.97 Hz", "Below from 340.5 to 585.7 Hz"],
      );
      assert.equal(await page.locator("#wb-chart rect.exit").count(), 2);
      if (process.env.TOLVAMERE_SHOTS) {
        await page.screenshot({
          path: path.join(process.env.TOLVAMERE_SHOTS, "workbench-desktop.png"),
          fullPage: true,
        });
      }
      // The saved figure holds the legend and totals, inside its box.
      const [figure] = await Promise.all([
        page.waitForEvent("download"),
        page.click("text=Save chart as SVG"),
      ]);
      const svg = fs.readFileSync(await figure.path(), "utf8");
      // One legend, in the header: every drawn thing named once, with the
      // totals; the check's outcome a range a row; the title the drawn
      // profiles' names.
      const rows = [...svg.matchAll(/<text [^>]*>([^<]*)<\/text>/g)].map((m) => m[1]);
      const legend = [...svg.matchAll(/<text [^>]*class="legend"[^>]*>([^<]*)<\/text>/g)].map(
        (m) => m[1],
      );
      assert.deepEqual(
        legend.filter((text) => /^(\d\. |Envelope|Above the|Below the)/.test(text)),
        [
          /^1\. navmat_p9492: /,
          /^2\. Qualification: /,
          /^3\. Qualification -6 dB: /,
          /^4\. measured: /,
          /^Envelope \(minimum\): /,
          /^1\. navmat_p9492 \+3 dB$/,
          /^1\. navmat_p9492 −3 dB$/,
          /^Above the tolerance lines$/,
          /^Below the tolerance lines$/,
        ].map((pattern) => legend.find((text) => pattern.test(text))),
      );
      // Each profile's totals as the results table gives them, velocity and
      // displacement named rms.
      const legend_text = legend.join(" ");
      for (let row = 1; row <= 5; row++) {
        const [name, grms, velocity, displacement] = (await results_row(page, row)).split("|");
        const label = name === "Envelope" ? "Envelope (minimum)" : name;
        const said = `${label}: ${grms} rms, ${velocity} rms, ${displacement} rms,`;
        assert.ok(legend_text.includes(said), `${said} in ${legend_text}`);
      }
      assert.match(
        legend_text,
        /^1\. navmat_p9492: 6\.064 G rms, 52\.61 mm\/s rms, 0\.1946 mm rms/,
      );
      const title = [...svg.matchAll(/<text [^>]*font-size="16"[^>]*>([^<]*)<\/text>/g)];
      assert.equal(
        title.map((m) => m[1]).join(" "),
        "navmat_p9492, Qualification, Qualification -6 dB, measured",
      );
      const outcome = rows.indexOf("4. measured leaves the lines (checked from 20 to 2000 Hz):");
      assert.deepEqual(rows.slice(outcome + 1, outcome + 3), [
        "Above from 20 to 29.97 Hz",
        "Below from 340.5 to 585.7 Hz",
      ]);
      const outside = await texts_outside(page, svg);
      assert.deepEqual(outside.found, [], "texts outside the saved figure");
      // A title typed for the report.
      await page.fill("#wb-title", "Random vibration, qualification & measured");
      const [titled] = await Promise.all([
        page.waitForEvent("download"),
        page.click("text=Save chart as SVG"),
      ]);
      assert.match(
        fs.readFileSync(await titled.path(), "utf8"),
        /font-weight="600">Random vibration, qualification &amp; measured</,
      );
      // The envelope as a profile file: the tool's envelope of the same two
      // files, breakpoint by breakpoint; added as a profile, it comes fifth,
      // named as the chart names it, its rows the file's.
      const [saved_envelope] = await Promise.all([
        page.waitForEvent("download"),
        page.click("text=Save envelope CSV"),
      ]);
      assert.equal(saved_envelope.suggestedFilename(), "envelope.csv");
      const [heading, ...lines] = fs
        .readFileSync(await saved_envelope.path(), "utf8")
        .trimEnd()
        .split("\n");
      assert.equal(heading, "Frequency (Hz),PSD (G^2/Hz)");
      const cells = lines.map((line) => line.split(","));
      envelope_against_tool(
        { frequencies: cells.map((c) => Number(c[0])), levels: cells.map((c) => Number(c[1])) },
        [navmat_file, scaled_file],
        "min",
      );
      await page.click("text=Add envelope as a profile");
      await page.waitForFunction(() => tolvamere_test.workbench.state().profiles.length === 5);
      await settle(page);
      assert.deepEqual(await page.evaluate(() => tolvamere_test.workbench.state().profiles[4]), {
        name: "Envelope (minimum)",
        kind: "psd",
        rows: cells.map((c) => [...c, ""]),
      });
      assert.equal(await page.inputValue("#wb-name"), "Envelope (minimum)");
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // A full workbench: New profile, and a file opened on a table with rows,
    // are refused with why, and change nothing; Remove profile makes room
    // for the next, which clears the message.
    async wb_full(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      const count = () => page.evaluate(() => tolvamere_test.workbench.state().profiles.length);
      // One empty profile to start with, and eleven more.
      const added = await page.evaluate(() =>
        Array.from({ length: 11 }, (_, i) =>
          tolvamere_test.workbench.add_profile(`Level ${i + 2}`, "psd", [
            ["20", "0.01", ""],
            ["2000", "0.01", ""],
          ]),
        ),
      );
      assert.deepEqual(added, Array(11).fill(true));
      assert.equal(await page.textContent("#wb-tools-message"), "");
      await page.click("text=New profile");
      assert.equal(
        await page.textContent("#wb-tools-message"),
        "The workbench holds at most 12 profiles; remove one first.",
      );
      assert.equal(await page.evaluate(() => tolvamere_test.workbench.add_profile("More")), false);
      await open_file(page, navmat_file);
      await settle(page);
      assert.equal(await count(), 12);
      assert.equal(await page.inputValue("#wb-name"), "Level 12");
      assert.equal(await page.textContent("#wb-table-message"), "");
      await page.click("text=Remove profile");
      await page.click("text=New profile");
      await settle(page);
      assert.equal(await count(), 12);
      assert.equal(await page.inputValue("#wb-name"), "Profile 12");
      assert.equal(await page.textContent("#wb-tools-message"), "");
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // The work comes back after a reload, from the address alone.
    async wb_reload(browser) {
      const session = await open_workbench(browser, clipboard);
      const { page } = session;
      await open_file(page, navmat_file);
      await page.waitForFunction(() => document.getElementById("wb-name").value === "navmat_p9492");
      await paste_profile(page, qualification, "Qualification, ±6 dB/octave");
      await page.check("#wb-member-0");
      await page.check("#wb-member-1");
      await page.selectOption("#wb-reference", "1");
      await page.fill("#wb-above", "1.5");
      await page.selectOption("#wb-units", "imperial");
      await page.fill("#wb-title", "Qualification & NAVMAT, Z axis");
      await page.waitForFunction(() => location.hash.startsWith("#work="));
      await page.waitForTimeout(400);
      const before = {
        state: await page.evaluate(() => tolvamere_test.workbench.state()),
        results: await page.textContent("#wb-results"),
        envelope: await page.textContent("#wb-envelope"),
      };
      await page.reload();
      await page.waitForFunction(() => tolvamere_test.workbench);
      await page.evaluate(() => tolvamere_test.workbench.ready);
      const after = {
        state: await page.evaluate(() => tolvamere_test.workbench.state()),
        results: await page.textContent("#wb-results"),
        envelope: await page.textContent("#wb-envelope"),
      };
      assert.deepEqual(after, before);
      assert.equal(await page.inputValue("#wb-name"), "Qualification, ±6 dB/octave");
      assert.equal(await page.inputValue("#wb-title"), "Qualification & NAVMAT, Z axis");
      assert.equal(await page.isHidden("#wb-link-message"), true);
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // A damaged or hand-edited link: a clear message and an empty workbench,
    // and the link left as it was until the work changes.
    async wb_damaged(browser) {
      const valid =
        "work=" + Buffer.from(JSON.stringify({ v: 1, profiles: [] })).toString("base64url");
      for (const hash of ["work=bm90IGpzb24", "work=%%%", valid]) {
        const session = await open_workbench(browser, {}, hash);
        const { page } = session;
        const message = await page.textContent("#wb-link-message");
        assert.match(
          message,
          /^The link's saved workbench is damaged \(.+\), so the workbench starts empty\.$/,
        );
        assert.equal(await page.isVisible("#wb-link-message"), true);
        const state = await page.evaluate(() => tolvamere_test.workbench.state());
        assert.equal(state.profiles.length, 1);
        assert.deepEqual(state.profiles[0].rows, [
          ["", "", ""],
          ["", "", ""],
        ]);
        assert.equal(await results_row(page, 1), "1. Profile 1|no rows yet|||");
        await page.waitForTimeout(500);
        assert.equal(await page.evaluate(() => location.hash), `#${hash}`);
        assert.deepEqual(session.errors, []);
        await session.close();
      }
    },

    // After a joined two-line result, "Open as a profile" puts its three
    // breakpoints in the workbench, with the calculator's G rms.
    async wb_open_as_profile(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      await type_at_prompts(session, ["2", "20 0.01", "100 0.01", "200 0.02", "1000 0.1"]);
      await session.written(key_prompt);
      await page.click("text=Open as a profile");
      const rows = await page.evaluate(() => tolvamere_test.workbench.state().profiles[1].rows);
      // The crossing as the calculator computed it, every digit (100 within
      // an ulp).
      const crossing = await page.evaluate(
        () => tolvamere_test.record().profile.breakpoints[1].frequency.exact,
      );
      assert.ok(Math.abs(Number(crossing) - 100) <= 2e-14, crossing);
      assert.deepEqual(rows, [
        ["20", "0.01", ""],
        [crossing, "0.01", ""],
        ["1000", "0.1", ""],
      ]);
      assert.equal(
        (await results_row(page, 2)).split("|").slice(0, 2).join("|"),
        "2. Two-line profile|7.092 G",
      );
      // The calculator's run ends; the workbench goes on working.
      await page.locator("#terminal textarea").focus();
      await page.keyboard.press("x");
      await page.waitForSelector("#status:not([hidden])");
      await page.fill(cell(2, 1), "0.2");
      await settle(page);
      assert.match(await results_row(page, 2), /^2\. Two-line profile\|\d/);
      assert.notEqual((await results_row(page, 2)).split("|")[1], "7.092 G");
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // The workbench by keyboard alone: the skip link, a visible focus at
    // every stop, a specification typed, a row added and removed, an
    // envelope ticked.
    async wb_keyboard(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      const focus = () =>
        page.evaluate(() => {
          const e = document.activeElement;
          const style = getComputedStyle(e);
          return {
            id: e.id || e.getAttribute("aria-label") || e.textContent,
            outline: style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2,
          };
        });
      await page.keyboard.press("Shift+Tab");
      assert.equal((await focus()).id, "skip-workbench");
      await page.keyboard.press("Enter");
      assert.equal((await focus()).id, "workbench");
      const stops = [];
      for (let i = 0; i < 6; i++) {
        await page.keyboard.press("Tab");
        stops.push(await focus());
      }
      assert.deepEqual(
        stops.map((s) => s.id),
        ["wb-pick", "New profile", "Remove profile", "wb-name", "wb-kind", "Row 1, frequency (Hz)"],
      );
      assert.ok(
        stops.every((s) => s.outline),
        `focus not visible: ${JSON.stringify(stops)}`,
      );
      await page.keyboard.type("20");
      await page.keyboard.press("Tab");
      await page.keyboard.type("0.026");
      await page.keyboard.press("Tab");
      // Past the slope, Tab goes on to the next row, not to a Remove button.
      await page.keyboard.press("Tab");
      assert.equal((await focus()).id, "Row 2, frequency (Hz)");
      await page.keyboard.press("Tab");
      await page.keyboard.type("0.16");
      await page.keyboard.press("Tab");
      await page.keyboard.type("+6");
      assert.equal((await focus()).id, "Row 2, slope (dB/octave)");
      // Tab on out of the table to Add row, and Enter.
      while ((await focus()).id !== "Add row") await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
      assert.equal((await focus()).id, "Row 3, frequency (Hz)");
      await page.keyboard.type("800");
      await page.keyboard.press("Tab");
      await page.keyboard.type("0.16");
      const state = await page.evaluate(() => tolvamere_test.workbench.state().profiles[0].rows);
      assert.deepEqual(state, [
        ["20", "0.026", ""],
        ["", "0.16", "+6"],
        ["800", "0.16", ""],
      ]);
      await settle(page);
      assert.equal(await page.getAttribute(cell(1, 0), "placeholder"), "49.77");
      // Remove row 3 by keyboard: the focus stays in the table, in its column.
      await page.keyboard.press("Control+Delete");
      await settle(page);
      assert.equal(await page.locator("#wb-table tbody tr[data-row]").count(), 2);
      assert.equal((await focus()).id, "Row 2, level (G²/Hz)");
      // The row's button removes it by pointer.
      await page.click('button[aria-label="Remove row 1"]');
      await settle(page);
      assert.deepEqual(
        await page.evaluate(() => tolvamere_test.workbench.state().profiles[0].rows),
        [["", "0.16", "+6"]],
      );
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // axe-core finds no WCAG 2.1 A or AA violation with profiles, worked-out
    // values and a warning; with an envelope, tolerance lines and a check;
    // and on a phone with a damaged link.
    async wb_accessibility(browser) {
      const check = no_axe_violations;
      const session = await open_workbench(browser, clipboard);
      const { page } = session;
      await open_file(page, navmat_file);
      await page.waitForFunction(() => document.getElementById("wb-name").value === "navmat_p9492");
      await paste_profile(page, "20,0.026\n45,0.16,+6\n800,0.16\n2000,,-6\n", "Warned");
      await page.waitForSelector("#wb-table tr.wb-message-row");
      await check(page, "with profiles, worked-out values and a warning");
      await open_file(page, measured_file);
      await page.check("#wb-member-0");
      await page.check("#wb-member-2");
      await page.selectOption("#wb-reference", "0");
      await page.selectOption("#wb-checked", "2");
      await page.waitForSelector("#wb-exits");
      await check(page, "with an envelope, tolerance lines and a check");
      await session.close();
      const phone = await open_workbench(
        browser,
        { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true },
        "work=damaged",
      );
      await check(phone.page, "on a phone with a damaged link");
      assert.deepEqual([...session.errors, ...phone.errors], []);
      await phone.close();
    },

    // The phone's view of an envelope with tolerance lines: the figure fits
    // the screen (a screenshot for the eye when TOLVAMERE_SHOTS is set).
    async wb_phone(browser) {
      const session = await open_workbench(browser, {
        viewport: { width: 390, height: 844 },
        isMobile: true,
        hasTouch: true,
      });
      const { page } = session;
      await open_file(page, navmat_file);
      await page.waitForFunction(() => document.getElementById("wb-name").value === "navmat_p9492");
      await page.click("text=New profile");
      await open_file(page, measured_file);
      await page.check("#wb-member-0");
      await page.check("#wb-member-1");
      await page.selectOption("#wb-reference", "0");
      await page.selectOption("#wb-checked", "1");
      // Every column of the breakpoint table and of the results in reach,
      // scrolled into its box; while a box hides some, a cue says so and
      // shades the side where they lie.
      for (const [table, box] of [
        ["#wb-table", "#wb-drop"],
        ["#wb-results", "#wb-results"],
      ]) {
        const frame = `.scroll-frame:has(${table})`;
        const cue = () =>
          page.$eval(frame, (f) => ({
            shown: f.querySelector(".scroll-cue").checkVisibility(),
            text: f.querySelector(".scroll-cue").textContent,
            sides: ["more-left", "more-right"].filter((c) => f.classList.contains(c)),
          }));
        assert.deepEqual(await cue(), {
          shown: true,
          text: "More columns: scroll sideways →",
          sides: ["more-right"],
        });
        const headings = await page.$$(`${table} thead th`);
        assert.ok(headings.length >= 5, table);
        for (const heading of headings) {
          const seen = await heading.evaluate((th, box) => {
            th.scrollIntoView({ block: "nearest", inline: "nearest" });
            const at = th.getBoundingClientRect();
            const within = th.closest(box === "#wb-results" ? ".wb-scroll" : box);
            const room = within.getBoundingClientRect();
            return {
              text: th.textContent,
              inside: at.left >= room.left - 1 && at.right <= room.right + 1 && at.right <= 390,
            };
          }, box);
          assert.ok(seen.inside, `${table}: "${seen.text}" out of reach`);
        }
        // Scrolled to its end: the cue on the left alone.
        await page.$eval(frame, (f) => {
          f.firstElementChild.scrollLeft = f.firstElementChild.scrollWidth;
        });
        await page.waitForFunction(
          (f) => !document.querySelector(f).classList.contains("more-right"),
          frame,
        );
        assert.deepEqual((await cue()).sides, ["more-left"]);
      }
      // The results' last column, peak-to-peak, readable.
      assert.match(await results_row(page, 1), /\|1\.168 mm$/);
      const box = await page.$eval("#wb-chart svg", (svg) => svg.getBoundingClientRect().right);
      assert.ok(box <= 390, `the chart reaches ${box} px on a 390 px screen`);
      const wide = await page.evaluate(() => document.documentElement.scrollWidth);
      assert.ok(wide <= 390, `the page scrolls sideways to ${wide} px`);
      // The narrow drawing saved as a figure: every text inside it.
      const [figure] = await Promise.all([
        page.waitForEvent("download"),
        page.click("text=Save chart as SVG"),
      ]);
      const saved = fs.readFileSync(await figure.path(), "utf8");
      const outside = await texts_outside(page, saved);
      assert.deepEqual(outside.found, [], "texts outside the saved figure");
      assert.ok(outside.count > 10, `only ${outside.count} texts`);
      if (process.env.TOLVAMERE_SHOTS) {
        await page.locator("#wb-chart").screenshot({
          path: path.join(process.env.TOLVAMERE_SHOTS, "workbench-phone.png"),
        });
      }
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // One cell of a 500-row profile edited, with an envelope of 8 such
    // profiles: the time from the input event to the next frame, as the
    // median of 25 edits. Measured and printed, never asserted.
    async wb_edit_to_frame(browser) {
      const session = await open_workbench(browser, { viewport: { width: 1280, height: 1000 } });
      const { page } = session;
      const fragment = await page.evaluate(() => {
        const profiles = [];
        for (let p = 0; p < 8; p++) {
          const rows = [];
          for (let r = 0; r < 500; r++) {
            const f = 10 * Math.pow(1.012, r);
            const level = 0.01 * (1 + 0.5 * Math.sin(r / 7 + p)) * (1 + p / 10);
            rows.push([f.toPrecision(8), level.toPrecision(6), ""]);
          }
          profiles.push({ name: `Profile ${p + 1}`, kind: "psd", rows });
        }
        const state = {
          v: 1,
          profiles,
          chosen: 0,
          envelope: { side: "max", members: [0, 1, 2, 3, 4, 5, 6, 7] },
          tolerance: { reference: -1, checked: -1, above: "3", below: "3" },
          units: "metric",
          sigma: "3",
        };
        const bytes = new TextEncoder().encode(JSON.stringify(state));
        let binary = "";
        for (let i = 0; i < bytes.length; i += 8192) {
          binary += String.fromCharCode(...bytes.subarray(i, i + 8192));
        }
        return "work=" + btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
      });
      await session.close();
      const loaded = await open_workbench(
        browser,
        { viewport: { width: 1280, height: 1000 } },
        fragment,
      );
      loaded.page.on("console", (m) => console.log(m.text()));
      // Each edit starts just after a frame: its update is on screen at the
      // end of the next frame when the handler and the rendering fit in one.
      // The same for an input no handler listens to gives the floor: the
      // wait for the next frame alone.
      const edit_times = (selector) =>
        loaded.page.evaluate(async (selector) => {
          const input = document.querySelector(selector);
          const original = input.value;
          const edits = [];
          for (let i = 0; i < 25; i++) {
            await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
            input.value = i % 2 ? original : String(Number(original) * 1.5);
            const start = performance.now();
            input.dispatchEvent(new Event("input", { bubbles: true }));
            const handled = performance.now();
            const frame = await new Promise((resolve) =>
              requestAnimationFrame((at) => setTimeout(() => resolve([at, performance.now()]), 0)),
            );
            edits.push({
              to_frame: frame[1] - start,
              handler: handled - start,
              rendering: frame[1] - Math.max(frame[0], handled),
            });
          }
          return edits;
        }, selector);
      const times = await edit_times('#wb-table input[data-row="250"][data-column="1"]');
      const floor = await edit_times("#wb-dense-step");
      const answer = await answers(loaded.page);
      assert.equal(answer.envelope.ok, true, answer.envelope.message);
      assert.equal(answer.profiles.length, 8);
      const median = (key, of = times) => {
        const sorted = of.map((t) => t[key]).sort((a, b) => a - b);
        return `${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ms (${sorted[0].toFixed(1)} to ${sorted[sorted.length - 1].toFixed(1)})`;
      };
      console.log(
        `edit of one cell, 500 rows, envelope of 8 x 500, medians of ${times.length}: ` +
          `to the end of the frame that shows it ${median("to_frame")}; ` +
          `handler ${median("handler")}, rendering ${median("rendering")}; ` +
          `an input nothing listens to ${median("to_frame", floor)}`,
      );
      assert.deepEqual(loaded.errors, []);
      await loaded.close();
    },
  };
};
