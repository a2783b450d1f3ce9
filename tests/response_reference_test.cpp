// The response of a single-degree-of-freedom system against a reference
// integrated in 160-bit MPFR straight from its definition: the PSD's power
// law times the transmissibility, over f, by double-exponential (tanh-sinh)
// quadrature on panels cut at fn and at fn (1 +- 2^k zeta), each run until two
// levels agree to 1e-30. Miles' equation and the peak factors from their
// formulas in MPFR, and the white-noise identity exact / Miles = sqrt(1 + 1/Q^2).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "support/mpfr_near.h"
#include "support/mpfr_real.h"
#include "tolvamere/profile.h"
#include "tolvamere/response.h"

namespace {

using namespace tolvamere;

using real = mpfr_real<160>;

real pi() { return pi_of<160>(); }

real euler() {
  real result;
  mpfr_const_euler(result.v, MPFR_RNDN);
  return result;
}

// ---- The reference ----------------------------------------------------------

// The two integrands at f: P(f) (1 + (2 zeta r)^2) / D and P(f) / D,
// D = (1 - r^2)^2 + (2 zeta r)^2, r = f / fn, P the power law through the
// segment's ends, P1 (f / f1)^n.
struct integrands {
  real acceleration;
  real displacement;
};

struct segment_reference {
  real f1;
  real level1;
  real slope;
  real fn;
  real two_zeta;
};

integrands integrands_at(const real& f, const segment_reference& s) {
  const real level = s.level1 * exp(s.slope * ln(f / s.f1));
  const real r = f / s.fn;
  const real one_less = real(1) - r * r;
  const real damping = s.two_zeta * r;
  const real d = one_less * one_less + damping * damping;
  return {level * (real(1) + damping * damping) / d, level / d};
}

// The integral of both integrands from a to b by tanh-sinh quadrature:
// f = m + h tanh(pi/2 sinh t), t on a grid of step 2^-level over +-4 (the
// weights beyond are below 1e-40); each level adds the nodes halfway between
// the last one's, until two levels agree to 1e-30 of the last.
integrands tanh_sinh(const real& a, const real& b, const segment_reference& s) {
  const real middle = (a + b) / real(2);
  const real half = (b - a) / real(2);
  const real half_pi = pi() / real(2);
  // The sums of weight times integrand over the grid so far.
  integrands sum{real(), real()};
  integrands previous{real(), real()};
  auto add_node = [&](int k, int level) {
    const real t = real(std::ldexp(static_cast<double>(k), -level));
    const real u = half_pi * sinh(t);
    const real c = cosh(u);
    const real weight = half_pi * cosh(t) / (c * c);
    const integrands value = integrands_at(middle + half * tanh(u), s);
    sum.acceleration = sum.acceleration + weight * value.acceleration;
    sum.displacement = sum.displacement + weight * value.displacement;
  };
  for (int k = -(4 << 2); k <= 4 << 2; ++k) {
    add_node(k, 2);
  }
  for (int level = 3; level <= 14; ++level) {
    for (int k = -(4 << level) + 1; k < 4 << level; k += 2) {
      add_node(k, level);
    }
    const real step(std::ldexp(1.0, -level));
    const integrands estimate{sum.acceleration * step * half, sum.displacement * step * half};
    const real tolerance("1e-30");
    if (level > 4 &&
        abs(estimate.acceleration - previous.acceleration) < tolerance * estimate.acceleration &&
        abs(estimate.displacement - previous.displacement) < tolerance * estimate.displacement) {
      return estimate;
    }
    previous = estimate;
  }
  ADD_FAILURE() << "the reference quadrature did not converge";
  return previous;
}

struct reference_response {
  real grms;
  real relative_displacement_rms;
};

// Each segment from its first to its last frequency on panels cut at fn,
// at fn (1 +- 2^k zeta) for k = 0 .. within a factor 2 of fn, and at
// fn 2^j beyond, so that every panel is as long as its distance from the
// nearest pole, fn (sqrt(1 - zeta^2) +- i zeta), or shorter.
reference_response respond_reference(const std::vector<spectrum_point>& points, double fn,
                                     double q) {
  const real rfn(fn);
  const real zeta = real(1) / (real(2) * real(q));
  std::vector<real> cuts = {rfn};
  for (int k = 0; k < 60; ++k) {
    const real offset = zeta * real(std::ldexp(1.0, k));
    if (real(0.5) < offset) {
      break;
    }
    cuts.push_back(rfn * (real(1) + offset));
    cuts.push_back(rfn * (real(1) - offset));
  }
  for (int j = 1; j < 120; ++j) {
    cuts.push_back(rfn * real(std::ldexp(1.0, j)));
    cuts.push_back(rfn * real(std::ldexp(1.0, -j)));
  }
  integrands total{real(), real()};
  for (std::size_t i = 1; i < points.size(); ++i) {
    const real f1(points[i - 1].frequency);
    const real f2(points[i].frequency);
    if (!(f1 < f2)) {
      continue;  // a vertical step
    }
    const real level1(points[i - 1].amplitude);
    const real level2(points[i].amplitude);
    const segment_reference s{f1, level1, ln(level2 / level1) / ln(f2 / f1), rfn, real(2) * zeta};
    std::vector<real> ends = {f1};
    for (const real& cut : cuts) {
      if (f1 < cut && cut < f2) {
        ends.push_back(cut);
      }
    }
    ends.push_back(f2);
    std::sort(ends.begin(), ends.end(), [](const real& x, const real& y) { return x < y; });
    for (std::size_t k = 1; k < ends.size(); ++k) {
      const integrands part = tanh_sinh(ends[k - 1], ends[k], s);
      total.acceleration = total.acceleration + part.acceleration;
      total.displacement = total.displacement + part.displacement;
    }
  }
  const real g("9.80665");
  const real omega = real(2) * pi() * rfn;
  return {sqrt(total.acceleration), g / (omega * omega) * sqrt(total.displacement)};
}

// ---- The cases -----------------------------------------------------------------

// A level ratio of db decibels over the octaves from f1 to f2.
double sloped(double level, double f1, double f2, double db_per_octave) {
  return level * std::pow(10.0, db_per_octave * std::log2(f2 / f1) / 10);
}

const std::vector<spectrum_point> flat = {{20, 0.04}, {2000, 0.04}};
// 20-80 Hz +3 dB/octave, 80-350 Hz flat, 350-2000 Hz -6 dB/octave.
const std::vector<spectrum_point> specification = {
    {20, sloped(0.04, 80, 20, 3)}, {80, 0.04}, {350, 0.04}, {2000, sloped(0.04, 350, 2000, -6)}};
// As tests/profiles/navmat_p9492.csv reads: +3 dB/octave to 80 Hz, 0.04
// G^2/Hz to 350 Hz, -3 dB/octave to 2000 Hz.
const std::vector<spectrum_point> navmat = {
    {20, sloped(0.04, 80, 20, 3)}, {80, 0.04}, {350, 0.04}, {2000, sloped(0.04, 350, 2000, -3)}};
// Slopes that are no round number of decibels, and a vertical step at 500 Hz.
const std::vector<spectrum_point> odd_slopes = {
    {10, 0.002},   {37.5, sloped(0.002, 10, 37.5, 4.7)},
    {150, 0.031},  {500, sloped(0.031, 150, 500, -1.3)},
    {500, 0.004},  {1100, sloped(0.004, 500, 1100, 11.9)},
    {3000, 0.0007}};

struct response_case {
  const char* name;
  std::vector<spectrum_point> breakpoints;
  double fn;
  double q;
};

TEST(response_reference, exact_response) {
  const response_case cases[] = {
      {"flat", flat, 100, 10},
      {"flat_low_q", flat, 100, 0.6},
      {"flat_q_just_above_half", flat, 100, 0.5000001},
      {"flat_q_50", flat, 150, 50},
      {"flat_q_100", flat, 150, 100},
      {"flat_fn_near_band_start", flat, 21, 100},
      {"specification", specification, 200, 10},
      {"specification_fn_on_breakpoint", specification, 80, 10},
      {"specification_fn_on_breakpoint_q_100", specification, 350, 100},
      {"specification_rising_part", specification, 35, 50},
      {"specification_falling_part", specification, 1000, 100},
      {"specification_low_q", specification, 500, 0.6},
      {"specification_fn_below_band", specification, 5, 10},
      {"specification_fn_far_below_band", specification, 0.01, 10},
      {"specification_fn_above_band", specification, 5000, 10},
      {"specification_fn_far_above_band", specification, 1e6, 50},
      {"odd_slopes", odd_slopes, 60, 10},
      {"odd_slopes_fn_on_step", odd_slopes, 500, 25},
      {"odd_slopes_q_100", odd_slopes, 1234.5, 100},
      {"odd_slopes_q_1000", odd_slopes, 77.7, 1000},
      {"specification_q_1000_near_corner", specification, 80.01, 1000},
      {"odd_slopes_low_q", odd_slopes, 2000, 0.6},
      {"navmat_p9492", navmat, 100, 10},
      {"navmat_p9492_above_band", navmat, 3000, 10},
  };
  for (const response_case& row : cases) {
    SCOPED_TRACE(row.name);
    const profile psd{profile_kind::psd, row.breakpoints};
    const sdof_response response = respond(psd, {row.fn, row.q});
    ASSERT_TRUE(response.ok) << response.message;
    const reference_response reference = respond_reference(row.breakpoints, row.fn, row.q);
    EXPECT_TRUE(near(response.grms, reference.grms, 1e-10)) << "G rms";
    EXPECT_TRUE(
        near(response.relative_displacement_rms, reference.relative_displacement_rms, 1e-10))
        << "relative displacement rms";
  }
  report_worst("exact response");
}

// The spectrum works out whole segments from nodes prepared once for every
// fn: each fn against the reference, on every kind of segment.
TEST(response_reference, spectrum) {
  const std::vector<double> fn = {3, 37.5, 149, 500, 1234.5, 3100, 1e5};
  for (double q : {0.7, 100.0}) {
    const std::vector<sdof_response> responses =
        response_spectrum({profile_kind::psd, odd_slopes}, fn, q);
    ASSERT_EQ(responses.size(), fn.size());
    for (std::size_t i = 0; i < fn.size(); ++i) {
      SCOPED_TRACE(fn[i]);
      SCOPED_TRACE(q);
      ASSERT_TRUE(responses[i].ok) << responses[i].message;
      const reference_response reference = respond_reference(odd_slopes, fn[i], q);
      EXPECT_TRUE(near(responses[i].grms, reference.grms, 1e-10)) << "G rms";
      EXPECT_TRUE(
          near(responses[i].relative_displacement_rms, reference.relative_displacement_rms, 1e-10))
          << "relative displacement rms";
    }
  }
  report_worst("spectrum");
}

// Miles' equation with the level on the power law at fn, worked out in MPFR.
TEST(response_reference, miles) {
  struct row {
    const char* name;
    std::vector<spectrum_point> breakpoints;
    std::size_t segment;  // the one holding fn
    double fn;
    double q;
  };
  const row rows[] = {
      {"flat", flat, 0, 100, 10},
      {"rising", specification, 0, 35, 10},
      {"falling", specification, 2, 1000, 50},
      {"odd", odd_slopes, 5, 2500, 0.7},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const sdof_response response = respond({profile_kind::psd, r.breakpoints}, {r.fn, r.q});
    ASSERT_TRUE(response.ok) << response.message;
    ASSERT_TRUE(response.miles);
    const spectrum_point from = r.breakpoints[r.segment];
    const spectrum_point to = r.breakpoints[r.segment + 1];
    const real n = ln(real(to.amplitude) / real(from.amplitude)) /
                   ln(real(to.frequency) / real(from.frequency));
    const real level = real(from.amplitude) * exp(n * ln(real(r.fn) / real(from.frequency)));
    const real miles = sqrt(pi() / real(2) * real(r.fn) * real(r.q) * level);
    const real omega = real(2) * pi() * real(r.fn);
    EXPECT_TRUE(near(response.miles_grms, miles, 1e-14));
    EXPECT_TRUE(near(response.miles_relative_displacement_rms,
                     real("9.80665") * miles / (omega * omega), 1e-14));
  }
}

// A flat PSD over a band so wide that its tails hold less than 1e-12 of the
// integrals: the exact acceleration is Miles' times sqrt(1 + 1/Q^2), the
// relative displacement Miles' own (the integrals of the transmissibility
// over r from 0 to infinity are pi Q / 2 (1 + 1/Q^2) and pi Q / 2).
TEST(response_reference, white_noise_identity) {
  for (double q : {0.6, 1.0, 5.0, 10.0, 50.0, 100.0}) {
    SCOPED_TRACE(q);
    const sdof_response response =
        respond({profile_kind::psd, {{1e-12, 0.02}, {1e16, 0.02}}}, {100, q});
    ASSERT_TRUE(response.ok) << response.message;
    const real factor = sqrt(real(1) + real(1) / (real(q) * real(q)));
    EXPECT_TRUE(near(response.grms / response.miles_grms, factor, 1e-11));
    EXPECT_TRUE(near(response.relative_displacement_rms / response.miles_relative_displacement_rms,
                     real(1), 1e-11));
  }
}

TEST(response_reference, peak_factors) {
  struct row {
    double fn;
    double duration;
  };
  for (const row r : {row{100, 60}, row{2000, 3600}, row{10, 0.2}, row{1.5, 1}}) {
    const real c = sqrt(real(2) * ln(real(r.fn) * real(r.duration)));
    const peak_estimate most_probable = peak_factor(r.fn, r.duration, peak_rule::most_probable);
    const peak_estimate davenport = peak_factor(r.fn, r.duration, peak_rule::davenport);
    ASSERT_TRUE(most_probable.ok && davenport.ok);
    EXPECT_TRUE(near(most_probable.factor, c, 1e-14)) << r.fn << " Hz, " << r.duration << " s";
    EXPECT_TRUE(near(davenport.factor, c + euler() / c, 1e-14))
        << r.fn << " Hz, " << r.duration << " s";
  }
}

}  // namespace
