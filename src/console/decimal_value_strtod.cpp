// A decimal text's value by strtod, in the C locale's point (nothing here
// sets a locale).
#include "decimal_value.h"

#include <cstdlib>

extern "C" double tolvamere_decimal_value(const char* text) { return std::strtod(text, nullptr); }
