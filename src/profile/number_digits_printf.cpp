// Scientific digits by snprintf, for a standard library whose to_chars takes
// no doubles. The shortest form is the first count of digits that strtod
// reads back as the same double.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "decimal_value.h"
#include "number_digits.h"

namespace tolvamere {

char* scientific_digits(char* first, char* last, double value, int precision) {
  auto size = static_cast<std::size_t>(last - first);
  if (precision >= 0) {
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
