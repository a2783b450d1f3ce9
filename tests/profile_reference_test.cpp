// The profile library's numbers against a reference worked out from the
// mathematics in 256-bit MPFR: each power-law segment integrated in closed
// form, levels on segments, corners worked out from slopes, crossings of
// segments (envelopes, band exits), two typed lines joined. At this
// precision the cancellations that hurt doubles cost nothing.

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/mpfr_near.h"
#include "support/mpfr_real.h"
#include "tolvamere/profile.h"

namespace {

using namespace tolvamere;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using real = mpfr_real<256>;

real pi() { return pi_of<256>(); }

// ---- The reference ----------------------------------------------------------

struct real_point {
  real frequency;
  real level;
};

std::vector<real_point> exact(const std::vector<spectrum_point>& points) {
  std::vector<real_point> made;
  made.reserve(points.size());
  for (spectrum_point point : points) {
    made.push_back({real(point.frequency), real(point.amplitude)});
  }
  return made;
}

// The exponent n of the power law a = a1 (f / f1)^n through two points.
real slope(const real_point& from, const real_point& to) {
  return ln(to.level / from.level) / ln(to.frequency / from.frequency);
}

// The integral of t^m from 1 to r: (r^(m+1) - 1) / (m + 1), or ln r when
// m = -1. Near m = -1 the closed form would subtract two nearly equal
// numbers; there the series of e^x - 1, x = (m + 1) ln r, divided by x, keeps
// every bit: ln r (1 + x/2! + x^2/3! + ...).
real power_integral(const real& r, const real& m) {
  const real log_r = ln(r);
  const real x = (m + real(1)) * log_r;
  if (is_zero(x)) {
    return log_r;
  }
  if (abs(x) < real(0x1p-40)) {
    real sum(1);
    real term(1);
    for (int k = 2; !(abs(term) < real(0x1p-300)); ++k) {
      term = term * x / real(k);
      sum = sum + term;
    }
    return log_r * sum;
  }
  return (exp(x) - real(1)) / (m + real(1));
}

// The integral of a1 (f / f1)^n f^p from f1 to f2: with f = f1 t,
// a1 f1^(p+1) times the integral of t^(n+p) from 1 to f2 / f1.
real weighted_integral(const real_point& from, const real_point& to, int p) {
  const real n = slope(from, to);
  return from.level * pow(from.frequency, real(p + 1)) *
         power_integral(to.frequency / from.frequency, n + real(p));
}

struct reference_summary {
  std::vector<real> slopes;
  std::vector<real> db_per_octave;
  std::vector<real> mean_squares;
  real mean_square;
  real grms;
  real velocity_rms;
  real displacement_rms;
};

// A PSD's integrals: G rms from the integral of a, velocity in m/s from
// (g / 2 pi)^2 times the integral of a f^-2, displacement in m from
// (g / (2 pi)^2)^2 times the integral of a f^-4, g = 9.80665 m/s^2 exactly.
reference_summary summarize_reference(const std::vector<real_point>& points) {
  const real g("9.80665");
  const real two_pi = real(2) * pi();
  const real db_per_slope = real(10) * ln(real(2)) / ln(real(10));
  reference_summary summary;
  real velocity_square;
  real displacement_square;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const real n = slope(points[i], points[i + 1]);
    summary.slopes.push_back(n);
    summary.db_per_octave.push_back(n * db_per_slope);
    summary.mean_squares.push_back(weighted_integral(points[i], points[i + 1], 0));
    summary.mean_square = summary.mean_square + summary.mean_squares.back();
    velocity_square = velocity_square + weighted_integral(points[i], points[i + 1], -2);
    displacement_square = displacement_square + weighted_integral(points[i], points[i + 1], -4);
  }
  summary.grms = sqrt(summary.mean_square);
  summary.velocity_rms = g / two_pi * sqrt(velocity_square);
  summary.displacement_rms = g / (two_pi * two_pi) * sqrt(displacement_square);
  return summary;
}

// The level at f on the segment from `from` to `to`: a1 e^(n ln(f / f1)).
real level_on(const real_point& from, const real_point& to, const real& frequency) {
  return from.level * exp(slope(from, to) * ln(frequency / from.frequency));
}

// Where a1 (f / f1)^n1 = b1 (f / g1)^n2: in logarithms,
// ln f = (ln b1 - ln a1 + n1 ln f1 - n2 ln g1) / (n1 - n2); the level on the
// first power law there.
real_point crossing_of(const real_point& p1, const real& n1, const real_point& q1, const real& n2) {
  const real log_f =
      (ln(q1.level) - ln(p1.level) + n1 * ln(p1.frequency) - n2 * ln(q1.frequency)) / (n1 - n2);
  return {exp(log_f), p1.level * exp(n1 * (log_f - ln(p1.frequency)))};
}

// ---- Comparing ---------------------------------------------------------------

