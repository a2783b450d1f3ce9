// Scientific digits by scaling, where that rounds without doubt, against
// the C library's printf, whose %e digits are exact: every precision the
// scaling takes, on doubles of every exponent, on ties and next to them, and
// next to powers of ten.
#include "number_digits.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::string digits_of(double value, int precision) {
  char buffer[64];
  char* end = tolvamere::scientific_digits(buffer, buffer + sizeof buffer, value, precision);
  return {buffer, end};
}

std::string printf_of(double value, int precision) {
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
  return {buffer, static_cast<std::size_t>(length)};
}

// Doubles where rounding to a few digits is hardest: ties of every
// precision and their neighbours, powers of ten and theirs, and the edges
// of the doubles.
std::vector<double> hard_values() {
  std::vector<double> values = {1e-310,
                                5e-324,
                                2.2250738585072014e-308,
                                1.7976931348623157e308,
                                9999.5,
                                999.95,
                                0.00012345,
                                1234.5,
                                1.0005,
                                0.5,
                                2.5,
                                9.5,
                                99999.5,
                                6.0642,
                                0.0070418705};
  for (int k = -40; k <= 40; ++k) {
    for (long long m : {1LL, 12345LL, 99995LL, 123455LL, 9999999995LL}) {
      values.push_back(static_cast<double>(m) * std::pow(10.0, k));
      values.push_back((static_cast<double>(m) + 0.5) * std::pow(10.0, k));
    }
    values.push_back(std::pow(10.0, k));
  }
  std::size_t count = values.size();
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back(std::nextafter(values[i], 0.0));
    values.push_back(std::nextafter(values[i], INFINITY));
    values.push_back(-values[i]);
  }
  return values;
}

TEST(scientific_digits, as_printf_writes_them) {
  std::vector<double> values = hard_values();
  std::mt19937_64 random(20270104);
  // Every bit pattern, so every exponent, and measured-like levels.
  for (int i = 0; i < 50000; ++i) {
    std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value) && value != 0) {
      values.push_back(value);
    }
    values.push_back(std::exp(std::uniform_real_distribution<double>(-30, 30)(random)));
  }
  for (double value : values) {
    for (int precision = 0; precision <= 10; ++precision) {
      ASSERT_EQ(digits_of(value, precision), printf_of(value, precision))
          << value << " to " << precision << " places";
    }
  }
}

}  // namespace
