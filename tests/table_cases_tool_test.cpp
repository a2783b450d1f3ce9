// The shared table of real files (tests/tables/outcomes.txt) through the real
// tolvamere-profile: `show --format json FILE`, with --kind when the case
// states a kind, each run in a session of its own with a timeout. The page's
// reader runs the same list in table_cases_page_test.cpp.
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/command.h"
#include "support/table_cases.h"

namespace {

using nlohmann::json;

// Holds the command-line tool to the list from both sides: one test runs each case and compares
// the exit status, error text and JSON, the other looks in the folder for files that the list
// leaves out. Both get their cases from read_table_cases and first assert that there are some,
// since an empty list would leave the first with nothing to check.
constexpr const char* tables = TOLVAMERE_SOURCE_DIR "/tests/tables/";

// Rounds as the list spells it: 12.3456 gives "12.35", and 5.0 gives "5" because %g drops trailing
// zeros.
std::string four_digits_of(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

TEST(table_cases_tool, every_file_gives_its_expected_outcome) {
  std::string damage;
  std::vector<table_case> cases = read_table_cases(std::string(tables) + "outcomes.txt", damage);
  ASSERT_FALSE(cases.empty()) << damage;
  for (const table_case& expected : cases) {
    SCOPED_TRACE("outcomes.txt:" + std::to_string(expected.list_line) + ": " + expected.file +
                 (expected.stated.empty() ? "" : " --kind " + expected.stated));
    std::string path = std::string(tables) + expected.file;
    std::vector<std::string> arguments{TOLVAMERE_PROFILE_PATH, "show", "--format", "json"};
    if (!expected.stated.empty()) {
      arguments.insert(arguments.end(), {"--kind", expected.stated});
    }
    arguments.push_back(path);
    command_run run = run_command(arguments, "");
    // ASSERT leaves the whole test, so a timeout skips the remaining cases, while the mismatches
    // below let the loop go on.
    ASSERT_FALSE(run.timed_out);
    if (!expected.ok) {
      // A refused file leaves standard output empty and puts exactly one line on standard error:
      // path, line number, message.
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, path + ":" + std::to_string(expected.line) + ": " +
                             stated_message(expected, "--kind " + expected.stated) + "\n");
      continue;
    }
    // With exceptions off, bad JSON gives a discarded value, which is not an object; indexing it
    // by key below would throw.
    json answer = json::parse(run.out, nullptr, false);
    if (run.exit_status != 0 || !answer.is_object()) {
      ADD_FAILURE() << "exit status " << run.exit_status << ": " << run.err;
      continue;
    }
    EXPECT_EQ(answer["kind"], expected.kind);
    EXPECT_EQ(answer["breakpoints"].size(), expected.breakpoints);
    if (expected.grms.empty()) {
      EXPECT_FALSE(answer.contains("grms"));
    } else {
      // A missing or non-numeric "grms" becomes "", which fails the comparison instead of throwing
      // in get<double>.
      EXPECT_EQ(answer["grms"].is_number() ? four_digits_of(answer["grms"].get<double>()) : "",
                expected.grms)
          << run.out;
    }
    std::vector<std::size_t> warning_lines;
    for (const json& warning : answer["warnings"]) {
      warning_lines.push_back(warning["line"].get<std::size_t>());
    }
    // Compared as vectors, so the order of the warnings and repeated lines count too.
    EXPECT_EQ(warning_lines, expected.warning_lines) << run.err;
  }
}

// A file put in the folder without a case would be tested by nobody.
TEST(table_cases_tool, every_file_of_the_folder_has_a_case) {
  std::string damage;
  // A file may have several cases, with different kinds stated; the set keeps its name once, so
  // the count below is 0 or 1.
  std::set<std::string> listed;
  for (const table_case& expected :
       read_table_cases(std::string(tables) + "outcomes.txt", damage)) {
    listed.insert(expected.file);
  }
  ASSERT_FALSE(listed.empty()) << damage;
  for (const auto& entry : std::filesystem::directory_iterator(tables)) {
    std::string name = entry.path().filename().string();
    if (name != "outcomes.txt" && name != ".gitattributes") {
      EXPECT_EQ(listed.count(name), 1U) << name << " has no case in outcomes.txt";
    }
  }
}

}  // namespace
