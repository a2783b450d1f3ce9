// tolvamere-profile: test specifications as breakpoint tables, on the command
// line. CLI11 reads the command line; this file reads the input files a
// piece at a time, runs the command, and writes its answer to standard
// output as the printer makes it. Exit status: 0 done, 1 bad input
// (or a file that cannot be read), 2 a bad command line.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "profile_tool.h"

namespace {

constexpr int bad_input = 1;
constexpr int bad_command_line = 2;

// Standard input is named so in messages; "-" on the command line reads it.
constexpr char stdin_name[] = "<stdin>";

// The numbers a command line may hold: text that strtod reads whole as a
// finite number, and above `lowest` (or at it, when `lowest_allowed`).
CLI::Validator number_check(double lowest, bool lowest_allowed, const std::string& what) {
  return {[=](std::string& text) -> std::string {
            const char* start = text.c_str();
            char* end = nullptr;
            double value = std::strtod(start, &end);
            bool whole = end != start && *end == '\0';
            if (!whole || !std::isfinite(value) || value < lowest ||
                (value == lowest && !lowest_allowed)) {
              return text + " is not " + what;
            }
            return {};
          },
          what, ""};
}

// A unit a quantity may be written in, and how many of the SI unit it is.
struct unit_suffix {
  const char* name;
  double size;
};

// Quantities on the command line: a positive finite number, alone (in the SI
// unit) or followed by one of `units` ("100Hz", "2.5kHz", "90s", "2min"),
// written back as the number in the SI unit.
CLI::Validator quantity_check(const std::vector<unit_suffix>& units, const std::string& what) {
  return {[=](std::string& text) -> std::string {
            const char* start = text.c_str();
            char* end = nullptr;
            double value = std::strtod(start, &end);
            double size = 1;
            bool known = end != start && *end == '\0';
            for (const unit_suffix& unit : units) {
              if (!known && end != start && std::strcmp(end, unit.name) == 0) {
                known = true;
                size = unit.size;
              }
            }
            value *= size;
            if (!known || !std::isfinite(value) || !(value > 0)) {
              return text + " is not " + what;
            }
            char written[32];
            std::snprintf(written, sizeof written, "%.17g", value);
            text = written;
            return {};
          },
          what, ""};
}

// A quantity with or without its unit ("25.4mm", "110lb"), positive and
// finite; the text becomes the number in SI units, for CLI11 to read.
CLI::Validator quantity_check(quantity_dimension dimension) {
  return {[=](std::string& text) -> std::string {
            std::string error;
            std::optional<double> value = read_quantity(text, dimension, error);
            if (!value) {
              return error;
            }
            if (!(*value > 0)) {
              return text + " is not positive";
            }
            text = exact_number(*value);
            return {};
          },
          "", ""};
}

// Runs the jobs on every processor: a long answer's blocks of rows are
// independent of each other. Each thread takes the next job not yet taken.
void run_on_threads(std::size_t count, const std::function<void(std::size_t)>& job) {
  std::size_t threads = std::min<std::size_t>(count, std::thread::hardware_concurrency());
  if (threads <= 1) {
    run_in_turn(count, job);
    return;
  }
  std::atomic<std::size_t> next{0};
  // A job that runs out of memory ends the run as it would on the main
  // thread: its exception is thrown again there, once every thread is done.
  std::mutex failure_lock;
  std::exception_ptr failure;
  auto work = [&] {
    try {
      for (std::size_t i = next++; i < count; i = next++) {
        job(i);
      }
    } catch (...) {
      std::lock_guard<std::mutex> hold(failure_lock);
      failure = std::current_exception();
      next = count;
    }
  };
  std::vector<std::thread> pool;
  for (std::size_t i = 1; i < threads; ++i) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: the ones running do the rest.
      break;
    }
  }
  work();
  for (std::thread& thread : pool) {
    thread.join();
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

// Reads each named file ("-" for standard input, at most once) as a table,
// a piece at a time, and writes its messages (its error, or its warnings).
// Returns the tables when every one was read, nothing (and the status)
// otherwise.
std::optional<std::vector<named_table>> read_tables(const std::vector<std::string>& names,
                                                    const tool_settings& settings, bool rows,
                                                    int& status) {
  if (std::count(names.begin(), names.end(), "-") > 1) {
    std::fprintf(stderr, "tolvamere-profile: standard input can be read only once\n");
    status = bad_command_line;
    return std::nullopt;
  }
  std::vector<named_table> tables;
  tolvamere::table_options options{settings.kind, settings.kind_stated_by, run_on_threads};
  for (const std::string& name : names) {
    named_table table{name == "-" ? stdin_name : name, {}};
    tolvamere::stream_reading source{stdin, 0};
    if (name != "-") {
      // Binary mode: the reader takes CR LF itself, and text mode on Windows
      // would end the file at a Ctrl+Z.
      source.stream = std::fopen(name.c_str(), "rb");
      if (source.stream == nullptr) {
        std::fprintf(stderr, "%s: cannot open: %s\n", name.c_str(), std::strerror(errno));
        status = bad_input;
        continue;
      }
    }
    // A file's size makes room for its rows at once.
    std::error_code unknown;
    std::uintmax_t size = name == "-" ? 0 : std::filesystem::file_size(name, unknown);
    if (unknown) {
      size = 0;
    }
    table.reading = tolvamere::read_profile_table(
        tolvamere::stream_text(source, static_cast<std::size_t>(size)), options);
    if (source.stream != stdin) {
      std::fclose(source.stream);
    }
    if (source.error != 0) {
      std::fprintf(stderr, "%s: cannot read: %s\n", table.name.c_str(),
                   std::strerror(source.error));
      status = bad_input;
      continue;
    }
    std::fputs(reading_messages(table).c_str(), stderr);
    if (!table.reading.ok) {
      status = bad_input;
      continue;
    }
    if (!rows) {
      // Only show and scale mark the values worked out: a million rows' marks
      // are memory the others need not hold.
      table.reading.rows = {};
    }
    tables.push_back(std::move(table));
  }
  if (status != 0) {
    return std::nullopt;
  }
  return tables;
}

bool write_stdout(void*, const char* data, std::size_t size) {
  return std::fwrite(data, 1, size, stdout) == size;
}

// Ends a command: its messages, and the answer's last bytes; returns the
// exit status.
int finish_command(const tool_result& result, answer_writer& out) {
  std::fputs(result.err.c_str(), stderr);
  if (!finish(out) || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "tolvamere-profile: cannot write the answer: %s\n", std::strerror(errno));
    return bad_input;
  }
  return result.status;
}

