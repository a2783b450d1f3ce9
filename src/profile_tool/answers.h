// The answers of tolvamere-profile and of the page's workbench: one place for
// the texts of numbers, the units, the messages, and the printers that write
// a profile's results as text for people, as CSV or as JSON for programs.
// Printers write into a sink a piece at a time, so that an answer of a
// million rows never sits whole in memory. Nothing here reads a file or
// touches the process; the work of a long answer can be spread over threads
// by the caller's job runner.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tolvamere/planning.h"
#include "tolvamere/profile.h"
#include "tolvamere/response.h"

// ---- Numbers, units, messages ---------------------------------------------

// Takes a double; returns the text people read: four significant digits, as
// the profile library writes them.
std::string people_number(double value);

// Takes a double; returns the shortest text that reads back as the same
// double, as the profile library writes it.
std::string exact_number(double value);

// The lengths of velocity and displacement: metric (mm/s and mm in the text,
// m/s and m in JSON) or imperial (in/s and in in both).
enum class length_units { metric, imperial };

// A unit of length as the answers write it: its names and how many of it
// make a metre.
struct length_unit {
  const char* velocity = "mm/s";
  const char* displacement = "mm";
  double per_metre = 1000;
};

// Takes the units chosen; returns their names and size in text: mm/s and
// mm, or in/s and in.
length_unit length_unit_of(length_units units);

// As length_unit_of, for JSON, which programs read: SI units (m/s and m)
// unless imperial ones are asked for.
length_unit json_length_unit_of(length_units units);

// Takes a kind; returns the unit of its levels: "G^2/Hz" or "G".
const char* level_unit(tolvamere::profile_kind kind);

// Takes a kind; returns the heading of its level column: "PSD (G^2/Hz)" or
// "SRS (G)".
std::string level_heading(tolvamere::profile_kind kind);

// Takes a resolved profile; returns its band as "20 to 2000 Hz".
std::string band_text(const tolvamere::profile& resolved);

// The messages both the tool and the page give, without the prefix each puts
// before them ("tolvamere-profile: ", "No envelope: "). `inputs` names what
// was enveloped ("FILE", "chosen profile"); a name is a file's or a slot's.
std::string gap_message(double from, double to, const std::string& inputs);
std::string step_message(const std::string& name, bool ends, double at, double step_db);
std::string no_overlap_message(const std::string& first, const std::string& second);
std::string mixed_kinds_message(const std::string& inputs);
std::string scale_db_message(double db);
std::string scale_grms_message(double grms);
std::string srs_grms_message();

// ---- Where an answer goes ---------------------------------------------------

// A destination for an answer's bytes: `write` takes each piece in order
// and returns false once it cannot take more (the writer then drops the rest).
struct answer_sink {
  bool (*write)(void* context, const char* data, std::size_t size) = nullptr;
  void* context = nullptr;
};

// Collects small pieces into blocks for its sink. Call finish() at the end.
struct answer_writer {
  answer_sink sink;
  std::string buffer;
  bool failed = false;
};

void write(answer_writer& out, std::string_view text);

// Hands what is buffered to the sink; returns false when the sink failed.
bool finish(answer_writer& out);

// A sink that appends to a string (the page's answers, the tests).
answer_sink string_sink(std::string& text);

// Runs job(0) .. job(count - 1), perhaps at once on several threads, and
// returns when all are done. Each job writes only what its index names.
using job_runner = void (*)(std::size_t count, const std::function<void(std::size_t)>& job);

// The job runner without threads: one job after another.
void run_in_turn(std::size_t count, const std::function<void(std::size_t)>& job);

// ---- A profile's totals -----------------------------------------------------

// What summarize gives for the whole profile, without each segment's
// record held at once (a million segments would take 50 MB): G rms,
// velocity and displacement rms in m/s and m, NaN where summarize gives NaN.
struct profile_totals {
  double mean_square = 0;
  double grms = 0;
  double velocity_rms = 0;
  double displacement_rms = 0;
  double displacement_peak_to_peak = 0;
};

// Takes a resolved profile, the sigma multiple and a job runner; returns its
// totals, summed block by block.
profile_totals totals_of(const tolvamere::profile& resolved, double sigma, job_runner jobs);

// ---- The answers ------------------------------------------------------------

enum class output_format { text, csv, json };

// The one of a command's three printers that writes `format`.
template <typename Printer>
const Printer& printer_for(output_format format, const Printer& text, const Printer& csv,
                           const Printer& json) {
  switch (format) {
    case output_format::csv:
      return csv;
    case output_format::json:
      return json;
    case output_format::text:
      break;
  }
  return text;
}

