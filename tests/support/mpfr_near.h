// A double against a reference written from the mathematics in MPFR,
// relatively, for GoogleTest; and the worst relative error accepted since a
// test last reported it.
#pragma once

#include <cmath>
#include <cstdio>
#include <limits>

#include <gtest/gtest.h>

#include "mpfr_real.h"

// The worst relative error near() has accepted since report_worst.
inline double& worst_error() {
  static double worst = 0;
  return worst;
}

// Prints the worst relative error accepted for `what`, and starts again.
inline void report_worst(const char* what) {
  std::printf("%s: worst relative error %.3g\n", what, worst_error());
  worst_error() = 0;
}

// Within `tolerance` of `expected`, relatively; a zero (a flat segment's
// slope) must be exactly zero.
template <mpfr_prec_t bits>
testing::AssertionResult near(double actual, const mpfr_real<bits>& expected, double tolerance) {
  const double error = is_zero(expected)
                           ? (actual == 0 ? 0 : std::numeric_limits<double>::infinity())
                           : to_double(abs((mpfr_real<bits>(actual) - expected) / expected));
  if (error <= tolerance) {
    worst_error() = std::fmax(worst_error(), error);
    return testing::AssertionSuccess();
  }
  char text[160];
  std::snprintf(text, sizeof text, "%.17g against %.17g: relative error %.3g", actual,
                to_double(expected), error);
  return testing::AssertionFailure() << text;
}
