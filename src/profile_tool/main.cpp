// tolvamere-profile: test specifications as breakpoint tables, on the command
// line. CLI11 reads the command line; this file reads the input files, runs
// the command and writes what it returns. Exit status: 0 done, 1 bad input
// (or a file that cannot be read), 2 a bad command line.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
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

// Reads a whole stream; the reason it could not, when it could not.
std::optional<std::string> read_stream(std::FILE* stream, std::string& text) {
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0) {
    text.append(buffer, count);
  }
  if (std::ferror(stream) != 0) {
    return std::string(std::strerror(errno));
  }
  return std::nullopt;
}

// Reads each named file ("-" for standard input, at most once) whole; writes
// a message for each that cannot be read. Returns the inputs, or nothing.
std::optional<std::vector<input_file>> read_inputs(const std::vector<std::string>& names,
                                                   int& status) {
  std::vector<input_file> inputs;
  bool stdin_read = false;
  for (const std::string& name : names) {
    input_file input{name == "-" ? stdin_name : name, {}};
    if (name == "-") {
      if (stdin_read) {
        std::fprintf(stderr, "tolvamere-profile: standard input can be read only once\n");
        status = bad_command_line;
        return std::nullopt;
      }
      stdin_read = true;
      if (auto reason = read_stream(stdin, input.text)) {
        std::fprintf(stderr, "%s: cannot read: %s\n", stdin_name, reason->c_str());
        status = bad_input;
      }
      inputs.push_back(input);
      continue;
    }
    // Binary mode: the reader takes CR LF itself, and text mode on Windows
    // would end the file at a Ctrl+Z.
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "%s: cannot open: %s\n", name.c_str(), std::strerror(errno));
      status = bad_input;
      continue;
    }
    if (auto reason = read_stream(file, input.text)) {
      std::fprintf(stderr, "%s: cannot read: %s\n", name.c_str(), reason->c_str());
      status = bad_input;
    }
    std::fclose(file);
    inputs.push_back(input);
  }
  if (status != 0) {
    return std::nullopt;
  }
  return inputs;
}

// Writes the run's messages, then its answer; returns the exit status.
int finish(const tool_output& output) {
  std::fputs(output.err.c_str(), stderr);
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "tolvamere-profile: cannot write the answer: %s\n", std::strerror(errno));
    return bad_input;
  }
  return output.status;
}

// What the command line says, as CLI11 fills it in.
struct command_line {
  std::string kind = "psd";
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
};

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
  app.add_option("--kind", line.kind, "What the levels are: psd (G^2/Hz) or srs (G)")
      ->check(CLI::IsMember({"psd", "srs"}))
      ->option_text("psd|srs (default psd)");
  app.add_option("--units", line.units,
                 "Velocity and displacement in the text: mm/s and mm, or in/s and in")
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
}

tool_settings settings_of(const command_line& line) {
  tool_settings settings;
  settings.kind = line.kind == "srs" ? tolvamere::profile_kind::srs : tolvamere::profile_kind::psd;
  settings.units = line.units == "imperial" ? length_units::imperial : length_units::metric;
  settings.sigma = line.sigma;
  settings.format = line.format == "csv"    ? output_format::csv
                    : line.format == "json" ? output_format::json
                                            : output_format::text;
  return settings;
}

// Runs the command given on the files read; returns the exit status.
int run(const std::string& command, const command_line& line, const tool_settings& settings) {
  std::vector<std::string> names = {line.file};
  if (command == "show" || command == "envelope") {
    names = line.files;
  } else if (command == "check") {
    names = {line.reference, line.file};
  }
  int status = 0;
  std::optional<std::vector<input_file>> inputs = read_inputs(names, status);
  if (!inputs) {
    return status;
  }
  const input_file& first = inputs->front();
  if (command == "show") {
    return finish(show_profiles(*inputs, settings));
  }
  if (command == "level") {
    return finish(show_levels(first, line.frequencies, settings));
  }
  if (command == "scale") {
    scale_amount amount{line.grms.has_value(), line.grms ? *line.grms : line.db.value_or(0)};
    return finish(scale_profile(first, amount, settings));
  }
  if (command == "envelope") {
    auto side =
        line.minimum ? tolvamere::envelope_side::minimum : tolvamere::envelope_side::maximum;
    return finish(envelope_profiles(*inputs, side, settings));
  }
  if (command == "check") {
    return finish(check_profile(first, (*inputs)[1], line.above_db, line.below_db, settings));
  }
  sample_spacing spacing{line.per_octave.has_value(),
                         line.per_octave ? *line.per_octave : line.step.value_or(0)};
  return finish(sample_profile(first, spacing, settings));
}

int run_command_line(int argc, char** argv) {
  CLI::App app{
      "Test specifications as breakpoint tables (frequency, level, slope in dB/octave): their "
      "levels, G rms, scaling, envelopes and band checks.",
      "tolvamere-profile"};
  command_line line;
  define(app, line);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end here too, with status 0.
    return app.exit(error) == 0 ? 0 : bad_command_line;
  }
  // What CLI11 cannot see: a request that the kind, or the format, rules out.
  std::string command = app.get_subcommands().front()->get_name();
  tool_settings settings = settings_of(line);
  if (command == "scale" && line.grms && settings.kind != tolvamere::profile_kind::psd) {
    std::fprintf(stderr, "tolvamere-profile: --grms scales a PSD: an SRS has no G rms\n");
    return bad_command_line;
  }
  if (command == "show" && settings.format == output_format::csv && line.files.size() > 1) {
    // A CSV answer is a profile file: one profile.
    std::fprintf(stderr, "tolvamere-profile: --format csv shows one FILE at a time\n");
    return bad_command_line;
  }
  return run(command, line, settings);
}

}  // namespace

// CLI11 and nlohmann/json report their own failures by exceptions, as does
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
