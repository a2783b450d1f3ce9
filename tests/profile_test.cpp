// Breakpoint profiles: the table's entry forms and errors, levels, scaling,
// samples, envelopes, band checks and two typed lines joined. Expected
// values are worked out by hand from the power laws; the integrals against a
// high-precision reference are in profile_reference_test.cpp.
#include "tolvamere/profile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace tolvamere;

// A NaN compares unequal even to itself, so results that may be NaN are checked with std::isnan
// and this constant serves as an input: a frequency, a target or a rate that must be refused.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Decibels per octave of a slope of 1, for a PSD and an SRS.
const double psd_db = 10 * std::log10(2.0);
// A PSD level is a power (G^2/Hz), so a doubling is 10 log10 2 = 3.0103 dB; an SRS level is an
// amplitude, so a doubling is 6.0206 dB. A slope typed in dB/octave divided by the matching
// constant is the exponent n in level = c f^n. A typed +3 on a PSD is therefore n = 0.9966, not 1,
// which is why the expected values below use std::pow instead of simple ratios.
const double srs_db = 20 * std::log10(2.0);

// The tolerance is relative to the expected value, so an expected 0 leaves no room and asks for
// exactly 0. A NaN on either side makes the comparison false and fails the check. Returning an
// AssertionResult lets EXPECT_TRUE print both numbers, where a bool would print only "false".
testing::AssertionResult within(double actual, double expected, double relative) {
  if (std::fabs(actual - expected) <= relative * std::fabs(expected)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << actual << " where " << expected << " was expected";
}

// Shorthand for the many PSD tables below. The points are taken by value and moved on, so a braced
// list can be passed directly; an SRS is spelled out with its kind where one is needed.
profile psd(std::vector<spectrum_point> points) { return {profile_kind::psd, std::move(points)}; }

// ---- Reading tables -----------------------------------------------------------

TEST(read_profile_table, entry_forms) {
  // One table and what it must read as. level_typed runs parallel to the breakpoints of the
  // finished reading, so its length is the number of breakpoints read, even in the row whose
  // expected list holds one point only.
  struct row {
    const char* name;
    const char* text;
    profile_kind kind;
    std::vector<spectrum_point> expected;
    // Which breakpoints' levels were worked out rather than typed.
    std::vector<bool> level_typed;
  };
  // A slope belongs to the segment that arrives at its row from the row before. With one end
  // known, the other is level * (f2 / f1)^(slope / psd_db). For "20," followed by "80,0.04,+3"
  // that is two octaves, 6 dB down from 0.04: 0.04 * 10^-0.6 = 0.01005 at 20 Hz. For "2000,,-3"
  // after 350 Hz it is 2.51 octaves, 7.54 dB down: about 0.00704.
  const row rows[] = {
      {"plain_breakpoints",
       "80,0.04\n350 0.04\n",
       profile_kind::psd,
       {{80, 0.04}, {350, 0.04}},
       {true, true}},
      {"level_from_the_previous_row_and_a_slope",
       "350,0.04\n2000,,-3\n",
       profile_kind::psd,
       {{350, 0.04}, {2000, 0.04 * std::pow(2000.0 / 350, -3 / psd_db)}},
       {true, false}},
      {"level_from_the_next_row_and_its_slope",
       "20,\n80,0.04,+3\n",
       profile_kind::psd,
       {{20, 0.04 * std::pow(0.25, 3 / psd_db)}, {80, 0.04}},
       {false, true}},
      // The +6 dB/octave line from 0.026 G^2/Hz at 20 Hz reaches 0.16 at 49.77 Hz.
      {"frequency_where_a_slope_reaches_a_level",
       "20,0.026\n,0.16,+6\n",
       profile_kind::psd,
       {{20 * std::pow(0.16 / 0.026, psd_db / 6), 0.16}},
       {true, true}},
      // +6 up from 20 Hz and -6 down into 2000 Hz, both from 0.01: they meet
      // halfway in logarithms, at 200 Hz.
      {"corner_of_two_slopes",
       "20,0.01\n,,+6\n2000,0.01,-6\n",
       profile_kind::psd,
       {{20, 0.01}, {200, 0.01 * std::pow(10.0, 6 / psd_db)}, {2000, 0.01}},
       {true, false, true}},
      // An SRS is an amplitude: 6 dB/octave is a slope of 6 / (20 log10 2).
      {"srs_slope_in_amplitude_decibels",
       "10,1\n20,,+6\n",
       profile_kind::srs,
       {{10, 1}, {20, std::pow(2.0, 6 / srs_db)}},
       {true, false}},
      {"slope_written_specification",
       "# Frequency (Hz), PSD (G^2/Hz), slope (dB/octave)\n20,\n80,0.04,+3\n350,0.04\n2000,,-3\n",
       profile_kind::psd,
       {{20, 0.04 * std::pow(0.25, 3 / psd_db)},
        {80, 0.04},
        {350, 0.04},
        {2000, 0.04 * std::pow(2000.0 / 350, -3 / psd_db)}},
       {false, true, true, false}},
      {"header_bom_crlf_tabs_and_comments",
       "\xEF\xBB\xBF"
       "Frequency (Hz)\tPSD (G^2/Hz)\r\n\r\n20\t0.01\t# low end\r\n  # a note\r\n2000\t0.01\r\n",
       profile_kind::psd,
       {{20, 0.01}, {2000, 0.01}},
       {true, true}},
      // Spreadsheets write an empty cell as two tabs.
      {"empty_cells_between_tabs",
       "20\t\t\n80\t0.04\t+3\n",
       profile_kind::psd,
       {{20, 0.04 * std::pow(0.25, 3 / psd_db)}, {80, 0.04}},
       {false, true}},
      // A leading tab is an empty first cell, as ",0.16,+6" with commas: an SRS
      // row read as frequency 500 Hz, level 6 G would be believable and wrong.
      {"an_empty_first_cell_before_a_tab",
       "100\t20\n\t500\t+6\n5000\t500\n",
       profile_kind::srs,
       {{100, 20}, {100 * std::pow(500.0 / 20, srs_db / 6), 500}, {5000, 500}},
       {true, true, true}},
      // A European spreadsheet: semicolons between fields, decimal commas.
      {"semicolons_and_decimal_commas",
       "Frequenz (Hz);PSD (g\xc2\xb2/Hz)\n20;0,01\n2000;0,01;0\n",
       profile_kind::psd,
       {{20, 0.01}, {2000, 0.01}},
       {true, true}},
      {"slopes_with_their_unit",
       "20 0.01\n80 0.04 +3 dB/oct\n350,0.04,0 dB/octave\n2000,,-3dB\n",
       profile_kind::psd,
       {{20, 0.01}, {80, 0.04}, {350, 0.04}, {2000, 0.04 * std::pow(2000.0 / 350, -3 / psd_db)}},
       {true, true, true, false}},
      // An explicit 0 into a flat run at the same level is the same as no slope.
      {"zero_slope_into_a_flat_row",
       "20,0.01\n,0.16,+6\n,0.16,0\n2000,0.01,-6\n",
       profile_kind::psd,
       {{20, 0.01},
        {20 * std::pow(16.0, psd_db / 6), 0.16},
        {2000 * std::pow(16.0, -psd_db / 6), 0.16},
        {2000, 0.01}},
       {true, true, true, true}},
      {"a_comma_and_then_a_tab",
       "20,\t0.01\n80,\t0.04\n",
       profile_kind::psd,
       {{20, 0.01}, {80, 0.04}},
       {true, true}},
      // Two rows at one frequency: a vertical step from one level to the other.
      {"a_vertical_step",
       "20,0.01\n100,0.01\n100,0.04\n1000,0.04\n",
       profile_kind::psd,
       {{20, 0.01}, {100, 0.01}, {100, 0.04}, {1000, 0.04}},
       {true, true, true, true}},
      {"blanks_after_commas_and_a_final_line_without_break",
       "20, 0.01 ,\n 100 ,0.01",
       profile_kind::psd,
       {{20, 0.01}, {100, 0.01}},
       {true, true}},
  };
  for (const row& r : rows) {
    table_reading reading = read_profile_table(r.text, r.kind);
    // ASSERT leaves the whole test at the first table that does not read, since the checks after
    // it index breakpoints and rows that a refused table does not have.
    ASSERT_TRUE(reading.ok) << r.name << ": " << reading.error.line << ": " << reading.error.text;
    std::vector<spectrum_point> expected = r.expected;
    // One case lists only its computed breakpoint. The typed one is put in front here so that the
    // size check and the index in the loop below work for it as for the others; its level_typed
    // list already holds both entries.
    if (expected.size() == 1) {
      // The 49.77 Hz row: the first breakpoint is as typed.
      expected.insert(expected.begin(), {20, 0.026});
    }
    // The sizes must agree before the loop indexes both lists by i. reading.rows is indexed the
    // same way: entry i there describes breakpoint i.
    ASSERT_EQ(reading.resolved.breakpoints.size(), expected.size()) << r.name;
    EXPECT_EQ(reading.resolved.kind, r.kind) << r.name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // 1e-13 leaves room for the rounding of std::pow and of logarithms taken in another order,
      // while a slope taken with the wrong decibel constant, or from the wrong neighbour, would
      // miss by far more.
      EXPECT_TRUE(within(reading.resolved.breakpoints[i].frequency, expected[i].frequency, 1e-13))
          << r.name << ", breakpoint " << i;
      EXPECT_TRUE(within(reading.resolved.breakpoints[i].amplitude, expected[i].amplitude, 1e-13))
          << r.name << ", breakpoint " << i;
      EXPECT_EQ(reading.rows[i].level_typed, r.level_typed[i]) << r.name << ", breakpoint " << i;
    }
    // None of these tables may raise a warning, so an accepted form that also complains fails
    // here. The message after << is built only when the check fails, which means the list has an
    // entry, so front() is not called on an empty one.
    EXPECT_TRUE(reading.warnings.empty()) << r.name << ": " << reading.warnings.front().text;
  }
}

TEST(read_profile_table, rows_keep_their_lines_and_typed_slopes) {
  table_reading reading = read_profile_table("# spec\n\n20,\n80,0.04,+3\n", profile_kind::psd);
  ASSERT_TRUE(reading.ok);
  EXPECT_EQ(reading.rows[0].line, 3u);
  EXPECT_EQ(reading.rows[1].line, 4u);
  // An empty slope field is kept as NaN, which tells it apart from a typed 0: a flat slope is a
  // statement about the segment, an empty field is none. The typed value stays in dB/octave as
  // written, +3 here, and is not turned into an exponent.
  EXPECT_TRUE(std::isnan(reading.rows[0].typed_db_per_octave));
  EXPECT_EQ(reading.rows[1].typed_db_per_octave, 3);
  EXPECT_TRUE(reading.rows[0].frequency_typed);
}

