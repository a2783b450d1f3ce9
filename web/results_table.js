// The engineer's results as a table: a pure description of the record (each
// line's points and power law, the crossing as printed, the joined profile and
// its GRMS), its text for the clipboard and a CSV file, and its HTML drawing.

// A value of the record as a double ("Infinity", "-Infinity", "NaN" included).
const number = (n) => Number(n);

// Values the terminal did not print: four significant digits throughout.
export function four_digits(v) {
  const x = number(v);
  if (!Number.isFinite(x)) return String(x);
  return x.toPrecision(4);
}

// The printed "%8.4g" text without its padding, never reformatted.
const printed = (text) => String(text ?? "").trim();

const typed_value = (value) => (value?.read ? String(number(value.value)) : "not read");

const all_read = (record) =>
  Boolean(record?.kind?.read) &&
  [0, 1].every((l) =>
    [0, 1].every((o) => {
      const point = record?.lines?.[l]?.[o];
      return point?.frequency?.read && point?.amplitude?.read;
    }),
  );

const no_profile_reason = {
  parallel: "No profile: the lines are parallel, so they do not cross.",
  outside_band: "No profile: the lines cross outside the typed frequency band.",
  off_log_axes: "No profile: the lines cannot sit on log axes.",
  ambiguous_order: "No profile: both lines span the same middle frequency, so neither comes first.",
};

// describe_results(record) -> null before the kind is read, else
//   { kind: "srs" | "psd", title, unit, has_result,
//     lines: [{ line, points: [{ frequency, amplitude }] as typed texts,
//               n, db_per_octave, coefficient }]  (texts, "" when unknown),
//     crossing: null | { frequency, amplitude }  (the printed texts),
//     parallel: null | { n1, n2 }  (the printed texts),
//     breakpoints: [{ label, frequency, amplitude }]  (empty without a profile),
//     profile_note: null | text,  grms: null | text,
//     no_result: null | text }
// Without a result (values not read, or lines off log axes), only the typed
// values and the reason: the printed numbers are not presented as a result.
export function describe_results(record) {
  if (!record?.kind?.read) return null;
  const kind = record.kind.srs ? "srs" : "psd";
  const unit = kind === "srs" ? "G" : "G\u00b2/Hz";
  const title = kind === "srs" ? "Shock response spectrum (SRS)" : "Power spectral density (PSD)";
  const result = record.result ?? null;
  const profile = record.profile ?? null;
  const ended = record.step === "outcome";
  const has_result =
    ended && result !== null && all_read(record) && profile?.status !== "off_log_axes";

  const lines = [0, 1].map((l) => {
    const law = has_result ? (record.laws?.[l] ?? null) : null;
    return {
      line: l + 1,
      points: [0, 1].map((o) => {
        const point = record.lines?.[l]?.[o];
        return {
          frequency: typed_value(point?.frequency),
          amplitude: typed_value(point?.amplitude),
        };
      }),
      n: law ? four_digits(law.n) : "",
      db_per_octave: law ? four_digits(law.db_per_octave) : "",
      coefficient: law ? four_digits(law.coefficient) : "",
    };
  });

  const description = {
    kind,
    title,
    unit,
    has_result,
    lines,
    crossing: null,
    parallel: null,
    breakpoints: [],
    profile_note: null,
    grms: null,
    no_result: null,
  };
  if (!ended) return description;
  if (!has_result) {
    description.no_result = all_read(record)
      ? "No result: the lines cannot sit on log axes (every value must be positive and finite, the two frequencies of a line different)."
      : "No result: not every value was read.";
    return description;
  }
  if (result.parallel) {
    description.parallel = { n1: printed(result.text?.n1), n2: printed(result.text?.n2) };
  } else {
    description.crossing = {
      frequency: printed(result.text?.fn),
      amplitude: printed(result.text?.amplitude),
    };
  }
  if (profile?.status === "joined") {
    const labels = ["Low end", "Crossing", "High end"];
    description.breakpoints = profile.breakpoints.map(([f, a], i) => ({
      label: labels[i],
      frequency: four_digits(f),
      amplitude: four_digits(a),
    }));
    if (profile.grms !== null && profile.grms !== undefined) {
      description.grms = four_digits(profile.grms);
    }
  } else {
    description.profile_note = no_profile_reason[profile?.status] ?? "No profile.";
  }
  return description;
}

// The table's rows as cells: a header row, then one row per breakpoint, or
// per typed point when there is no profile.
export function breakpoint_rows(description) {
  const header = ["Frequency (Hz)", `Amplitude (${description.unit})`];
  if (description.breakpoints.length > 0) {
    return [header, ...description.breakpoints.map((b) => [b.frequency, b.amplitude])];
  }
  return [
    header,
    ...description.lines.flatMap((l) => l.points.map((p) => [p.frequency, p.amplitude])),
  ];
}

// For the clipboard: tab between columns, so it pastes as two columns.
export const table_text = (description) =>
  breakpoint_rows(description)
    .map((row) => row.join("\t"))
    .join("\n") + "\n";

const csv_cell = (cell) => (/[",\n]/.test(cell) ? `"${cell.replaceAll('"', '""')}"` : cell);

// The whole table as CSV: section, item, then its values.
export function table_csv(description) {
  const rows = [["Kind", description.title]];
  for (const l of description.lines) {
    l.points.forEach((p, i) =>
      rows.push([`Line ${l.line} point ${i + 1}`, p.frequency, p.amplitude]),
    );
    if (l.n !== "") {
      rows.push([`Line ${l.line} n`, l.n]);
      rows.push([`Line ${l.line} slope (dB/octave)`, l.db_per_octave]);
      rows.push([`Line ${l.line} a = c*f^n, c`, l.coefficient]);
    }
  }
  if (description.crossing) {
    rows.push([
      "Crossing (Hz, " + description.unit + ")",
      description.crossing.frequency,
      description.crossing.amplitude,
    ]);
  }
  if (description.parallel) {
    rows.push([
      "Parallel lines, no crossing: n1, n2",
      description.parallel.n1,
      description.parallel.n2,
    ]);
  }
  for (const b of description.breakpoints) rows.push([b.label, b.frequency, b.amplitude]);
  if (description.profile_note) rows.push([description.profile_note]);
  if (description.grms !== null) rows.push(["Overall (G rms)", description.grms]);
  if (description.no_result) rows.push([description.no_result]);
  return rows.map((row) => row.map(csv_cell).join(",")).join("\r\n") + "\r\n";
}
