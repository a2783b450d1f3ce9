// The workbench's work kept across a reload whatever its size, in headless
// Chromium: a 60,000-row measured profile (in the browser's storage, named by
// the link), seven profiles (none dropped), and a browser that refuses its
// storage, which the page says at once while the link keeps the last work.
// browser_test.cjs runs these groups with its page helpers.
"use strict";
/* global IDBObjectStore, DOMException */
const assert = require("assert/strict");
const fs = require("fs");
const os = require("os");
const path = require("path");

// A measured PSD of `count` rows, a file in a temporary folder.
function measured_file(count, name) {
  const lines = ["Frequency (Hz),PSD (G^2/Hz)"];
  for (let i = 0; i < count; i++) {
    const f = 10 * Math.pow(200, i / count);
    const level = 0.01 * (1.5 + Math.sin(i / 37)) * (1 + (i % 11) / 100);
    lines.push(`${f.toPrecision(9)},${level.toPrecision(6)}`);
  }
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "tolvamere-")), `${name}.csv`);
  fs.writeFileSync(file, `${lines.join("\n")}\n`);
  return file;
}

const kept_in_link =
  /^The work is kept in this page's link: a copy of the link brings all of it back, on any machine\./;
const kept_in_storage =
  /^Too large for a link, the work is kept in this browser's storage as stored=([a-z0-9]{16}), which the link names: the link brings it back in this browser only, and nothing elsewhere\./;