TEST(read_profile_table, errors_name_their_line) {
  // A table that must be refused, with the line the error names and a part of its message. text is
  // a std::string and not a const char* because the UTF-16 rows hold zero bytes, where a C string
  // would end.
  struct row {
    const char* name;
    std::string text;
    std::size_t line;
    const char* message;
  };
  // The two UTF-16 rows pass their length, 10, to keep the zero bytes, and are cut into short
  // literals so that a digit after \xFE or \0 is not taken into the escape. Some rows fail only
  // through arithmetic: +6 dB/octave from 0.026 at 20 Hz reaches 0.01 at about 12.4 Hz, below the
  // row before it; the two slopes of the outside corner meet near 2 million Hz; and one octave at
  // +3100 dB gives 1e310, more than a double holds.
  const row rows[] = {
      {"not_a_number", "20,0.01\n40,abc\n", 2, "level is not a number: \"abc\""},
      {"decimal_comma", "20 0.01\n350 0,04\n", 2,
       "decimal comma in \"0,04\": this program reads a point as the decimal mark (write 0.04)"},
      {"decimal_comma_with_tabs", "20\t0,01\n", 1, "decimal comma in \"0,01\""},
      {"thousands_separator", "20 0.01\n1,000 0.01\n", 2,
       "decimal comma in \"1,000\": this program reads a point as the decimal mark (write 1.000, "
       "or 1000 without the comma)"},
      {"a_first_row_that_begins_with_a_letter", "l20,0.04\n80,0.04\n", 1,
       "frequency is not a number: \"l20\""},
      {"bytes_that_are_not_text", "20,0.01\n\x01\x7f\xff\xc3(,1\n", 2,
       "frequency is not a number: \"\\x01\\x7F\\xFF\\xC3(\""},
      {"the_header_names_the_other_kind", "Frequency (Hz),SRS (G)\n10,1\n100,10\n", 1,
       "the header names an SRS (levels in G), but the kind given says a PSD (levels in "
       "G^2/Hz): they must agree"},
      {"the_header_names_both_kinds", "Hz,PSD,SRS\n10,1\n100,10\n", 1, "names both"},
      {"a_spreadsheets_unicode_text",
       std::string("\xFF\xFE"
                   "2\0"
                   "0\0"
                   ",\0"
                   "1\0",
                   10),
       1, "the text is UTF-16: save it as UTF-8 text or CSV"},
      {"utf16_without_its_mark",
       std::string("2\0"
                   "0\0"
                   "\t\0"
                   "1\0"
                   "\n\0",
                   10),
       1, "the text is UTF-16"},
      {"a_fourth_field_that_holds_something", "20,0.01,,5\n", 1, "more than three fields"},
      {"infinity_spelled_out", "20,inf\n40,1\n", 1, "level is not a number: \"inf\""},
      {"hexadecimal", "0x10,1\n40,1\n", 1, "frequency is not a number: \"0x10\""},
      {"zero_frequency_after_the_first_row", "20,0.01\n0,0.01\n40,1\n", 2,
       "frequency must be positive: \"0\""},
      {"negative_level", "20,0.01\n40,-1\n", 2, "level must be positive: \"-1\""},
      {"level_beyond_doubles", "20,1e999\n40,1\n", 1, "level is out of range: \"1e999\""},
      {"subnormal_level", "20,1e-320\n40,1\n", 1, "level is too small"},
      {"frequencies_fall", "20,0.01\n80,0.04\n40,0.04\n", 3,
       "frequency 40 Hz does not increase on the previous row's 80 Hz"},
      {"a_step_that_begins_the_band", "20,0.01\n20,0.04\n80,0.04\n", 2,
       "the band begins with two rows at 20 Hz: a vertical step needs a row below it"},
      {"a_step_that_ends_the_band", "20,0.01\n80,0.04\n80,0.02\n", 3,
       "the band ends with two rows at 80 Hz: a vertical step needs a row above it"},
      {"three_rows_at_one_frequency", "20,0.01\n80,0.04\n80,0.02\n80,0.03\n200,0.01\n", 4,
       "a third row at 80 Hz"},
      {"slope_reaches_the_level_below_the_previous_frequency", "20,0.026\n,0.01,+6\n", 2,
       "does not increase"},
      {"level_not_determined", "20,0.01\n80,\n350,0.04\n", 2,
       "the level at 80 Hz is not determined"},
      {"frequency_not_determined", "20,0.01\n,0.04\n350,0.04\n", 2,
       "the frequency of this row is not determined"},
      {"flat_slope_never_reaches", "20,0.01\n,0.04,0\n", 2,
       "a flat slope from 20 Hz never reaches the level 0.04"},
      {"corner_of_parallel_slopes", "20,0.01\n,,+3\n2000,0.01,+3\n", 2, "parallel"},
      {"corner_outside_its_neighbours", "20,0.01\n,,+3\n2000,0.001,+6\n", 2,
       "outside 20 to 2000 Hz"},
      {"level_overflows_on_a_steep_slope", "1,1\n2,,+3100\n4,,-9000\n", 2,
       "beyond the range of numbers"},
      {"one_breakpoint", "# only one\n20,0.01\n", 2, "fewer than two breakpoints"},
      {"nothing_at_all", "", 1, "fewer than two breakpoints"},
      {"header_only", "Frequency,PSD\n", 1, "fewer than two breakpoints"},
      {"four_fields", "20,0.01,3,4\n", 1, "more than three fields"},
      {"second_header", "Frequency,PSD\nHz,G2\n20,0.01\n", 2, "frequency is not a number"},
      {"line_too_long", "20,0.01\n40," + std::string(table_line_limit, '1') + "\n", 2,
       "line longer than 4096 bytes"},
      {"too_many_lines", std::string(table_row_limit, '\n') + "20,0.01\n", table_row_limit + 1,
       "more than 10000000 lines"},
  };
  // The kind is given here as a PSD, so the header row that names an SRS is a disagreement and not
  // a choice. The message is searched for as a part of the error text, so a row may quote just the
  // telling words; the two limits, 4096 bytes and 10000000 lines, are quoted as digits and must be
  // changed along with the constants.
  for (const row& r : rows) {
    table_reading reading = read_profile_table(r.text, profile_kind::psd);
    EXPECT_FALSE(reading.ok) << r.name;
    EXPECT_EQ(reading.error.line, r.line) << r.name << ": " << reading.error.text;
    EXPECT_NE(reading.error.text.find(r.message), std::string::npos)
        << r.name << ": " << reading.error.text;
    // A refused table gives no partial profile: breakpoints and rows are both empty, even when the
    // error came after several good rows. split_profile_table differs in this and keeps the rows
    // before the error.
    EXPECT_TRUE(reading.resolved.breakpoints.empty()) << r.name;
    EXPECT_TRUE(reading.rows.empty()) << r.name;
  }
}

TEST(read_profile_table, a_header_names_the_kind) {
  // stated is the kind the caller gives, or nothing; kind is what the reading must end with;
  // from_header tells whether the header itself named it. That last is true also when the caller
  // had stated the same kind.
  struct row {
    const char* header;
    std::optional<profile_kind> stated;
    profile_kind kind;
    bool from_header;
  };
  // The unit alone is enough to name a kind: "G" stands for an SRS, and G^2/Hz, G2/Hz or the
  // superscript form for a PSD. "Grms" names neither, although it begins with G, so that table
  // falls back to a PSD with from_header false.
  const row rows[] = {
      {"Frequency (Hz),SRS (G)", std::nullopt, profile_kind::srs, true},
      {"Hz\tG", std::nullopt, profile_kind::srs, true},
      {"f (Hz), PSD (G^2/Hz)", std::nullopt, profile_kind::psd, true},
      {"Frequency;g\xc2\xb2/Hz", std::nullopt, profile_kind::psd, true},
      {"freq,G2/Hz", std::nullopt, profile_kind::psd, true},
      {"Frequency,ASD", profile_kind::psd, profile_kind::psd, true},
      {"Frequency (Hz),SRS (G)", profile_kind::srs, profile_kind::srs, true},
      // A header that names no kind leaves it to the caller, else a PSD.
      {"Frequency,Level", std::nullopt, profile_kind::psd, false},
      {"Frequency,Level", profile_kind::srs, profile_kind::srs, false},
      {"Frequency,Grms", std::nullopt, profile_kind::psd, false},
  };
  for (const row& r : rows) {
    table_options options;
    options.kind = r.stated;
    // The two data rows are valid as either kind, so the header and the stated kind alone decide
    // the outcome.
    table_reading reading = read_profile_table(std::string(r.header) + "\n10,1\n100,10\n", options);
    ASSERT_TRUE(reading.ok) << r.header << ": " << reading.error.text;
    EXPECT_EQ(reading.resolved.kind, r.kind) << r.header;
    EXPECT_EQ(reading.kind_from_header, r.from_header) << r.header;
  }
  table_options tool;
  tool.kind = profile_kind::psd;
  tool.stated_by = "--kind psd";
  table_reading disagree = read_profile_table("# from a shock test\nHz,SRS (G)\n10,1\n", tool);
  EXPECT_FALSE(disagree.ok);
  EXPECT_EQ(disagree.error.line, 2u);
  EXPECT_EQ(disagree.error.text,
            "the header names an SRS (levels in G), but --kind psd says a PSD (levels in "
            "G^2/Hz): they must agree");
}

TEST(read_profile_table, rows_at_0_hz_before_the_band_are_left_out_with_a_warning) {
  // A measured spectrum's first bins, with levels a profile cannot hold.
  table_reading reading =
      read_profile_table("Frequency,PSD\n0,0\n0.0,1e-9\n20,0.01\n2000,0.01\n", profile_kind::psd);
  // A level of 0 would be refused in a row of the band, yet "0,0" passes here, because rows at 0
  // Hz before the first positive frequency are dropped along with their levels. A 0 Hz row after a
  // positive one is an error instead, as errors_name_their_line checks.
  ASSERT_TRUE(reading.ok) << reading.error.text;
  ASSERT_EQ(reading.resolved.breakpoints.size(), 2u);
  EXPECT_EQ(reading.resolved.breakpoints[0].frequency, 20);
  EXPECT_EQ(reading.rows[0].line, 4u);
  // Both dropped rows share one warning, placed on the first of them and giving their number, so a
  // long run of such rows would not bury the other messages.
  ASSERT_EQ(reading.warnings.size(), 1u);
  EXPECT_EQ(reading.warnings[0].line, 2u);
  EXPECT_EQ(reading.warnings[0].text,
            "2 rows at 0 Hz before the first positive frequency left out: a profile lies on log "
            "axes, where 0 Hz is not");
}