// What the command line says, as CLI11 fills it in.
struct command_line {
  std::optional<std::string> kind;
  std::string units = "metric";
  std::string format = "text";
  double sigma = 3;
  std::vector<std::string> files;  // show, envelope
  std::string reference;           // check
  std::string file;                // every other command
  std::vector<double> frequencies;
  std::optional<double> db;
  std::optional<double> grms;
  bool minimum = false;
  double above_db = 0;
  double below_db = 0;
  std::optional<double> step;
  std::optional<double> per_octave;
  double q = 0;  // vrs
  std::optional<double> fn_from;
  std::optional<double> fn_to;
  std::optional<double> duration;
  std::string peak_rule = "davenport";
  // shaker, sine, sweep, compress
  double mass = 0;
  double force = 0;
  std::optional<double> velocity;
  std::optional<double> stroke;
  std::optional<double> acceleration;
  std::optional<double> rolloff;
  std::optional<double> displacement_pp;
  std::optional<double> displacement_peak;
  double from = 0;
  double to = 0;
  std::optional<double> octaves_per_minute;
  std::optional<double> decades_per_minute;
  std::optional<double> hz_per_second;
  std::optional<double> hz_per_minute;
  double from_time = 0;
  double to_time = 0;
  double exponent = 0;
};

// The planning commands: shaker, sine, sweep, compress. Quantities may carry
// their units.
void define_planning(CLI::App& app, command_line& line) {
  CLI::Validator positive = number_check(0, false, "a positive number");
  using dimension = quantity_dimension;

  CLI::App* shaker =
      app.add_subcommand("shaker", "Whether a shaker can run the PSD as a random test");
  shaker->add_option("FILE", line.file, "A PSD table")->required();
  shaker->add_option("--mass", line.mass, "Moving mass: armature, fixture and payload (kg, lb)")
      ->required()
      ->transform(quantity_check(dimension::mass))
      ->option_text("KG REQUIRED");
  shaker->add_option("--force", line.force, "Random force rating, rms (N, kN, lbf)")
      ->required()
      ->transform(quantity_check(dimension::force))
      ->option_text("N REQUIRED");
  shaker->add_option("--velocity", line.velocity, "Velocity rating, peak (m/s, in/s)")
      ->transform(quantity_check(dimension::velocity))
      ->option_text("M/S");
  CLI::Option* stroke =
      shaker->add_option("--stroke", line.stroke, "Stroke rating, peak-to-peak (m, mm, in)")
          ->transform(quantity_check(dimension::length))
          ->option_text("M");
  shaker->add_option("--acceleration", line.acceleration, "Acceleration rating, peak (G)")
      ->transform(quantity_check(dimension::acceleration))
      ->option_text("G");
  shaker
      ->add_option("--rolloff", line.rolloff,
                   "Start within the stroke with a roll-off below it, in dB/octave (24 is common), "
                   "instead of a cut")
      ->check(positive)
      ->needs(stroke)
      ->option_text("DB");

  CLI::App* sine = app.add_subcommand("sine", "A sine specification's crossovers and bands");
  sine->add_option("--acceleration", line.acceleration, "Acceleration limit, peak (G)")
      ->required()
      ->transform(quantity_check(dimension::acceleration))
      ->option_text("G REQUIRED");
  sine->add_option("--velocity", line.velocity, "Velocity limit, peak (m/s, in/s)")
      ->transform(quantity_check(dimension::velocity))
      ->option_text("M/S");
  CLI::Option* peak_to_peak = sine->add_option("--displacement-pp", line.displacement_pp,
                                               "Displacement limit, peak-to-peak (m, mm, in)")
                                  ->transform(quantity_check(dimension::length))
                                  ->option_text("M");
  sine->add_option("--displacement-peak", line.displacement_peak,
                   "Displacement limit, zero-to-peak (m, mm, in)")
      ->transform(quantity_check(dimension::length))
      ->excludes(peak_to_peak)
      ->option_text("M");

  CLI::App* sweep = app.add_subcommand("sweep", "A sine sweep's time and cycles");
  sweep->add_option("--from", line.from, "Start frequency (Hz)")
      ->required()
      ->transform(quantity_check(dimension::frequency))
      ->option_text("HZ REQUIRED");
  sweep->add_option("--to", line.to, "End frequency (Hz)")
      ->required()
      ->transform(quantity_check(dimension::frequency))
      ->option_text("HZ REQUIRED");
  CLI::Option_group* rate = sweep->add_option_group("rate", "One of");
  rate->add_option("--octaves-per-minute", line.octaves_per_minute, "Logarithmic")->check(positive);
  rate->add_option("--decades-per-minute", line.decades_per_minute, "Logarithmic")->check(positive);
  rate->add_option("--hz-per-second", line.hz_per_second, "Linear")->check(positive);
  rate->add_option("--hz-per-minute", line.hz_per_minute, "Linear")->check(positive);
  rate->require_option(1);

  CLI::App* compress =
      app.add_subcommand("compress", "The PSD scaled for equal fatigue damage in another time");
  compress->add_option("FILE", line.file, "A PSD table")->required();
  compress->add_option("--from-time", line.from_time, "The test's time (s, min, h)")
      ->required()
      ->transform(quantity_check(dimension::time))
      ->option_text("S REQUIRED");
  compress->add_option("--to-time", line.to_time, "The time to compress it to (s, min, h)")
      ->required()
      ->transform(quantity_check(dimension::time))
      ->option_text("S REQUIRED");
  compress
      ->add_option("--exponent", line.exponent,
                   std::string("Fatigue exponent: ") + tolvamere::fatigue_exponent_convention)
      ->required()
      ->check(positive)
      ->option_text("B REQUIRED");
}

