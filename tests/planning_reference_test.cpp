// Test planning against a reference worked out from the mathematics in
// 256-bit MPFR: the lowest start within a shaker's stroke found by scanning
// the started profile's displacement (each power law integrated in closed
// form) and bisecting, without the library's monotone segments; the sine
// limits' crossings solved from the limits themselves; a sweep's cycles as
// the integral of its frequency over its time; time compression's factors.

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/mpfr_near.h"
#include "support/mpfr_real.h"
#include "tolvamere/planning.h"

namespace {

using namespace tolvamere;

using real = mpfr_real<256>;

real pi() { return pi_of<256>(); }

const real g("9.80665");

// ---- The started profile's integrals ---------------------------------------------

struct real_point {
  real frequency;
  real level;
};

// The integral of a1 (f / f1)^n f^p from f1 to f2, n the slope through both
// points: a1 f1^(p+1) (r^(n+p+1) - 1) / (n + p + 1), r = f2 / f1, or
// a1 f1^(p+1) ln r where n + p + 1 = 0.
real power_integral(const real_point& from, const real_point& to, int p) {
  const real r = to.frequency / from.frequency;
  const real n = ln(to.level / from.level) / ln(r);
  const real m = n + real(p + 1);
  const real scale = from.level * pow(from.frequency, real(p + 1));
  if (abs(m) < real(0x1p-200)) {
    return scale * ln(r);
  }
  return scale * (pow(r, m) - real(1)) / m;
}

// The sums of the integrals of the level and of level / f^4 over a profile's
// segments of positive width.
struct integrals {
  real mean_square;
  real inverse_fourth;
};

integrals integrate(const std::vector<real_point>& points) {
  integrals sum;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    if (points[i].frequency < points[i + 1].frequency) {
      sum.mean_square = sum.mean_square + power_integral(points[i], points[i + 1], 0);
      sum.inverse_fourth = sum.inverse_fourth + power_integral(points[i], points[i + 1], -4);
    }
  }
  return sum;
}

// The profile started at fs: the level there (after a step, at a step), the
// breakpoints above, and with a roll-off of `rolloff_db` dB/octave the power
// law of slope rolloff_db / (10 log10 2) from the first frequency up to fs.
std::vector<real_point> started(const std::vector<spectrum_point>& points, const real& fs,
                                std::optional<double> rolloff_db) {
  std::size_t i = 0;
  while (i + 2 < points.size() && !(fs < real(points[i + 1].frequency))) {
    ++i;
  }
  const real_point from{real(points[i].frequency), real(points[i].amplitude)};
  const real_point to{real(points[i + 1].frequency), real(points[i + 1].amplitude)};
  const real n = ln(to.level / from.level) / ln(to.frequency / from.frequency);
  const real level = from.level * pow(fs / from.frequency, n);
  std::vector<real_point> made;
  const real f1(points.front().frequency);
  if (rolloff_db && f1 < fs) {
    // A PSD's decibels: rolloff_db / (10 log10 2) is the power law's slope.
    const real slope = real(*rolloff_db) / (real(10) * ln(real(2)) / ln(real(10)));
    made.push_back({f1, level * pow(f1 / fs, slope)});
  }
  made.push_back({fs, level});
  for (std::size_t k = i + 1; k < points.size(); ++k) {
    made.push_back({real(points[k].frequency), real(points[k].amplitude)});
  }
  return made;
}

// 2 sigma (g / (2 pi)^2) sqrt(integral of level / f^4).
real displacement_peak_to_peak(const std::vector<real_point>& points, double sigma) {
  const real two_pi = real(2) * pi();
  return real(2 * sigma) * g / (two_pi * two_pi) * sqrt(integrate(points).inverse_fourth);
}

// The lowest start whose displacement is within the stroke: the first of a
// dense run of frequencies (every breakpoint among them) that fits, then
// bisection between it and the one before to 200 bits. Nothing when none
// below the last frequency fits.
std::optional<real> reference_start(const std::vector<spectrum_point>& points, double stroke,
                                    double sigma, std::optional<double> rolloff_db) {
  const double f1 = points.front().frequency;
  const double last = points.back().frequency;
  std::vector<double> run;
  const int steps = 800;
  std::size_t corner = 0;
  for (int k = 0; k < steps; ++k) {
    double f = f1 * std::pow(last / f1, static_cast<double>(k) / steps);
    while (corner < points.size() && points[corner].frequency <= f) {
      if (run.empty() || run.back() < points[corner].frequency) {
        run.push_back(points[corner].frequency);
      }
      ++corner;
    }
    if (run.back() < f) {
      run.push_back(f);
    }
  }
  const real limit(stroke);
  auto fits = [&](const real& fs) {
    return displacement_peak_to_peak(started(points, fs, rolloff_db), sigma) <= limit;
  };
  for (std::size_t k = 0; k < run.size(); ++k) {
    if (!fits(real(run[k]))) {
      continue;
    }
    if (k == 0) {
      return real(run[0]);
    }
    real low(run[k - 1]);
    real high(run[k]);
    for (int i = 0; i < 200; ++i) {
      real middle = (low + high) / real(2);
      if (fits(middle)) {
        high = middle;
      } else {
        low = middle;
      }
    }
    return high;
  }
  return std::nullopt;
}

