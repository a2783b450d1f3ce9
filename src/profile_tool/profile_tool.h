// tolvamere-profile's commands. Each takes the tables main has read and the
// settings of the command line, asks the profile library, and hands its
// answer to the printer of the format chosen, which writes it to `out`; its
// messages and exit status it returns. Every error is known before the first
// byte of the answer is written, so a bad input never gives part of one.
// Nothing here touches a file, a stream or the process.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "answers.h"
#include "tolvamere/profile.h"
#include "tolvamere/response.h"

// A table as read, beside the name its messages give it ("<stdin>" for
// standard input).
struct named_table {
  std::string name;
  tolvamere::table_reading reading;
};

// How a command ended: status 0, or 1 when the input is bad, and then
// nothing was written to `out`. Errors and warnings, a line each, as
// FILE:LINE: message.
struct tool_result {
  int status = 0;
  std::string err;
};

// The settings of the command line. Without a kind the header of each table
// decides it; `kind_stated_by` are the words that stated one ("--kind srs").
struct tool_settings {
  answer_settings answer;
  std::optional<tolvamere::profile_kind> kind;
  std::string kind_stated_by;
};

// Takes a table's name and reading; returns its messages as the tool writes
// them: the error, or each warning.
std::string reading_messages(const named_table& table);

// Each table as read: breakpoints (the values worked out marked), segments
// and, for a PSD, the totals.
tool_result show_profiles(std::vector<named_table> tables, const tool_settings& settings,
                          answer_writer& out);

// The level of the table at each frequency, or none outside the band.
tool_result show_levels(const named_table& table, const std::vector<double>& frequencies,
                        const tool_settings& settings, answer_writer& out);

// How much to scale by: decibels, or to a G rms (a PSD only).
struct scale_amount {
  bool to_grms = false;
  double value = 0;
};

// The table scaled, answered as show answers a table.
tool_result scale_profile(named_table table, scale_amount amount, const tool_settings& settings,
                          answer_writer& out);

// The maximum (or minimum) of two or more tables, with the table that
// governs each segment.
tool_result envelope_profiles(std::vector<named_table> tables, tolvamere::envelope_side side,
                              const tool_settings& settings, answer_writer& out);

// Where `checked` leaves the band above_db over and below_db under
// `reference` (both not negative, finite), within the frequencies both
// cover.
tool_result check_profile(const named_table& reference, const named_table& checked, double above_db,
                          double below_db, const tool_settings& settings, answer_writer& out);

// How densely to sample: a step in Hz, or points per octave; positive and
// finite.
struct sample_spacing {
  bool per_octave = false;
  double value = 0;
};

// The table's levels at evenly spaced frequencies across its band.
tool_result sample_profile(const named_table& table, sample_spacing spacing,
                           const tool_settings& settings, answer_writer& out);

// The natural frequencies and damping of a response spectrum, and the
// duration for its peaks. Frequencies are listed, or per_octave of them from
// `from` to `to` when per_octave is not 0.
struct response_request {
  double q = 0;
  std::vector<double> fn;
  double from = 0;
  double to = 0;
  double per_octave = 0;
  std::optional<double> duration;
  tolvamere::peak_rule rule = tolvamere::peak_rule::davenport;
};

// The response of a single-degree-of-freedom system to the table (a PSD) at
// each fn, exact and by Miles, with each peak when a duration is given.
tool_result show_responses(const named_table& table, const response_request& request,
                           const tool_settings& settings, answer_writer& out);

// ---- Test planning (planning_commands.cpp) ------------------------------------

// Whether a shaker can run the table as a random test: demands, uses, the
// rating that governs, the scale that fits and, with a stroke rating, the
// lowest start within it.
tool_result assess_shaker_run(const named_table& table, const tolvamere::shaker_test& test,
                              const tool_settings& settings, answer_writer& out);

// A sine specification's crossovers and the limit that governs each band.
tool_result solve_sine_limits(const tolvamere::sine_limits& limits, const tool_settings& settings,
                              answer_writer& out);

// A sweep's octaves, time and cycles, one way and up and down.
tool_result time_sweep_run(const tolvamere::sweep& run, const tool_settings& settings,
                           answer_writer& out);

// The table compressed in time for equal damage, answered as scale answers.
tool_result compress_profile(named_table table, double from_time, double to_time, double exponent,
                             const tool_settings& settings, answer_writer& out);