// Every figure summarize gives for a PSD against the reference, with the peak
// to peak displacement for two multiples of its rms.
void expect_summary(const profile& resolved, const std::vector<real_point>& points,
                    double tolerance) {
  const reference_summary reference = summarize_reference(points);
  const profile_summary summary = summarize(resolved);
  EXPECT_TRUE(near(summary.grms, reference.grms, tolerance)) << "G rms";
  EXPECT_TRUE(near(summary.velocity_rms, reference.velocity_rms, tolerance)) << "velocity rms";
  EXPECT_TRUE(near(summary.displacement_rms, reference.displacement_rms, tolerance))
      << "displacement rms";
  EXPECT_TRUE(
      near(summary.displacement_peak_to_peak, real(6) * reference.displacement_rms, tolerance))
      << "displacement peak to peak, 3 sigma";
  EXPECT_TRUE(near(summarize(resolved, 2.5).displacement_peak_to_peak,
                   real(5) * reference.displacement_rms, tolerance))
      << "displacement peak to peak, 2.5 sigma";
  ASSERT_EQ(summary.segments.size(), points.size() - 1);
  for (std::size_t i = 0; i < summary.segments.size(); ++i) {
    const segment_summary& segment = summary.segments[i];
    EXPECT_EQ(segment.from, resolved.breakpoints[i].frequency) << "segment " << i;
    EXPECT_EQ(segment.to, resolved.breakpoints[i + 1].frequency) << "segment " << i;
    EXPECT_TRUE(near(segment.slope, reference.slopes[i], tolerance)) << "slope of segment " << i;
    EXPECT_TRUE(near(segment.db_per_octave, reference.db_per_octave[i], tolerance))
        << "dB/octave of segment " << i;
    EXPECT_TRUE(near(segment.mean_square, reference.mean_squares[i], tolerance))
        << "mean square of segment " << i;
    EXPECT_TRUE(near(segment.share, reference.mean_squares[i] / reference.mean_square, tolerance))
        << "share of segment " << i;
  }
}

// ---- The cases -----------------------------------------------------------------

double next_up(double x) { return std::nextafter(x, inf); }
double next_down(double x) { return std::nextafter(x, 0.0); }

// 20-80 Hz +3 dB/octave, 80-350 Hz 0.04 G^2/Hz, 350-2000 Hz -3 dB/octave: the
// corner levels are 0.04 (f / f_corner)^(+-3 / (10 log10 2)).
std::vector<real_point> slope_written_levels() {
  const real exponent = real(3) / (real(10) * ln(real(2)) / ln(real(10)));
  const real plateau("0.04");
  return {
      {real(20), plateau * pow(real(20) / real(80), exponent)},
      {real(80), plateau},
      {real(350), plateau},
      {real(2000), plateau * pow(real(2000) / real(350), -exponent)},
  };
}

std::vector<spectrum_point> rounded(const std::vector<real_point>& points) {
  std::vector<spectrum_point> made;
  made.reserve(points.size());
  for (const real_point& point : points) {
    made.push_back({to_double(point.frequency), to_double(point.level)});
  }
  return made;
}

// The level ratio of a segment from 100 to 101 Hz that rises db_per_octave.
double step_ratio(double db_per_octave) {
  return std::pow(10.0, db_per_octave * std::log2(1.01) / 10);
}

struct summary_case {
  const char* name;
  std::vector<spectrum_point> breakpoints;
  // A G rms worked out by hand to three figures, which keeps the reference
  // itself honest; 0 when there is none.
  double hand_grms = 0;
};

std::vector<summary_case> summary_cases() {
  const double few_ulps = next_up(next_up(100));
  return {
      {"slope_written_specification", rounded(slope_written_levels()), 6.06},
      {"step_500_db_per_octave",
       {{20, 0.01}, {100, 0.01}, {101, 0.01 * step_ratio(500)}, {2000, 0.01 * step_ratio(500)}}},
      {"step_1000_db_per_octave",
       {{20, 0.01}, {100, 0.01}, {101, 0.01 * step_ratio(1000)}, {2000, 0.01 * step_ratio(1000)}}},
      {"fall_1000_db_per_octave",
       {{20, 0.3}, {100, 0.3}, {101, 0.3 / step_ratio(1000)}, {2000, 0.3 / step_ratio(1000)}}},
      // A whole octave at 1000 dB/octave: f1^-n alone would underflow.
      {"octave_at_1000_db_per_octave", {{100, 1e-50}, {200, 1e50}}},
      // The mean square's integrand a is 1/f.
      {"n_minus_1", {{10, 1}, {1000, 0.01}}, 6.786},
      {"n_minus_1_one_ulp_up", {{10, 1}, {1000, next_up(0.01)}}},
      {"n_minus_1_one_ulp_down", {{10, 1}, {1000, next_down(0.01)}}},
      {"n_minus_1_binary", {{1, 1}, {4, 0.25}}},
      // The velocity's integrand a f^-2 is 1/f.
      {"n_1", {{10, 0.01}, {1000, 1}}, 22.36},
      {"n_1_one_ulp_up", {{10, 0.01}, {1000, next_up(1)}}},
      {"n_1_one_ulp_down", {{10, 0.01}, {1000, next_down(1)}}},
      // The displacement's integrand a f^-4 is 1/f.
      {"n_3", {{10, 0.001}, {100, 1}}, 5.0},
      {"n_3_one_ulp_up", {{10, 0.001}, {100, next_up(1)}}},
      {"n_3_one_ulp_down", {{10, 0.001}, {100, next_down(1)}}},
      // Segments two ulps wide: a doubling, whose slope is about 2.4e15, and
      // one ulp of level, whose slope is a ratio of two logarithms of ratios
      // within an ulp or two of 1.
      {"doubling_two_ulps_wide", {{20, 0.01}, {100, 0.01}, {few_ulps, 0.02}, {2000, 0.02}}},
      {"one_ulp_of_level_two_ulps_wide",
       {{20, 0.01}, {100, 0.01}, {few_ulps, next_up(0.01)}, {2000, next_up(0.01)}}},
  };
}

