// Where the workbench's work is kept, as pure functions: the saved form of the
// state, the link that carries it (#work=, base64url of its JSON) while it
// fits in a link that browsers and mail keep whole, else the link that names
// the browser's storage under a key (#stored=KEY), and reading either back
// with every field checked. work_storage.js does the keeping.

import { planning_defaults, profile_limit } from "./workbench_state.js";

// The fragment's markers and the saved form's version; a fragment without a
// marker is not the workbench's (it may be the skip link's #chart).
const fragment_key = "work=";
const stored_key = "stored=";
const version = 1;
// The longest fragment a link carries: 32 KB, which browsers, mail and chat
// keep whole.
export const link_limit = 32 * 1024;
// A key names one browser's stored work; it is made by new_key.
const key_pattern = /^[a-z0-9]{8,32}$/;

// base64url of UTF-8, so that a fragment holds any name or cell.
function to_base64url(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 8192) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 8192));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function from_base64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

// The state's saved form: JSON text of the fields a link or the storage keeps.
export function saved_text(state) {
  return JSON.stringify({
    v: version,
    profiles: state.profiles.map((p) => ({ name: p.name, kind: p.kind, rows: p.rows })),
    chosen: state.chosen,
    envelope: state.envelope,
    tolerance: state.tolerance,
    units: state.units,
    sigma: state.sigma,
    planning: state.planning,
    title: state.title,
  });
}

// saved_text's text in pieces, made a part of `part` rows at a time with
// `pause()` awaited between parts, so that a million rows never hold the page
// more than a few milliseconds at once: a list whose pieces, each made
// `piece(text)` as it is written (a Blob, for the storage), join to the text.
// Each profile's list of rows is taken when the making starts; a cell edited
// meanwhile may or may not be in the text, and the change that edited it has
// the state kept again.
export async function saved_text_in_parts(state, pause, part = 20000, piece = (text) => text) {
  const lists = state.profiles.map((p) => p.rows.slice());
  // The text with every profile's rows empty: in it, "rows":[] is each
  // profile's in turn, since a quotation mark inside a text is escaped.
  const pieces = saved_text({
    ...state,
    profiles: state.profiles.map((p) => ({ ...p, rows: [] })),
  }).split('"rows":[]');
  const made = [piece(`${pieces[0]}"rows":[`)];
  for (const [i, rows] of lists.entries()) {
    for (let r = 0; r < rows.length; r += part) {
      if (r > 0) await pause();
      const text = JSON.stringify(rows.slice(r, r + part)).slice(1, -1);
      made.push(piece(r > 0 ? `,${text}` : text));
    }
    made.push(piece(i + 1 < lists.length ? `]${pieces[i + 1]}"rows":[` : `]${pieces[i + 1]}`));
  }
  return made;
}

// The state as the URL fragment (without "#").
export const encode_fragment = (state) => fragment_key + to_base64url(saved_text(state));

// Where the saved form `text` goes: { link } with the fragment when it fits in
// link_limit, else { stored: true }.
export function place_of(text) {
  // base64 makes at least four characters of every three bytes, and UTF-8
  // at least a byte of every UTF-16 unit: a text this long never fits.
  if ((text.length * 4) / 3 > link_limit) return { stored: true };
  const link = fragment_key + to_base64url(text);
  return link.length <= link_limit ? { link } : { stored: true };
}

// A fresh key for stored work, from `random_bytes(n)` (a Uint8Array).
export function new_key(random_bytes) {
  const digits = "abcdefghijklmnopqrstuvwxyz0123456789";
  return [...random_bytes(16)].map((b) => digits[b % digits.length]).join("");
}

export const stored_fragment = (key) => stored_key + key;

// Texts of any length: the page takes names from file names and cells from
// any paste, and a link it writes must read back.
const is_text = (value) => typeof value === "string";
const is_index = (value, count, none_allowed) =>
  Number.isInteger(value) && value < count && (value >= 0 || (none_allowed && value === -1));
const same_keys = (object, keys) =>
  object !== null &&
  typeof object === "object" &&
  !Array.isArray(object) &&
  Object.keys(object).sort().join() === keys.slice().sort().join();

