// The workbench's tables as cells, read back as JSON: a block or a file split
// by the library's reader into rows of cells with their lines and the
// header's kind, and a profile read from its cells, one field a cell, each
// message naming the row. Built natively and for WebAssembly (under Node).
#include "workbench_cells.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tolvamere/profile.h"
#include "workbench_record.h"

namespace {

using nlohmann::json;
using tolvamere::profile_kind;

json split(std::string_view text, std::optional<profile_kind> levels = std::nullopt) {
  return json::parse(split_workbench_table(text, levels));
}

// Rows of three cells as typed, numbered from 1 as the page numbers them.
json read_cells(const std::vector<std::vector<std::string>>& typed,
                profile_kind levels = profile_kind::psd) {
  std::vector<tolvamere::table_cells> rows;
  for (const std::vector<std::string>& row : typed) {
    tolvamere::table_cells cells;
    cells.line = rows.size() + 1;
    for (std::size_t c = 0; c < row.size(); ++c) {
      cells.field[c] = row[c];
    }
    rows.push_back(cells);
  }
  workbench bench;
  return json::parse(read_workbench_cells(bench, 0, rows, levels, {}));
}

// ---- Splitting --------------------------------------------------------------

TEST(split_workbench_table, rows_of_cells_with_the_lines_they_came_from) {
  struct row {
    const char* name;
    std::string_view text;
    json rows;
    std::vector<std::size_t> lines;
  };
  const row rows[] = {
      {"tabs, as a spreadsheet copies, a header and CR LF",
       "Frequency\tPSD\r\n20\t0.01\t\r\n80\t0.04\t+3\r\n",
       {{"20", "0.01", ""}, {"80", "0.04", "+3"}},
       {2, 3}},
      // A spreadsheet row whose first cell is empty starts with a tab: the
      // level must not slide into the frequency's place.
      {"open first cells by tabs",
       "20\t0.01\n\t0.04\t3\n\t0.02\n",
       {{"20", "0.01", ""}, {"", "0.04", "3"}, {"", "0.02", ""}},
       {1, 2, 3}},
      {"a BOM, comments and blank lines keep the count",
       "\xEF\xBB\xBF# from the plan\n\n20,0.01 # low end\n\n2000,,-3\n",
       {{"20", "0.01", ""}, {"2000", "", "-3"}},
       {3, 5}},
      {"runs of blanks, indented",
       "  20   0.01\n 80 0.04  -6 \n",
       {{"20", "0.01", ""}, {"80", "0.04", "-6"}},
       {1, 2}},
      {"a comma, then a tab", "20,\t0.01\n", {{"20", "0.01", ""}}, {1}},
      // Decimal commas between semicolons come as points.
      {"semicolons", "20;0,01;\n80;0,04;+3\n", {{"20", "0.01", ""}, {"80", "0.04", "+3"}}, {1, 2}},
  };
  for (const row& r : rows) {
    json answer = split(r.text);
    ASSERT_TRUE(answer["ok"].get<bool>()) << r.name << ": " << answer.dump();
    EXPECT_EQ(answer["rows"], r.rows) << r.name;
    EXPECT_EQ(answer["lines"].get<std::vector<std::size_t>>(), r.lines) << r.name;
    EXPECT_TRUE(answer["error"].is_null()) << r.name;
  }
}

TEST(split_workbench_table, the_header_gives_the_kind_unless_the_levels_disagree) {
  struct row {
    const char* name;
    std::string_view text;
    std::optional<profile_kind> levels;
    json header_kind;
    json kind;
  };
  const row rows[] = {
      {"a new profile takes an SRS header", "Frequency (Hz),SRS (G)\n100,20\n1000,200\n",
       std::nullopt, "srs", "srs"},
      {"g²/Hz names a PSD", "Hz,g²/Hz\n20,0.01\n2000,0.01\n", std::nullopt, "psd", "psd"},
      {"no header, no Levels: a PSD", "100,20\n1000,200\n", std::nullopt, nullptr, "psd"},
      {"no header: the Levels", "100,20\n1000,200\n", profile_kind::srs, nullptr, "srs"},
      {"a header of no kind", "Frequency,Level\n100,20\n1000,200\n", profile_kind::srs, nullptr,
       "srs"},
      {"a header that agrees", "Frequency (Hz),SRS (G)\n100,20\n1000,200\n", profile_kind::srs,
       "srs", "srs"},
  };
  for (const row& r : rows) {
    json answer = split(r.text, r.levels);
    ASSERT_TRUE(answer["ok"].get<bool>()) << r.name << ": " << answer.dump();
    EXPECT_EQ(answer["header_kind"], r.header_kind) << r.name;
    EXPECT_EQ(answer["kind"], r.kind) << r.name;
    EXPECT_EQ(answer["file"]["ok"], true) << r.name;
  }
  // Levels that disagree: refused on the header's line, the control named.
  json refused = split("# shock\nFrequency (Hz),SRS (G)\n100,20\n1000,200\n", profile_kind::psd);
  EXPECT_FALSE(refused["ok"].get<bool>());
  EXPECT_EQ(refused["error"]["line"], 2);
  EXPECT_NE(refused["error"]["text"].get<std::string>().find("Levels"), std::string::npos)
      << refused;
  EXPECT_EQ(refused["rows"], json::array());
  EXPECT_TRUE(refused["file"].is_null());
}

TEST(split_workbench_table, the_verdict_on_a_file_is_the_tools) {
  // Each text as tolvamere-profile reads it, with the kind the split read.
  const std::string_view texts[] = {
      "Frequency (Hz),PSD (G^2/Hz)\n20,0.01\n\n80,abc\n",
      "20,0.01\n80,0.04\n50,0.04\n",
      "Frequency (Hz),SRS (G)\n0,1\n100,20\n1000,200\n",
      "20,0.026\n50,0.16,+7\n800,0.16\n",
      // A byte that is not UTF-8, named as the tool names it, not as the
      // replacement character the page's text would hold.
      "20,0.01\n80,\xff\n",
      "20,0.01\n2000,0.01,,,\n",
  };
  for (std::string_view text : texts) {
    json answer = split(text);
    tolvamere::table_options options;
    options.stated_by = levels_control;
    tolvamere::table_reading tool = tolvamere::read_profile_table(text, options);
    if (!answer["ok"].get<bool>()) {
      EXPECT_FALSE(tool.ok) << text;
      EXPECT_EQ(answer["error"]["line"], tool.error.line) << text;
      EXPECT_EQ(answer["error"]["text"], tool.error.text) << text;
      continue;
    }
    const json& file = answer["file"];
    EXPECT_EQ(file["ok"], tool.ok) << text;
    if (!tool.ok) {
      EXPECT_EQ(file["error"]["line"], tool.error.line) << text;
      EXPECT_EQ(file["error"]["text"], tool.error.text) << text;
    }
    ASSERT_EQ(file["warnings"].size(), tool.warnings.size()) << text;
    for (std::size_t i = 0; i < tool.warnings.size(); ++i) {
      EXPECT_EQ(file["warnings"][i]["line"], tool.warnings[i].line) << text;
      EXPECT_EQ(file["warnings"][i]["text"], tool.warnings[i].text) << text;
    }
  }
}

// ---- Reading cells ------------------------------------------------------------

TEST(read_workbench_cells, each_cell_is_one_field_and_a_message_names_its_row) {
  struct row {
    const char* name;
    std::vector<std::vector<std::string>> cells;
    std::size_t line;
    std::string text;
  };
  const row rows[] = {
      // A comma in a cell is the cell's: never a second field.
      {"a decimal comma in a frequency",
       {{"1,5", "0.01", ""}, {"2000", "0.01", ""}},
       1,
       "decimal comma in \"1,5\": this program reads a point as the decimal mark (write 1.5)"},
      {"a decimal comma in a level",
       {{"20", "0.01", ""}, {"80", "0,04", ""}, {"2000", "0.01", ""}},
       2,
       "decimal comma in \"0,04\": this program reads a point as the decimal mark (write 0.04)"},
      // An empty row between rows keeps the rows' numbers.
      {"the row after an empty one",
       {{"20", "0.01", ""}, {"", "", ""}, {"10", "0.01", ""}},
       3,
       "frequency 10 Hz does not increase on the previous row's 20 Hz"},
      {"a letter before the number",
       {{"l20", "0.04", ""}, {"2000", "0.04", ""}},
       1,
       "frequency is not a number: \"l20\""},
  };
  for (const row& r : rows) {
    json answer = read_cells(r.cells);
    EXPECT_FALSE(answer["ok"].get<bool>()) << r.name;
    ASSERT_TRUE(answer["error"].is_object()) << r.name << ": " << answer.dump();
    EXPECT_EQ(answer["error"]["line"], r.line) << r.name;
    EXPECT_EQ(answer["error"]["text"], r.text) << r.name;
  }
}

// A row of a text file pasted as one line stays in its cell, as pasted: its
// comma separates two numbers, and no decimal mark makes one of them.
TEST(read_workbench_cells, a_row_in_one_cell_is_not_a_decimal_comma) {
  json answer = read_cells({{"20,0.01", "", ""}, {"2000", "0.01", ""}});
  ASSERT_TRUE(answer["error"].is_object()) << answer.dump();
  EXPECT_EQ(answer["error"]["line"], 1);
  std::string text = answer["error"]["text"].get<std::string>();
  EXPECT_NE(text.find("\"20,0.01\""), std::string::npos) << text;
  EXPECT_EQ(text.find("20.0.01"), std::string::npos) << text;
}

TEST(read_workbench_cells, slopes_with_their_unit_and_a_step_read) {
  // NAVMAT P-9492 with its slopes written out: 6.064 G rms.
  json navmat = read_cells({{"20", "", ""},
                            {"80", "0.04", "+3 dB/oct"},
                            {"350", "0.04", "0"},
                            {"2000", "", "-3 dB/oct"}});
  ASSERT_TRUE(navmat["ok"].get<bool>()) << navmat.dump();
  EXPECT_EQ(navmat["totals"]["grms"], "6.064 G");
  EXPECT_EQ(navmat["lines"], json({1, 2, 3, 4}));

  // A step from 0.01 to 0.04 at 100 Hz: sqrt(0.01 * 80 + 0.04 * 900) G rms.
  json step = read_cells(
      {{"20", "0.01", ""}, {"100", "0.01", ""}, {"100", "0.04", ""}, {"1000", "0.04", ""}});
  ASSERT_TRUE(step["ok"].get<bool>()) << step.dump();
  EXPECT_EQ(step["totals"]["grms"], "6.066 G");

  // An SRS by its Levels: no G rms.
  json srs = read_cells({{"100", "20", ""}, {"1000", "200", ""}}, profile_kind::srs);
  ASSERT_TRUE(srs["ok"].get<bool>()) << srs.dump();
  EXPECT_TRUE(srs["totals"]["grms"].is_null());
}

}  // namespace
