// A decimal text's value on the page (see decimal_value.h): the text is
// already known to be a decimal, which JavaScript's Number reads as strtod does: to the nearest
// double, ties to even, whatever the number of digits, an infinity beyond the doubles and 0 or a
// subnormal below them. musl's strtod would bring 128-bit software floating point into the wasm, a
// tenth of it. The text is ASCII, read a byte at a time: a TextDecoder a call costs more than the
// reading, which runs for every number the workbench writes.
#include "decimal_value.h"

#include <emscripten.h>

EM_JS(double, tolvamere_decimal_value, (const char* text), {
  let decimal = "";
  for (let at = text; HEAPU8[at]; ++at) decimal += String.fromCharCode(HEAPU8[at]);
  return Number(decimal);
});
