// The workbench's state as plain data, and the pure work on it: rows put
// into a table, a profile's file, and the state written into the page's URL
// fragment and read back from it. Every cell is kept as typed (text): the
// C++ splits blocks and files into cells and reads the numbers.

// At most this many profiles, each with its own colour and line style.
export const profile_limit = 12;
// A row has a frequency, a level and a slope in dB/octave.
export const columns = ["frequency", "level", "slope"];

// The fragment's marker and version; a fragment without it is not the
// workbench's (it may be the skip link's #chart).
const fragment_key = "work=";
const fragment_version = 1;

export const empty_row = () => ["", "", ""];

export function new_profile(index, rows = [empty_row(), empty_row()]) {
  return { name: `Profile ${index + 1}`, kind: "psd", rows };
}

// The planning panels' fields as typed, each panel's own; a link without
// them (written before the panels were) takes these.
export function planning_defaults() {
  return {
    response: { fn: "100", q: "10", from: "20", to: "2000", per_octave: "3" },
    shaker: {
      mass: "",
      force: "",
      velocity: "",
      stroke: "",
      acceleration: "",
      sigma: "3",
      rolloff: "",
    },
    sine: {
      acceleration: "",
      velocity: "",
      displacement: "",
      measure: "pp",
      from: "",
      to: "",
      rate: "",
      rate_unit: "octaves_per_minute",
    },
    compress: { from_time: "", to_time: "", exponent: "" },
  };
}

export function empty_state() {
  return {
    profiles: [new_profile(0)],
    chosen: 0,
    envelope: { side: "max", members: [] },
    tolerance: { reference: -1, checked: -1, above: "3", below: "3" },
    units: "metric",
    sigma: "3",
    planning: planning_defaults(),
  };
}

// A profile file as the page saves it: a header, then the rows as typed.
export function profile_file(profile) {
  const level = profile.kind === "srs" ? "SRS (G)" : "PSD (G^2/Hz)";
  const rows = profile.rows.filter((row) => row.some((cell) => cell.trim() !== ""));
  const lines = rows.map((row) => (row[2].trim() === "" ? row.slice(0, 2) : row).join(","));
  // The name is a comment, one line whatever it holds.
  return `# ${profile.name.replace(/[\r\n]+/g, " ")}\nFrequency (Hz),${level},Slope (dB/octave)\n${lines.join("\n")}\n`;
}

// Whether a paste into a cell is rows for the table (a tab, or a line break
// before its end) rather than one cell's text: the line break a spreadsheet
// puts after a single cell does not count, and a row whose first cell is
// open starts with a tab.
export const pasted_rows = (text) => /\t|[\r\n][^]*[^\r\n]/.test(text);

// Puts `pasted` rows into `rows` from row `at` on, over what is there and
// adding rows as needed; returns the new rows.
export function fill_rows(rows, at, pasted) {
  const next = rows.map((row) => row.slice());
  pasted.forEach((row, i) => {
    next[at + i] = row.slice();
  });
  return next;
}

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

// The state as the URL fragment (without "#").
export function encode_fragment(state) {
  const saved = {
    v: fragment_version,
    profiles: state.profiles.map((p) => ({ name: p.name, kind: p.kind, rows: p.rows })),
    chosen: state.chosen,
    envelope: state.envelope,
    tolerance: state.tolerance,
    units: state.units,
    sigma: state.sigma,
    planning: state.planning,
  };
  return fragment_key + to_base64url(JSON.stringify(saved));
}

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
  const keys = ["v", "profiles", "chosen", "envelope", "tolerance", "units", "sigma"];
  if (!same_keys(saved, keys) && !same_keys(saved, [...keys, "planning"])) {
    return "its fields are not the workbench's";
  }
  if (saved.v !== fragment_version) {
    return typeof saved.v === "number"
      ? `it is version ${saved.v}, not ${fragment_version}`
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

// Takes the URL fragment (without "#"); returns { state } for the
// workbench's own fragment, { state: null } for any other (or none), or
// { error } when it is the workbench's but damaged: then nothing of it is
// used.
export function decode_fragment(fragment) {
  if (!fragment.startsWith(fragment_key)) return { state: null };
  const text = from_base64url(fragment.slice(fragment_key.length));
  let saved = null;
  try {
    saved = text === null ? null : JSON.parse(text);
  } catch {
    saved = null;
  }
  const wrong = saved === null ? "it is not readable text of the workbench" : damage(saved);
  if (wrong !== null) {
    return {
      error: `The link's saved workbench is damaged (${wrong}), so the workbench starts empty.`,
    };
  }
  const state = { planning: planning_defaults(), ...saved };
  delete state.v;
  return { state };
}