// The same tables read whole, and in pieces of every size up to 7 bytes: the
// same reading, the same line and message.
TEST(read_profile_table, read_in_pieces_as_read_whole) {
  // A text handed out a few bytes at a time. size caps each piece and at marks how far reading has
  // come, so a new object is needed for each pass over the text.
  struct pieces {
    std::string_view text;
    std::size_t size;
    std::size_t at = 0;
  };
  // The lambda captures nothing and reaches its state through the context pointer. Each call hands
  // out the smallest of the room offered, the piece size and what is left, and advances by that
  // much; once the text is used up it returns 0.
  auto read = [](void* context, char* buffer, std::size_t size) {
    auto& source = *static_cast<pieces*>(context);
    std::size_t count = std::min({size, source.size, source.text.size() - source.at});
    std::memcpy(buffer, source.text.data() + source.at, count);
    source.at += count;
    return count;
  };
  // The first text has what a cut can split most easily: the three-byte mark at the start, CRLF
  // line ends and a last line without a break. In the second the row "0,0" comes before the first
  // semicolon, so how its comma is to be read is not yet clear from that row alone. The other
  // three fail in ways whose line and message must also survive the cutting.
  const std::string texts[] = {
      "\xEF\xBB\xBF# spec\r\nFrequency (Hz),SRS (G)\r\n20,\r\n80,0.04,+3\r\n350,0.04\r\n2000,,-3",
      "0,0\n20;0,01\n2000;0,02\n",
      "20,0.01\n80,0.04\n40,0.04\n",
      "20,0.01\n40," + std::string(table_line_limit + 10, '1') + "\n80,1\n",
      "20,0.01\n40,abc\n",
  };
  for (const std::string& text : texts) {
    table_options options;
    table_reading whole = read_profile_table(text, options);
    // At size 1 there is a cut between every two bytes, inside the three-byte mark and between \r
    // and \n too; the larger sizes move the cuts to other places in the line.
    for (std::size_t size = 1; size <= 7; ++size) {
      pieces source{text, size};
      table_reading piecewise = read_profile_table(text_source{read, &source}, options);
      EXPECT_EQ(piecewise.ok, whole.ok) << text;
      EXPECT_EQ(piecewise.error.line, whole.error.line) << text;
      EXPECT_EQ(piecewise.error.text, whole.error.text) << text;
      EXPECT_EQ(piecewise.resolved.kind, whole.resolved.kind) << text;
      ASSERT_EQ(piecewise.resolved.breakpoints.size(), whole.resolved.breakpoints.size()) << text;
      for (std::size_t i = 0; i < whole.resolved.breakpoints.size(); ++i) {
        // These are compared for equality and not within a tolerance: both readings see the same
        // numbers in the same order, so a difference in the last bit would mean the cutting had
        // changed the arithmetic.
        EXPECT_EQ(piecewise.resolved.breakpoints[i].amplitude,
                  whole.resolved.breakpoints[i].amplitude);
        EXPECT_EQ(piecewise.rows[i].line, whole.rows[i].line);
      }
      EXPECT_EQ(piecewise.warnings.size(), whole.warnings.size()) << text;
    }
  }
}

TEST(read_profile_table, read_on_jobs_as_read_line_by_line) {
  // A long table (well over the pieces the jobs take), with one line deep
  // inside changed to each kind a job leaves to the reader, or the whole
  // table written in a way no job takes.
  constexpr std::size_t rows = 50'000;
  // Builds a table of 50000 rows at 10, 11, ... 50009 Hz with the given line end and separator.
  // The levels cycle through 0.0100001 to 0.0100007, so neighbours differ and a row put in the
  // wrong place would show.
  auto table = [](std::string_view line_end, std::string_view separator) {
    std::string text = "Frequency (Hz),PSD (G^2/Hz)";
    text += line_end;
    for (std::size_t i = 0; i < rows; ++i) {
      text += std::to_string(10 + i) + std::string(separator);
      // Now and then a level left open, and a stated slope.
      text += i % 97 == 5 ? "" : "0.0" + std::to_string(100001 + i % 7);
      // The row after each open level states +3 dB/octave, and that slope is what settles the open
      // level before it. The two conditions have to stay one apart: an open level with no slope
      // next to it makes the table an error. The last row has remainder 44, so the table does not
      // end on an open one.
      text += i % 97 == 6 ? std::string(separator) + "+3" : "";
      text += line_end;
    }
    return text;
  };
  const std::string plain = table("\n", ",");
  // The position of the break before the 25000 Hz row, about half way through the table. The break
  // is part of the search so that only the start of a line can match.
  const std::size_t deep = plain.find("\n25000,");
  auto changed = [&plain, deep](std::string_view line) {
    return plain.substr(0, deep + 1) + std::string(line) + "\n" + plain.substr(deep + 1);
  };
  // Some of these still read and some must fail, and both outcomes count. A second row at 25000 Hz
  // or at 24999 Hz makes a vertical step, while a row at 25000.5 Hz makes the 25000 Hz row after
  // it fall. An inserted blank or comment line changes nothing but the line numbers of all the
  // rows behind it, which jobs working on separate pieces still have to get right.
  const std::string texts[] = {
      plain,
      plain.substr(0, plain.size() - 1),
      table("\r\n", ","),
      table("\n", "\t"),
      table("\n", ";"),
      changed(""),
      changed(",,"),
      changed("# a comment"),
      changed("25000.5,abc"),
      changed("0,0.01"),
      changed("25000.5,0.01,+3,4"),
      changed("25000.5,0.01 # a comment"),
      changed("25000.5," + std::string(table_line_limit, '1')),
      changed("25000,0.2"),
      changed("25000.5,0.01,-40"),
      changed("25000.5,1e999"),
      changed("24999,0.01"),
  };
  // The jobs run last to first: a job that read anything but its own piece
  // would show.
  std::size_t jobs_run = 0;
  // Stands in for a thread pool. The jobs run one after another on the calling thread, so plain
  // counting in jobs_run is enough; what is tested is that the result does not depend on their
  // order.
  auto backwards = [&jobs_run](std::size_t count, const std::function<void(std::size_t)>& job) {
    jobs_run += count;
    // Counts down from count - 1 to 0. The test comes before the decrement, so the unsigned i does
    // not wrap inside the loop, and a count of 0 runs no job.
    for (std::size_t i = count; i-- > 0;) {
      job(i);
    }
  };
  struct pieces {
    std::string_view text;
    std::size_t at = 0;
  };
  auto read = [](void* context, char* buffer, std::size_t size) {
    auto& source = *static_cast<pieces*>(context);
    std::size_t count = std::min(size, source.text.size() - source.at);
    std::memcpy(buffer, source.text.data() + source.at, count);
    source.at += count;
    return count;
  };
  for (const std::string& text : texts) {
    // A table here is some 800 kilobytes, so failures quote 60 bytes around the changed line
    // instead of the text. deep is an offset in the plain table; in the tables with another line
    // end it merely shows some nearby stretch.
    const std::string shown = text.substr(deep - 20, 60);
    // The reference: with no jobs set the reader goes line by line, and both other readings must
    // match it in each field compared below.
    table_reading alone = read_profile_table(text, table_options{});
    table_options options;
    options.jobs = backwards;
    pieces source{text};
    jobs_run = 0;
    table_reading whole = read_profile_table(text, options);
    // Taken before the second reading, as jobs_run goes on counting through it. A later jobs_run
    // above jobs_whole then proves that the reading in pieces used jobs as well.
    const std::size_t jobs_whole = jobs_run;
    table_reading piecewise = read_profile_table(text_source{read, &source, text.size()}, options);
    // Only the plain table is required to reach the jobs. Without this check the comparisons below
    // would pass just as well if the jobs had not been used at all.
    if (text == plain) {
      // The long plain stretches went to the jobs, either way.
      EXPECT_GT(jobs_whole, 0u);
      EXPECT_GT(jobs_run, jobs_whole);
    }
    for (const table_reading* read_on_jobs : {&whole, &piecewise}) {
      const table_reading& reading = *read_on_jobs;
      EXPECT_EQ(reading.ok, alone.ok) << shown;
      EXPECT_EQ(reading.error.line, alone.error.line) << shown;
      EXPECT_EQ(reading.error.text, alone.error.text) << shown;
      ASSERT_EQ(reading.warnings.size(), alone.warnings.size()) << shown;
      for (std::size_t i = 0; i < alone.warnings.size(); ++i) {
        EXPECT_EQ(reading.warnings[i].line, alone.warnings[i].line) << shown;
        EXPECT_EQ(reading.warnings[i].text, alone.warnings[i].text) << shown;
      }
      // The sizes are asserted before the loop indexes both readings by the same i. For a table
      // that fails, both lists are empty and the loop has nothing to compare.
      ASSERT_EQ(reading.resolved.breakpoints.size(), alone.resolved.breakpoints.size()) << shown;
      ASSERT_EQ(reading.rows.size(), alone.rows.size()) << shown;
      // Differences are counted and checked once per table. An EXPECT on each of 50000 rows could
      // print as many failures for a single cause.
      std::size_t differing = 0;
      for (std::size_t i = 0; i < alone.rows.size(); ++i) {
        const spectrum_point p = reading.resolved.breakpoints[i];
        const spectrum_point q = alone.resolved.breakpoints[i];
        const table_row a = reading.rows[i];
        const table_row b = alone.rows[i];
        // Most rows have no typed slope and hold NaN there, and NaN == NaN is false, so two absent
        // slopes have to be accepted separately.
        bool same_slope = a.typed_db_per_octave == b.typed_db_per_octave ||
                          (std::isnan(a.typed_db_per_octave) && std::isnan(b.typed_db_per_octave));
        differing += p.frequency != q.frequency || p.amplitude != q.amplitude || a.line != b.line ||
                     a.frequency_typed != b.frequency_typed || a.level_typed != b.level_typed ||
                     !same_slope;
      }
      EXPECT_EQ(differing, 0u) << shown;
    }
  }
}

