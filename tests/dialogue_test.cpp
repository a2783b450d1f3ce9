// What the dialogue tells its observer: after the kind, after each coordinate
// and after the outcome, the record with which reads converted a value.
#include "dialogue.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The nine reads in typed order: the kind, then f1, a1, f2, a2, f3, a3, f4, a4.
std::string reads_of(const dialogue_record& record) {
  const coordinate_read coordinates[4] = {record.line1_read.first, record.line1_read.second,
                                          record.line2_read.first, record.line2_read.second};
  std::string reads(1, record.kind_read ? '1' : '0');
  for (const coordinate_read& read : coordinates) {
    reads += read.frequency ? '1' : '0';
    reads += read.amplitude ? '1' : '0';
  }
  return reads;
}

// Where each of the five reads (the kind, then four coordinates) stopped,
// as a list of characters taken; -1 for a read that converted everything.
std::vector<long> stops_of(const dialogue_record& record) {
  return {record.kind_stopped_at, record.line1_read.first.stopped_at,
          record.line1_read.second.stopped_at, record.line2_read.first.stopped_at,
          record.line2_read.second.stopped_at};
}

struct observing_case {
  std::string text;
  spectrum_kind kind;
  // Which of the nine reads converted a value, as reads_of writes it.
  std::string reads;
  // Where the kind and each coordinate stopped, as stops_of gives it.
  std::vector<long> stops;
};

const observing_case observing_cases[] = {
    {"1 10 1 100 100 20 25 200 25\n", spectrum_kind::srs, "111111111", {-1, -1, -1, -1, -1}},
    {"2\n20 0.01\n80 0.04\n150 0.04\n200 0.04",
     spectrum_kind::psd,
     "111111111",
     {-1, -1, -1, -1, -1}},
    {"3 1 1 2 2 1 2 2 4", spectrum_kind::psd, "111111111", {-1, -1, -1, -1, -1}},
    // Letters at the kind: every later read stops on them too.
    {"abc 1 1", spectrum_kind::psd, "000000000", {0, 0, 0, 0, 0}},
    {"", spectrum_kind::psd, "000000000", {0, 0, 0, 0, 0}},
    // The whole number fails at the point, and the decimals read from there:
    // the kind is unread, yet all eight values are.
    {".5 10 1 100 100 20 25 200 25", spectrum_kind::psd, "011111111", {0, -1, -1, -1, -1}},
    // The kind takes the 1 and leaves ".5" for f1.
    {"1.5 10 1 100 100 20 25 200", spectrum_kind::srs, "111111111", {-1, -1, -1, -1, -1}},
    // A frequency without its amplitude, in the middle of the input.
    {"2 20 0.01 80 x 150 0.04 200 0.04", spectrum_kind::psd, "111100000", {-1, -1, 13, 13, 13}},
    {"1 10 1 100 - 20 25 200 25", spectrum_kind::srs, "111100000", {-1, -1, 11, 11, 11}},
    // A decimal comma: the 0 is read, and reading stops at ",04".
    {"2 20 0.01 80 0.04 150 0.04 350 0,04", spectrum_kind::psd, "111111111", {-1, -1, -1, -1, -1}},
    {"2 20 0.01 80 0.04 150 0,04 350 0.04", spectrum_kind::psd, "111111100", {-1, -1, -1, -1, 23}},
    // The input ends after a frequency, with and without a line end after it.
    {"1 10 1 100 100 20", spectrum_kind::srs, "111111000", {-1, -1, -1, 17, 17}},
    {"1 10 1 100 100 20\n", spectrum_kind::srs, "111111000", {-1, -1, -1, 18, 18}},
};