TEST(profile_reference, summary) {
  for (const summary_case& row : summary_cases()) {
    SCOPED_TRACE(row.name);
    const profile resolved{profile_kind::psd, row.breakpoints};
    expect_summary(resolved, exact(row.breakpoints), 1e-12);
    if (row.hand_grms != 0) {
      const double grms = to_double(summarize_reference(exact(row.breakpoints)).grms);
      EXPECT_NEAR(grms, row.hand_grms, 0.005 * row.hand_grms) << "the reference itself";
    }
  }
  report_worst("summary");
}

// An SRS has no integral: every figure is NaN, the slopes are still there.
TEST(profile_reference, srs_has_no_integral) {
  const std::vector<spectrum_point> points{{10, 1}, {100, 100}, {2000, 100}};
  const profile_summary summary = summarize({profile_kind::srs, points});
  EXPECT_TRUE(std::isnan(summary.grms));
  EXPECT_TRUE(std::isnan(summary.velocity_rms));
  EXPECT_TRUE(std::isnan(summary.displacement_rms));
  EXPECT_TRUE(std::isnan(summary.displacement_peak_to_peak));
  ASSERT_EQ(summary.segments.size(), 2U);
  EXPECT_TRUE(std::isnan(summary.segments[0].mean_square));
  EXPECT_TRUE(std::isnan(summary.segments[0].share));
  const reference_summary reference = summarize_reference(exact(points));
  EXPECT_TRUE(near(summary.segments[0].slope, reference.slopes[0], 1e-12));
  // An amplitude's decibels are 20 log10 of a ratio: 6.02 dB/octave at n = 1.
  EXPECT_TRUE(near(summary.segments[0].db_per_octave, real(2) * reference.db_per_octave[0], 1e-12));
}

// A mean square beyond the largest double has no G rms.
TEST(profile_reference, mean_square_that_spills) {
  const profile_summary summary = summarize({profile_kind::psd, {{1e300, 1e300}, {1e301, 1e300}}});
  EXPECT_TRUE(std::isnan(summary.grms));
}

// ---- Reading the written forms ------------------------------------------------

TEST(profile_reference, slope_written_table) {
  const table_reading reading =
      read_profile_table("20,\n80,0.04,+3\n350,0.04\n2000,,-3\n", profile_kind::psd);
  ASSERT_TRUE(reading.ok) << reading.error.line << ": " << reading.error.text;
  EXPECT_TRUE(reading.warnings.empty());
  const std::vector<real_point> expected = slope_written_levels();
  ASSERT_EQ(reading.resolved.breakpoints.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reading.resolved.breakpoints[i].frequency, to_double(expected[i].frequency));
    EXPECT_TRUE(near(reading.resolved.breakpoints[i].amplitude, expected[i].level, 1e-12));
  }
  EXPECT_NEAR(reading.resolved.breakpoints[0].amplitude, 0.01005, 0.000005);
  EXPECT_NEAR(reading.resolved.breakpoints[3].amplitude, 0.007042, 0.0000005);
  expect_summary(reading.resolved, expected, 1e-12);
  EXPECT_NEAR(summarize(reading.resolved).grms, 6.06, 0.005);
  report_worst("slope-written table");
}