TEST(split_profile_table, rows_of_fields_as_the_reader_splits_them) {
  table_split split = split_profile_table(
      "# exported\nFrequenz (Hz);PSD (g\xc2\xb2/Hz)\n20;0,01\n\n80;0,04;+3 dB/oct\n2000\t\t-3\n",
      {});
  ASSERT_TRUE(split.ok) << split.error.text;
  EXPECT_EQ(split.header_kind, profile_kind::psd);
  ASSERT_EQ(split.rows.size(), 3u);
  const std::vector<std::vector<std::string>> fields = {
      {"20", "0.01", ""}, {"80", "0.04", "+3 dB/oct"}, {"2000", "", "-3"}};
  const std::size_t lines[] = {3, 5, 6};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(split.rows[i].line, lines[i]);
    for (std::size_t column = 0; column < 3; ++column) {
      EXPECT_EQ(split.rows[i].field[column], fields[i][column]) << i << ", " << column;
    }
  }
  // The split checks the header against the stated kind as the reader does, and builds its message
  // with the caller's words for where the kind was stated.
  table_options levels;
  levels.kind = profile_kind::psd;
  levels.stated_by = "the profile's Levels";
  table_split refused = split_profile_table("Hz,SRS (G)\n10,1\n100,10\n", levels);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error.line, 1u);
  EXPECT_NE(refused.error.text.find("but the profile's Levels says a PSD"), std::string::npos);
  // Unlike read_profile_table, which empties its result on an error, the split hands back the rows
  // it had finished, so a caller can still show the part that was understood.
  table_split too_many = split_profile_table("20,0.01\n20,0.01,1,2\n", {});
  EXPECT_FALSE(too_many.ok);
  EXPECT_EQ(too_many.error.line, 2u);
  EXPECT_EQ(too_many.rows.size(), 1u) << "the rows before the error";
}

TEST(read_profile_cells, each_cell_is_one_field) {
  // Rows of cells that are already separate, each with a line number chosen by the caller. An
  // error_line of 0 means that the cells must read; a good reading leaves error.line at 0, so one
  // comparison serves both outcomes.
  struct row {
    const char* name;
    std::vector<table_cells> cells;
    std::size_t error_line;  // 0: reads
    const char* message;
  };
  const row rows[] = {
      {"typed_cells", {{1, {"20", "0.01", ""}}, {2, {"80", "", "+3 dB/oct"}}}, 0, ""},
      {"a_decimal_comma_in_a_cell",
       {{1, {"20", "0.01", ""}}, {2, {"80", "0,04", ""}}},
       2,
       "decimal comma in \"0,04\": this program reads a point as the decimal mark (write 0.04)"},
      {"one_five", {{1, {"1,5", "", ""}}, {2, {"80", "0.04", ""}}}, 1, "decimal comma in \"1,5\""},
      // A whole row pasted into one cell is no decimal comma.
      {"a_row_in_one_cell",
       {{1, {"20,0.01", "", ""}}, {2, {"80", "0.04", ""}}},
       1,
       "frequency is not a number: \"20,0.01\""},
      {"words_in_the_first_row_are_no_header",
       {{1, {"Frequency", "PSD", ""}}, {2, {"80", "0.04", ""}}},
       1,
       "frequency is not a number: \"Frequency\""},
      {"a_semicolon_is_no_separator_in_a_cell",
       {{1, {"20;0.01", "", ""}}, {2, {"80", "0.04", ""}}},
       1,
       "frequency is not a number: \"20;0.01\""},
      {"lines_are_the_cells_own",
       {{4, {"20", "0.01", ""}}, {9, {"10", "0.04", ""}}},
       9,
       "does not increase"},
  };
  for (const row& r : rows) {
    table_reading reading = read_profile_cells(r.cells, {});
    EXPECT_EQ(reading.ok, r.error_line == 0) << r.name << ": " << reading.error.text;
    EXPECT_EQ(reading.error.line, r.error_line) << r.name;
    // The row that reads has an empty message, and an empty text is found at position 0 of any
    // string, so this check holds for it without a case of its own.
    EXPECT_NE(reading.error.text.find(r.message), std::string::npos)
        << r.name << ": " << reading.error.text;
  }
  // Reading is not enough for the first row, whose second level is left open: +3 dB/octave over
  // the two octaves from 20 to 80 Hz is 6 dB, which takes 0.01 to about 0.0398.
  table_reading typed = read_profile_cells(rows[0].cells, {});
  ASSERT_TRUE(typed.ok);
  EXPECT_TRUE(
      within(typed.resolved.breakpoints[1].amplitude, 0.01 * std::pow(4.0, 3 / psd_db), 1e-15));
}

// Every number a table holds, read as strtod reads it (in the C locale, as
// nothing here sets one): texts of every shape, from short levels to 17
// digits, leading and trailing zeros, and exponents up to the doubles' ends.
TEST(read_profile_table, numbers_round_as_strtod_rounds) {
  // The fixed seed repeats the same texts on each run with one standard library. The distributions
  // may draw differently in another library, so a failure is best reproduced from the text it
  // prints.
  std::mt19937_64 random(2026);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> count(1, 19);
  std::uniform_int_distribution<int> exponent(-330, 310);
  std::uniform_int_distribution<int> shape(0, 5);
  std::string table;
  std::vector<std::string> texts;
  for (int k = 0; k < 20000; ++k) {
    std::string text;
    // From 0 to 18 digits before the point, and after it none in one case of six, else 1 to 19.
    // Together they go well past the 17 digits that tell doubles apart, so the rounding of a long
    // tail is tested too.
    int whole = count(random) - 1;
    int fraction = shape(random) == 0 ? 0 : count(random);
    for (int i = 0; i < whole; ++i) {
      text += static_cast<char>('0' + digit(random));
    }
    // With no digit before the point there must be one after it, which std::max provides even when
    // fraction is 0; otherwise the text could be empty or a lone point, which is no number.
    if (fraction > 0 || whole == 0) {
      text += '.';
      for (int i = 0; i < std::max(fraction, 1); ++i) {
        text += static_cast<char>('0' + digit(random));
      }
    }
    if (shape(random) < 2) {
      text += shape(random) < 3 ? 'e' : 'E';
      // The divisor from 1 to 6 draws many exponents towards 0, where results are ordinary, and
      // still lets some reach the ends of the range: -330 stays -330 or becomes as little as -55.
      text += std::to_string(exponent(random) / (shape(random) + 1));
    }
    texts.push_back(text);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    double expected = std::strtod(texts[i].c_str(), nullptr);
    // std::isnormal is false for zero, for subnormals and for infinity. Those are the values a
    // level may not have, so the table must be refused for them; every other text must give the
    // double that strtod gives.
    bool usable = std::isnormal(expected) && expected < HUGE_VAL;
    // The level column holds the text; the frequency rises row by row.
    table_reading reading = read_profile_table("1,1\n2," + texts[i] + "\n", profile_kind::psd);
    if (!usable) {
      EXPECT_FALSE(reading.ok) << texts[i];
      continue;
    }
    ASSERT_TRUE(reading.ok) << texts[i] << ": " << reading.error.text;
    // Equality to the last bit is the point of this test: a reader that lands one ulp away from
    // strtod on a hard case fails.
    EXPECT_EQ(reading.resolved.breakpoints[1].amplitude, expected) << texts[i];
  }
}

TEST(read_profile_table, a_stated_slope_that_misses_its_levels_is_named) {
  // +6 dB/octave from 0.026 at 20 Hz reaches 0.16 at 49.77 Hz; at 45 Hz the
  // levels imply 6.7 dB/octave, 0.5 dB off. At 50 Hz they miss by 0.04 dB,
  // within the 0.1 dB a table may round to.
  table_reading off = read_profile_table("20,0.026\n45,0.16,+6\n", profile_kind::psd);
  // A slope that disagrees with two typed levels is a warning and not an error. Here +6 dB/octave
  // over the 1.17 octaves from 20 to 45 Hz gives 7.02 dB, while the levels are 7.89 dB apart;
  // divided by 1.17 octaves, those levels imply the 6.745 in the text.
  ASSERT_TRUE(off.ok);
  ASSERT_EQ(off.warnings.size(), 1u);
  EXPECT_EQ(off.warnings[0].line, 2u);
  EXPECT_EQ(off.warnings[0].text,
            "+6 dB/octave from 20 Hz reaches 0.16 at 49.77 Hz, not 45 Hz; the levels imply "
            "+6.745 dB/octave and are kept");
  // The typed level wins over the slope: it stays 0.16 exactly and is not recomputed.
  EXPECT_EQ(off.resolved.breakpoints[1].amplitude, 0.16);

  table_reading close = read_profile_table("20,0.026\n50,0.16,+6\n", profile_kind::psd);
  ASSERT_TRUE(close.ok);
  EXPECT_TRUE(close.warnings.empty());

  table_reading first = read_profile_table("20,0.026,+6\n50,0.16\n", profile_kind::psd);
  ASSERT_TRUE(first.ok);
  ASSERT_EQ(first.warnings.size(), 1u);
  EXPECT_EQ(first.warnings[0].line, 1u);
}

// ---- Summary, levels, scaling, samples --------------------------------------

TEST(summarize, integrals_written_from_the_power_laws) {
  // Flat 0.04 from 80 to 350 Hz: 0.04 * 270 G^2. A level of 10 / f from 10 to
  // 1000 Hz (n = -1): 10 ln(100). A rise a = f / 2000 from 20 to 80 Hz: the
  // integral of f / 2000, (80^2 - 20^2) / 4000.
  struct row {
    const char* name;
    std::vector<spectrum_point> points;
    double mean_square;
  };
  // The middle row is the special case of the power law's integral. The usual form (a2 f2 - a1 f1)
  // / (n + 1) is 0 / 0 there, since 0.01 * 1000 and 1 * 10 are both 10 and n is -1; the logarithm
  // has to take its place. The last row gives 6000 / 4000 = 1.5 G^2.
  const row rows[] = {
      {"flat", {{80, 0.04}, {350, 0.04}}, 0.04 * 270},
      {"slope_minus_one", {{10, 1}, {1000, 0.01}}, 10 * std::log(100.0)},
      {"slope_one", {{20, 0.01}, {80, 0.04}}, (80.0 * 80 - 20 * 20) / 4000},
  };
  for (const row& r : rows) {
    profile_summary summary = summarize(psd(r.points));
    EXPECT_TRUE(within(summary.grms, std::sqrt(r.mean_square), 1e-14)) << r.name;
    ASSERT_EQ(summary.segments.size(), 1u);
    EXPECT_TRUE(within(summary.segments[0].mean_square, r.mean_square, 1e-14)) << r.name;
    // With one segment the share is its mean square divided by itself, which is exactly 1, so no
    // tolerance is needed.
    EXPECT_EQ(summary.segments[0].share, 1) << r.name;
  }
}