module.exports = function storage_groups({ open_page, no_axe_violations }) {
  async function open_workbench(browser, options) {
    const session = await open_page(browser, options);
    await session.page.waitForFunction(() => tolvamere_test.workbench);
    await session.page.evaluate(() => tolvamere_test.workbench.ready);
    return session;
  }

  // Opens `file` through the file picker and waits for its rows.
  async function open_file(page, file, rows) {
    const [chooser] = await Promise.all([
      page.waitForEvent("filechooser", { timeout: 20000 }),
      page.click("text=Open file…"),
    ]);
    await chooser.setFiles(file);
    await page.waitForFunction(
      (said) => document.getElementById("wb-table-message").textContent === said,
      `${rows} rows read from ${path.basename(file)}.`,
      { timeout: 120000 },
    );
  }

  // What a reload must bring back: the state, the results and where it is kept.
  const work = (page) =>
    page.evaluate(async () => {
      await tolvamere_test.workbench.computed();
      await tolvamere_test.workbench.kept();
      return {
        state: tolvamere_test.workbench.state(),
        results: document.getElementById("wb-results").textContent,
        kept: document.getElementById("wb-kept").textContent,
        hash: location.hash,
      };
    });

  async function reloaded(page) {
    await page.reload();
    await page.waitForFunction(() => tolvamere_test.workbench, null, { timeout: 120000 });
    await page.evaluate(() => tolvamere_test.workbench.ready);
    return work(page);
  }

  return {
    // 60,000 rows are kept in the storage under the key in the link, and
    // come back whole; the page says so, and that the link alone brings
    // nothing back elsewhere.
    async wb_storage_large(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      assert.match(await page.textContent("#wb-kept"), kept_in_link);
      // What the reading says, in turn, while it lasts.
      await page.evaluate(() => {
        globalThis.reading_said = [];
        const reading = document.getElementById("wb-reading");
        new MutationObserver(() => {
          const text = reading.hidden ? "(hidden)" : reading.firstChild.textContent;
          if (globalThis.reading_said.at(-1) !== text) globalThis.reading_said.push(text);
        }).observe(reading, { attributes: true, childList: true, subtree: true });
      });
      await open_file(page, measured_file(60000, "measured-60000"), 60000);
      await page.waitForSelector("#wb-reading", { state: "hidden" });
      assert.deepEqual(await page.evaluate(() => globalThis.reading_said), [
        "Reading measured-60000.csv…",
        "Splitting measured-60000.csv into rows…",
        "Resolving the rows of measured-60000.csv…",
        "(hidden)",
      ]);
      const before = await work(page);
      const [, key] = kept_in_storage.exec(before.kept) ?? [];
      assert.ok(key, before.kept);
      assert.equal(before.hash, `#stored=${key}`);
      assert.equal(before.state.profiles[0].rows.length, 60000);
      const after = await reloaded(page);
      assert.deepEqual(after, before);
      assert.equal(await page.isHidden("#wb-link-message"), true);
      await no_axe_violations(page, "with the work in the storage");

      // The same link in a browser without that storage brings back nothing,
      // and says why.
      const elsewhere = await open_page(browser);
      await elsewhere.page.evaluate((h) => {
        location.hash = h;
        location.reload();
      }, before.hash);
      await elsewhere.page.waitForFunction(() => tolvamere_test.workbench);
      await elsewhere.page.evaluate(() => tolvamere_test.workbench.ready);
      assert.match(
        await elsewhere.page.textContent("#wb-link-message"),
        new RegExp(
          `^The link names work kept in a browser's storage \\(stored=${key}\\), which this browser does not hold: .+ The workbench starts empty\\.$`,
        ),
      );
      assert.equal(
        (await elsewhere.page.evaluate(() => tolvamere_test.workbench.state())).profiles.length,
        1,
      );
      assert.deepEqual(session.errors, []);
      assert.deepEqual(elsewhere.errors, []);
      await elsewhere.close();
      await session.close();
    },

    // Seven profiles, each a file, the first ones in the link and then, past
    // 32 KB, in the storage: a reload brings back all seven.
    async wb_storage_profiles(browser) {
      const session = await open_workbench(browser);
      const { page } = session;
      for (let p = 1; p <= 7; p++) {
        await open_file(page, measured_file(300, `axis-${p}`), 300);
        const now = await work(page);
        assert.equal(now.state.profiles.length, p);
        // 300 rows are some 12 KB in a link: the first profile fits, seven do
        // not.
        if (p === 1 || p === 7) {
          assert.match(now.hash, p === 1 ? /^#work=/ : /^#stored=/, `after profile ${p}`);
          assert.match(now.kept, p === 1 ? kept_in_link : kept_in_storage, `after profile ${p}`);
        }
      }
      const before = await work(page);
      const after = await reloaded(page);
      assert.deepEqual(after, before);
      assert.deepEqual(
        after.state.profiles.map((p) => `${p.name}: ${p.rows.length}`),
        [1, 2, 3, 4, 5, 6, 7].map((p) => `axis-${p}: 300`),
      );
      assert.deepEqual(session.errors, []);
      await session.close();
    },

    // A browser whose storage is full, and one that offers none: the page
    // says so at once, and the link still brings back the work as it was
    // last kept.
    async wb_storage_refused(browser) {
      const cases = [
        [
          "full",
          () => {
            IDBObjectStore.prototype.put = () => {
              throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
            };
          },
          /^The browser refused to keep the work \(its storage is full\): the latest changes are kept nowhere, and a reload brings back the work as last kept\./,
        ],
        [
          "none",
          () => Object.defineProperty(globalThis, "indexedDB", { get: () => undefined }),
          /^The browser refused to keep the work \(it offers no storage to the page\)/,
        ],
      ];
      for (const [name, refuse, refusal] of cases) {
        const session = await open_page(browser);
        const { page } = session;
        await page.addInitScript(refuse);
        await page.reload();
        await page.waitForFunction(() => tolvamere_test.workbench);
        await page.evaluate(() => tolvamere_test.workbench.ready);
        if (name === "none") {
          // Said before any work is at stake.
          assert.match(
            await page.textContent("#wb-kept"),
            / The browser refuses the page its storage \(it offers no storage to the page\): work too large for a link cannot be kept\.$/,
          );
        }
        await open_file(page, measured_file(200, "small"), 200);
        const small = await work(page);
        assert.match(small.hash, /^#work=/, name);
        assert.equal(await page.isHidden("#wb-link-message"), true, name);

        await open_file(page, measured_file(5000, "large"), 5000);
        await page.evaluate(() => tolvamere_test.workbench.kept());
        assert.match(await page.textContent("#wb-link-message"), refusal, name);
        assert.equal(await page.isVisible("#wb-link-message"), true, name);
        assert.equal(await page.evaluate(() => location.hash), small.hash, name);
        // Leaving the page, the browser asks first; then the work that is
        // kept comes back.
        const asked = [];
        page.once("dialog", (dialog) => {
          asked.push(dialog.type());
          dialog.accept();
        });
        const after = await reloaded(page);
        assert.deepEqual(asked, ["beforeunload"], name);
        assert.deepEqual(after.state, small.state, name);
        assert.deepEqual(session.errors, [], name);
        await session.close();
      }
    },
  };
};
