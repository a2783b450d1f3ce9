// What the program hands the page after each step of the dialogue: one JSON
// record, and the texts of every number in it, by the profile library's one
// rule (tolvamere::four_digits and tolvamere::shortest_text). The page formats
// no number itself; every text it shows beside the terminal's comes from here.
#pragma once

#include <string>

#include "dialogue.h"

// Takes the base-10 logarithm of a positive number; returns the number as
// the profile library's four_digits writes it, also when it lies beyond the
// range of doubles (a log10 of -463.2 gives "6.31e-464"). NaN gives "nan",
// infinities "inf" and "0".
std::string four_digits_of_log10(double log10_value);

// Takes the dialogue's record and the step just done; returns the record as
// the page reads it, a JSON object:
//   step: "kind" | "coordinate" | "outcome", with coordinate: 0..3 at a
//     coordinate step;
//   kind: {read, number, stopped_at, srs};
//   lines: [[point, point], [point, point]], point = {frequency: value,
//     amplitude: value, stopped_at, ended_at}, value = {read, value, text};
//     value is the double read (0 when not read), text its shortest_text, or
//     null when not read; stopped_at is null, or where reading stopped when a
//     value of the coordinate was not read, ended_at where the coordinate's
//     reads ended, both in bytes of the typed text from its start;
//   result: null before the outcome, then {parallel, n1, n2, fn, amplitude,
//     text: {n1, n2, fn, amplitude} as the terminal's "%8.4g" printed them};
//   laws: two entries, null until the line's four values are read, then the
//     four_digits texts {n, db_per_octave, coefficient} of a = c f^n (c from
//     its logarithm when a double cannot hold it);
//   profile: null before the outcome, then {status: "joined" | "parallel" |
//     "off_log_axes" | "outside_band" | "ambiguous_order", breakpoints: three
//     {frequency, amplitude} when joined, else none, each a number = {value,
//     text (four_digits), exact (shortest_text)}, grms: a number for a joined
//     PSD, else null, table: the joined profile as a profile file's text
//     (the tool's, every digit), else null}.
// A double that JSON cannot hold as a number is the string Number() reads:
// "Infinity", "-Infinity" or "NaN".
std::string page_record(const dialogue_record& record, dialogue_step step);