TEST(summarize, shares_sigma_and_an_srs) {
  // The rise holds 1.5 G^2 and the plateau 0.04 * 270 = 10.8, together 12.3, which gives the first
  // share as 1.5 / 12.3, about 12 percent. The scaling test below uses the same profile and the
  // same total.
  profile p = psd({{20, 0.01}, {80, 0.04}, {350, 0.04}});
  profile_summary three = summarize(p);
  // The second argument is the number of sigmas counted to each side of zero. Peak to peak is
  // twice that many rms values: 6 for the default of 3, and 8 for 4.
  profile_summary four = summarize(p, 4);
  ASSERT_EQ(three.segments.size(), 2u);
  EXPECT_TRUE(within(three.segments[0].share, 1.5 / 12.3, 1e-14));
  EXPECT_TRUE(within(three.segments[1].db_per_octave, 0, 1e-14) ||
              three.segments[1].db_per_octave == 0);
  EXPECT_TRUE(within(three.segments[0].db_per_octave, psd_db, 1e-14));
  EXPECT_TRUE(within(three.displacement_peak_to_peak, 6 * three.displacement_rms, 1e-15));
  EXPECT_TRUE(within(four.displacement_peak_to_peak, 8 * three.displacement_rms, 1e-15));

  // Below 1e-100 Hz, 1 / f^4 spills the doubles while the level's own
  // integral, 1e-130 G^2, does not.
  profile_summary tiny = summarize(psd({{1e-120, 1e-10}, {2e-120, 1e-10}}));
  EXPECT_TRUE(within(tiny.grms, std::sqrt(1e-130), 1e-14));
  // A displacement that cannot be computed is given as NaN and not as infinity or 0, and the peak
  // to peak value follows it. The grms beside it stays good, so each figure has to be tested for
  // itself.
  EXPECT_TRUE(std::isnan(tiny.displacement_rms));
  EXPECT_TRUE(std::isnan(tiny.displacement_peak_to_peak));

  // An SRS has no mean square, so whatever rests on one is NaN, while the slope still has a
  // meaning: a doubling over one octave is 6.02 dB in amplitude.
  profile_summary srs = summarize({profile_kind::srs, {{10, 1}, {20, 2}}});
  EXPECT_TRUE(std::isnan(srs.grms));
  EXPECT_TRUE(std::isnan(srs.velocity_rms));
  EXPECT_TRUE(std::isnan(srs.segments[0].mean_square));
  EXPECT_TRUE(within(srs.segments[0].db_per_octave, srs_db, 1e-14));
}

TEST(level_at, inside_and_outside_the_band) {
  profile p = psd({{20, 0.01}, {80, 0.04}, {350, 0.04}});
  struct row {
    double frequency;
    std::optional<double> level;
  };
  // On the rise the level is f / 2000, which gives 0.02 at 40 Hz. Both ends belong to the band,
  // and a frequency just beyond either end has no level: the profile is not extended. NaN and 0 Hz
  // are answered the same way as other frequencies outside.
  const row rows[] = {
      {20, 0.01},
      {40, 0.02},
      {80, 0.04},
      {200, 0.04},
      {350, 0.04},
      {19.999, std::nullopt},
      {350.001, std::nullopt},
      {nan, std::nullopt},
      {0, std::nullopt},
  };
  for (const row& r : rows) {
    std::optional<double> level = level_at(p, r.frequency);
    ASSERT_EQ(level.has_value(), r.level.has_value()) << r.frequency;
    if (level) {
      EXPECT_TRUE(within(*level, *r.level, 1e-15)) << r.frequency;
    }
  }
  // At a breakpoint the level is the breakpoint's own, to the last bit.
  EXPECT_EQ(level_at(psd({{20, 0.1}, {30, 0.3}, {40, 0.7}}), 30), 0.3);
}

TEST(levels_at, each_level_as_level_at_gives_it) {
  // A rise, a step down at 100 Hz, a step up at 300 Hz and a fall: every
  // kind of place a frequency can land, inside and outside the band.
  profile p = psd({{20, 0.01}, {100, 0.04}, {100, 0.02}, {300, 0.02}, {300, 0.05}, {2000, 0.001}});
  // The list is deliberately not in rising order, ending with frequencies below, above and outside
  // any band, so a way of finding the segment that relied on sorted input would show.
  std::vector<double> frequencies = {20,  33.3, 100, 100.0000001, 250, 300, 300.5,
                                     1e3, 2000, 19,  2000.5,      -1,  nan, HUGE_VAL};
  // Enough frequencies for the segments' logarithms to be taken once, and
  // too few for that.
  for (std::size_t count : {frequencies.size(), std::size_t{3}}) {
    // The buffer starts at 0, which is neither a level of this profile nor NaN, so an entry left
    // unwritten fails whichever branch checks it.
    std::vector<double> levels(count, 0);
    levels_at(p, frequencies.data(), levels.data(), count);
    for (std::size_t i = 0; i < count; ++i) {
      std::optional<double> level = level_at(p, frequencies[i]);
      if (level) {
        // Exact equality, since both ways of working must give the same bits: a caller that asks
        // for many levels at once must not see other values than one that asks singly.
        EXPECT_EQ(levels[i], *level) << frequencies[i] << " Hz";
      } else {
        // An array of doubles cannot hold an absent value, so NaN stands where level_at returns
        // nothing.
        EXPECT_TRUE(std::isnan(levels[i])) << frequencies[i] << " Hz";
      }
    }
  }
  // At a step both functions give the higher side, whichever way it goes: 0.04 on the way down to
  // 0.02 at 100 Hz, and 0.05 on the way up from 0.02 at 300 Hz.
  EXPECT_EQ(level_at(p, 100), 0.04);
  EXPECT_EQ(level_at(p, 300), 0.05);
}

TEST(steps, integrals_levels_and_both_sides) {
  // 0.01 G^2/Hz from 20 to 100 Hz, then 0.04 to 1000 Hz: 0.8 + 36 G^2; the
  // velocity's integral of a / f^2 is 0.01 (1/20 - 1/100) + 0.04 (1/100 - 1/1000).
  profile p = psd({{20, 0.01}, {100, 0.01}, {100, 0.04}, {1000, 0.04}});
  profile_summary summary = summarize(p);
  EXPECT_TRUE(within(summary.grms, std::sqrt(36.8), 1e-15));
  EXPECT_TRUE(within(summary.velocity_rms,
                     standard_gravity / 6.283185307179586 * std::sqrt(0.01 * 0.04 + 0.04 * 0.009),
                     1e-14));
  // A vertical step is a segment of its own, so two flat runs give three segments and code that
  // walks them meets one of no width. It holds no area, and its slope is infinite with the sign of
  // the direction, so a formula that uses the slope must test step first.
  ASSERT_EQ(summary.segments.size(), 3u);
  EXPECT_TRUE(summary.segments[1].step);
  EXPECT_EQ(summary.segments[1].slope, HUGE_VAL);
  EXPECT_EQ(summary.segments[1].mean_square, 0);
  EXPECT_FALSE(summary.segments[0].step);
  EXPECT_EQ(summarize(psd({{20, 0.04}, {100, 0.04}, {100, 0.01}, {1000, 0.01}})).segments[1].slope,
            -HUGE_VAL);

  EXPECT_EQ(level_at(p, 100), 0.04) << "the higher side";
  EXPECT_EQ(level_at(psd({{20, 0.04}, {100, 0.04}, {100, 0.01}, {1000, 0.01}}), 100), 0.04);
  EXPECT_EQ(level_at(p, 50), 0.01);
  EXPECT_EQ(level_at(p, 500), 0.04);
  // level_at can give only one value at 100 Hz, so step_at supplies both, in the order of rising
  // frequency. It returns nothing within a segment or at the ends of the band, where there is a
  // single level.
  std::optional<step_levels> sides = step_at(p, 100);
  ASSERT_TRUE(sides);
  EXPECT_EQ(sides->before, 0.01);
  EXPECT_EQ(sides->after, 0.04);
  EXPECT_FALSE(step_at(p, 20));
  EXPECT_FALSE(step_at(p, 50));
  EXPECT_FALSE(step_at(p, 1000));
}

TEST(scale, by_decibels_and_to_a_target_grms) {
  profile p = psd({{20, 0.01}, {80, 0.04}, {350, 0.04}});
  // For a PSD 3 dB is a factor of 10^(3/10) and for an SRS 6 dB is 10^(6/20). Both are 10^0.3,
  // about 1.995, so a mix-up of the two rules would give a clearly different level in one of the
  // checks.
  std::optional<profile> up = scale_by_db(p, 3);
  ASSERT_TRUE(up);
  EXPECT_TRUE(within(up->breakpoints[1].amplitude, 0.04 * std::pow(10.0, 0.3), 1e-15));
  std::optional<profile> srs = scale_by_db({profile_kind::srs, {{10, 1}, {20, 2}}}, 6);
  ASSERT_TRUE(srs);
  EXPECT_TRUE(within(srs->breakpoints[0].amplitude, std::pow(10.0, 0.3), 1e-15));

  // The levels scale with the square of the grms: from 12.3 G^2 to 10^2 = 100 is a factor of 8.13,
  // which takes the first level from 0.01 to 0.0813.
  std::optional<profile> to_ten = scale_to_grms(p, 10);
  ASSERT_TRUE(to_ten);
  EXPECT_TRUE(within(summarize(*to_ten).grms, 10, 1e-14));
  EXPECT_TRUE(within(to_ten->breakpoints[0].amplitude, 0.01 * 100 / 12.3, 1e-14));

  // Nothing is returned where no scaled profile exists: an SRS has no grms to aim at, a target
  // must be a positive number, and 4000 dB would be a factor of 1e400.
  EXPECT_FALSE(scale_to_grms({profile_kind::srs, {{10, 1}, {20, 2}}}, 10));
  EXPECT_FALSE(scale_to_grms(p, 0));
  EXPECT_FALSE(scale_to_grms(p, nan));
  EXPECT_FALSE(scale_by_db(p, nan));
  EXPECT_FALSE(scale_by_db(p, 4000)) << "a level beyond doubles";
}

TEST(samples, by_step_and_per_octave) {
  profile p = psd({{20, 0.01}, {80, 0.04}, {160, 0.04}});
  std::optional<std::vector<spectrum_point>> steps = sample_by_step(p, 30);
  ASSERT_TRUE(steps);
  std::vector<double> frequencies;
  for (spectrum_point s : *steps) {
    frequencies.push_back(s.frequency);
  }
  // The grid runs 20, 50, 80, 110, 140, and its next step, 170, lies beyond the band, so the end
  // at 160 Hz is added. The breakpoint at 80 Hz is also on the grid and appears once. At 50 Hz the
  // level is 50 / 2000 = 0.025.
  EXPECT_EQ(frequencies, (std::vector<double>{20, 50, 80, 110, 140, 160}));
  EXPECT_TRUE(within((*steps)[1].amplitude, 0.025, 1e-15));
  EXPECT_EQ((*steps)[2].amplitude, 0.04);

  std::optional<std::vector<spectrum_point>> octaves = sample_per_octave(p, 2);
  ASSERT_TRUE(octaves);
  // From 20 to 160 Hz is three octaves, so two samples per octave make six intervals and seven
  // points. The last is compared for equality: it must be the breakpoint's own frequency and not a
  // product of rounded powers.
  ASSERT_EQ(octaves->size(), 7u);
  EXPECT_TRUE(within((*octaves)[1].frequency, 20 * std::sqrt(2.0), 1e-15));
  EXPECT_TRUE(within((*octaves)[1].amplitude, 0.01 * std::sqrt(2.0), 1e-14));
  EXPECT_EQ(octaves->back().frequency, 160);

  // Steps below the ulp of 100 Hz round onto the same frequencies: each is
  // given once.
  const double up = std::nextafter(100.0, 200.0);
  std::optional<std::vector<spectrum_point>> fine =
      sample_by_step(psd({{100, 0.01}, {std::nextafter(up, 200.0), 0.02}}), 1e-14);
  ASSERT_TRUE(fine);
  for (std::size_t i = 1; i < fine->size(); ++i) {
    EXPECT_LT((*fine)[i - 1].frequency, (*fine)[i].frequency);
  }
  // An ulp at 100 is about 1.42e-14 and the band is two ulps wide, so it holds three doubles.
  // Steps of 1e-14 give 100, then the next double twice, then the end: without dropping the repeat
  // there would be a false vertical step.
  EXPECT_EQ(fine->size(), 3u);

  EXPECT_FALSE(sample_by_step(p, 0));
  EXPECT_FALSE(sample_by_step(p, -1));
  // The band is 140 Hz wide, so this step would ask for 140 million samples. The request is
  // refused as a whole and not cut short.
  EXPECT_FALSE(sample_by_step(p, 1e-6)) << "more than the sample limit";
  EXPECT_FALSE(sample_per_octave(p, nan));
}