// A vertical step has no width and adds nothing to an integral: the stepped
// profile's totals are those of its two sides' segments, worked out apart.
TEST(profile_reference, a_vertical_step_adds_no_area) {
  const table_reading reading =
      read_profile_table("20,0.01\n80,0.04,+3\n350,0.04\n350,0.01\n2000,,-3\n", profile_kind::psd);
  ASSERT_TRUE(reading.ok) << reading.error.line << ": " << reading.error.text;
  const std::vector<real_point> below = exact({{20, 0.01}, {80, 0.04}, {350, 0.04}});
  const real exponent = real(3) / (real(10) * ln(real(2)) / ln(real(10)));
  const std::vector<real_point> above = {
      {real(350), real("0.01")},
      {real(2000), real("0.01") * pow(real(2000) / real(350), -exponent)}};
  const reference_summary low = summarize_reference(below);
  const reference_summary high = summarize_reference(above);
  const real g("9.80665");
  const real two_pi = real(2) * pi();
  const real velocity_square =
      (low.velocity_rms * low.velocity_rms + high.velocity_rms * high.velocity_rms) /
      (g / two_pi * (g / two_pi));
  const profile_summary summary = summarize(reading.resolved);
  EXPECT_TRUE(near(summary.grms, sqrt(low.mean_square + high.mean_square), 1e-14));
  EXPECT_TRUE(near(summary.velocity_rms, g / two_pi * sqrt(velocity_square), 1e-14));
  EXPECT_TRUE(near(reading.resolved.breakpoints[4].amplitude, above[1].level, 1e-14));
  report_worst("a vertical step");
}

// Samples on a grid keep the profile's corners between grid points, so
// they are the same profile: the same G rms as the typed profile's integral.
TEST(profile_reference, samples_are_the_same_profile) {
  const std::vector<real_point> levels = slope_written_levels();
  const profile spec{profile_kind::psd, rounded(levels)};
  const real grms = summarize_reference(levels).grms;
  for (double step : {250.0, 7.0, 1999.0}) {
    SCOPED_TRACE(step);
    std::optional<std::vector<spectrum_point>> samples = sample_by_step(spec, step);
    ASSERT_TRUE(samples);
    EXPECT_TRUE(near(summarize({profile_kind::psd, *samples}).grms, grms, 1e-12));
  }
  for (double per_octave : {1.0, 3.0, 24.0}) {
    SCOPED_TRACE(per_octave);
    std::optional<std::vector<spectrum_point>> samples = sample_per_octave(spec, per_octave);
    ASSERT_TRUE(samples);
    EXPECT_TRUE(near(summarize({profile_kind::psd, *samples}).grms, grms, 1e-12));
  }
  report_worst("samples");
}

// A corner typed as a level and a slope: 0.026 G^2/Hz at 20 Hz rising
// 6 dB/octave to 0.16 G^2/Hz reaches it at 20 (0.16 / 0.026)^(10 log10 2 / 6).
TEST(profile_reference, corner_from_level_and_slope) {
  const table_reading reading =
      read_profile_table("20,0.026\n,0.16,+6\n800,0.16\n2000,0.026\n", profile_kind::psd);
  ASSERT_TRUE(reading.ok) << reading.error.line << ": " << reading.error.text;
  ASSERT_EQ(reading.resolved.breakpoints.size(), 4U);
  const real corner =
      real(20) * pow(real("0.16") / real("0.026"), real(10) * ln(real(2)) / ln(real(10)) / real(6));
  EXPECT_TRUE(near(reading.resolved.breakpoints[1].frequency, corner, 1e-12));
  EXPECT_NEAR(reading.resolved.breakpoints[1].frequency, 49.77, 0.005);
  EXPECT_EQ(reading.resolved.breakpoints[1].amplitude, 0.16);
  EXPECT_FALSE(reading.rows[1].frequency_typed);
  EXPECT_TRUE(reading.rows[1].level_typed);
  report_worst("corner");
}

// A corner given by its two slopes alone: +3 dB/octave from 0.01 G^2/Hz at
// 20 Hz meets the -3 dB/octave line into 0.007 G^2/Hz at 2000 Hz.
TEST(profile_reference, corner_from_two_slopes) {
  const table_reading reading =
      read_profile_table("20,0.01\n,,+3\n2000,0.007,-3\n", profile_kind::psd);
  ASSERT_TRUE(reading.ok) << reading.error.line << ": " << reading.error.text;
  ASSERT_EQ(reading.resolved.breakpoints.size(), 3U);
  const real n = real(3) / (real(10) * ln(real(2)) / ln(real(10)));
  const real_point corner = crossing_of({real(20), real(0.01)}, n, {real(2000), real(0.007)}, -n);
  EXPECT_TRUE(near(reading.resolved.breakpoints[1].frequency, corner.frequency, 1e-12));
  EXPECT_TRUE(near(reading.resolved.breakpoints[1].amplitude, corner.level, 1e-12));
  EXPECT_FALSE(reading.rows[1].frequency_typed);
  EXPECT_FALSE(reading.rows[1].level_typed);
  report_worst("corner from two slopes");
}

// ---- Levels ------------------------------------------------------------------

enum class level_expected { breakpoint_level, on_segment, nothing };

struct level_case {
  const char* name;
  std::vector<spectrum_point> breakpoints;
  double frequency;
  level_expected expected;
};

