// A decimal text's value by strtod, in the C locale's point (nothing here
// sets a locale).
#include <cstdlib>

#include "decimal_value.h"

extern "C" double tolvamere_decimal_value(const char* text) { return std::strtod(text, nullptr); }