TEST(samples, keep_every_breakpoint_so_they_are_the_same_profile) {
  // The slope-written specification's corners at 80 and 350 Hz lie between
  // the 250 Hz steps from 20 Hz; a step at 100 Hz keeps both its levels.
  profile spec = psd({{20, 0.01}, {80, 0.04}, {350, 0.04}, {2000, 0.007}});
  profile stepped = psd({{20, 0.01}, {100, 0.01}, {100, 0.04}, {1000, 0.04}});
  struct row {
    const char* name;
    profile p;
    std::optional<std::vector<spectrum_point>> samples;
    std::vector<double> frequencies;
  };
  // The frequencies are the grid merged with the breakpoints. Steps of 250 Hz from 20 Hz give 270,
  // 520 and so on up to 1770, to which 80, 350 and 2000 are added. In the octave case 80 is on the
  // grid and comes once, while a vertical step at 100 Hz keeps two points there, one for each
  // level.
  const row rows[] = {
      {"corners_between_steps",
       spec,
       sample_by_step(spec, 250),
       {20, 80, 270, 350, 520, 770, 1020, 1270, 1520, 1770, 2000}},
      {"corners_between_octaves",
       spec,
       sample_per_octave(spec, 1),
       {20, 40, 80, 160, 320, 350, 640, 1280, 2000}},
      {"a_step_on_the_grid",
       stepped,
       sample_by_step(stepped, 40),
       {20,  60,  100, 100, 140, 180, 220, 260, 300, 340, 380, 420, 460, 500,
        540, 580, 620, 660, 700, 740, 780, 820, 860, 900, 940, 980, 1000}},
  };
  for (const row& r : rows) {
    ASSERT_TRUE(r.samples) << r.name;
    std::vector<double> frequencies;
    for (spectrum_point point : *r.samples) {
      frequencies.push_back(point.frequency);
      // level_at gives only the higher side of a step, so the lower of the two samples at 100 Hz
      // cannot match it. The second condition lets that one through; the search for each
      // breakpoint below then checks both levels exactly.
      EXPECT_TRUE(within(point.amplitude, *level_at(r.p, point.frequency), 1e-15) ||
                  step_at(r.p, point.frequency))
          << r.name << " at " << point.frequency;
    }
    EXPECT_EQ(frequencies, r.frequencies) << r.name;
    // Each breakpoint must be found with its exact frequency and level. Joining the samples by
    // straight lines on log axes then gives the profile back; a corner left out would be cut off.
    for (spectrum_point corner : r.p.breakpoints) {
      EXPECT_NE(std::find_if(r.samples->begin(), r.samples->end(),
                             [corner](spectrum_point s) {
                               return s.frequency == corner.frequency &&
                                      s.amplitude == corner.amplitude;
                             }),
                r.samples->end())
          << r.name << ": the breakpoint at " << corner.frequency;
    }
  }
}

// ---- Envelopes ----------------------------------------------------------------

TEST(envelope, crossings_become_breakpoints_and_name_their_governor) {
  // a rises 20-80 Hz at n = 1, then is flat at 0.04; b is flat at 0.02, then
  // rises. The maximum follows b to 40 Hz, where a (f / 2000) reaches 0.02,
  // then a; the minimum follows a to 40 Hz and b from there to its rise.
  profile a = psd({{20, 0.01}, {80, 0.04}, {1000, 0.04}});
  profile b = psd({{20, 0.02}, {500, 0.02}, {1000, 0.08}});
  // b rises at n = 2 from 500 Hz: 0.02 (f / 500)^2 = 0.04 at 500 sqrt(2).
  const double rise = 500 * std::sqrt(2.0);
  // crossing has one entry for each breakpoint and governing one for each segment between them, so
  // governing is one shorter. Its values are indexes into the list of inputs, 0 for a and 1 for b.
  struct row {
    envelope_side side;
    std::vector<spectrum_point> points;
    std::vector<bool> crossing;
    std::vector<std::size_t> governing;
  };
  // For the maximum, b governs to 40 Hz, a over the two segments from there to 707.1 Hz, and b
  // again to the end. A governor may span several breakpoints, as a's own corner at 80 Hz shows.
  // The minimum has the same crossings with the governors exchanged.
  const row rows[] = {
      {envelope_side::maximum,
       {{20, 0.02}, {40, 0.02}, {80, 0.04}, {rise, 0.04}, {1000, 0.08}},
       {false, true, false, true, false},
       {1, 0, 0, 1}},
      {envelope_side::minimum,
       {{20, 0.01}, {40, 0.02}, {500, 0.02}, {rise, 0.04}, {1000, 0.04}},
       {false, true, false, true, false},
       {0, 1, 1, 0}},
  };
  for (const row& r : rows) {
    envelope_result e = envelope({a, b}, r.side);
    ASSERT_EQ(e.status, envelope_status::enveloped);
    ASSERT_EQ(e.enveloped.breakpoints.size(), r.points.size());
    for (std::size_t i = 0; i < r.points.size(); ++i) {
      EXPECT_TRUE(within(e.enveloped.breakpoints[i].frequency, r.points[i].frequency, 1e-14)) << i;
      EXPECT_TRUE(within(e.enveloped.breakpoints[i].amplitude, r.points[i].amplitude, 1e-14)) << i;
    }
    EXPECT_EQ(e.crossing, r.crossing);
    EXPECT_EQ(e.governing, r.governing);
  }
}

TEST(envelope, touching_shared_and_identical_inputs_add_no_breakpoints) {
  profile a = psd({{20, 0.01}, {80, 0.04}, {350, 0.04}, {2000, 0.007}});
  struct row {
    const char* name;
    std::vector<profile> inputs;
    std::vector<spectrum_point> expected;
  };
  // An envelope should hold only corners that bend. Inputs that touch, overlap or repeat one
  // another must not leave points along a straight run, and this holds for a single input too: 20,
  // 40 and 80 Hz at 0.01, 0.02 and 0.04 lie on one line, so the middle one goes.
  const row rows[] = {
      // b's peak touches a's plateau from below at 200 Hz.
      {"touching_from_below", {a, psd({{100, 0.01}, {200, 0.04}, {300, 0.01}})}, a.breakpoints},
      // b runs along a's plateau, with breakpoints of its own on it.
      {"shared_segment", {a, psd({{100, 0.04}, {200, 0.04}, {300, 0.04}})}, a.breakpoints},
      {"identical", {a, a, a}, a.breakpoints},
      // b continues a's plateau beyond 350 Hz: one straight run to 1000 Hz.
      {"continued_straight",
       {psd({{20, 0.04}, {350, 0.04}}), psd({{350, 0.04}, {1000, 0.04}})},
       {{20, 0.04}, {1000, 0.04}}},
      // A redundant breakpoint on a straight run is dropped too.
      {"redundant_breakpoint",
       {psd({{20, 0.01}, {40, 0.02}, {80, 0.04}})},
       {{20, 0.01}, {80, 0.04}}},
  };
  for (const row& r : rows) {
    envelope_result e = envelope(r.inputs, envelope_side::maximum);
    ASSERT_EQ(e.status, envelope_status::enveloped) << r.name;
    ASSERT_EQ(e.enveloped.breakpoints.size(), r.expected.size()) << r.name;
    for (std::size_t i = 0; i < r.expected.size(); ++i) {
      EXPECT_TRUE(within(e.enveloped.breakpoints[i].frequency, r.expected[i].frequency, 1e-14))
          << r.name << ", " << i;
      EXPECT_TRUE(within(e.enveloped.breakpoints[i].amplitude, r.expected[i].amplitude, 1e-14))
          << r.name << ", " << i;
    }
    // None of these cases has a vertical step, so the frequencies must rise strictly; two equal
    // ones would be a corner given twice by inputs that share it.
    for (std::size_t i = 0; i + 1 < e.enveloped.breakpoints.size(); ++i) {
      EXPECT_LT(e.enveloped.breakpoints[i].frequency, e.enveloped.breakpoints[i + 1].frequency)
          << r.name;
    }
    EXPECT_EQ(e.governing.size() + 1, e.enveloped.breakpoints.size()) << r.name;
  }
}

TEST(envelope, inputs_it_cannot_envelope) {
  profile a = psd({{20, 0.01}, {100, 0.01}});
  // from and to are the frequencies where the envelope breaks off. They differ for a gap, are
  // equal where two bands meet at a step, and stay 0 for a status that has no place in frequency.
  struct row {
    const char* name;
    std::vector<profile> inputs;
    envelope_status status;
    double from;
    double to;
  };
  // The bands 20 to 100 and 200 to 400 Hz leave 100 to 200 uncovered, and an envelope is not drawn
  // across such a gap. Where the bands meet at 100 Hz the levels are a factor of 1.25 apart, 0.97
  // dB, too far to join as one point.
  const row rows[] = {
      {"none", {}, envelope_status::no_profiles, 0, 0},
      {"one_breakpoint", {a, psd({{30, 1}})}, envelope_status::unresolved, 0, 0},
      {"mixed_kinds",
       {a, {profile_kind::srs, {{20, 1}, {100, 1}}}},
       envelope_status::mixed_kinds,
       0,
       0},
      {"gap", {a, psd({{200, 0.01}, {400, 0.01}})}, envelope_status::gap, 100, 200},
      // b's band begins where a's ends, 0.97 dB higher: which way to go there is the
      // user's call.
      {"bands_that_meet_at_other_levels",
       {a, psd({{100, 0.0125}, {400, 0.0125}})},
       envelope_status::step,
       100,
       100},
  };
  for (const row& r : rows) {
    envelope_result e = envelope(r.inputs, envelope_side::maximum);
    EXPECT_EQ(e.status, r.status) << r.name;
    EXPECT_EQ(e.gap_from, r.from) << r.name;
    EXPECT_EQ(e.gap_to, r.to) << r.name;
    EXPECT_TRUE(e.enveloped.breakpoints.empty()) << r.name;
  }
  // A minimum is refused as a maximum is. The result then says what to ask the user: step_input is
  // the index of the input that ends at the step, and step_db its size, positive here because the
  // level goes up.
  envelope_result meet = envelope({a, psd({{100, 0.0125}, {400, 0.0125}})}, envelope_side::minimum);
  EXPECT_EQ(meet.status, envelope_status::step);
  EXPECT_EQ(meet.step_input, 0u) << "a ends at 100 Hz";
  EXPECT_TRUE(within(meet.step_db, 10 * std::log10(1.25), 1e-12)) << meet.step_db;
}

