// The workbench's state as plain data, and the pure work on it: rows put
// into a table and a profile's file (work_link.js keeps it in a link). Every
// cell is kept as typed (text): the C++ splits blocks and files into cells
// and reads the numbers.

// At most this many profiles, each with its own colour and line style.
export const profile_limit = 12;
// A row has a frequency, a level and a slope in dB/octave.
export const columns = ["frequency", "level", "slope"];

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
    // The report figure's title as typed; empty, it is the drawn profiles'
    // names.
    title: "",
  };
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