// The commands, each with its arguments and options, and the common options,
// which may come before or after the command.
void define(CLI::App& app, command_line& line) {
  app.set_version_flag("--version", "tolvamere-profile " TOLVAMERE_VERSION);
  app.footer(
      "FILE - reads standard input.\n"
      "Exit status: 0 done, 1 bad input or a file that cannot be read, 2 a bad command line.\n"
      "Each command has its own --help; man tolvamere-profile tells the rest.");
  app.require_subcommand(1);
  app.fallthrough();
  // Options are --name alone: on Windows, CLI11 would also read /name as
  // one, and take a file named with forward slashes for an option. The
  // commands added below inherit this.
  app.allow_windows_style_options(false);
  // CLI11's messages, under the program's name, as the diagnostics of a tool.
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return std::string("tolvamere-profile: ") + error.what() +
           "\nRun with --help for more information.\n";
  });
  app.add_option("--kind", line.kind,
                 "What the levels are: psd (G^2/Hz) or srs (G); without it, each table's "
                 "header says, else psd")
      ->check(CLI::IsMember({"psd", "srs"}))
      ->option_text("psd|srs");
  app.add_option("--units", line.units, "Velocity and displacement: mm/s and mm, or in/s and in")
      ->check(CLI::IsMember({"metric", "imperial"}))
      ->option_text("metric|imperial (default metric)");
  app.add_option("--sigma", line.sigma, "Multiple of the displacement rms taken as its peak")
      ->check(number_check(0, false, "a positive number"))
      ->option_text("K (default 3)");
  app.add_option("--format", line.format, "Text for people, or CSV or JSON for programs")
      ->check(CLI::IsMember({"text", "csv", "json"}))
      ->option_text("text|csv|json (default text)");

  CLI::Validator any_number = number_check(-HUGE_VAL, false, "a number");
  CLI::Validator positive = number_check(0, false, "a positive number");
  CLI::Validator tolerance = number_check(0, true, "a number of decibels, 0 or more");

  CLI::App* show = app.add_subcommand("show", "The table, levels filled in, totals, warnings");
  show->add_option("FILE", line.files, "Profile tables")->required();

  CLI::App* level = app.add_subcommand("level", "The level at each frequency");
  level->add_option("FILE", line.file, "A profile table")->required();
  level->add_option("FREQUENCY", line.frequencies, "Frequencies in Hz")
      ->required()
      ->check(any_number)
      ->option_text("HZ ... REQUIRED");

  CLI::App* scale = app.add_subcommand("scale", "The profile scaled by decibels or to a G rms");
  scale->add_option("FILE", line.file, "A profile table")->required();
  CLI::Option_group* amount = scale->add_option_group("amount");
  amount->add_option("--db", line.db, "Decibels to add to every level")
      ->check(any_number)
      ->option_text("DB");
  amount->add_option("--grms", line.grms, "G rms to scale a PSD to")
      ->check(positive)
      ->option_text("G");
  amount->require_option(1);

  CLI::App* envelope = app.add_subcommand("envelope", "The maximum (or minimum) of profiles");
  envelope->add_flag("--min", line.minimum, "The minimum instead of the maximum");
  envelope->add_option("FILE", line.files, "Profile tables, two or more")
      ->required()
      ->expected(2, -1);

  CLI::App* check = app.add_subcommand("check", "Where FILE leaves a band around REFERENCE");
  check->add_option("REFERENCE", line.reference, "The reference profile table")->required();
  check->add_option("FILE", line.file, "The profile table to check")->required();
  check->add_option("--above", line.above_db, "Tolerance above the reference in dB")
      ->required()
      ->check(tolerance)
      ->option_text("DB REQUIRED");
  check->add_option("--below", line.below_db, "Tolerance below the reference in dB")
      ->required()
      ->check(tolerance)
      ->option_text("DB REQUIRED");

  CLI::App* sample = app.add_subcommand("sample", "The levels at evenly spaced frequencies");
  sample->add_option("FILE", line.file, "A profile table")->required();
  CLI::Option_group* spacing = sample->add_option_group("spacing", "One of");
  spacing->add_option("--step", line.step, "Step in Hz from the first breakpoint")->check(positive);
  spacing->add_option("--per-octave", line.per_octave, "Points per octave")->check(positive);
  spacing->require_option(1);

  CLI::Validator frequency =
      quantity_check({{"Hz", 1}, {"kHz", 1000}}, "a positive frequency (Hz or kHz)");
  CLI::App* vrs = app.add_subcommand(
      "vrs", "The response of a single-degree-of-freedom system at each fn, exact and by Miles");
  vrs->add_option("FILE", line.file, "A PSD profile table")->required();
  vrs->add_option("--q", line.q, "Amplification Q = 1/(2 zeta), above 0.5")
      ->required()
      ->check(number_check(0.5, false, "a number above 0.5"))
      ->option_text("Q REQUIRED");
  CLI::Option* fn = vrs->add_option("--fn", line.frequencies, "Natural frequencies in Hz (or kHz)")
                        ->transform(frequency)
                        ->option_text("HZ ...");
  CLI::Option* from =
      vrs->add_option("--from", line.fn_from, "First natural frequency of a grid per octave")
          ->transform(frequency)
          ->option_text("HZ");
  CLI::Option* to =
      vrs->add_option("--to", line.fn_to, "Last natural frequency of the grid, at most")
          ->transform(frequency)
          ->option_text("HZ");
  CLI::Option* per_octave =
      vrs->add_option("--per-octave", line.per_octave, "Natural frequencies per octave")
          ->check(positive)
          ->option_text("N");
  per_octave->needs(from)->needs(to)->excludes(fn);
  from->needs(per_octave);
  to->needs(per_octave);
  vrs->add_option("--duration", line.duration,
                  "Duration for the peak response, in s (or ms, min, h)")
      ->transform(quantity_check({{"ms", 0.001}, {"s", 1}, {"min", 60}, {"h", 3600}},
                                 "a positive duration (ms, s, min or h)"))
      ->option_text("T");
  vrs->add_option("--peak", line.peak_rule, "Peak factor over the duration")
      ->check(CLI::IsMember({"davenport", "most-probable"}))
      ->option_text("davenport|most-probable (default davenport)");

  define_planning(app, line);
}

