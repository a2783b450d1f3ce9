// Scientific digits for a standard library whose to_chars takes no doubles:
// a few digits by scaling with exact powers of ten where that rounds without
// doubt, else by snprintf, whose digits are exact. The shortest form is the
// first count of digits that strtod reads back as the same double.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "decimal_value.h"
#include "number_digits.h"

namespace tolvamere {
namespace {

// The powers of ten that doubles hold exactly.
constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int exact_limit = 22;
// The most digits the scaling gives: the scaled value stays below 10^9,
// where its error, a few ulps, is far inside the margin below.
constexpr int fast_precision_limit = 8;
// How near a tie the scaled value may come and still be rounded by itself.
constexpr double tie_margin = 1e-5;

// value * 10^k, rounded at most twice (each power exact); false when k is
// beyond two exact powers.
bool scaled_by_ten(double value, int k, double& scaled) {
  int size = k < 0 ? -k : k;
  if (size > 2 * exact_limit) {
    return false;
  }
  int first = size > exact_limit ? exact_limit : size;
  double power = exact_powers[first];
  scaled = k < 0 ? value / power : value * power;
  if (size > exact_limit) {
    double rest = exact_powers[size - exact_limit];
    scaled = k < 0 ? scaled / rest : scaled * rest;
  }
  return true;
}

// The digits of |value| to `precision` places after the first, as an integer
// of precision + 1 digits, and the first digit's exponent; false when the
// scaled value comes so near a tie between two such integers that only the
// exact digits can say which is nearer.
bool scaled_digits(double magnitude, int precision, long long& digits, int& exponent) {
  exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  const auto lowest = static_cast<long long>(exact_powers[precision]);
  for (int attempt = 0; attempt < 3; ++attempt) {
    double scaled = 0;
    if (!scaled_by_ten(magnitude, precision - exponent, scaled)) {
      return false;
    }
    // The logarithm's floor may be one off next to a power of ten.
    if (scaled < static_cast<double>(lowest)) {
      --exponent;
      continue;
    }
    if (scaled >= static_cast<double>(10 * lowest)) {
      ++exponent;
      continue;
    }
    double whole = std::floor(scaled);
    if (std::fabs(scaled - whole - 0.5) < tie_margin) {
      return false;
    }
    digits = static_cast<long long>(scaled - whole < 0.5 ? whole : whole + 1);
    // 9999.7 is 1.000 of the next power.
    if (digits == 10 * lowest) {
      digits = lowest;
      ++exponent;
    }
    return true;
  }
  return false;
}

// "d.ddde+XX" of the digits and exponent, as printf's %e writes it.
char* write_scientific(char* out, bool negative, long long digits, int precision, int exponent) {
  if (negative) {
    *out++ = '-';
  }
  char reversed[20];
  int count = 0;
  for (int i = 0; i <= precision; ++i) {
    reversed[count++] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  *out++ = reversed[--count];
  if (precision > 0) {
    *out++ = '.';
  }
  while (count > 0) {
    *out++ = reversed[--count];
  }
  *out++ = 'e';
  *out++ = exponent < 0 ? '-' : '+';
  int size = exponent < 0 ? -exponent : exponent;
  if (size >= 100) {
    *out++ = static_cast<char>('0' + size / 100);
  }
  *out++ = static_cast<char>('0' + size / 10 % 10);
  *out++ = static_cast<char>('0' + size % 10);
  return out;
}

}  // namespace

char* scientific_digits(char* first, char* last, double value, int precision) {
  auto size = static_cast<std::size_t>(last - first);
  if (precision >= 0) {
    long long digits = 0;
    int exponent = 0;
    // printf costs some microseconds a number in WebAssembly, where a
    // profile's table has two texts a row.
    if (precision <= fast_precision_limit && std::isnormal(value) &&
        scaled_digits(std::fabs(value), precision, digits, exponent)) {
      return write_scientific(first, std::signbit(value), digits, precision, exponent);
    }
    int length = std::snprintf(first, size, "%.*e", precision, value);
    return first + length;
  }
  // A normal double that a decimal of 15 digits or fewer reads back to is
  // that decimal once rounded to 15 digits (every 15-digit decimal survives
  // the trip through a double), trailing zeros aside; so the search starts
  // there, and only a subnormal, with fewer bits, needs every count from 1.
  int length = 0;
  for (int digits = std::isnormal(value) ? 15 : 1; digits <= 17; ++digits) {
    length = std::snprintf(first, size, "%.*e", digits - 1, value);
    double read_back = tolvamere_decimal_value(first);
    if (read_back == value) {
      break;
    }
  }
  return first + length;
}

}  // namespace tolvamere
