// Scientific digits by std::to_chars: correctly rounded, and the shortest
// form by its own search, several times faster than printf.
#include <charconv>

#include "number_digits.h"

namespace tolvamere {

char* scientific_digits(char* first, char* last, double value, int precision) {
  if (precision < 0) {
    return std::to_chars(first, last, value, std::chars_format::scientific).ptr;
  }
  return std::to_chars(first, last, value, std::chars_format::scientific, precision).ptr;
}

}  // namespace tolvamere
