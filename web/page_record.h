// What the program hands the page after each step of the dialogue: one JSON
// record, and the texts of every number in it. The page formats no number
// itself; every text it shows beside the terminal's comes from here.
#pragma once

#include <string>

#include "dialogue.h"

// Takes a double; returns it rounded to four significant digits, trailing
// zeros dropped as the terminal's %g drops them, in plain notation from 0.001
// to below a million ("0.004", "20", "10000", "1.235") and with an exponent
// beyond ("1.235e+06", "5e-04"), where the bounds apply to the value once
// rounded. Zero is "0" (or "-0"); infinities and NaN are "inf",
// "-inf" and "nan", as the terminal prints them.
std::string four_digits(double value);

// Takes the base-10 logarithm of a positive number; returns the number as
// four_digits writes it, also when it lies beyond the range of doubles
// (a log10 of -463.2 gives "6.31e-464"). NaN gives "nan", infinities "inf"
// and "0".
std::string four_digits_of_log10(double log10_value);

// Takes a double; returns the shortest text that strtod reads back as the same
// double, in plain notation from 1e-6 to below 1e21 ("0.04", "100000") and
// with an exponent beyond ("1e-07", "1.7976931348623157e+308"), as JavaScript
// writes a number. Infinities and NaN as four_digits writes them.
std::string shortest_text(double value);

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
//     PSD, else null}.
// A double that JSON cannot hold as a number is the string Number() reads:
// "Infinity", "-Infinity" or "NaN".
std::string page_record(const dialogue_record& record, dialogue_step step);
