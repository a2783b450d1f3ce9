// The log-log arithmetic: slopes, the parallel test and the crossing.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tolvamere/line_crossing.h"

namespace {

using namespace tolvamere;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Equal to a relative 1e-12, or both NaN, or the same infinity.
testing::AssertionResult close_to(double actual, double expected) {
  bool same = std::isnan(expected)   ? std::isnan(actual)
              : std::isinf(expected) ? actual == expected
                                     : std::fabs(actual - expected) <= 1e-12 * std::fabs(expected);
  if (same) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << actual << " where " << expected << " was expected";
}

struct crossing_case {
  const char* name;
  log_line line1;
  log_line line2;
  double n1;
  double n2;
  bool parallel;
  double fn;
  double amplitude;
};

const crossing_case crossing_cases[] = {
    {"srs_example", {{10, 1}, {100, 100}}, {{20, 25}, {200, 25}}, 2, 0, false, 50, 25},
    {"psd_example", {{20, 0.01}, {80, 0.04}}, {{150, 0.04}, {200, 0.04}}, 1, 0, false, 80, 0.04},
    {"equal_slopes", {{10, 1}, {100, 10}}, {{20, 5}, {200, 50}}, 1, 1, true, 0, 0},
    {"line_1_typed_backwards", {{100, 100}, {10, 1}}, {{20, 25}, {200, 25}}, 2, 0, false, 50, 25},
    // The amplitude is taken on the other line now; the same point up to rounding.
    {"lines_exchanged", {{20, 25}, {200, 25}}, {{10, 1}, {100, 100}}, 0, 2, false, 50, 25},
    {"negative_amplitudes_on_one_line",
     {{10, -1}, {100, -100}},
     {{20, 25}, {200, 25}},
     2,
     0,
     false,
     nan,
     nan},
    // The powers 100^231 and 101^231 overflow; the crossing itself is ordinary.
    {"steep_line",
     {{100, 1}, {101, 10}},
     {{20, 5}, {200, 5}},
     231.40789255876113,
     0,
     false,
     100.69792248609066,
     5},
    // A frequency ratio that overflows or falls to a subnormal gives a slope
    // far from the true one. The crossing then follows the written power form
    // from the slopes the parallel test saw, never a mix of both forms.
    {"line_2_frequency_ratio_overflows",
     {{1, 1}, {100, 10}},
     {{1e-200, 1e-100}, {1e200, 1e100}},
     0.5,
     0,
     false,
     1e-200,
     1e-100},
    {"line_1_frequency_ratio_overflows",
     {{1e-200, 1e-100}, {1e200, 1e100}},
     {{1, 1}, {100, 10}},
     0,
     0.5,
     false,
     1e-200,
     1e-100},
    // Both lines really have slope 1/2 (a = f^(1/2)), but line 1's frequency
    // ratio, 7e-324, falls to the smallest subnormal: its slope comes out
    // 2.3e-4 low, which the parallel test counts as crossing. Line 1's first
    // point lies on line 2, so the written form's crossing is that point.
    {"line_1_frequency_ratio_subnormal",
     {{1e162, 1e81}, {7e-162, 2.6457513110645906e-81}},
     {{1, 1}, {100, 10}},
     std::log(2.6457513110645906e-162) / std::log(std::numeric_limits<double>::denorm_min()),
     0.5,
     false,
     1e162,
     1e81},
    {"falling_line", {{10, 100}, {100, 1}}, {{20, 0.25}, {200, 0.25}}, -2, 0, false, 200, 0.25},
    // Undefined slopes make an undefined difference, which must count as parallel.
    {"repeated_coordinate", {{10, 1}, {10, 1}}, {{20, 25}, {200, 25}}, nan, 0, true, 0, 0},
    {"nothing_read", {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, nan, nan, true, 0, 0},
    {"two_vertical_lines", {{10, 1}, {10, 2}}, {{20, 1}, {20, 3}}, inf, inf, true, 0, 0},
    // One infinite slope is not parallel; the written form runs on in IEEE
    // arithmetic: P1 = 10^inf = inf, R = 1 / inf * (1 / 25) = 0,
    // fn = 0^(1 / -inf) = 0^-0 = 1 and the amplitude 1^inf * (1 / inf) = 0.
    {"one_vertical_line", {{10, 1}, {10, 2}}, {{20, 25}, {200, 25}}, inf, 0, false, 1, 0},
    {"zero_frequency", {{0, 1}, {100, 100}}, {{20, 25}, {200, 25}}, 0, 0, true, 0, 0},
};

void PrintTo(const crossing_case& c, std::ostream* out) { *out << c.name; }

class crossing : public testing::TestWithParam<crossing_case> {};

TEST_P(crossing, gives_slopes_and_point) {
  const crossing_case& c = GetParam();
  intersection_result r = intersect_log_lines(c.line1, c.line2);
  EXPECT_TRUE(close_to(r.n1, c.n1));
  EXPECT_TRUE(close_to(r.n2, c.n2));
  EXPECT_EQ(r.parallel, c.parallel);
  EXPECT_TRUE(close_to(r.fn, c.fn));
  EXPECT_TRUE(close_to(r.amplitude, c.amplitude));
}

INSTANTIATE_TEST_SUITE_P(table, crossing, testing::ValuesIn(crossing_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// A line from (1, 1) whose computed slope is exactly `slope` (near 0.0001).
// Its second amplitude is fixed and its frequency ratio is near e^690, where
// one step of ln(f2) in the last place moves the slope by about one unit in
// the last place, so a short search finds an exact hit.
log_line line_with_slope(double slope) {
  double log_frequency = 690;
  log_line line{{1, 1}, {0, std::exp(slope * log_frequency)}};
  for (int step = 0; step < 1000; ++step) {
    line.second.frequency = std::exp(log_frequency);
    if (log_slope(line) == slope) {
      break;
    }
    log_frequency = std::nextafter(log_frequency, inf);
  }
  return line;
}

TEST(parallel_test, tolerance_is_the_first_slope_difference_that_crosses) {
  const log_line flat{{1, 5}, {10, 5}};
  const log_line at_tolerance = line_with_slope(slope_tolerance);
  ASSERT_EQ(log_slope(at_tolerance), slope_tolerance);
  EXPECT_FALSE(intersect_log_lines(at_tolerance, flat).parallel);
  EXPECT_FALSE(intersect_log_lines(flat, at_tolerance).parallel);

  const log_line just_below = line_with_slope(std::nextafter(slope_tolerance, 0.0));
  ASSERT_LT(log_slope(just_below), slope_tolerance);
  EXPECT_TRUE(intersect_log_lines(just_below, flat).parallel);
  EXPECT_TRUE(intersect_log_lines(flat, just_below).parallel);
}

// Equal to a relative `tolerance`, or both NaN.
testing::AssertionResult within(double actual, double expected, double tolerance) {
  bool same = std::isnan(expected)
                  ? std::isnan(actual)
                  : std::fabs(actual - expected) <= tolerance * std::fabs(expected);
  if (same) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << actual << " where " << expected << " was expected";
}

TEST(decibels_per_octave, amplitudes_take_twenty_log_powers_ten_log) {
  struct row {
    double slope;
    quantity measured;
    double decibels;
    double tolerance;
  };
  const row rows[] = {
      {1, quantity::power, 3.0102999566398120, 1e-15},
      {1, quantity::amplitude, 6.0205999132796240, 1e-15},
      {-2, quantity::power, -6.0205999132796240, 1e-15},
      {0, quantity::amplitude, 0, 0},
      // An SRS ramp that reads 6 dB/octave is not a slope of exactly 1.
      {log_slope({{10, 9.44194}, {80, 75}}), quantity::amplitude, 6.00, 0.0005},
      {nan, quantity::power, nan, 0},
  };
  for (const row& r : rows) {
    EXPECT_TRUE(within(decibels_per_octave(r.slope, r.measured), r.decibels, r.tolerance))
        << "slope " << r.slope;
  }
}

TEST(power_law_coefficient, through_both_points_and_in_range_when_c_is) {
  struct row {
    const char* name;
    log_line line;
    double coefficient;
    double tolerance;
  };
  const row rows[] = {
      {"square_law", {{10, 1}, {100, 100}}, 0.01, 1e-14},
      {"psd_ramp", {{20, 0.01}, {80, 0.04}}, 0.0005, 1e-14},
      {"typed_backwards", {{80, 0.04}, {20, 0.01}}, 0.0005, 1e-14},
      {"flat", {{150, 0.04}, {200, 0.04}}, 0.04, 1e-15},
      // f1^n is 1e400, beyond doubles, yet c = 1e100 / 1e400 is not. The
      // exponent n ln f1 is about 921, whose rounding allows 1e-12.
      {"steep_c_in_range", {{1e4, 1e100}, {1e5, 1e200}}, 1e-300, 1e-12},
      {"zero_amplitude", {{10, 0}, {100, 100}}, nan, 0},
      {"negative_amplitudes", {{10, -1}, {100, -100}}, nan, 0},
      {"vertical", {{10, 1}, {10, 2}}, nan, 0},
      {"infinite_frequency", {{10, 1}, {inf, 2}}, nan, 0},
  };
  for (const row& r : rows) {
    EXPECT_TRUE(within(power_law_coefficient(r.line), r.coefficient, r.tolerance)) << r.name;
  }
}

}  // namespace