struct start_case {
  const char* name;
  std::vector<spectrum_point> points;
  // Strokes as fractions of the whole profile's displacement peak to peak.
  std::vector<double> fractions;
};

std::vector<start_case> start_cases() {
  const double plateau = 0.04;
  const double three_db = std::pow(10.0, 0.3);
  return {
      // 20-80 Hz +3 dB/octave, flat to 350 Hz, -3 dB/octave to 2000 Hz.
      {"rising_flat_falling",
       {{20, plateau * std::pow(20.0 / 80, 3 / (10 * std::log10(2.0)))},
        {80, plateau},
        {350, plateau},
        {2000, plateau * std::pow(2000.0 / 350, -3 / (10 * std::log10(2.0)))}},
       {0.2, 0.5, 0.8, 0.99}},
      // +12 dB/octave below 40 Hz: steeper than a 6 dB/octave roll-off, so
      // the displacement grows with the start there.
      {"steep_rise", {{10, 1e-5}, {40, 1e-5 * 256}, {2000, 1e-5 * 256}}, {0.1, 0.4, 0.7}},
      // A vertical step up at 100 Hz: a roll-off from the higher level
      // jumps the displacement up there.
      {"step_up", {{20, 0.01}, {100, 0.01}, {100, 0.04}, {2000, 0.04}}, {0.3, 0.6, 0.9}},
      // A rise of 3 dB in a hundredth of a hertz, nearly a step.
      {"near_step",
       {{20, 0.01}, {100, 0.01}, {100.01, 0.01 * three_db}, {2000, 0.01 * three_db}},
       {0.3, 0.7}},
  };
}

TEST(planning_reference, lowest_start_within_the_stroke) {
  const std::optional<double> ways[] = {std::nullopt, 6.0, 24.0};
  int found = 0;
  for (const start_case& c : start_cases()) {
    const profile resolved{profile_kind::psd, c.points};
    std::vector<real_point> whole;
    for (spectrum_point p : c.points) {
      whole.push_back({real(p.frequency), real(p.amplitude)});
    }
    const double full = to_double(displacement_peak_to_peak(whole, 3));
    for (std::optional<double> rolloff : ways) {
      for (double fraction : c.fractions) {
        SCOPED_TRACE(std::string(c.name) + ", roll-off " +
                     (rolloff ? std::to_string(*rolloff) : std::string("none")) + ", stroke " +
                     std::to_string(fraction));
        const double stroke = fraction * full;
        const shaker_test test{100, {1e9, std::nullopt, stroke, std::nullopt}, 3, rolloff};
        const shaker_assessment result = assess_shaker(resolved, test);
        ASSERT_EQ(result.status, shaker_status::assessed);
        ASSERT_TRUE(result.start);
        const std::optional<real> reference = reference_start(c.points, stroke, 3, rolloff);
        ASSERT_EQ(result.start->found, reference.has_value());
        if (!reference) {
          continue;
        }
        ++found;
        EXPECT_TRUE(near(result.start->frequency, *reference, 1e-12)) << "start";
        const std::vector<real_point> from_there = started(c.points, *reference, rolloff);
        EXPECT_TRUE(near(result.start->grms, sqrt(integrate(from_there).mean_square), 1e-12))
            << "G rms";
        EXPECT_TRUE(near(result.start->displacement_peak_to_peak, real(stroke), 1e-12))
            << "displacement";
      }
    }
  }
  EXPECT_GE(found, 25);
  report_worst("lowest start");
}

// ---- Sine crossovers --------------------------------------------------------------

