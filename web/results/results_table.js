// The engineer's results as a table: a pure description of the record (each
// line's points and power law, the crossing as printed, the joined profile and
// its GRMS), its text for the clipboard and a CSV file, and its HTML drawing.

// The printed "%8.4g" text without its padding, never reformatted.
const printed = (text) => String(text ?? "").trim();

// A typed value as the program wrote it, with its unit; "not read" alone.
const typed_value = (value, unit) => (value?.read ? `${value.text} ${unit}` : "not read");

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
//   { title, unit,
//     lines: [{ line, points: [{ frequency, amplitude }] as typed, with units,
//               n, db_per_octave, coefficient }]  (texts, "" when unknown),
//     crossing: null | { frequency, amplitude }  (the printed texts),
//     parallel: null | { n1, n2 }  (the printed texts),
//     breakpoints: [{ label, frequency, amplitude, exact: [frequency, amplitude] }]
//       (empty without a profile),
//     typed_points: [[frequency, amplitude]]  (the points read, as texts),
//     profile_note: null | text,  grms: null | text,
//     table: null | text  (the joined profile as the program writes its file),
//     no_result: null | text }
// Every text is the program's: the page formats no number. Without a result
// (values not read, or lines off log axes), only the typed values and the
// reason: the printed numbers are not presented as a result.
export function describe_results(record) {
  if (!record?.kind?.read) return null;
  const srs = Boolean(record.kind.srs);
  const unit = srs ? "G" : "G\u00b2/Hz";
  const title = srs ? "Shock response spectrum (SRS)" : "Power spectral density (PSD)";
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
          frequency: typed_value(point?.frequency, "Hz"),
          amplitude: typed_value(point?.amplitude, unit),
        };
      }),
      n: law?.n ?? "",
      db_per_octave: law?.db_per_octave ?? "",
      coefficient: law?.coefficient ?? "",
    };
  });

  const typed_points = (record.lines ?? [])
    .flat()
    .filter((p) => p?.frequency?.read && p?.amplitude?.read)
    .map((p) => [p.frequency.text, p.amplitude.text]);

  const description = {
    title,
    unit,
    lines,
    typed_points,
    crossing: null,
    parallel: null,
    breakpoints: [],
    profile_note: null,
    grms: null,
    table: null,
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
    description.breakpoints = profile.breakpoints.map(({ frequency, amplitude }, i) => ({
      label: labels[i],
      frequency: frequency.text,
      amplitude: amplitude.text,
      exact: [frequency.exact, amplitude.exact],
    }));
    if (profile.grms) description.grms = profile.grms.text;
    description.table = profile.table ?? null;
  } else {
    description.profile_note = no_profile_reason[profile?.status] ?? "No profile.";
  }
  return description;
}

// The table's rows as cells for a file or the clipboard, in plain ASCII: a
// header row, then one row per breakpoint with every digit of its values, or
// per typed point read when there is no profile.
export function breakpoint_rows(description) {
  const header = ["Frequency (Hz)", description.unit === "G" ? "SRS (G)" : "PSD (G^2/Hz)"];
  if (description.breakpoints.length > 0) {
    return [header, ...description.breakpoints.map((b) => b.exact)];
  }
  return [header, ...description.typed_points];
}

// For the clipboard: tab between columns, so it pastes as two columns.
export const table_text = (description) =>
  breakpoint_rows(description)
    .map((row) => row.join("\t"))
    .join("\n") + "\n";

// The joined profile as the program writes its file; without one, the points
// read, with commas (every cell is a number or the ASCII header, so none
// needs quotes) and the file's line ends.
export const table_csv = (description) =>
  description.table ??
  breakpoint_rows(description)
    .map((row) => row.join(","))
    .join("\n") + "\n";