tool_settings settings_of(const command_line& line) {
  tool_settings settings;
  if (line.kind) {
    settings.kind =
        *line.kind == "srs" ? tolvamere::profile_kind::srs : tolvamere::profile_kind::psd;
    settings.kind_stated_by = "--kind " + *line.kind;
  }
  answer_settings& answer = settings.answer;
  answer.units = line.units == "imperial" ? length_units::imperial : length_units::metric;
  answer.sigma = line.sigma;
  answer.format = line.format == "csv"    ? output_format::csv
                  : line.format == "json" ? output_format::json
                                          : output_format::text;
  answer.jobs = run_on_threads;
  return settings;
}

// Runs sine or sweep, which read no file; returns the exit status.
int run_without_file(const std::string& command, const command_line& line,
                     const tool_settings& settings) {
  answer_writer out{{write_stdout, nullptr}, {}, false};
  if (command == "sine") {
    tolvamere::sine_limits limits{*line.acceleration, line.velocity, std::nullopt};
    if (line.displacement_pp) {
      limits.displacement = {*line.displacement_pp, tolvamere::displacement_measure::peak_to_peak};
    } else if (line.displacement_peak) {
      limits.displacement = {*line.displacement_peak,
                             tolvamere::displacement_measure::zero_to_peak};
    }
    return finish_command(solve_sine_limits(limits, settings, out), out);
  }
  tolvamere::sweep run{line.from, line.to, 0, tolvamere::sweep_rate_unit::octaves_per_minute};
  if (line.octaves_per_minute) {
    run.rate = *line.octaves_per_minute;
  } else if (line.decades_per_minute) {
    run = {line.from, line.to, *line.decades_per_minute,
           tolvamere::sweep_rate_unit::decades_per_minute};
  } else if (line.hz_per_second) {
    run = {line.from, line.to, *line.hz_per_second, tolvamere::sweep_rate_unit::hz_per_second};
  } else {
    run = {line.from, line.to, line.hz_per_minute.value_or(0),
           tolvamere::sweep_rate_unit::hz_per_minute};
  }
  return finish_command(time_sweep_run(run, settings, out), out);
}