std::vector<level_case> level_cases() {
  const std::vector<spectrum_point> slope_written = rounded(slope_written_levels());
  const std::vector<spectrum_point> step{
      {20, 0.01}, {100, 0.01}, {101, 0.01 * step_ratio(1000)}, {2000, 0.01 * step_ratio(1000)}};
  const std::vector<spectrum_point> narrow{
      {20, 0.01}, {100, 0.01}, {next_up(next_up(100)), 0.02}, {2000, 0.02}};
  using enum level_expected;
  return {
      {"first_breakpoint", slope_written, 20, breakpoint_level},
      {"corner", slope_written, 80, breakpoint_level},
      {"last_breakpoint", slope_written, 2000, breakpoint_level},
      {"on_the_rise", slope_written, 50, on_segment},
      {"on_the_fall", slope_written, 1000, on_segment},
      {"just_after_the_first", slope_written, next_up(20), on_segment},
      {"just_before_a_corner", slope_written, next_down(80), on_segment},
      {"just_after_a_corner", slope_written, next_up(80), on_segment},
      {"just_before_the_last", slope_written, next_down(2000), on_segment},
      {"middle_of_a_step", step, 100.5, on_segment},
      {"foot_of_a_step", step, next_up(100), on_segment},
      {"top_of_a_step", step, next_down(101), on_segment},
      {"inside_two_ulps", narrow, next_up(100), on_segment},
      {"just_below_the_band", slope_written, next_down(20), nothing},
      {"just_above_the_band", slope_written, next_up(2000), nothing},
      {"zero", slope_written, 0, nothing},
      {"negative", slope_written, -50, nothing},
      {"infinity", slope_written, inf, nothing},
      {"not_a_number", slope_written, nan, nothing},
  };
}

TEST(profile_reference, level_at) {
  for (const level_case& row : level_cases()) {
    SCOPED_TRACE(row.name);
    const profile resolved{profile_kind::psd, row.breakpoints};
    const std::optional<double> level = level_at(resolved, row.frequency);
    if (row.expected == level_expected::nothing) {
      EXPECT_FALSE(level.has_value()) << level.value_or(nan);
      continue;
    }
    ASSERT_TRUE(level.has_value());
    std::size_t i = 0;
    while (row.breakpoints[i + 1].frequency < row.frequency) {
      ++i;
    }
    if (row.expected == level_expected::breakpoint_level) {
      const std::size_t at = row.breakpoints[i].frequency == row.frequency ? i : i + 1;
      EXPECT_EQ(*level, row.breakpoints[at].amplitude);
    } else {
      const std::vector<real_point> points = exact(row.breakpoints);
      EXPECT_TRUE(near(*level, level_on(points[i], points[i + 1], real(row.frequency)), 1e-12));
    }
  }
  report_worst("level_at");
}

// ---- Envelopes -----------------------------------------------------------------

// A qualification level with its plateau from 100 to 600 Hz, and a
// screening level with a lower, earlier plateau and a gentler roll-off: the
// screening governs at both ends, the qualification in the middle.
std::vector<profile> specifications() {
  return {{profile_kind::psd, {{20, 0.005}, {100, 0.05}, {600, 0.05}, {2000, 0.01}}},
          {profile_kind::psd, {{20, 0.02}, {80, 0.04}, {350, 0.04}, {2000, 0.02}}}};
}

// A breakpoint of the envelope: an input's own breakpoint, or the crossing of
// an input's segment with another input's segment.
struct expected_breakpoint {
  std::size_t input;
  std::size_t index;
  bool crossing = false;
  std::size_t other_input = 0;
  std::size_t other_segment = 0;
};

struct envelope_case {
  const char* name;
  envelope_side side;
  std::vector<expected_breakpoint> breakpoints;
  std::vector<std::size_t> governing;
};

std::vector<envelope_case> envelope_cases() {
  return {
      {"maximum",
       envelope_side::maximum,
       {{1, 0}, {1, 1}, {0, 0, true, 1, 1}, {0, 1}, {0, 2}, {0, 2, true, 1, 2}, {1, 3}},
       {1, 1, 0, 0, 0, 1}},
      {"minimum",
       envelope_side::minimum,
       {{0, 0}, {0, 0, true, 1, 1}, {1, 2}, {0, 2, true, 1, 2}, {0, 3}},
       {0, 1, 1, 0}},
  };
}