TEST(envelope, vertical_steps_and_bands_that_meet) {
  profile a = psd({{20, 0.01}, {100, 0.01}});
  // 2e-5 dB above 0.04, as two exports of one specification may round.
  const double nudged = 0.04 * std::pow(10.0, 2e-6);
  struct row {
    const char* name;
    std::vector<profile> inputs;
    envelope_side side;
    std::vector<spectrum_point> expected;
    std::vector<std::size_t> governing;
  };
  // Where the result steps, the vertical segment has an entry in governing as well, and in these
  // cases it names the input that governed below it: {1, 1, 0} is b to 100 Hz, the step itself,
  // then a. In the last case the joined point takes the lower 0.04 while the end keeps its own
  // level, so the second segment rises by 2e-5 dB.
  const row rows[] = {
      // b begins at 50 Hz at 0.04, above a's 0.01: the maximum steps up there.
      {"a_band_begins_above",
       {a, psd({{50, 0.04}, {400, 0.04}})},
       envelope_side::maximum,
       {{20, 0.01}, {50, 0.01}, {50, 0.04}, {400, 0.04}},
       {0, 0, 1}},
      // a ends at 100 Hz above b: the maximum steps down to b.
      {"a_band_ends_above",
       {psd({{20, 0.04}, {100, 0.04}}), psd({{50, 0.01}, {400, 0.01}})},
       envelope_side::maximum,
       {{20, 0.04}, {100, 0.04}, {100, 0.01}, {400, 0.01}},
       {0, 0, 1}},
      {"an_input_with_a_step",
       {psd({{20, 0.01}, {100, 0.01}, {100, 0.04}, {1000, 0.04}}), psd({{20, 0.02}, {1000, 0.02}})},
       envelope_side::maximum,
       {{20, 0.02}, {100, 0.02}, {100, 0.04}, {1000, 0.04}},
       {1, 1, 0}},
      {"its_minimum",
       {psd({{20, 0.01}, {100, 0.01}, {100, 0.04}, {1000, 0.04}}), psd({{20, 0.02}, {1000, 0.02}})},
       envelope_side::minimum,
       {{20, 0.01}, {100, 0.01}, {100, 0.02}, {1000, 0.02}},
       {0, 0, 1}},
      // Bands that meet within 0.01 dB join, at the higher level for a maximum
      // and the lower for a minimum.
      {"bands_that_meet_join_above",
       {psd({{20, 0.04}, {100, 0.04}}), psd({{100, nudged}, {400, nudged}})},
       envelope_side::maximum,
       {{20, 0.04}, {100, nudged}, {400, nudged}},
       {0, 1}},
      {"bands_that_meet_join_below",
       {psd({{20, 0.04}, {100, 0.04}}), psd({{100, nudged}, {400, nudged}})},
       envelope_side::minimum,
       {{20, 0.04}, {100, 0.04}, {400, nudged}},
       {0, 1}},
  };
  for (const row& r : rows) {
    envelope_result e = envelope(r.inputs, r.side);
    ASSERT_EQ(e.status, envelope_status::enveloped) << r.name;
    ASSERT_EQ(e.enveloped.breakpoints.size(), r.expected.size()) << r.name;
    for (std::size_t i = 0; i < r.expected.size(); ++i) {
      // Equality is asked for because each of these points is a corner or a flat level of an
      // input, to be carried over unchanged and not worked out again through logarithms.
      EXPECT_EQ(e.enveloped.breakpoints[i].frequency, r.expected[i].frequency) << r.name << i;
      EXPECT_EQ(e.enveloped.breakpoints[i].amplitude, r.expected[i].amplitude) << r.name << i;
    }
    EXPECT_EQ(e.governing, r.governing) << r.name;
  }
  // A band that begins and ends inside another makes no step as long as it stays below it: for a
  // maximum it does not govern anywhere, so only the two ends of the wider input remain.
  envelope_result wider = envelope({psd({{20, 0.04}, {400, 0.04}}), psd({{50, 0.01}, {100, 0.01}})},
                                   envelope_side::maximum);
  EXPECT_EQ(wider.status, envelope_status::enveloped);
  EXPECT_EQ(wider.enveloped.breakpoints.size(), 2u) << "b lies below a throughout";
}

// ---- Band check -----------------------------------------------------------------

TEST(check_band, exits_with_their_crossing_frequencies) {
  profile reference = psd({{20, 0.01}, {2000, 0.01}});
  // The checked profile rises at n = 1 through 0.01 at 100 Hz: it is below
  // -3 dB (0.01 10^-0.3) until 100 10^-0.3 Hz and above +3 dB from 100 10^0.3 Hz.
  profile rising = psd({{20, 0.002}, {2000, 0.2}});
  // The rising profile is f / 10000, so it leaves the lower line at 50.1 Hz and the upper one at
  // 199.5 Hz. The first exit starts and the second ends at the edge of the band and not at a
  // crossing; those two frequencies are taken over exactly.
  band_check check = check_band(reference, rising, 3, 3);
  ASSERT_EQ(check.status, band_status::checked);
  EXPECT_EQ(check.from, 20);
  EXPECT_EQ(check.to, 2000);
  ASSERT_EQ(check.exits.size(), 2u);
  EXPECT_EQ(check.exits[0].side, band_side::below);
  EXPECT_EQ(check.exits[0].from, 20);
  EXPECT_TRUE(within(check.exits[0].to, 100 * std::pow(10.0, -0.3), 1e-14));
  EXPECT_EQ(check.exits[1].side, band_side::above);
  EXPECT_TRUE(within(check.exits[1].from, 100 * std::pow(10.0, 0.3), 1e-14));
  EXPECT_EQ(check.exits[1].to, 2000);

  // Checked over the band both cover; touching a tolerance line is not leaving.
  band_check narrow =
      check_band(reference, psd({{50, 0.01}, {100, 0.02}, {200, 0.01}}), 10 * std::log10(2.0), 1);
  // The third argument is the tolerance above and the fourth the one below. The peak at 100 Hz is
  // 3.01 dB over the reference and just touches the upper line; with the two exchanged it would
  // pass the 1 dB line and give an exit. The band checked is 50 to 200 Hz, where both profiles
  // exist.
  ASSERT_EQ(narrow.status, band_status::checked);
  EXPECT_EQ(narrow.from, 50);
  EXPECT_EQ(narrow.to, 200);
  EXPECT_TRUE(narrow.exits.empty());

  // With both tolerances at 0 the lines fall on the reference itself, so a comparison that counted
  // equal as outside would report the whole band.
  EXPECT_TRUE(check_band(reference, reference, 0, 0).exits.empty());
  EXPECT_EQ(check_band(reference, psd({{3000, 1}, {4000, 1}}), 3, 3).status,
            band_status::no_overlap);
  EXPECT_EQ(check_band(reference, rising, -1, 3).status, band_status::bad_tolerance);
  EXPECT_EQ(check_band(reference, {profile_kind::srs, {{20, 1}, {100, 1}}}, 3, 3).status,
            band_status::mixed_kinds);
}

TEST(check_band, steps_leave_and_return_at_their_frequency) {
  profile reference = psd({{20, 0.01}, {2000, 0.01}});
  // 6 dB up from 100 to 500 Hz, between two vertical steps.
  profile stepped =
      psd({{20, 0.01}, {100, 0.01}, {100, 0.04}, {500, 0.04}, {500, 0.01}, {2000, 0.01}});
  band_check check = check_band(reference, stepped, 3, 3);
  ASSERT_EQ(check.status, band_status::checked);
  // The profile is 6.02 dB up between its steps and leaves and returns within them. That must be
  // one exit with exactly 100 and 500 Hz as its ends, not further ones of no width at the steps.
  ASSERT_EQ(check.exits.size(), 1u);
  EXPECT_EQ(check.exits[0].from, 100);
  EXPECT_EQ(check.exits[0].to, 500);
  EXPECT_EQ(check.exits[0].side, band_side::above);
  // The step as the reference: the flat profile is below it by 6 dB there.
  band_check under = check_band(stepped, reference, 3, 3);
  ASSERT_EQ(under.exits.size(), 1u);
  EXPECT_EQ(under.exits[0].side, band_side::below);
  EXPECT_EQ(under.exits[0].from, 100);
  EXPECT_EQ(under.exits[0].to, 500);
}

// ---- Number texts ---------------------------------------------------------------

TEST(number_texts, four_digits_and_shortest) {
  struct row {
    double value;
    const char* four;
    const char* shortest;
  };
  // four_digits chooses its notation after rounding: 9.99996e-5 becomes 0.0001 and is written
  // plainly, and 999999.6 becomes 1e+06. Whole numbers below a million keep their zeros, so 12345
  // gives 12340, the tie going to the even digit. shortest_text gives just enough digits to read
  // the same double back, which takes 17 for 0.1 + 0.2 and one for the smallest subnormal. The
  // sign of -0.0 is dropped by the first and kept by the second.
  const row rows[] = {
      {0.0005, "0.0005", "0.0005"},
      {0.00005, "5e-05", "0.00005"},
      {0.0001, "0.0001", "0.0001"},
      {9.99996e-5, "0.0001", "0.0000999996"},
      {6.0642, "6.064", "6.0642"},
      {0.04, "0.04", "0.04"},
      {12000, "12000", "12000"},
      {12345, "12340", "12345"},
      {999900, "999900", "999900"},
      {999999.6, "1e+06", "999999.6"},
      {1234567, "1.235e+06", "1234567"},
      {1e-7, "1e-07", "1e-07"},
      {0.1 + 0.2, "0.3", "0.30000000000000004"},
      {1e21, "1e+21", "1e+21"},
      {123456789012345680000.0, "1.235e+20", "123456789012345680000"},
      {1.7976931348623157e308, "1.798e+308", "1.7976931348623157e+308"},
      {5e-324, "4.941e-324", "5e-324"},
      {-2.5e-5, "-2.5e-05", "-0.000025"},
      {-0.0, "0", "-0"},
      {HUGE_VAL, "inf", "inf"},
      {-HUGE_VAL, "-inf", "-inf"},
      {nan, "nan", "nan"},
  };
  // Each check is labelled with the other function's text, which names the row without printing
  // the value a third way.
  for (const row& r : rows) {
    EXPECT_EQ(four_digits(r.value), r.four) << r.shortest;
    EXPECT_EQ(shortest_text(r.value), r.shortest) << r.four;
  }
}

