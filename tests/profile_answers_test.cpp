// The answer layer: the texts of numbers and strings, tables for people, and
// answers long enough to be written in several blocks of rows.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "answers.h"

namespace {

using nlohmann::json;

TEST(people_number, four_digits_written_out_up_to_a_million) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.010047545726038321, "0.01005"},
      {6.064368984899364, "6.064"},
      {2000, "2000"},
      {10000, "10000"},   // %.4g would write 1e+04
      {12345, "12340"},   // still four digits, rounded as %.4g rounds
      {99999, "100000"},  // rounds up to the next power of ten
      {1e6, "1e+06"},
      {0.0005, "0.0005"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {-0.9965784284662087, "-0.9966"},
      {-0.0, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(people_number(c.value), c.text) << c.value;
  }
}

TEST(exact_number, reads_back_as_the_same_double) {
  for (double value :
       {0.1, 0.010047545726038321, 1e-300, 4.9e-324, 1.7976931348623157e308, 2000.0, 1.0 / 3}) {
    std::string text = exact_number(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
  EXPECT_EQ(exact_number(0.04), "0.04");
  EXPECT_EQ(exact_number(0.0005), "0.0005");
}

TEST(render, aligns_right_under_the_header_and_keeps_no_trailing_blanks) {
  text_table table{
      {"Frequency (Hz)", "SRS (G)", "Input"}, {{"100", "20", "a"}, {"10000", "200", "bb"}}, "rrl"};
  EXPECT_EQ(render(table),
            "Frequency (Hz)  SRS (G)  Input\n"
            "           100       20  a\n"
            "         10000      200  bb\n");
}

// File names and quoted table text reach JSON as they are: any bytes.
TEST(json_string, escapes_what_json_must_and_replaces_what_is_not_utf8) {
  const struct {
    const char* name;
    std::string text;
    std::string quoted;
  } cases[] = {
      {"plain", "spec.csv", "\"spec.csv\""},
      {"quote_and_backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line_end_tab_control", "a\nb\tc\x01", "\"a\\nb\\tc\\u0001\""},
      {"utf8_kept", "\xc2\xb5m \xe2\x82\xac \xf0\x9f\x93\x88",
       "\"\xc2\xb5m \xe2\x82\xac \xf0\x9f\x93\x88\""},
      {"stray_byte", "a\xff", "\"a\xef\xbf\xbd\""},
      {"cut_short", "\xe2\x82", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"overlong", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"surrogate", "\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_string(c.text), c.quoted) << c.name;
    EXPECT_FALSE(json::parse(c.quoted, nullptr, false).is_discarded()) << c.name;
  }
}

TEST(json_number, is_null_where_json_has_no_number) {
  EXPECT_EQ(json_number(0.04), "0.04");
  EXPECT_EQ(json_number(-0.0), "-0");
  EXPECT_EQ(json_number(1e-7), "1e-07");
  EXPECT_EQ(json_number(HUGE_VAL), "null");
  EXPECT_EQ(json_number(std::numeric_limits<double>::quiet_NaN()), "null");
}

// Runs the jobs last first: whatever a block writes must not depend on the
// blocks before it having run.
void run_backwards(std::size_t count, const std::function<void(std::size_t)>& job) {
  for (std::size_t i = count; i > 0; --i) {
    job(i - 1);
  }
}

answer_settings settings_for(output_format format, job_runner jobs) {
  answer_settings settings;
  settings.format = format;
  settings.jobs = jobs;
  return settings;
}

std::string printed(const samples_answer& answer, output_format format, job_runner jobs) {
  std::string text;
  answer_writer out{string_sink(text), {}, false};
  printer_of(format).samples(out, answer, settings_for(format, jobs));
  EXPECT_TRUE(finish(out));
  return text;
}

std::string printed(const std::vector<profile_answer>& answers, job_runner jobs) {
  std::string text;
  answer_writer out{string_sink(text), {}, false};
  printer_of(output_format::text).profiles(out, answers, settings_for(output_format::text, jobs));
  EXPECT_TRUE(finish(out));
  return text;
}

// 10000 segments are several blocks of rows. The only slopes that are not 0
// lie in the last block, and the n column is as wide as they are all the
// way down.
TEST(typed_profile_file, reads_back_as_the_rows_typed) {
  using tolvamere::table_cells;
  auto row = [](std::size_t line, std::string f, std::string a, std::string s) {
    table_cells cells;
    cells.line = line;
    cells.field[0] = std::move(f);
    cells.field[1] = std::move(a);
    cells.field[2] = std::move(s);
    return cells;
  };
  // Rows of blanks are left out, cells lose their outer blanks, and a name
  // of several lines is one comment whose later lines are no header.
  const std::vector<table_cells> rows = {
      row(1, "20", "", ""), row(2, " ", "", "  "),         row(3, "80", "0.04", " +3"),
      row(4, "", "", ""),   row(5, "350 ", "\t0.04", " "), row(6, "2000", "", "-3 dB/oct")};
  typed_profile_file file =
      write_typed_profile_file(tolvamere::profile_kind::psd, "Axis Z, 2 h\r\nrun 2\nHz,G", rows);
  ASSERT_TRUE(file.ok) << file.problem;
  EXPECT_EQ(file.text,
            "# Axis Z, 2 h run 2 Hz,G\n"
            "Frequency (Hz),PSD (G^2/Hz),Slope (dB/octave)\n"
            "20,\n"
            "80,0.04,+3\n"
            "350,0.04\n"
            "2000,,-3 dB/oct\n");
  // Read back, the file is the profile the cells are, and the header says
  // which kind.
  tolvamere::table_reading from_file = tolvamere::read_profile_table(file.text, {});
  tolvamere::table_reading from_cells =
      tolvamere::read_profile_cells(rows, {tolvamere::profile_kind::psd, "Levels", {}});
  ASSERT_TRUE(from_file.ok && from_cells.ok);
  EXPECT_TRUE(from_file.kind_from_header);
  ASSERT_EQ(from_file.resolved.breakpoints.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(from_file.resolved.breakpoints[i].amplitude,
              from_cells.resolved.breakpoints[i].amplitude);
  }
  EXPECT_EQ(
      write_typed_profile_file(tolvamere::profile_kind::srs, "", {row(1, "100", "10", "")}).text,
      "# \nFrequency (Hz),SRS (G),Slope (dB/octave)\n100,10\n");
}

TEST(typed_profile_file, a_cell_a_line_cannot_hold_is_named_not_saved) {
  const struct {
    std::size_t column;
    const char* cell;
    const char* problem;
  } cases[] = {
      {1, "0,04",
       "row 7: the level holds a comma, which a line of a profile file cannot: take it out to "
       "save the profile"},
      {0, "20;5",
       "row 7: the frequency holds a semicolon, which a line of a profile file cannot: "
       "take it out to save the profile"},
      {2, "+3 # steep",
       "row 7: the slope holds a '#', which a line of a profile file cannot: "
       "take it out to save the profile"},
      {1, "0.04\n80",
       "row 7: the level holds a line break, which a line of a profile file "
       "cannot: take it out to save the profile"},
  };
  for (const auto& c : cases) {
    tolvamere::table_cells cells;
    cells.line = 7;
    cells.field[0] = "20";
    cells.field[1] = "0.01";
    cells.field[c.column] = c.cell;
    typed_profile_file file = write_typed_profile_file(tolvamere::profile_kind::psd, "", {cells});
    EXPECT_FALSE(file.ok) << c.cell;
    EXPECT_EQ(file.text, "") << c.cell;
    EXPECT_EQ(file.problem, c.problem);
  }
}

TEST(long_answers, have_columns_as_wide_as_their_widest_cell_in_any_block) {
  std::vector<profile_answer> answers(1);
  profile_answer& answer = answers.front();
  answer.file = "long.csv";
  answer.resolved.kind = tolvamere::profile_kind::srs;
  for (int i = 0; i <= 10000; ++i) {
    answer.resolved.breakpoints.push_back({10.0 + i, i == 9990 ? 0.6 : 0.5});
  }
  std::string text = printed(answers, run_in_turn);
  EXPECT_EQ(printed(answers, run_backwards), text);
  std::size_t table = text.find("From (Hz)");
  ASSERT_NE(table, std::string::npos);
  std::istringstream lines(text.substr(table));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "From (Hz)  To (Hz)      n  dB/octave");
  std::size_t count = 0;
  for (; std::getline(lines, line); ++count) {
    ASSERT_EQ(line.size(), 36U) << count << ": " << line;
  }
  EXPECT_EQ(count, 10000U);
  // ln(0.5 / 0.6) / ln(10001 / 10000), and in decibels of an amplitude;
  // 10001 Hz to four digits.
  EXPECT_NE(text.find("\n    10000    10000  -1823     -10980\n"), std::string::npos);
}

// Blocks written in any order give the rows in order.
TEST(long_answers, are_written_in_order_whatever_order_their_blocks_are_made) {
  samples_answer answer;
  answer.file = "long.csv";
  for (int i = 0; i < 10000; ++i) {
    answer.samples.push_back({10.0 + i, 0.5});
  }
  json record = json::parse(printed(answer, output_format::json, run_backwards));
  ASSERT_EQ(record["samples"].size(), 10000U);
  for (std::size_t i = 0; i < 10000; i += 999) {
    EXPECT_EQ(record["samples"][i]["frequency"], 10.0 + static_cast<double>(i));
  }
  EXPECT_EQ(record["units"], json({{"frequency", "Hz"}, {"level", "G^2/Hz"}}));
  std::string csv = printed(answer, output_format::csv, run_backwards);
  EXPECT_EQ(csv.substr(0, 42), "Frequency (Hz),PSD (G^2/Hz)\n10,0.5\n11,0.5\n");
  EXPECT_EQ(csv.substr(csv.size() - 11), "\n10009,0.5\n");
  EXPECT_EQ(printed(answer, output_format::text, run_backwards),
            printed(answer, output_format::text, run_in_turn));
}

// A profile of many blocks: the totals summed block by block are the
// library's summary of the whole, to rounding.
TEST(totals_of, a_profile_of_many_blocks_sums_to_its_whole_summary) {
  tolvamere::profile resolved;
  for (int i = 0; i <= 20000; ++i) {
    double frequency = 10 * std::pow(200.0, i / 20000.0);
    resolved.breakpoints.push_back({frequency, 0.01 * (1.5 + std::sin(i * 0.01))});
  }
  tolvamere::profile_summary whole = tolvamere::summarize(resolved, 2.5);
  profile_totals totals = totals_of(resolved, 2.5, run_backwards);
  EXPECT_NEAR(totals.grms, whole.grms, whole.grms * 1e-13);
  EXPECT_NEAR(totals.velocity_rms, whole.velocity_rms, whole.velocity_rms * 1e-13);
  EXPECT_NEAR(totals.displacement_rms, whole.displacement_rms, whole.displacement_rms * 1e-13);
  EXPECT_NEAR(totals.displacement_peak_to_peak, whole.displacement_peak_to_peak,
              whole.displacement_peak_to_peak * 1e-13);

  resolved.kind = tolvamere::profile_kind::srs;
  EXPECT_TRUE(std::isnan(totals_of(resolved, 3, run_in_turn).grms));
}

}  // namespace