// Runs the command given on the files read; returns the exit status.
int run(const std::string& command, const command_line& line, const tool_settings& settings) {
  if (command == "sine" || command == "sweep") {
    return run_without_file(command, line, settings);
  }
  std::vector<std::string> names = {line.file};
  if (command == "show" || command == "envelope") {
    names = line.files;
  } else if (command == "check") {
    names = {line.reference, line.file};
  }
  int status = 0;
  bool rows = command == "show" || command == "scale" || command == "compress";
  std::optional<std::vector<named_table>> tables = read_tables(names, settings, rows, status);
  if (!tables) {
    return status;
  }
  answer_writer out{{write_stdout, nullptr}, {}, false};
  named_table& first = tables->front();
  if (command == "show") {
    return finish_command(show_profiles(std::move(*tables), settings, out), out);
  }
  if (command == "level") {
    return finish_command(show_levels(first, line.frequencies, settings, out), out);
  }
  if (command == "scale") {
    scale_amount amount{line.grms.has_value(), line.grms ? *line.grms : line.db.value_or(0)};
    return finish_command(scale_profile(std::move(first), amount, settings, out), out);
  }
  if (command == "envelope") {
    auto side =
        line.minimum ? tolvamere::envelope_side::minimum : tolvamere::envelope_side::maximum;
    return finish_command(envelope_profiles(std::move(*tables), side, settings, out), out);
  }
  if (command == "check") {
    return finish_command(
        check_profile(first, (*tables)[1], line.above_db, line.below_db, settings, out), out);
  }
  if (command == "vrs") {
    response_request request;
    request.q = line.q;
    request.fn = line.frequencies;
    request.from = line.fn_from.value_or(0);
    request.to = line.fn_to.value_or(0);
    request.per_octave = line.per_octave.value_or(0);
    request.duration = line.duration;
    request.rule = line.peak_rule == "most-probable" ? tolvamere::peak_rule::most_probable
                                                     : tolvamere::peak_rule::davenport;
    return finish_command(show_responses(first, request, settings, out), out);
  }
  if (command == "shaker") {
    tolvamere::shaker_test test{line.mass,
                                {line.force, line.velocity, line.stroke, line.acceleration},
                                line.sigma,
                                line.rolloff};
    return finish_command(assess_shaker_run(first, test, settings, out), out);
  }
  if (command == "compress") {
    return finish_command(compress_profile(std::move(first), line.from_time, line.to_time,
                                           line.exponent, settings, out),
                          out);
  }
  sample_spacing spacing{line.per_octave.has_value(),
                         line.per_octave ? *line.per_octave : line.step.value_or(0)};
  return finish_command(sample_profile(first, spacing, settings, out), out);
}

