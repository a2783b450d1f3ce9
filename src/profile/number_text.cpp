// The texts of numbers outside the calculator's dialogue: four significant
// digits for people, and the shortest exact text for files and programs,
// both laid out from the digits that scientific_digits writes.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "number_digits.h"
#include "tolvamere/profile.h"

namespace tolvamere {
namespace {

std::string non_finite_text(double value) {
  if (std::isnan(value)) {
    return "nan";
  }
  return value > 0 ? "inf" : "-inf";
}

// The digits and exponent of a text in scientific form ("-1.2345e-07"):
// digits without the point and without trailing zeros, and the exponent of
// the first. At most 17 digits.
struct scientific_parts {
  bool negative = false;
  char digits[24] = {};
  std::size_t count = 0;
  int exponent = 0;
};

scientific_parts parts_of(const char* text, const char* end) {
  scientific_parts parts;
  const char* p = text;
  if (*p == '-') {
    parts.negative = true;
    ++p;
  }
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.' && parts.count < sizeof parts.digits) {
      parts.digits[parts.count++] = *p;
    }
  }
  if (p < end) {
    // The exponent's sign and digits end the text, which has no NUL.
    const char* digits = p + 1;
    bool negative = *digits == '-';
    if (*digits == '+' || *digits == '-') {
      ++digits;
    }
    std::from_chars(digits, end, parts.exponent);
    parts.exponent = negative ? -parts.exponent : parts.exponent;
  }
  while (parts.count > 1 && parts.digits[parts.count - 1] == '0') {
    --parts.count;
  }
  return parts;
}

// A text being laid out in a buffer big enough for any of them: 17 digits,
// a sign, a point, and 7 zeros after it or an exponent of 5.
struct laid_out {
  char text[48];
  std::size_t size = 0;
  void add(char c) { text[size++] = c; }
  void add(const char* from, std::size_t count) {
    std::memcpy(text + size, from, count);
    size += count;
  }
  std::string string() const { return {text, size}; }
};

// The digits written out with the point where the exponent puts it.
std::string plain_text(const scientific_parts& parts) {
  laid_out out;
  if (parts.negative) {
    out.add('-');
  }
  if (parts.exponent < 0) {
    out.add("0.", 2);
    for (int i = 1; i < -parts.exponent; ++i) {
      out.add('0');
    }
    out.add(parts.digits, parts.count);
    return out.string();
  }
  auto whole = static_cast<std::size_t>(parts.exponent) + 1;
  if (parts.count <= whole) {
    out.add(parts.digits, parts.count);
    for (std::size_t i = parts.count; i < whole; ++i) {
      out.add('0');
    }
    return out.string();
  }
  out.add(parts.digits, whole);
  out.add('.');
  out.add(parts.digits + whole, parts.count - whole);
  return out.string();
}

std::string exponent_form(const scientific_parts& parts) {
  laid_out out;
  if (parts.negative) {
    out.add('-');
  }
  out.add(parts.digits[0]);
  if (parts.count > 1) {
    out.add('.');
    out.add(parts.digits + 1, parts.count - 1);
  }
  out.add('e');
  out.add(parts.exponent < 0 ? '-' : '+');
  int size = std::abs(parts.exponent);
  if (size < 10) {
    out.add('0');
  }
  char digits[8];
  char* end = std::to_chars(digits, digits + sizeof digits, size).ptr;
  out.add(digits, static_cast<std::size_t>(end - digits));
  return out.string();
}

}  // namespace

std::string four_digits(double value) {
  if (!std::isfinite(value)) {
    return non_finite_text(value);
  }
  if (value == 0) {
    return "0";
  }
  // Now finite and not zero. The notation follows the exponent of the value
  // rounded to four digits, so 999999.6 is "1e+06", not "1000000".
  char text[32];
  char* end = scientific_digits(text, text + sizeof text, value, 3);
  scientific_parts parts = parts_of(text, end);
  if (parts.exponent < -4 || parts.exponent > 5) {
    return exponent_form(parts);
  }
  return plain_text(parts);
}

std::string shortest_text(double value) {
  if (!std::isfinite(value)) {
    return non_finite_text(value);
  }
  if (value == 0) {
    return std::signbit(value) ? "-0" : "0";
  }
  // Now finite and not zero.
  char text[40];
  char* end = scientific_digits(text, text + sizeof text, value, -1);
  scientific_parts parts = parts_of(text, end);
  if (parts.exponent > -7 && parts.exponent < 21) {
    return plain_text(parts);
  }
  return exponent_form(parts);
}

}  // namespace tolvamere