TEST(profile_reference, envelope_of_two_specifications) {
  const std::vector<profile> inputs = specifications();
  const std::vector<std::vector<real_point>> points{exact(inputs[0].breakpoints),
                                                    exact(inputs[1].breakpoints)};
  for (const envelope_case& row : envelope_cases()) {
    SCOPED_TRACE(row.name);
    const envelope_result result = envelope(inputs, row.side);
    ASSERT_EQ(result.status, envelope_status::enveloped);
    ASSERT_EQ(result.enveloped.breakpoints.size(), row.breakpoints.size());
    std::vector<real_point> expected_points;
    for (std::size_t i = 0; i < row.breakpoints.size(); ++i) {
      SCOPED_TRACE(i);
      const expected_breakpoint& expected = row.breakpoints[i];
      const spectrum_point actual = result.enveloped.breakpoints[i];
      const std::vector<real_point>& own = points[expected.input];
      ASSERT_EQ(result.crossing.at(i), expected.crossing);
      if (!expected.crossing) {
        EXPECT_EQ(actual.frequency, to_double(own[expected.index].frequency));
        EXPECT_EQ(actual.amplitude, to_double(own[expected.index].level));
        expected_points.push_back(own[expected.index]);
        continue;
      }
      const std::vector<real_point>& other = points[expected.other_input];
      const std::size_t s = expected.index;
      const std::size_t t = expected.other_segment;
      const real_point crossing =
          crossing_of(own[s], slope(own[s], own[s + 1]), other[t], slope(other[t], other[t + 1]));
      EXPECT_TRUE(near(actual.frequency, crossing.frequency, 1e-12)) << "frequency";
      EXPECT_TRUE(near(actual.amplitude, crossing.level, 1e-12)) << "level";
      expected_points.push_back(crossing);
    }
    EXPECT_EQ(result.governing, row.governing);
    EXPECT_TRUE(
        near(summarize(result.enveloped).grms, summarize_reference(expected_points).grms, 1e-12))
        << "G rms";
  }
  report_worst("envelope");
}

// ---- Band check -------------------------------------------------------------------

// The qualification level above against the slope-written profile with
// +-3 dB: below the lower line from 20 Hz until its steeper rise catches up,
// inside on the plateaus, above the upper line where that profile rolls
// off and the qualification is still flat, until its steeper roll-off brings
// it back. Each exit ends where a segment of the checked profile crosses a
// segment of the reference times 10^(+-3/10).
TEST(profile_reference, band_exits_end_at_crossings) {
  const std::vector<real_point> reference_points = slope_written_levels();
  const profile reference{profile_kind::psd, rounded(reference_points)};
  const profile checked = specifications()[0];
  const std::vector<real_point> reference_exact = exact(reference.breakpoints);
  const std::vector<real_point> checked_exact = exact(checked.breakpoints);
  const real upper = pow(real(10), real("0.3"));
  const real lower = real(1) / upper;
  // The crossing of segment c of the checked profile with segment r of the
  // reference times factor.
  auto crossing = [&](std::size_t c, std::size_t r, const real& factor) {
    const real_point& from = reference_exact[r];
    const real_point scaled{from.frequency, from.level * factor};
    return crossing_of(checked_exact[c], slope(checked_exact[c], checked_exact[c + 1]), scaled,
                       slope(from, reference_exact[r + 1]))
        .frequency;
  };
  const band_check result = check_band(reference, checked, 3, 3);
  ASSERT_EQ(result.status, band_status::checked);
  EXPECT_EQ(result.from, 20);
  EXPECT_EQ(result.to, 2000);
  ASSERT_EQ(result.exits.size(), 2U);
  EXPECT_EQ(result.exits[0].side, band_side::below);
  EXPECT_EQ(result.exits[0].from, 20);
  EXPECT_TRUE(near(result.exits[0].to, crossing(0, 0, lower), 1e-12));
  EXPECT_NEAR(result.exits[0].to, 20.33, 0.005);
  EXPECT_EQ(result.exits[1].side, band_side::above);
  EXPECT_TRUE(near(result.exits[1].from, crossing(1, 2, upper), 1e-12));
  EXPECT_TRUE(near(result.exits[1].to, crossing(2, 2, upper), 1e-12));
  report_worst("band check");
}

// ---- Two typed lines joined -----------------------------------------------------

// The joined profile from the typed lines: the line whose typed frequencies
// have the lower geometric mean runs from its lowest typed point to the
// crossing, the other from the crossing to its highest typed point.
std::vector<real_point> joined_reference(log_line line1, log_line line2) {
  const std::vector<real_point> first = exact({line1.first, line1.second});
  const std::vector<real_point> second = exact({line2.first, line2.second});
  const real_point crossing =
      crossing_of(first[0], slope(first[0], first[1]), second[0], slope(second[0], second[1]));
  const bool first_lower =
      first[0].frequency * first[1].frequency < second[0].frequency * second[1].frequency;
  const std::vector<real_point>& lower = first_lower ? first : second;
  const std::vector<real_point>& upper = first_lower ? second : first;
  const real_point& start = lower[0].frequency < lower[1].frequency ? lower[0] : lower[1];
  const real_point& end = upper[0].frequency < upper[1].frequency ? upper[1] : upper[0];
  return {start, crossing, end};
}

struct join_case {
  const char* name;
  log_line line1;
  log_line line2;
  double hand_grms;
};