void PrintTo(const observing_case& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

struct report {
  dialogue_record record;
  dialogue_step step;
};

void record_report(const dialogue_record& record, dialogue_step step, void* told) {
  static_cast<std::vector<report>*>(told)->push_back({record, step});
}

// The dialogue on `text`; returns what it wrote. Its reports go to `told`
// when that is given, else it has no observer.
std::string hold_on(const std::string& text, std::vector<report>* told) {
  dialogue_observer observer{};
  if (told != nullptr) {
    observer = dialogue_observer{record_report, told};
  }
  std::FILE* input = std::tmpfile();
  std::FILE* output = std::tmpfile();
  if (input == nullptr || output == nullptr) {
    std::abort();
  }
  std::fputs(text.c_str(), input);
  std::rewind(input);
  hold_dialogue(file_source(input), output, observer);
  std::string written;
  std::rewind(output);
  for (int c = std::fgetc(output); c != EOF; c = std::fgetc(output)) {
    written.push_back(static_cast<char>(c));
  }
  std::fclose(input);
  std::fclose(output);
  return written;
}

class observing : public testing::TestWithParam<observing_case> {};

TEST_P(observing, tells_each_step_what_was_read_and_changes_nothing_written) {
  const observing_case& c = GetParam();
  std::vector<report> told;
  std::string observed = hold_on(c.text, &told);
  EXPECT_EQ(observed, hold_on(c.text, nullptr));

  const dialogue_step steps[] = {dialogue_step::kind,         dialogue_step::line1_first,
                                 dialogue_step::line1_second, dialogue_step::line2_first,
                                 dialogue_step::line2_second, dialogue_step::outcome};
  ASSERT_EQ(told.size(), 6U);
  // After the kind one read is done, after each coordinate two more, and the
  // outcome reads nothing; reads not yet done show as not read.
  const std::size_t reads_done[] = {1, 3, 5, 7, 9, 9};
  for (std::size_t i = 0; i < told.size(); ++i) {
    const dialogue_record& record = told[i].record;
    EXPECT_EQ(told[i].step, steps[i]) << "report " << i;
    std::string expected = c.reads.substr(0, reads_done[i]) + std::string(9 - reads_done[i], '0');
    EXPECT_EQ(reads_of(record), expected) << "report " << i;
    std::vector<long> stops = c.stops;
    for (std::size_t read = reads_done[i] / 2 + 1; read < stops.size(); ++read) {
      stops[read] = -1;
    }
    EXPECT_EQ(stops_of(record), stops) << "report " << i;
    EXPECT_EQ(kind_of(record.kind_number), c.kind) << "report " << i;
    EXPECT_EQ(record.computed, i == 5) << "report " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(table, observing, testing::ValuesIn(observing_cases));

// The values read sit in typed order, an unread value keeps its 0, and the
// outcome is the one written.
TEST(observing_values, values_in_typed_order_and_the_written_result) {
  struct values_case {
    std::string text;
    double typed[4][2];
    const char* written;
  };
  const values_case cases[] = {
      {"1 10 1 100 100 20 25 200 25",
       {{10, 1}, {100, 100}, {20, 25}, {200, 25}},
       "\n Intersection at:       50 Hz        25 G  \n"},
      {".5 10 1 100 100 20 25 200 25",
       {{0.5, 10}, {1, 100}, {100, 20}, {25, 200}},
       "\n Intersection at:     3.36 Hz      5606 G^2/Hz \n"},
      {"2 20 0.01 80 x",
       {{20, 0.01}, {80, 0}, {0, 0}, {0, 0}},
       "\n Error:  slopes must not be the same value. \n"},
  };
  for (const values_case& c : cases) {
    std::vector<report> told;
    std::string written = hold_on(c.text, &told);
    ASSERT_EQ(told.size(), 6U);
    const dialogue_record& last = told[5].record;
    const tolvamere::spectrum_point points[4] = {last.line1.first, last.line1.second,
                                                 last.line2.first, last.line2.second};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(points[i].frequency, c.typed[i][0]) << c.text << ", coordinate " << i;
      EXPECT_EQ(points[i].amplitude, c.typed[i][1]) << c.text << ", coordinate " << i;
    }
    EXPECT_NE(written.find(c.written), std::string::npos) << c.text;
  }
}

// Where each coordinate's reading ended, read or not: the page looks there
// for the text that stopped a number, such as a decimal comma.
TEST(observing_ends, each_coordinate_ends_where_its_last_read_stopped) {
  struct ends_case {
    std::string text;
    long ends[4];
  };
  const ends_case cases[] = {
      {"1 10 1 100 100 20 25 200 25\n", {6, 14, 20, 27}},
      // The 0 is read, and the text goes on with ",04": the last coordinate
      // ends before the comma.
      {"2 20 0.01 80 0.04 150 0.04 350 0,04", {9, 17, 26, 32}},
      // The amplitude fails at the comma, after the blank before it; every
      // later read stops there too.
      {"2 20 0.01 80 0.04 150 ,04 350 0.04", {9, 17, 22, 22}},
      {"", {0, 0, 0, 0}},
  };
  for (const ends_case& c : cases) {
    std::vector<report> told;
    hold_on(c.text, &told);
    ASSERT_EQ(told.size(), 6U);
    const dialogue_record& last = told[5].record;
    const coordinate_read reads[4] = {last.line1_read.first, last.line1_read.second,
                                      last.line2_read.first, last.line2_read.second};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(reads[i].ended_at, c.ends[i]) << c.text << ", coordinate " << i;
    }
  }
}

}  // namespace
