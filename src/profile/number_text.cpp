// The texts of numbers outside the calculator's dialogue: four significant
// digits for people, and the shortest exact text for files and programs,
// both laid out from the digits that scientific_digits writes.
#include <charconv>
#include <cmath>
#include <cstdlib>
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
// digits without the point, and the exponent of the first.
struct scientific_parts {
  bool negative = false;
  std::string digits;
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
    if (*p != '.') {
      parts.digits += *p;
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
  while (parts.digits.size() > 1 && parts.digits.back() == '0') {
    parts.digits.pop_back();
  }
  return parts;
}

std::string exponent_text(int exponent) {
  std::string text = exponent < 0 ? "e-" : "e+";
  int size = std::abs(exponent);
  if (size < 10) {
    text += '0';
  }
  return text + std::to_string(size);
}

// The digits written out with the point where the exponent puts it.
std::string plain_text(const scientific_parts& parts) {
  std::string text = parts.negative ? "-" : "";
  const std::string& digits = parts.digits;
  if (parts.exponent < 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-parts.exponent - 1), '0');
    return text + digits;
  }
  auto whole = static_cast<std::size_t>(parts.exponent) + 1;
  if (digits.size() <= whole) {
    return text + digits + std::string(whole - digits.size(), '0');
  }
  return text + digits.substr(0, whole) + '.' + digits.substr(whole);
}

std::string exponent_form(const scientific_parts& parts) {
  std::string text = parts.negative ? "-" : "";
  text += parts.digits.substr(0, 1);
  if (parts.digits.size() > 1) {
    text += '.' + parts.digits.substr(1);
  }
  return text + exponent_text(parts.exponent);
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
