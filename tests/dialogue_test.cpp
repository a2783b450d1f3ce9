// What the dialogue tells its observer: the kind, each coordinate read in
// full, where reading stopped, and the outcome, in the order the user typed.
#include "dialogue.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct observing_case {
  std::string text;
  bool srs;
  // The number of coordinates read in full after each of the four reads.
  std::vector<int> point_counts;
  // The first of the six reports (kind, four coordinates, outcome) that says
  // stopped; 6 for none.
  int stopped_from;
};

const observing_case observing_cases[] = {
    {"1 10 1 100 100 20 25 200 25\n", true, {1, 2, 3, 4}, 6},
    {"2\n20 0.01\n80 0.04\n150 0.04\n200 0.04", false, {1, 2, 3, 4}, 6},
    {"3 1 1 2 2 1 2 2 4", false, {1, 2, 3, 4}, 6},
    // Letters at the kind: every later read stops on them too.
    {"abc 1 1", false, {0, 0, 0, 0}, 0},
    {"", false, {0, 0, 0, 0}, 0},
    // A frequency without its amplitude is not a coordinate read in full.
    {"2 20 0.01 80 x", false, {1, 1, 1, 1}, 2},
    {"1 10 1 100 100 20", true, {1, 2, 2, 2}, 3},
};

void PrintTo(const observing_case& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

void record_progress(const dialogue_progress& progress, void* told) {
  static_cast<std::vector<dialogue_progress>*>(told)->push_back(progress);
}

// The dialogue on `text`; returns what it wrote. Its reports go to `told`
// when that is given, else it has no observer.
std::string hold_on(const std::string& text, std::vector<dialogue_progress>* told) {
  dialogue_observer observer{};
  if (told != nullptr) {
    observer = dialogue_observer{record_progress, told};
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

TEST_P(observing, tells_each_step_and_changes_nothing_written) {
  const observing_case& c = GetParam();
  std::vector<dialogue_progress> told;
  std::string observed = hold_on(c.text, &told);
  EXPECT_EQ(observed, hold_on(c.text, nullptr));

  // The kind, four coordinates, the outcome.
  ASSERT_EQ(told.size(), 6U);
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].srs, c.srs) << "report " << i;
    EXPECT_EQ(told[i].stopped, static_cast<int>(i) >= c.stopped_from) << "report " << i;
    EXPECT_EQ(told[i].finished, i == 5) << "report " << i;
  }
  EXPECT_EQ(told[0].point_count, 0);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(told[i + 1].point_count, c.point_counts[i]) << "coordinate " << i;
  }
  EXPECT_EQ(told[5].point_count, c.point_counts[3]);
}

INSTANTIATE_TEST_SUITE_P(table, observing, testing::ValuesIn(observing_cases));

// The points come in typed order and the outcome is the one written.
TEST(observing_values, points_in_typed_order_and_the_written_result) {
  std::vector<dialogue_progress> told;
  hold_on("1 10 1 100 100 20 25 200 25", &told);
  ASSERT_EQ(told.size(), 6U);
  const dialogue_progress& last = told[5];
  const double typed[4][2] = {{10, 1}, {100, 100}, {20, 25}, {200, 25}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(last.points[i].frequency, typed[i][0]);
    EXPECT_EQ(last.points[i].amplitude, typed[i][1]);
  }
  EXPECT_FALSE(last.result.parallel);
  EXPECT_NEAR(last.result.fn, 50, 1e-9);
  EXPECT_NEAR(last.result.amplitude, 25, 1e-9);
}

}  // namespace