struct answer_settings {
  output_format format = output_format::text;
  length_units units = length_units::metric;
  // The multiple of the displacement rms taken as its peak.
  double sigma = 3;
  job_runner jobs = run_in_turn;
};

// A warning of the table reader, with the file it is about.
struct file_warning {
  std::string file;
  tolvamere::table_message message;
};

// A test compressed from one duration to another (seconds) with a fatigue
// exponent, and the factors it takes (planning.h).
struct compression_answer {
  double from_time = 0;
  double to_time = 0;
  double exponent = 0;
  tolvamere::time_compression factors;
};

// A profile as show, scale, envelope and compress answer it.
struct profile_answer {
  tolvamere::profile resolved;
  // The file it was read from; empty for an envelope.
  std::string file;
  // One row a breakpoint when the profile is a table as read (which values
  // were typed), else empty.
  std::vector<tolvamere::table_row> rows;
  // For an envelope: the files enveloped, which side, the one that governs
  // each segment, and which breakpoints are crossings of two of them.
  std::vector<std::string> inputs;
  bool minimum = false;
  std::vector<std::size_t> governing;
  std::vector<bool> crossing;
  // For a scaled profile: by how many decibels, whichever way it was asked.
  std::optional<double> scaled_db;
  // For a profile compressed in time: from which time to which, and how.
  std::optional<compression_answer> compression;
  std::vector<file_warning> warnings;
};

// The levels of one profile at frequencies.
struct levels_answer {
  std::string file;
  tolvamere::profile_kind kind = tolvamere::profile_kind::psd;
  // Its band, for the text's note on frequencies outside it.
  std::string band;
  std::vector<double> frequencies;
  // The level at each, or none outside the band; both sides where the
  // profile steps.
  std::vector<std::optional<double>> levels;
  std::vector<std::optional<tolvamere::step_levels>> steps;
  std::vector<file_warning> warnings;
};

// Where a profile leaves a band around a reference.
struct check_answer {
  std::string reference;
  std::string file;
  tolvamere::profile_kind kind = tolvamere::profile_kind::psd;
  double above_db = 0;
  double below_db = 0;
  tolvamere::band_check check;
  std::vector<file_warning> warnings;
};

// A profile's levels at evenly spaced frequencies.
struct samples_answer {
  std::string file;
  tolvamere::profile_kind kind = tolvamere::profile_kind::psd;
  std::vector<tolvamere::spectrum_point> samples;
  std::vector<file_warning> warnings;
};

// The response of a single-degree-of-freedom system at each fn (the vibration
// response spectrum), and with a duration the peak factor of each.
struct response_answer {
  std::string file;
  // The profile's band, for the text's note on Miles outside it.
  std::string band;
  double q = 0;
  // Every one ok.
  std::vector<tolvamere::sdof_response> responses;
  // With a duration (s): the rule and each response's factor.
  std::optional<double> duration;
  tolvamere::peak_rule rule = tolvamere::peak_rule::davenport;
  std::vector<double> peak_factors;
  std::vector<file_warning> warnings;
};

// The printers of a response_answer (response_answers.cpp), one a format.
void text_responses(answer_writer& out, const response_answer& answer,
                    const answer_settings& settings);
void csv_responses(answer_writer& out, const response_answer& answer,
                   const answer_settings& settings);
void json_responses(answer_writer& out, const response_answer& answer,
                    const answer_settings& settings);

// One printer per format: each command hands its answer to the printer the
// command line chose, and never looks at the format itself. Text is for
// people (aligned tables, four digits); CSV is a file the tool reads back,
// every digit kept; JSON is one object a line, each with a "units" object
// naming the unit of every quantity in it.
struct answer_printer {
  void (*profiles)(answer_writer& out, const std::vector<profile_answer>& answers,
                   const answer_settings& settings);
  void (*levels)(answer_writer& out, const levels_answer& answer, const answer_settings& settings);
  void (*check)(answer_writer& out, const check_answer& answer, const answer_settings& settings);
  void (*samples)(answer_writer& out, const samples_answer& answer,
                  const answer_settings& settings);
  void (*responses)(answer_writer& out, const response_answer& answer,
                    const answer_settings& settings);
};

// Takes a format; returns its printer.
const answer_printer& printer_of(output_format format);

// Writes a profile file that the tool and the page read back as the same
// breakpoints and as their kind: a header naming the kind, then a line of
// `frequency,level` a breakpoint, every digit kept, LF line ends.
void write_profile_file(answer_writer& out, tolvamere::profile_kind kind,
                        const std::vector<tolvamere::spectrum_point>& points, job_runner jobs);

// As write_profile_file, on one thread, into a string.
std::string profile_file_text(tolvamere::profile_kind kind,
                              const std::vector<tolvamere::spectrum_point>& points);

