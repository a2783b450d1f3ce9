// Keeps the workbench's work: in the page's link (#work=) while it fits, else
// in the browser's own storage (IndexedDB) under a key that the link names
// (#stored=KEY). The page says which of the two holds the work and what a
// copied link brings back elsewhere, and says at once when the browser
// refuses to keep it: the address then still names the work as last kept.

import {
  decode_fragment,
  decode_stored,
  new_key,
  place_of,
  saved_text,
  saved_text_in_parts,
  stored_fragment,
} from "./work_link.js";

const database_name = "tolvamere-workbench";
const store_name = "work";
// The work is kept once the typing pauses this long (ms).
const pause = 300;

const said = {
  link: "The work is kept in this page's link: a copy of the link brings all of it back, on any machine.",
  stored: (key) =>
    `Too large for a link, the work is kept in this browser's storage as stored=${key}, which the link names: ` +
    "the link brings it back in this browser only, and nothing elsewhere. To move the work, save the profiles as CSV files.",
  no_storage: (reason) =>
    ` The browser refuses the page its storage (${reason}): work too large for a link cannot be kept.`,
  refused: (reason) =>
    `The browser refused to keep the work (${reason}): the latest changes are kept nowhere, and a reload brings back the work as last kept. ` +
    "Free the browser's storage, or save the profiles as CSV files, before closing the page.",
  missing: (key) =>
    `The link names work kept in a browser's storage (stored=${key}), which this browser does not hold: ` +
    "it was kept in another browser or on another machine, or the storage was cleared. The workbench starts empty.",
  unopened: (key, reason) =>
    `The link names work kept in this browser's storage (stored=${key}), which the browser does not open (${reason}). The workbench starts empty.`,
};

// What a refusal says of itself, in words.
function reason_of(error) {
  if (error?.name === "QuotaExceededError") return "its storage is full";
  if (error?.name === "no storage") return "it offers no storage to the page";
  return `its storage fails: ${error?.name ?? "no reason given"}${error?.message ? `, ${error.message}` : ""}`;
}

