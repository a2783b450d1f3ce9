// Crossings of generated line pairs, steep ones included, against a reference
// computed in quadruple precision from the same input doubles.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tolvamere/line_crossing.h"

namespace {

using namespace tolvamere;

struct line_pair {
  log_line line1;
  log_line line2;
};

// Frequencies 1e-3 to 1e6 Hz, amplitudes 1e-12 to 1e12, slopes up to +-1000,
// frequency ratios within a line of at least 1.01, slopes at least 1e-3 apart.
std::vector<line_pair> generate_pairs(std::size_t count, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> log_frequency(std::log(1e-3), std::log(1e6));
  std::uniform_real_distribution<double> log_amplitude(std::log(1e-12), std::log(1e12));
  std::uniform_real_distribution<double> slope(-1000, 1000);
  auto make_line = [&](double n) {
    for (;;) {
      double f = std::exp(log_frequency(random));
      double g = std::exp(log_frequency(random));
      double a = std::exp(log_amplitude(random));
      double b = a * std::pow(g / f, n);
      if (std::fabs(std::log(g / f)) >= std::log(1.01) && b >= 1e-12 && b <= 1e12) {
        return log_line{{f, a}, {g, b}};
      }
    }
  };
  std::vector<line_pair> pairs;
  while (pairs.size() < count) {
    // Half the slopes stay ordinary so that pairs a user might type are common.
    double scale = pairs.size() % 2 == 0 ? 1000 : 3;
    double n1 = slope(random) * scale / 1000;
    double n2 = slope(random) * scale / 1000;
    line_pair pair{make_line(n1), make_line(n2)};
    if (std::fabs(log_slope(pair.line2) - log_slope(pair.line1)) >= 1e-3) {
      pairs.push_back(pair);
    }
  }
  return pairs;
}

// libquadmath's logarithm and exponential in binary128 (113-bit
// significands); declared here so that every compiler finds them.
extern "C" __float128 logq(__float128 value);
extern "C" __float128 expq(__float128 value);

using quad = __float128;

struct reference_point {
  quad fn;
  quad amplitude;
};

// The crossing in binary128, in logarithms: slopes, the offset x of the
// crossing from line 1's first point, then the point.
reference_point reference_crossing(line_pair pair) {
  auto log_ratio = [](double p, double q) { return logq(quad{p} / quad{q}); };
  auto slope = [&](log_line line) {
    return log_ratio(line.second.amplitude, line.first.amplitude) /
           log_ratio(line.second.frequency, line.first.frequency);
  };
  quad n1 = slope(pair.line1);
  quad n2 = slope(pair.line2);
  quad x = (log_ratio(pair.line1.first.amplitude, pair.line2.first.amplitude) +
            n2 * log_ratio(pair.line2.first.frequency, pair.line1.first.frequency)) /
           (n2 - n1);
  return {quad{pair.line1.first.frequency} * expq(x),
          quad{pair.line1.first.amplitude} * expq(n1 * x)};
}

bool in_normal_range(quad value) { return value >= quad{DBL_MIN} && value <= quad{DBL_MAX}; }

double relative_error(double actual, quad expected) {
  quad error = (quad{actual} - expected) / expected;
  return static_cast<double>(error < 0 ? -error : error);
}

TEST(steep_crossing, agrees_with_quadruple_precision) {
  const std::vector<line_pair> pairs = generate_pairs(20000, 20261215);
  int compared = 0;
  int failures = 0;
  double worst = 0;
  for (const line_pair& pair : pairs) {
    intersection_result result = intersect_log_lines(pair.line1, pair.line2);
    ASSERT_FALSE(result.parallel);
    reference_point reference = reference_crossing(pair);
    for (auto [actual, expected] :
         {std::pair{result.fn, reference.fn}, std::pair{result.amplitude, reference.amplitude}}) {
      if (!in_normal_range(expected)) {
        continue;
      }
      ++compared;
      double error = relative_error(actual, expected);
      worst = std::fmax(worst, error);
      if (!(error <= 1e-9) && ++failures <= 5) {
        ADD_FAILURE() << "line 1 (" << pair.line1.first.frequency << ", "
                      << pair.line1.first.amplitude << ") (" << pair.line1.second.frequency << ", "
                      << pair.line1.second.amplitude << "), line 2 (" << pair.line2.first.frequency
                      << ", " << pair.line2.first.amplitude << ") (" << pair.line2.second.frequency
                      << ", " << pair.line2.second.amplitude << "): " << actual << " against "
                      << static_cast<double>(expected);
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_GT(compared, 30000);
  std::printf("compared %d values of %zu pairs; worst relative error %.3g\n", compared,
              pairs.size(), worst);
}

}  // namespace