// A profile's rows as typed, written as a file, or why they cannot be.
struct typed_profile_file {
  bool ok = false;
  std::string text;
  // When not ok: the row (its line) and the cell that cannot be written.
  std::string problem;
};

// Takes the kind, a name (empty for none) and rows of cells as typed (open
// cells empty); returns the file the tool and the page read back as the same
// rows: the name as a comment on one line, a header naming the kind and the
// slope column, then `frequency,level` or `frequency,level,slope` a row,
// LF line ends; rows of empty cells are left out. A cell holding a comma, a
// semicolon, a '#' or a line break would read back as other cells: then no
// file, and `problem` names the cell, so that nothing typed is lost unsaid.
typed_profile_file write_typed_profile_file(tolvamere::profile_kind kind, std::string_view name,
                                            const std::vector<tolvamere::table_cells>& rows);

// ---- Tables for people ------------------------------------------------------

// Columns of text under a header row; every row as long as the header.
struct text_table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  // One letter a column, 'l' for the left or 'r' for the right; columns
  // past its end are aligned to the right.
  std::string alignment;
};

// Takes a table; returns its lines, columns two spaces apart and aligned as
// it says, with no trailing blanks. A table without a header row gives just
// its rows.
std::string render(const text_table& table);

// ---- JSON pieces ------------------------------------------------------------

// Takes text; returns it as a JSON string, quotes included, with bytes that
// are not UTF-8 replaced by U+FFFD (file names and quoted table text may
// hold any bytes).
std::string json_string(std::string_view text);

// Takes a double; returns it as a JSON number in its shortest exact text, or
// null when it is not finite (JSON has no NaN or infinity).
std::string json_number(double value);

// Appends "key":value to the JSON object being written in `text`, after a
// comma unless it opens the object.
void add_member(std::string& text, std::string_view key, std::string_view value);

// Takes each quantity a record holds with its unit; returns the record's
// "units" object.
std::string units_json(const std::vector<std::pair<const char*, std::string>>& units);

// Takes warnings; returns them as a JSON array of objects with file, line
// and message.
std::string warnings_json(const std::vector<file_warning>& warnings);

// ---- Test planning (planning_answers.cpp) -----------------------------------

// What a quantity typed on a command line or in a page's field measures.
enum class quantity_dimension { mass, force, velocity, length, acceleration, time, frequency };

// Takes a number with or without a unit ("25.4mm", "1in", "50kg", "110lb",
// "5000N", "1125lbf", "1.5m/s", "60in/s", "2min") and what it measures;
// returns it in SI units (kg, N, m/s, m, s, Hz; accelerations in G), a bare
// number being in those units already; or nothing, with `error` saying why:
// not a finite number, a unit it does not know, or one of another kind.
std::optional<double> read_quantity(std::string_view text, quantity_dimension dimension,
                                    std::string& error);

// A shaker's assessment for a random profile.
struct shaker_answer {
  std::string file;
  tolvamere::shaker_test test;
  tolvamere::shaker_assessment assessment;
  std::vector<file_warning> warnings;
};

// A sine specification's crossovers and bands.
struct sine_answer {
  tolvamere::sine_limits limits;
  tolvamere::sine_solution solution;
};

// A sweep and its time.
struct sweep_answer {
  tolvamere::sweep run;
  tolvamere::sweep_time time;
};

// The planning answers' printers, one per format as answer_printer; with
// --units imperial, masses in lb, forces in lbf, velocities in in/s and
// lengths in in, in the text and the JSON alike.
struct planning_printer {
  void (*shaker)(answer_writer& out, const shaker_answer& answer, const answer_settings& settings);
  void (*sine)(answer_writer& out, const sine_answer& answer, const answer_settings& settings);
  void (*sweep)(answer_writer& out, const sweep_answer& answer, const answer_settings& settings);
};

// Takes a format; returns its planning printer.
const planning_printer& planning_printer_of(output_format format);

// The names the answers give: "force", "acceleration", "velocity", "stroke";
// "displacement", "velocity", "acceleration".
const char* rating_name(tolvamere::shaker_rating rating);
const char* sine_limit_name(tolvamere::sine_limit limit);

// A rating's row as the text answer writes it: its label ("Force rms"), its
// unit in the units chosen ("N" or "lbf", "mm/s" or "in/s", ...) and how many
// of that unit make one SI unit (G for an acceleration).
struct rating_unit {
  const char* label = "";
  std::string unit;
  double per_si = 1;
};

rating_unit rating_unit_of(tolvamere::shaker_rating rating, length_units units);

// Takes a sweep's rate unit; returns its name: "octaves/min", "decades/min",
// "Hz/s" or "Hz/min".
const char* rate_unit_name(tolvamere::sweep_rate_unit unit);
