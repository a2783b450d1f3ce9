// tolvamere-profile's planning commands: shaker, sine, sweep and compress.
// Each asks the planning library, and hands its answer to the printer of the
// format chosen once every error is known.
#include <string>
#include <utility>
#include <vector>

#include "answers.h"
#include "profile_tool.h"
#include "tolvamere/planning.h"

namespace {

// Turns results of the planning library into either a printed answer or a failure with exit status
// 1. Each command calls the library first and maps a bad status or an empty optional to one
// message; only then does it build an answer struct and pass it to a printer. Failures tied to a
// table begin with the table's name, the rest with the program's name. Compression differs from
// the others: it yields a changed profile, so it goes out through the printer that show and scale
// use.
constexpr char program_name[] = "tolvamere-profile: ";

// Adds the newline itself, so callers pass the message without one.
tool_result failed(const std::string& message) { return {1, message + '\n'}; }

// Pairs each warning with the table's name, because an answer keeps warnings apart from the table
// they came from. Reads just the name and the warnings, so it still works after the profile and
// rows have been moved out.
std::vector<file_warning> warnings_of(const named_table& table) {
  std::vector<file_warning> warnings;
  for (const tolvamere::table_message& warning : table.reading.warnings) {
    warnings.push_back({table.name, warning});
  }
  return warnings;
}

const char* srs_message = "an SRS is not a random test: shaker and compress take a PSD";

}  // namespace

tool_result assess_shaker_run(const named_table& table, const tolvamere::shaker_test& test,
                              const tool_settings& settings, answer_writer& out) {
  tolvamere::shaker_assessment assessment = tolvamere::assess_shaker(table.reading.resolved, test);
  // Every status but assessed returns here, so the code below can rely on a complete assessment.
  switch (assessment.status) {
    case tolvamere::shaker_status::assessed:
      break;
    case tolvamere::shaker_status::not_psd:
      return failed(table.name + ": " + srs_message);
    case tolvamere::shaker_status::no_totals:
      return failed(table.name +
                    ": its G rms, velocity or displacement leaves the range of numbers");
    case tolvamere::shaker_status::bad_input:
      return failed(std::string(program_name) +
                    "the mass, ratings, sigma and roll-off must be positive and finite");
  }
  // The assessment is moved into the answer and must not be read after this line.
  shaker_answer answer{table.name, test, std::move(assessment), warnings_of(table)};
  planning_printer_of(settings.answer.format).shaker(out, answer, settings.answer);
  return {};
}

tool_result solve_sine_limits(const tolvamere::sine_limits& limits, const tool_settings& settings,
                              answer_writer& out) {
  tolvamere::sine_solution solution = tolvamere::solve_sine(limits);
  if (solution.status == tolvamere::sine_status::bad_input) {
    return failed(std::string(program_name) + "every limit must be positive and finite");
  }
  if (solution.status == tolvamere::sine_status::out_of_range) {
    return failed(std::string(program_name) + "the limits cross outside the range of numbers");
  }
  sine_answer answer{limits, std::move(solution)};
  planning_printer_of(settings.answer.format).sine(out, answer, settings.answer);
  return {};
}

tool_result time_sweep_run(const tolvamere::sweep& run, const tool_settings& settings,
                           answer_writer& out) {
  // An empty result doesn't say why, so the cause is worked out from the inputs afterwards.
  std::optional<tolvamere::sweep_time> time = tolvamere::time_sweep(run);
  if (!time) {
    // Written as a negation so that equal ends, such as 20 to 20 Hz, and a NaN are reported here
    // too; what remains is blamed on the range.
    if (!(run.from < run.to)) {
      return failed(std::string(program_name) + "--from must be below --to");
    }
    return failed(std::string(program_name) + "the sweep's time leaves the range of numbers");
  }
  sweep_answer answer{run, *time};
  planning_printer_of(settings.answer.format).sweep(out, answer, settings.answer);
  return {};
}

// Takes the table by value because its rows are moved into the answer.
tool_result compress_profile(named_table table, double from_time, double to_time, double exponent,
                             const tool_settings& settings, answer_writer& out) {
  tolvamere::profile& resolved = table.reading.resolved;
  if (resolved.kind != tolvamere::profile_kind::psd) {
    return failed(table.name + ": " + srs_message);
  }
  std::optional<tolvamere::time_compression> factors =
      tolvamere::compress_time(from_time, to_time, exponent);
  // Stays empty if either the factors or the scaling fail, so both failures share the one message
  // below. A value here also proves that factors holds one, which the later uses of it depend on.
  std::optional<tolvamere::profile> scaled;
  if (factors) {
    scaled = tolvamere::scale_by_db(resolved, factors->db);
  }
  if (!scaled) {
    return failed(table.name + ": compressed from " + people_number(from_time) + " s to " +
                  people_number(to_time) + " s, a level would leave the range of numbers");
  }
  profile_answer answer;
  answer.resolved = std::move(*scaled);
  // The rows are those read from the file, while the resolved profile beside them carries the
  // compressed levels.
  answer.rows = std::move(table.reading.rows);
  answer.file = table.name;
  answer.warnings = warnings_of(table);
  answer.scaled_db = factors->db;
  answer.compression = compression_answer{from_time, to_time, exponent, *factors};
  // The profiles printer takes a list, so the single answer is wrapped; push_back with a move
  // avoids the copy an initializer list would make.
  std::vector<profile_answer> answers;
  answers.push_back(std::move(answer));
  printer_of(settings.answer.format).profiles(out, answers, settings.answer);
  return {};
}