TEST(planning_reference, sine_crossovers) {
  struct row {
    double a;  // G
    double v;  // m/s
    double d;  // m, peak to peak
  };
  const row rows[] = {{10, 0.5, 0.0254}, {1, 0.01, 1e-4}, {50, 2, 0.05},
                      {0.2, 3e-3, 1e-6}, {1e4, 100, 1.5}, {3, 1.2, 0.0127}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.a);
    const sine_limits limits{r.a, r.v, displacement_limit{r.d, displacement_measure::peak_to_peak}};
    const sine_solution solution = solve_sine(limits);
    ASSERT_EQ(solution.status, sine_status::solved);
    ASSERT_EQ(solution.crossovers.size(), 3U);
    // (2 pi f)^2 x = 2 pi f v = a g, x = d / 2.
    const real two_pi = real(2) * pi();
    const real x = real(r.d) / real(2);
    const real ag = real(r.a) * g;
    const real dv = real(r.v) / (two_pi * x);
    const real da = sqrt(ag / x) / two_pi;
    const real va = ag / (two_pi * real(r.v));
    EXPECT_TRUE(near(solution.crossovers[0].frequency, dv, 1e-14)) << "displacement-velocity";
    EXPECT_TRUE(near(solution.crossovers[1].frequency, da, 1e-14)) << "displacement-acceleration";
    EXPECT_TRUE(near(solution.crossovers[2].frequency, va, 1e-14)) << "velocity-acceleration";
    EXPECT_EQ(solution.velocity_never_governs, !(dv < va));
  }
  report_worst("sine crossovers");
}

// ---- Sweeps -------------------------------------------------------------------------

// A logarithmic sweep f = f1 e^(k t), k = rate ln(base) / 60 s, lasts
// T = ln(f2 / f1) / k; its cycles are the integral f1 (e^(k T) - 1) / k. A
// linear one f = f1 + r t lasts (f2 - f1) / r; its cycles are f1 T + r T^2 / 2.
TEST(planning_reference, sweep_cycles) {
  struct row {
    sweep run;
  };
  const row rows[] = {{{5, 2000, 1, sweep_rate_unit::octaves_per_minute}},
                      {{10, 10.5, 0.25, sweep_rate_unit::octaves_per_minute}},
                      {{20, 2000, 0.1, sweep_rate_unit::decades_per_minute}},
                      {{1000, 1000.001, 3, sweep_rate_unit::octaves_per_minute}},
                      {{5, 500, 0.5, sweep_rate_unit::hz_per_second}},
                      {{5, 500, 7, sweep_rate_unit::hz_per_minute}},
                      {{1e-3, 1e6, 2, sweep_rate_unit::decades_per_minute}}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.run.from);
    const std::optional<sweep_time> time = time_sweep(r.run);
    ASSERT_TRUE(time);
    const real f1(r.run.from);
    const real f2(r.run.to);
    const real rate(r.run.rate);
    real seconds;
    real cycles;
    const bool logarithmic = r.run.unit == sweep_rate_unit::octaves_per_minute ||
                             r.run.unit == sweep_rate_unit::decades_per_minute;
    if (logarithmic) {
      const real base(r.run.unit == sweep_rate_unit::octaves_per_minute ? 2.0 : 10.0);
      const real k = rate * ln(base) / real(60);
      seconds = ln(f2 / f1) / k;
      cycles = f1 * (exp(k * seconds) - real(1)) / k;
    } else {
      const real per_second = r.run.unit == sweep_rate_unit::hz_per_second ? rate : rate / real(60);
      seconds = (f2 - f1) / per_second;
      cycles = f1 * seconds + per_second * seconds * seconds / real(2);
    }
    EXPECT_TRUE(near(time->octaves, ln(f2 / f1) / ln(real(2)), 1e-14)) << "octaves";
    EXPECT_TRUE(near(time->minutes, seconds / real(60), 1e-14)) << "minutes";
    EXPECT_TRUE(near(time->cycles, cycles, 1e-13)) << "cycles";
    EXPECT_TRUE(near(time->up_and_down_cycles, real(2) * cycles, 1e-13)) << "up and down";
  }
  report_worst("sweeps");
}

// ---- Time compression ------------------------------------------------------------------

TEST(planning_reference, time_compression) {
  const double rows[][3] = {{7200, 1800, 8}, {3600, 60, 4}, {1, 1e6, 6.4}, {10, 9.999, 12}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    const std::optional<time_compression> c = compress_time(row[0], row[1], row[2]);
    ASSERT_TRUE(c);
    const real ratio = real(row[0]) / real(row[1]);
    const real psd = pow(ratio, real(2) / real(row[2]));
    EXPECT_TRUE(near(c->psd_factor, psd, 1e-14));
    EXPECT_TRUE(near(c->grms_factor, pow(ratio, real(1) / real(row[2])), 1e-14));
    const real db = real(10) * ln(psd) / ln(real(10));
    if (!is_zero(db)) {
      EXPECT_TRUE(near(c->db, db, 1e-12));
    }
  }
  report_worst("time compression");
}

}  // namespace
