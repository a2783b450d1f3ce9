// A decimal text's value, one .cpp per platform as the key wait has: strtod
// (decimal_value_strtod.cpp), and on the page the browser's Number
// (decimal_value_web.cpp), since musl's strtod computes in 128-bit software
// floating point, a tenth of the page's wasm.
#pragma once

// Takes a NUL-terminated text already known to be a decimal (digits, at most
// one point, an exponent, at most a sign ahead); returns the nearest double,
// ties to even, whatever the number of digits: an infinity beyond the
// doubles, 0 or a subnormal below them. Reads nothing past the NUL, sets no
// errno that anyone reads.
extern "C" double tolvamere_decimal_value(const char* text);