// What is wrong with a decoded state, or null when it is whole.
function damage(saved) {
  // Work saved before the planning panels has no planning fields, and
  // before the figure's title none for that.
  const keys = ["v", "profiles", "chosen", "envelope", "tolerance", "units", "sigma"];
  const own = typeof saved === "object" && saved !== null ? Object.keys(saved) : [];
  const later = ["planning", "title"].filter((key) => own.includes(key));
  if (!same_keys(saved, [...keys, ...later])) {
    return "its fields are not the workbench's";
  }
  if (saved.v !== version) {
    return typeof saved.v === "number"
      ? `it is version ${saved.v}, not ${version}`
      : "its version is not a number";
  }
  const { profiles } = saved;
  if (!Array.isArray(profiles) || profiles.length < 1 || profiles.length > profile_limit) {
    return `it does not hold 1 to ${profile_limit} profiles`;
  }
  for (const [i, p] of profiles.entries()) {
    const valid =
      same_keys(p, ["name", "kind", "rows"]) &&
      is_text(p.name) &&
      (p.kind === "psd" || p.kind === "srs") &&
      Array.isArray(p.rows) &&
      p.rows.every((row) => Array.isArray(row) && row.length === 3 && row.every((c) => is_text(c)));
    if (!valid) return `profile ${i + 1} is not a name, a kind and rows of three cells`;
  }
  const count = profiles.length;
  const { envelope, tolerance } = saved;
  if (!is_index(saved.chosen, count, false)) return "the chosen profile is not one of them";
  if (
    !same_keys(envelope, ["side", "members"]) ||
    (envelope.side !== "max" && envelope.side !== "min") ||
    !Array.isArray(envelope.members) ||
    !envelope.members.every((m) => is_index(m, count, false)) ||
    new Set(envelope.members).size !== envelope.members.length
  ) {
    return "its envelope settings are damaged";
  }
  if (
    !same_keys(tolerance, ["reference", "checked", "above", "below"]) ||
    !is_index(tolerance.reference, count, true) ||
    !is_index(tolerance.checked, count, true) ||
    !is_text(tolerance.above) ||
    !is_text(tolerance.below)
  ) {
    return "its tolerance settings are damaged";
  }
  if (saved.units !== "metric" && saved.units !== "imperial") return "its units are damaged";
  if (!is_text(saved.sigma)) return "its sigma multiple is damaged";
  if (saved.title !== undefined && !is_text(saved.title)) return "its figure title is damaged";
  if (saved.planning !== undefined) {
    const defaults = planning_defaults();
    const whole =
      same_keys(saved.planning, Object.keys(defaults)) &&
      Object.entries(defaults).every(
        ([panel, fields]) =>
          same_keys(saved.planning[panel], Object.keys(fields)) &&
          Object.values(saved.planning[panel]).every(is_text),
      );
    if (!whole) return "its planning settings are damaged";
  }
  return null;
}

// Reads a saved form (JSON text, or null when it could not be read as text);
// returns { state }, or { reason } saying what is wrong with it.
export function read_saved(text) {
  let saved = null;
  try {
    saved = text === null ? null : JSON.parse(text);
  } catch {
    saved = null;
  }
  const wrong = saved === null ? "it is not readable text of the workbench" : damage(saved);
  if (wrong !== null) return { reason: wrong };
  const state = { planning: planning_defaults(), title: "", ...saved };
  delete state.v;
  return { state };
}

const damaged = (what, reason) => ({
  error: `${what} is damaged (${reason}), so the workbench starts empty.`,
});

// Takes the URL fragment (without "#"); returns { state } for a link that
// carries the work, { key } for one that names stored work, { state: null }
// for any other fragment (or none), or { error } when it is the workbench's
// but damaged: then nothing of it is used.
export function decode_fragment(fragment) {
  if (fragment.startsWith(stored_key)) {
    const key = fragment.slice(stored_key.length);
    return key_pattern.test(key)
      ? { key }
      : damaged("The link's saved workbench", "its storage key is not one");
  }
  if (!fragment.startsWith(fragment_key)) return { state: null };
  const read = read_saved(from_base64url(fragment.slice(fragment_key.length)));
  return read.state ? read : damaged("The link's saved workbench", read.reason);
}

// The stored saved form `text` under `key`, read back as decode_fragment does.
export function decode_stored(text, key) {
  const read = read_saved(typeof text === "string" ? text : null);
  return read.state
    ? read
    : damaged(`The workbench kept in this browser as stored=${key}`, read.reason);
}
