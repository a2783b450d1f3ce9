// The reading rules at the prompts: what each read takes, what it leaves.
#include "typed_input.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double denorm_min = std::numeric_limits<double>::denorm_min();
constexpr double normal_min = std::numeric_limits<double>::min();
constexpr double double_max = std::numeric_limits<double>::max();

struct reading_case {
  std::string text;
  // One letter a read: 'd' a whole number (the kind), 'f' a decimal.
  std::string reads;
  // What each read gives; nullopt where it cannot convert.
  std::vector<std::optional<double>> values;
  // Characters taken by all the reads together.
  long taken;
};

const std::string many_nines(1000, '9');
const std::string many_zeros(900, '0');

const reading_case reading_cases[] = {
    {"1\n", "d", {1}, 1},
    {" \t\r\n\v\f 42 x", "dd", {42, std::nullopt}, 10},
    {"+7 -12", "dd", {7, -12}, 6},
    // The kind read stops at the point; the fraction feeds the next read.
    {"1.5", "df", {1, 0.5}, 3},
    {"- 5", "dff", {std::nullopt, std::nullopt, std::nullopt}, 0},
    {"+x", "f", {std::nullopt}, 0},
    {"abc 1", "df", {std::nullopt, std::nullopt}, 0},
    {"", "df", {std::nullopt, std::nullopt}, 0},
    {"   ", "d", {std::nullopt}, 3},
    // Out of range: held at the limits, never wrapped round to 1.
    {"4294967297 2", "dd", {INT32_MAX, 2}, 12},
    {"2147483647 -2147483648", "dd", {INT32_MAX, INT32_MIN}, 22},
    {"-99999999999999999999999", "d", {INT32_MIN}, 24},
    {"0001", "d", {1}, 4},
    {"2.5e3 -.5 5. 7E-2", "ffff", {2500, -0.5, 5, 0.07}, 17},
    {"7e", "ff", {7, std::nullopt}, 1},
    {"7e+x", "ff", {7, std::nullopt}, 1},
    {"7e-", "f", {7}, 1},
    {"-.x", "f", {std::nullopt}, 0},
    {".", "f", {std::nullopt}, 0},
    {"+.e1", "f", {std::nullopt}, 0},
    {"10,1", "ff", {10, std::nullopt}, 2},
    {"inf nan", "f", {std::nullopt}, 0},
    {"0x10", "ff", {0, std::nullopt}, 1},
    {"1e999 -1e999 1e-999 -0", "ffff", {inf, -inf, 0, -0.0}, 22},
    {"1e99999999999999999999999999 1e-99999999999999999999999999", "ff", {inf, 0}, 58},
    // 2^53 + 1 lies halfway between two doubles: ties go to even, and a
    // nonzero digit far past the 800 digits kept still breaks the tie.
    {"9007199254740993", "f", {9007199254740992.0}, 16},
    {"9007199254740993" + many_zeros + "1e-901", "f", {9007199254740994.0}, 922},
    {many_nines + "e-1000", "f", {1.0}, 1006},
    {"0." + many_zeros + "25e901", "f", {2.5}, 908},
    // At the ends of the doubles: just below and just above half the
    // smallest subnormal (2^-1075 = 2.47032822920623272e-324), just below
    // the midpoint of the largest subnormal and the smallest normal, and on
    // either side of the midpoint of the largest double and 2^1024.
    {"2.4703282292062327e-324 2.4703282292062328e-324", "ff", {0, denorm_min}, 47},
    {"2.2250738585072011e-308", "f", {normal_min - denorm_min}, 23},
    {"1.7976931348623158e308 1.7976931348623159e308", "ff", {double_max, inf}, 45},
};

// Names a row by its text in test output.
void PrintTo(const reading_case& c, std::ostream* out) {
  *out << testing::PrintToString(c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text);
}

class reading : public testing::TestWithParam<reading_case> {};

TEST_P(reading, takes_the_longest_number_or_nothing) {
  const reading_case& c = GetParam();
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs(c.text.c_str(), file);
  std::rewind(file);
  typed_input input{file_source(file)};

  for (std::size_t i = 0; i < c.reads.size(); ++i) {
    std::optional<double> got;
    if (c.reads[i] == 'd') {
      int32_t kind = 0;
      if (read_whole_number(input, kind)) {
        got = kind;
      } else {
        EXPECT_EQ(kind, 0) << "a failed read changed its field";
      }
    } else {
      double value = 0;
      if (read_decimal(input, value)) {
        got = value;
      } else {
        EXPECT_EQ(value, 0) << "a failed read changed its field";
      }
    }
    ASSERT_EQ(got.has_value(), c.values[i].has_value()) << "read " << i;
    if (got) {
      EXPECT_EQ(*got, *c.values[i]) << "read " << i;
      EXPECT_EQ(std::signbit(*got), std::signbit(*c.values[i])) << "read " << i;
    }
  }
  EXPECT_EQ(characters_taken(input), c.taken);
  std::fclose(file);
}

INSTANTIATE_TEST_SUITE_P(table, reading, testing::ValuesIn(reading_cases));

}  // namespace