// The page's database, opened once; a failed open is tried again next time.
function database(view) {
  let opened = null;
  return () => {
    if (opened) return opened;
    opened = new Promise((resolve, reject) => {
      const factory = view.indexedDB;
      if (!factory) {
        reject({ name: "no storage" });
        return;
      }
      const request = factory.open(database_name, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(store_name);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject({ name: "blocked", message: "another tab holds it" });
    });
    opened.catch(() => (opened = null));
    return opened;
  };
}

// One request in a transaction on the store, as a promise of its result once
// the transaction is complete (a put is kept only then).
function transact(db, mode, act) {
  return new Promise((resolve, reject) => {
    let result;
    try {
      const transaction = db.transaction(store_name, mode);
      const request = act(transaction.objectStore(store_name));
      request.onsuccess = () => (result = request.result);
      transaction.oncomplete = () => resolve(result);
      transaction.onerror = () => reject(transaction.error ?? request.error);
      transaction.onabort = () => reject(transaction.error ?? request.error);
    } catch (error) {
      reject(error);
    }
  });
}

// keep_work(view) -> { element, restore(), changed(state), kept() }.
// element holds the messages, for the panel to place. restore() reads the
// work the address names and resolves to a state, or null for an empty
// workbench (the reason shown). changed(state) keeps the state once the
// typing pauses, and at once when the page is left. kept() resolves when
// every change so far has been kept or refused.
export function keep_work(view) {
  const document = view.document;
  const alert = document.createElement("p");
  alert.id = "wb-link-message";
  alert.className = "wb-alert";
  alert.setAttribute("role", "alert");
  alert.hidden = true;
  const where = document.createElement("p");
  where.id = "wb-kept";
  where.className = "wb-note";
  where.setAttribute("role", "status");
  const element = document.createElement("div");
  element.append(alert, where);

  const open = database(view);
  // The key of the stored work this page keeps, once it has one.
  let key = null;
  let where_said = said.link;
  let storage_note = "";
  // Whether the alert shows a refusal, which a later success takes back.
  let refusal_shown = false;

  function show_where(text) {
    where_said = text;
    where.textContent = where_said + storage_note;
  }
  function show_alert(text, refusal) {
    alert.textContent = text;
    alert.hidden = false;
    refusal_shown = refusal;
  }
  // Said at once, before any work is at stake.
  open().catch((error) => {
    storage_note = said.no_storage(reason_of(error));
    show_where(where_said);
  });

  async function restore() {
    const saved = decode_fragment(view.location.hash.replace(/^#/, ""));
    if (saved.error) {
      show_alert(saved.error, false);
      show_where(said.link);
      return null;
    }
    if (!saved.key) {
      show_where(said.link);
      return saved.state;
    }
    let text;
    try {
      text = await transact(await open(), "readonly", (store) => store.get(saved.key));
      // Long work is kept as a Blob, shorter as its text.
      if (text instanceof view.Blob) text = await text.text();
    } catch (error) {
      show_alert(said.unopened(saved.key, reason_of(error)), false);
      show_where(said.link);
      return null;
    }
    if (text === undefined) {
      show_alert(said.missing(saved.key), false);
      show_where(said.link);
      return null;
    }
    const stored = decode_stored(text, saved.key);
    if (stored.error) {
      show_alert(stored.error, false);
      show_where(said.link);
      return null;
    }
    key = saved.key;
    show_where(said.stored(key));
    return stored.state;
  }

  // One keeping at a time, of the latest state; a change during one is kept
  // after it.
  let latest = null;
  let timer = null;
  let running = null;
  let again = false;

  // A task between the parts of a long text: the page takes keys meanwhile.
  const pause_task = () => new Promise((resolve) => setTimeout(resolve, 0));
  // Work of up to this many rows is written at once, in a few milliseconds,
  // so that a link is in the address before the page is left.
  const at_once = 20000;

  // Whether a keeping is under way: the link is written at once, the
  // storage over some tasks.
  let writing = false;
  function kept_in(fragment, where_now) {
    view.history.replaceState(null, "", `#${fragment}`);
    show_where(where_now);
    if (refusal_shown) {
      alert.hidden = true;
      refusal_shown = false;
    }
  }

  async function keep() {
    writing = true;
    const rows = latest.profiles.reduce((sum, p) => sum + p.rows.length, 0);
    // Longer work never fits in a link (each row takes some ten characters),
    // and is kept as a Blob made a part at a time: the storage then copies
    // its text away from the page, where a text of many megabytes would be
    // copied in one task.
    let kept;
    if (rows <= at_once) {
      kept = saved_text(latest);
      const place = place_of(kept);
      if (place.link) {
        kept_in(place.link, said.link);
        writing = false;
        return;
      }
    } else {
      kept = new view.Blob(
        await saved_text_in_parts(latest, pause_task, undefined, (text) => new view.Blob([text])),
        { type: "application/json" },
      );
    }
    key ??= new_key((n) => view.crypto.getRandomValues(new Uint8Array(n)));
    try {
      const db = await open();
      await transact(db, "readwrite", (store) => store.put(kept, key));
      kept_in(stored_fragment(key), said.stored(key));
    } catch (error) {
      show_alert(said.refused(reason_of(error)), true);
    }
    writing = false;
  }

  function start() {
    timer = null;
    if (running) {
      again = true;
      return running;
    }
    running = keep().finally(() => {
      running = null;
      if (again) {
        again = false;
        start();
      }
    });
    return running;
  }

  function changed(state) {
    latest = state;
    clearTimeout(timer);
    timer = setTimeout(start, pause);
  }

  // Leaving the page keeps a pending change at once: the link synchronously,
  // the storage as far as the browser lets its transaction run.
  const flush = () => {
    if (timer !== null) {
      clearTimeout(timer);
      start();
    }
  };
  view.addEventListener("pagehide", flush);
  // Work not yet kept, or refused, makes the browser ask before the page
  // goes.
  view.addEventListener("beforeunload", (event) => {
    flush();
    if (writing || refusal_shown) event.preventDefault();
  });
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flush();
  });

  async function kept() {
    while (timer !== null || running) {
      if (timer !== null) flush();
      await running;
    }
  }

  return { element, restore, changed, kept };
}