// -6 dB over the octave from 10 Hz: a PSD's level times 10^-0.6.
const double minus_6_db_at_20_hz = 0.1 * std::pow(10.0, -0.6);

const join_case join_cases[] = {
    {"flat_then_rising", {{20, 0.01}, {100, 0.01}}, {{200, 0.02}, {1000, 0.1}}, 7.09},
    {"roll_off_into_plateau", {{20, 0.1}, {100, 0.01}}, {{100, 0.01}, {2000, 0.01}}, 4.62},
    // A notch: -2 then +2, crossing at 10^(9/4) Hz beyond both typed ranges.
    {"notch", {{10, 1}, {100, 0.01}}, {{100, 0.001}, {1000, 0.1}}, 6.53},
    {"minus_6_db_into_plateau",
     {{10, 0.1}, {20, minus_6_db_at_20_hz}},
     {{100, 0.01}, {500, 0.01}},
     2.32},
};

log_line backwards(log_line line) { return {line.second, line.first}; }

TEST(profile_reference, joined_lines) {
  for (const join_case& row : join_cases) {
    const std::vector<real_point> reference = joined_reference(row.line1, row.line2);
    const real grms = summarize_reference(reference).grms;
    EXPECT_NEAR(to_double(grms), row.hand_grms, 0.005) << row.name << ": the reference itself";
    const std::pair<log_line, log_line> typings[] = {
        {row.line1, row.line2},
        {backwards(row.line1), backwards(row.line2)},
        {row.line2, row.line1},
        {backwards(row.line2), row.line1},
    };
    for (const auto& [line1, line2] : typings) {
      SCOPED_TRACE(std::string(row.name) + ", typed as (" + std::to_string(line1.first.frequency) +
                   ", " + std::to_string(line1.second.frequency) + ") then (" +
                   std::to_string(line2.first.frequency) + ", " +
                   std::to_string(line2.second.frequency) + ")");
      const joined_profile result = join_lines(line1, line2);
      ASSERT_EQ(result.status, join_status::joined);
      ASSERT_EQ(result.joined.breakpoints.size(), 3U);
      EXPECT_EQ(result.joined.breakpoints[0].frequency, to_double(reference[0].frequency));
      EXPECT_TRUE(near(result.joined.breakpoints[1].frequency, reference[1].frequency, 1e-12));
      EXPECT_EQ(result.joined.breakpoints[2].frequency, to_double(reference[2].frequency));
      EXPECT_TRUE(near(summarize(result.joined).grms, grms, 1e-12)) << "G rms";
    }
  }
  report_worst("joined lines");
}

// ---- Generated profiles ---------------------------------------------------------

// Segments of every kind the cases above pick by hand, drawn at random: gentle,
// steep (up to 1000 dB/octave), with a slope of -1, 1 or 3 from the levels, and
// a few ulps wide.
std::vector<spectrum_point> generate_profile(std::mt19937_64& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int> form(0, 3);
  const std::size_t count = 2 + static_cast<std::size_t>(unit(random) * 6);
  std::vector<spectrum_point> points{{std::exp(unit(random) * 5), std::exp(-unit(random) * 12)}};
  while (points.size() < count) {
    const spectrum_point last = points.back();
    spectrum_point next{};
    switch (form(random)) {
      case 0: {
        next.frequency = last.frequency * std::exp(0.01 + unit(random) * 2.3);
        next.amplitude =
            last.amplitude * std::pow(next.frequency / last.frequency, -3 + 6 * unit(random));
        break;
      }
      case 1: {
        const double octaves = 0.0001 + unit(random) * 0.07;
        next.frequency = last.frequency * std::exp2(octaves);
        next.amplitude =
            last.amplitude * std::pow(10.0, (unit(random) * 2000 - 1000) * octaves / 10);
        break;
      }
      case 2: {
        const double slopes[] = {-1, 1, 3};
        next.frequency = last.frequency * std::exp(0.1 + unit(random) * 2.3);
        next.amplitude =
            last.amplitude * std::pow(next.frequency / last.frequency, slopes[form(random) % 3]);
        break;
      }
      default: {
        next.frequency = last.frequency;
        for (int ulps = 1 + form(random); ulps > 0; --ulps) {
          next.frequency = next_up(next.frequency);
        }
        next.amplitude = last.amplitude * std::exp(unit(random) * 1.4 - 0.7);
        break;
      }
    }
    if (next.amplitude > 1e-30 && next.amplitude < 1e30 && next.frequency < 1e7) {
      points.push_back(next);
    }
  }
  return points;
}

// A generator that gives the same values on every run, so that a failing
// case can be run again.
std::mt19937_64 seeded(unsigned seed) { return std::mt19937_64(seed); }

std::vector<std::vector<spectrum_point>> generate_profiles(std::size_t count, unsigned seed) {
  std::mt19937_64 random = seeded(seed);
  std::vector<std::vector<spectrum_point>> made;
  while (made.size() < count) {
    made.push_back(generate_profile(random));
  }
  return made;
}

