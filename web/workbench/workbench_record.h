// The profile workbench's arithmetic for the page: each profile's table read
// and summed up, envelopes, tolerance lines with their band check, scaling
// and dense tables, every answer one JSON text with its numbers, units and
// messages from tolvamere-profile's answer layer (answers.h), so the page
// and the tool say the same. The page formats no number itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tolvamere/profile.h"

// How the totals are written: velocity and displacement in mm/s and mm, or
// in/s and in, and the sigma multiple of the peak-to-peak displacement.
struct workbench_units {
  bool imperial = false;
  double sigma = 3;
};

// The profiles on the workbench, by slot: each one's last reading.
struct workbench {
  std::vector<tolvamere::table_reading> readings;
};

// Breakpoints in an answer are two arrays of doubles, {frequencies, levels}:
// a long profile's every breakpoint written with its texts would cost more
// than a frame. A number shown on its own is {value, text, exact}: the
// double, its four_digits text and its shortest_text. Totals are {grms,
// velocity, displacement, peak_to_peak: texts with their units, or null for
// an SRS; sigma: its text; sigma_message: null}. A sigma multiple that is
// not a number above 0 gives "—" as sigma and as the peak-to-peak, and
// sigma_message says why: never "nan".

// Reads `text` as the profile table of `slot` (the slots grow to hold it) and
// keeps the reading; returns {ok, error: {line, text} | null, warnings:
// [{line, text}], and when ok: lines (the line of each breakpoint),
// frequencies, levels, worked: [{index, frequency, level}] (the texts of the
// values worked out rather than typed, null for a typed one), segments: {n,
// db_per_octave} (texts, one per segment), totals}. Never fails: a table with
// an error is answered with the error.
std::string read_workbench_profile(workbench& bench, std::size_t slot, std::string_view text,
                                   tolvamere::profile_kind kind, workbench_units units);

// Keeps `reading` as the reading of `slot` (the slots grow to hold it);
// returns the answer read_workbench_profile gives for it.
std::string keep_workbench_reading(workbench& bench, std::size_t slot,
                                   tolvamere::table_reading reading, workbench_units units);

// The verdict on `reading` alone, as the answer above begins: {ok, error,
// warnings}.
std::string workbench_verdict(const tolvamere::table_reading& reading);

// Keeps `resolved`, a PSD read elsewhere, as the reading of `slot`: the
// planning's Worker takes the chosen profile's breakpoints so, not its rows.
void keep_workbench_profile(workbench& bench, std::size_t slot, tolvamere::profile resolved);

// Forgets every slot from `count` on.
void keep_workbench_profiles(workbench& bench, std::size_t count);

// Takes the slots to envelope; returns {ok, message, frequencies, levels,
// crossings: [{index, frequency, level}] (texts), governing: [slot per
// segment], texts: null, or when `texts` {frequencies, levels,
// exact_frequencies, exact_levels} for every breakpoint, totals}. Slots with
// an error or out of range make a message, never an envelope.
std::string workbench_envelope(const workbench& bench, const std::vector<std::size_t>& slots,
                               tolvamere::envelope_side side, workbench_units units,
                               bool texts = false);

// Tolerance lines `above_db` over and `below_db` under the profile of slot
// `reference`, and, when `checked` is a slot other than it, that profile's
// band check against them. Returns {ok, message, upper, lower: {frequencies,
// levels}, check: null | {ok, message, from, to, exits: [{from, to, side}]}}.
std::string workbench_tolerance(const workbench& bench, std::size_t reference, std::size_t checked,
                                double above_db, double below_db);

// The profile of `slot` scaled by `value` dB, or to `value` G rms when
// `to_grms`; returns {ok, message, table: a profile file's text}.
std::string workbench_scaled(const workbench& bench, std::size_t slot, bool to_grms, double value);

// The profile of `slot` sampled every `step` Hz from its first frequency to its
// last; returns {ok, message, table: the samples as a profile file's text}.
std::string workbench_dense(const workbench& bench, std::size_t slot, double step);

// The rows of cells of a profile as typed, with its kind and name, as a
// profile file to save; returns {ok, message, table: the file's text} (see
// write_typed_profile_file: a cell a file cannot hold is named, not saved).
std::string workbench_profile_file(tolvamere::profile_kind kind, std::string_view name,
                                   const std::vector<tolvamere::table_cells>& rows);

// ---- Test planning ------------------------------------------------------------
// Every field is the text as typed: a quantity is read by read_quantity, as
// the tool reads its options ("25.4mm", "110lb", "1h"), a bare number in SI
// units; a field left blank is one not given. A field that does not read
// makes {ok: false, message} naming the field with the reader's words.

// The response of a single-degree-of-freedom system to the PSD of a slot: at
// one natural frequency, and over a grid per octave (the vibration response
// spectrum).
struct response_fields {
  std::string fn{};
  std::string q{};
  std::string from{};
  std::string to{};
  std::string per_octave{};
};

// Returns {ok, message, point: {ok, message, fn, grms, miles_grms,
// relative_displacement, miles_relative_displacement (texts with units; Miles'
// null outside the band), miles_note}, spectrum: {ok, message, fn, grms,
// miles_grms (doubles; Miles' null outside the band), rows: [{fn, grms,
// miles_grms, relative_displacement, miles_relative_displacement}] (texts),
// displacement_unit}}. ok is false only when the slot has no PSD.
std::string workbench_response(const workbench& bench, std::size_t slot,
                               const response_fields& fields, workbench_units units);

// A shaker for a random test of the PSD of a slot.
struct shaker_fields {
  std::string mass{};
  std::string force{};
  std::string velocity{};
  std::string stroke{};
  std::string acceleration{};
  std::string sigma = "3";
  std::string rolloff{};
};

// Returns {ok, message, uses: [{rating, label, demand, rated (texts with
// units), use (the fraction, a double), use_text}], governing, fits,
// scale_db (the double that scale_by_db takes to make the profile fit),
// scale_text, verdict, start: null | text} with the tool's words.
std::string workbench_shaker(const workbench& bench, std::size_t slot, const shaker_fields& fields,
                             workbench_units units);

// A sine specification and a sweep. `measure` is "pp" (peak-to-peak) or
// "peak" (zero-to-peak) for the displacement; `rate_unit` one of
// "octaves_per_minute", "decades_per_minute", "hz_per_second",
// "hz_per_minute".
struct sine_fields {
  std::string acceleration{};
  std::string velocity{};
  std::string displacement{};
  std::string measure = "pp";
  std::string from{};
  std::string to{};
  std::string rate{};
  std::string rate_unit = "octaves_per_minute";
};

// Returns {ok, message, crossovers: [{between, frequency (text), on_level,
// x, y (the crossing, doubles)}], bands: [{limit, from, to}] (texts),
// note, chart: {lines: [{limit, name, frequencies, levels}], level:
// {frequencies, levels}} (doubles, from a fifth of the lowest crossover to
// five times the highest), sweep: null | {ok, message, octaves, minutes,
// cycles, up_and_down_minutes, up_and_down_cycles (texts), summary}}.
std::string workbench_sine(const sine_fields& fields);

// Equal-damage time compression of the PSD of a slot from time T1 to T2.
struct compress_fields {
  std::string from_time{};
  std::string to_time{};
  std::string exponent{};
};

// Returns {ok, message, psd_factor, grms_factor, db (texts), convention,
// summary, name (how the compressed profile is named), table: a profile
// file's text}.
std::string workbench_compress(const workbench& bench, std::size_t slot,
                               const compress_fields& fields);
