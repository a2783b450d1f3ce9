// The shared table of real files (tests/tables/outcomes.txt) through the
// page's reader, as the page uses it: a file's bytes split into cells for a
// new profile (or, when the case states a kind, for a profile with those
// Levels), with the verdict on the file; then the cells as the page keeps
// them, read again as typed rows. Built natively and for WebAssembly, run
// under Node there; tolvamere-profile runs the same list in
// table_cases_tool_test.cpp.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/table_cases.h"
#include "tolvamere/profile.h"
#include "workbench_cells.h"
#include "workbench_record.h"

namespace {

using nlohmann::json;
using tolvamere::profile_kind;

constexpr const char* tables = TOLVAMERE_SOURCE_DIR "/tests/tables/";

std::vector<std::size_t> lines_of(const json& messages) {
  std::vector<std::size_t> lines;
  for (const json& message : messages) {
    lines.push_back(message["line"].get<std::size_t>());
  }
  return lines;
}

// The row, numbered from 1, that came from `line` of the file; 0 for none.
std::size_t row_of(const json& split, std::size_t line) {
  const json& lines = split["lines"];
  auto found = std::find(lines.begin(), lines.end(), json(line));
  return found == lines.end() ? 0
                              : static_cast<std::size_t>(std::distance(lines.begin(), found)) + 1;
}

// The verdict {ok, error, warnings} of `answer` is the expected one.
void expect_verdict(const json& answer, const table_case& expected, const json& split,
                    bool by_row) {
  auto line = [&](std::size_t file_line) { return by_row ? row_of(split, file_line) : file_line; };
  if (!expected.ok) {
    ASSERT_FALSE(answer["ok"].get<bool>()) << answer;
    EXPECT_EQ(answer["error"]["line"], line(expected.line));
    EXPECT_EQ(answer["error"]["text"], stated_message(expected, levels_control));
    return;
  }
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer;
  std::vector<std::size_t> warnings;
  for (std::size_t warning : expected.warning_lines) {
    warnings.push_back(line(warning));
  }
  EXPECT_EQ(lines_of(answer["warnings"]), warnings);
}

// The verdict, and of a reading its breakpoints and G rms, are the expected ones.
void expect_outcome(const json& answer, const table_case& expected, const json& split,
                    bool by_row) {
  expect_verdict(answer, expected, split, by_row);
  if (expected.ok && answer["ok"].get<bool>()) {
    EXPECT_EQ(answer["frequencies"].size(), expected.breakpoints);
    EXPECT_EQ(answer["totals"]["grms"],
              expected.grms.empty() ? json(nullptr) : json(expected.grms + " G"));
  }
}

TEST(table_cases_page, every_file_gives_its_expected_outcome) {
  std::string damage;
  std::vector<table_case> cases = read_table_cases(std::string(tables) + "outcomes.txt", damage);
  ASSERT_FALSE(cases.empty()) << damage;
  for (const table_case& expected : cases) {
    SCOPED_TRACE("outcomes.txt:" + std::to_string(expected.list_line) + ": " + expected.file +
                 (expected.stated.empty() ? "" : ", Levels " + expected.stated));
    std::optional<profile_kind> levels;
    if (!expected.stated.empty()) {
      levels = expected.stated == "srs" ? profile_kind::srs : profile_kind::psd;
    }
    json split =
        json::parse(split_workbench_table(file_bytes(std::string(tables) + expected.file), levels));
    if (!split["ok"].get<bool>()) {
      // Refused at the split: no rows, and nothing else to read.
      EXPECT_EQ(split["file"], nullptr);
      EXPECT_EQ(split["rows"], json::array());
      expect_outcome(split, expected, split, false);
      continue;
    }
    if (expected.ok) {
      EXPECT_EQ(split["kind"], expected.kind);
    }
    // Of the file, the verdict alone.
    expect_verdict(split["file"], expected, split, false);

    // The cells as the page keeps them, read again with each message on its row.
    std::vector<tolvamere::table_cells> rows;
    for (const json& row : split["rows"]) {
      tolvamere::table_cells cells;
      cells.line = rows.size() + 1;
      for (std::size_t c = 0; c < 3; ++c) {
        cells.field[c] = row[c].get<std::string>();
      }
      rows.push_back(cells);
    }
    workbench bench;
    profile_kind kind = split["kind"] == "srs" ? profile_kind::srs : profile_kind::psd;
    expect_outcome(json::parse(read_workbench_cells(bench, 0, rows, kind, {})), expected, split,
                   true);
  }
}

}  // namespace