TEST(profile_reference, generated_summaries) {
  const std::vector<std::vector<spectrum_point>> generated = generate_profiles(400, 20261215);
  for (std::size_t k = 0; k < generated.size(); ++k) {
    const std::vector<spectrum_point>& points = generated[k];
    SCOPED_TRACE(testing::Message() << "profile " << k << " of " << points.size()
                                    << " breakpoints from " << points.front().frequency << " Hz");
    const profile resolved{profile_kind::psd, points};
    const reference_summary reference = summarize_reference(exact(points));
    const profile_summary summary = summarize(resolved);
    EXPECT_TRUE(near(summary.grms, reference.grms, 1e-12)) << "G rms";
    EXPECT_TRUE(near(summary.velocity_rms, reference.velocity_rms, 1e-12)) << "velocity rms";
    EXPECT_TRUE(near(summary.displacement_rms, reference.displacement_rms, 1e-12))
        << "displacement rms";
    ASSERT_EQ(summary.segments.size(), points.size() - 1);
    for (std::size_t i = 0; i < summary.segments.size(); ++i) {
      EXPECT_TRUE(near(summary.segments[i].mean_square, reference.mean_squares[i], 1e-12))
          << "mean square of segment " << i;
      EXPECT_TRUE(near(summary.segments[i].slope, reference.slopes[i], 1e-12))
          << "slope of segment " << i;
    }
  }
  report_worst("generated summaries");
}

// The level of an input at a frequency inside its band, in MPFR.
real level_of(const std::vector<real_point>& points, double frequency) {
  std::size_t i = 0;
  while (i + 2 < points.size() && !(real(frequency) < points[i + 1].frequency)) {
    ++i;
  }
  return level_on(points[i], points[i + 1], real(frequency));
}

// Envelopes of three generated profiles over one band, 20 to 2000 Hz,
// checked from outside: at every input's breakpoint, every breakpoint of the
// envelope, between each two of them and at random frequencies, the envelope's
// level is the largest (smallest) input level there, and the input said to
// govern a segment has that level in its middle.
TEST(profile_reference, generated_envelopes) {
  std::mt19937_64 random = seeded(715);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int k = 0; k < 150; ++k) {
    std::vector<profile> inputs;
    std::vector<std::vector<real_point>> points;
    for (int j = 0; j < 3; ++j) {
      std::vector<spectrum_point> breakpoints{{20, std::exp(-7 * unit(random))}};
      const int interior = 1 + static_cast<int>(unit(random) * 6);
      for (int b = 1; b <= interior; ++b) {
        breakpoints.push_back(
            {20 * std::pow(100.0, (b - 1 + unit(random)) / interior), std::exp(-7 * unit(random))});
      }
      breakpoints.push_back({2000, std::exp(-7 * unit(random))});
      inputs.push_back({profile_kind::psd, breakpoints});
      points.push_back(exact(breakpoints));
    }
    for (envelope_side side : {envelope_side::maximum, envelope_side::minimum}) {
      SCOPED_TRACE(testing::Message() << "inputs " << k << ", "
                                      << (side == envelope_side::maximum ? "maximum" : "minimum"));
      const envelope_result result = envelope(inputs, side);
      ASSERT_EQ(result.status, envelope_status::enveloped);
      const std::vector<spectrum_point>& enveloped = result.enveloped.breakpoints;
      ASSERT_EQ(result.governing.size() + 1, enveloped.size());
      auto extreme = [&](double frequency) {
        real best = level_of(points[0], frequency);
        for (std::size_t j = 1; j < points.size(); ++j) {
          const real level = level_of(points[j], frequency);
          best = (side == envelope_side::maximum) == (best < level) ? level : best;
        }
        return best;
      };
      std::vector<double> frequencies;
      for (const profile& input : inputs) {
        for (spectrum_point point : input.breakpoints) {
          frequencies.push_back(point.frequency);
        }
      }
      for (std::size_t i = 0; i + 1 < enveloped.size(); ++i) {
        const double middle = std::sqrt(enveloped[i].frequency * enveloped[i + 1].frequency);
        frequencies.push_back(enveloped[i].frequency);
        frequencies.push_back(middle);
        EXPECT_TRUE(near(level_at(result.enveloped, middle).value_or(nan),
                         level_of(points[result.governing[i]], middle), 2e-12))
            << "segment " << i << " governed by input " << result.governing[i];
      }
      for (int r = 0; r < 20; ++r) {
        frequencies.push_back(20 * std::pow(100.0, unit(random)));
      }
      for (double frequency : frequencies) {
        EXPECT_TRUE(
            near(level_at(result.enveloped, frequency).value_or(nan), extreme(frequency), 2e-12))
            << "at " << frequency << " Hz";
      }
    }
  }
  report_worst("generated envelopes");
}

}  // namespace