// The number of one-letter edits (insert, delete, replace) from one word to
// the other.
std::size_t edit_distance(const std::string& from, const std::string& to) {
  std::vector<std::size_t> row(to.size() + 1);
  for (std::size_t j = 0; j <= to.size(); ++j) {
    row[j] = j;
  }
  for (std::size_t i = 1; i <= from.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= to.size(); ++j) {
      std::size_t above = row[j];
      row[j] =
          std::min({row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[to.size()];
}

// What CLI11 left over that it can name better: an option it does not know
// (anywhere: ahead of a command its value would be taken for the command),
// or, when no command was found, the word where one belongs.
std::optional<std::string> unknown_command(const CLI::App& app) {
  std::vector<std::string> left = app.remaining(true);
  for (const std::string& word : left) {
    if (word.size() > 1 && word[0] == '-') {
      return word;
    }
  }
  if (!app.get_subcommands().empty()) {
    return std::nullopt;
  }
  for (const std::string& word : left) {
    if (word.size() > 1) {
      return word;
    }
  }
  return std::nullopt;
}

// The one of `names` fewest edits from `word`, when it is two edits away at
// most (a slip of the fingers); else nothing.
std::optional<std::string> nearest_of(const std::string& word,
                                      const std::vector<std::string>& names) {
  std::string nearest;
  std::size_t distance = 0;
  for (const std::string& name : names) {
    std::size_t d = edit_distance(word, name);
    if (nearest.empty() || d < distance) {
      nearest = name;
      distance = d;
    }
  }
  if (nearest.empty() || distance > 2) {
    return std::nullopt;
  }
  return nearest;
}

// Names the unknown command, or option, and the command, or option, nearest
// to it.
void report_unknown_command(const CLI::App& app, const std::string& word) {
  std::vector<std::string> names;
  bool option = word[0] == '-';
  std::string typed = option ? word.substr(0, word.find('=')) : word;
  // An option's nearest among the options of the command given, or of
  // every command when none is.
  std::vector<const CLI::App*> apps = app.get_subcommands({});
  if (option && !app.get_subcommands().empty()) {
    apps = {app.get_subcommands().front()};
  }
  apps.push_back(&app);
  for (const CLI::App* command : apps) {
    if (!option) {
      names.push_back(command->get_name());
      continue;
    }
    for (const CLI::Option* known : command->get_options()) {
      for (const std::string& name : known->get_lnames()) {
        names.push_back("--" + name);
      }
    }
  }
  if (!option) {
    names.pop_back();
  }
  std::optional<std::string> nearest = nearest_of(typed, names);
  std::string guess = nearest ? "; did you mean \"" + *nearest + "\"?" : std::string();
  std::fprintf(stderr,
               "tolvamere-profile: unknown %s \"%s\"%s\n"
               "Run with --help for more information.\n",
               option ? "option" : "command", typed.c_str(), guess.c_str());
}

int run_command_line(int argc, char** argv) {
  CLI::App app{
      "Test specifications as breakpoint tables (frequency, level, slope in dB/octave): their "
      "levels, G rms, scaling, envelopes, band checks and the response of a "
      "single-degree-of-freedom system.",
      "tolvamere-profile"};
  command_line line;
  define(app, line);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (std::optional<std::string> word = unknown_command(app)) {
      report_unknown_command(app, *word);
      return bad_command_line;
    }
    // --help and --version end here too, with status 0.
    return app.exit(error) == 0 ? 0 : bad_command_line;
  }
  // What CLI11 cannot see: a request that the kind, or the format, rules out.
  std::string command = app.get_subcommands().front()->get_name();
  tool_settings settings = settings_of(line);
  if (command == "scale" && line.grms && settings.kind == tolvamere::profile_kind::srs) {
    std::fprintf(stderr, "tolvamere-profile: --grms scales a PSD: an SRS has no G rms\n");
    return bad_command_line;
  }
  if (command == "vrs" && line.frequencies.empty() && !line.per_octave) {
    std::fprintf(stderr,
                 "tolvamere-profile: vrs needs --fn, or --from, --to and --per-octave\n"
                 "Run with --help for more information.\n");
    return bad_command_line;
  }
  if (command == "show" && settings.answer.format == output_format::csv && line.files.size() > 1) {
    // A CSV answer is a profile file: one profile.
    std::fprintf(stderr, "tolvamere-profile: --format csv shows one FILE at a time\n");
    return bad_command_line;
  }
  return run(command, line, settings);
}

}  // namespace

// CLI11 reports its own failures by exceptions, as does
// the standard library when memory runs out (a huge input file): each ends
// the run with a message and status 1 rather than an abort.
int main(int argc, char** argv) {
  try {
    return run_command_line(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tolvamere-profile: %s\n", error.what());
    return bad_input;
  }
}