TEST(number_texts, read_whole_and_at_the_start) {
  // length counts bytes, not characters, of the number at the start. whole is true only where that
  // number is the entire text, so a blank or a unit after it makes read_number refuse.
  struct row {
    const char* text;
    std::size_t length;  // of the number at the start
    bool whole;          // read_number reads the whole text
    double value;        // what it reads, when it does
  };
  // An "e" counts as an exponent only with digits behind it, so "2em" is the number 2 followed by
  // a unit. The Unicode minus takes three bytes, hence a length of 4 for its text. "1e400" reads
  // as infinity here, although a table refuses such a level. The long text lies just over half of
  // the smallest subnormal and must round up to it, not down to 0.
  const row rows[] = {
      {"25.4", 4, true, 25.4},
      {"25.4mm", 4, false, 0},
      {"-.5", 3, true, -0.5},
      {"+7.", 3, true, 7},
      {"\xE2\x88\x92"
       "3",
       4, true, -3},
      {"1e3N", 3, false, 0},
      {"1e+3", 4, true, 1000},
      {"2em", 1, false, 0},
      {"2e-", 1, false, 0},
      {"1e400", 5, true, HUGE_VAL},
      {"2.4703282292062328e-324", 23, true, 5e-324},
      {"0x10", 1, false, 0},
      {"inf", 0, false, 0},
      {"nan", 0, false, 0},
      {".", 0, false, 0},
      {"", 0, false, 0},
      {" 5", 0, false, 0},
      {"5 ", 1, false, 0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(number_length(r.text), r.length) << r.text;
    std::optional<double> value = read_number(r.text);
    EXPECT_EQ(value.has_value(), r.whole) << r.text;
    // The value is read only if there is one; a wrong has_value has been reported by the line
    // before, and this test keeps the loop from using an empty optional.
    if (value && r.whole) {
      EXPECT_EQ(*value, r.value) << r.text;
    }
  }
  EXPECT_FALSE(read_number(std::string(table_line_limit + 1, '1')));
}

// ---- Two typed lines joined -----------------------------------------------------

// Mean square of the power law through two points over their band, from the
// integral: (a2 f2 - a1 f1) / (n + 1), in long double.
long double area(spectrum_point p, spectrum_point q) {
  // The casts come before the divisions, so the ratios are not first rounded to double. An
  // exponent of exactly -1 would make the result 0 / 0, so a row added to the test below must not
  // have a segment where the level falls as 1 / f.
  long double n = std::log(static_cast<long double>(q.amplitude) / p.amplitude) /
                  std::log(static_cast<long double>(q.frequency) / p.frequency);
  return (static_cast<long double>(q.amplitude) * q.frequency -
          static_cast<long double>(p.amplitude) * p.frequency) /
         (n + 1);
}

TEST(join_lines, the_profile_follows_the_typed_lines) {
  struct row {
    const char* name;
    log_line line1;
    log_line line2;
    join_status status;
    std::vector<spectrum_point> breakpoints;
  };
  // Which line comes first is settled by the centre of its two points on a log axis: 10 and 1000
  // Hz centre on 100, and so do 50 and 200, which is the ambiguous case. The profile runs from the
  // first line's lower point to the second line's upper one, with the crossing between. In the
  // case beyond the band the line f / 10 reaches 100 only at 1000 Hz, past the last point at 40.
  const row rows[] = {
      // Flat 0.01 from 20 Hz, then a = f / 10000 through 200 and 1000 Hz: they
      // meet at 100 Hz.
      {"rising_knee",
       {{20, 0.01}, {100, 0.01}},
       {{200, 0.02}, {1000, 0.1}},
       join_status::joined,
       {{20, 0.01}, {100, 0.01}, {1000, 0.1}}},
      {"roll_off_into_a_plateau",
       {{20, 0.1}, {100, 0.01}},
       {{100, 0.01}, {2000, 0.01}},
       join_status::joined,
       {{20, 0.1}, {100, 0.01}, {2000, 0.01}}},
      // 10 / f^2 falls to 0.001 at 100 Hz, where 1e-7 f^2 rises from it.
      {"notch",
       {{10, 0.1}, {50, 0.004}},
       {{200, 0.004}, {1000, 0.1}},
       join_status::joined,
       {{10, 0.1}, {100, 0.001}, {1000, 0.1}}},
      // -6 dB/octave (n = -2) from 0.1 at 10 Hz meets 0.01 at 10 sqrt(10) Hz.
      {"falling_into_a_plateau",
       {{10, 0.1}, {20, 0.025}},
       {{20, 0.01}, {500, 0.01}},
       join_status::joined,
       {{10, 0.1}, {10 * std::sqrt(10.0), 0.01}, {500, 0.01}}},
      {"ramp_into_a_plateau",
       {{20, 0.01}, {80, 0.04}},
       {{80, 0.04}, {350, 0.04}},
       join_status::joined,
       {{20, 0.01}, {80, 0.04}, {350, 0.04}}},
      {"plateau_into_a_roll_off",
       {{10, 2}, {1000, 2}},
       {{100, 2}, {1000, 0.02}},
       join_status::joined,
       {{10, 2}, {100, 2}, {1000, 0.02}}},
      {"typed_backwards",
       {{1000, 0.1}, {200, 0.02}},
       {{100, 0.01}, {20, 0.01}},
       join_status::joined,
       {{20, 0.01}, {100, 0.01}, {1000, 0.1}}},
      // Both lines centre on 100 Hz: neither comes first.
      {"ambiguous", {{10, 1}, {1000, 1}}, {{50, 0.01}, {200, 1}}, join_status::ambiguous_order, {}},
      {"crossing_beyond_the_band",
       {{10, 1}, {20, 2}},
       {{30, 100}, {40, 100}},
       join_status::outside_band,
       {}},
      {"parallel", {{10, 1}, {100, 10}}, {{20, 5}, {200, 50}}, join_status::parallel, {}},
      {"negative_amplitudes",
       {{10, -1}, {100, -100}},
       {{20, 25}, {200, 25}},
       join_status::off_log_axes,
       {}},
      {"vertical_line", {{10, 1}, {10, 2}}, {{20, 25}, {200, 25}}, join_status::off_log_axes, {}},
      // Values not read are 0: their slopes are NaN, yet the lines are not parallel.
      {"values_not_read", {{10, 1}, {0, 0}}, {{0, 0}, {0, 0}}, join_status::off_log_axes, {}},
      {"negative_frequency",
       {{-10, 1}, {-100, 10}},
       {{20, 25}, {200, 25}},
       join_status::off_log_axes,
       {}},
      // They cross at 1e-320, below the normal doubles.
      {"crossing_underflows",
       {{10, 1e-300}, {100, 1e-310}},
       {{200, 1e-320 * 1e10}, {2000, 1e-320 * 1e10}},
       join_status::off_log_axes,
       {}},
  };
  // The order in which points or lines were typed must not matter: typed_backwards expects the
  // same breakpoints as rising_knee. A pair that cannot be joined must leave no breakpoints, so
  // the loop over them does not run.
  for (const row& r : rows) {
    joined_profile joined = join_lines(r.line1, r.line2);
    EXPECT_EQ(joined.status, r.status) << r.name;
    ASSERT_EQ(joined.joined.breakpoints.size(), r.breakpoints.size()) << r.name;
    long double mean_square = 0;
    for (std::size_t i = 0; i < r.breakpoints.size(); ++i) {
      EXPECT_TRUE(within(joined.joined.breakpoints[i].frequency, r.breakpoints[i].frequency, 1e-12))
          << r.name << ", breakpoint " << i;
      EXPECT_TRUE(within(joined.joined.breakpoints[i].amplitude, r.breakpoints[i].amplitude, 1e-12))
          << r.name << ", breakpoint " << i;
      if (i > 0) {
        mean_square += area(r.breakpoints[i - 1], r.breakpoints[i]);
      }
    }
    // Checks the joined profile once more as a whole: its grms against the sum of area over the
    // expected breakpoints, a calculation that shares no code with summarize. Only a joined pair
    // has a profile to summarize.
    if (r.status == join_status::joined) {
      EXPECT_TRUE(
          within(summarize(joined.joined).grms, static_cast<double>(std::sqrt(mean_square)), 1e-12))
          << r.name;
    }
  }
}

// The crossing lies about two ulps above the lower line's first point: the
// segment between them is that narrow and still integrates as the power law
// it is. Over so narrow a segment the trapezoid is exact to some 30 digits.
TEST(join_lines, a_segment_two_ulps_wide) {
  // Epsilon is the distance from 1 to the next double, so delta is two ulps there and 1 + delta is
  // held exactly.
  const double delta = 2 * std::numeric_limits<double>::epsilon();
  // a = f from 1 Hz crosses the flat 1 + delta at 1 + delta.
  log_line rising{{1, 1}, {10, 10}};
  // The flat line starts at 0.5 Hz, below the other, but centres on 100 Hz against about 3.2 Hz
  // for the rising one, so it still comes second and the profile starts at 1 Hz.
  log_line flat{{0.5, 1 + delta}, {20000, 1 + delta}};
  joined_profile joined = join_lines(rising, flat);
  ASSERT_EQ(joined.status, join_status::joined);
  const std::vector<spectrum_point>& points = joined.joined.breakpoints;
  // delta / 2 is one ulp, the most the crossing may be off. Two ulps low would put it on the first
  // point and leave a segment of no width.
  EXPECT_LE(std::fabs(points[1].frequency - (1 + delta)), delta / 2);
  // Subtracting two doubles this close is exact, so width carries no error of its own into the
  // expected area and slope.
  double width = points[1].frequency - 1;
  profile_summary summary = summarize(joined.joined);
  EXPECT_TRUE(
      within(summary.segments[0].mean_square, width * (1 + points[1].amplitude) / 2, 1e-12));
  // A ratio rounded to a double first would make the slope 0.5, 1 or 2.
  EXPECT_TRUE(within(summary.segments[0].slope,
                     std::log1p(points[1].amplitude - 1) / std::log1p(width), 1e-12));
}

}  // namespace
