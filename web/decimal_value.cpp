// The value of a decimal text on the page: the program reads numbers through
// this where the native program calls strtod (src/dialogue/typed_input.cpp,
// src/profile/profile_table.cpp, src/profile/number_digits_printf.cpp). The text is already known
// to be a decimal (digits, at most one point, an exponent, at most a sign ahead), which
// JavaScript's Number reads as strtod does: to the nearest double, ties to
// even, whatever the number of digits, an infinity beyond the doubles and 0
// or a subnormal below them. musl's strtod would bring 128-bit software
// floating point into the wasm, a tenth of it. The text is ASCII, read a
// byte at a time: a TextDecoder a call costs more than the reading, which
// runs for every number the workbench writes.
#include <emscripten.h>

EM_JS(double, tolvamere_decimal_value, (const char* text), {
  let decimal = "";
  for (let at = text; HEAPU8[at]; ++at) decimal += String.fromCharCode(HEAPU8[at]);
  return Number(decimal);
});
