// Reading numbers typed on a text stream, token by token, the way the dialogue
// needs it: a read that cannot convert consumes nothing and changes nothing.
// Not scanf: a failed scanf has consumed the text it tried, and C runtimes
// differ in the forms they accept and in how they round.
#pragma once

#include <cstdint>
#include <cstdio>

// Where typed characters come from: `next(context)` returns the next one as
// an unsigned char value, or EOF at the end of input or on an error. A
// standard stream is one such source; the browser's typed lines are another.
struct char_source {
  int (*next)(void* context) = nullptr;
  void* context = nullptr;
};

// The characters of `file`, read with fgetc. Never closes the file.
char_source file_source(std::FILE* file);

// A source with a few characters of look-ahead. Start it as
// typed_input{file_source(file)}. Once the source reports end of input or an
// error, it is not asked again.
struct typed_input {
  char_source source;
  int pushed_back[3] = {};
  int pushed_back_count = 0;
  bool ended = false;
  long taken = 0;
};

// Skips white space, then converts the longest whole number at the reading
// position: optional sign and decimal digits. Values beyond the range of
// int32_t saturate to its limits. On success stores the value and returns
// true; otherwise returns false, leaves value alone and consumes nothing but
// the white space. Reads no character past the one that ends the number.
bool read_whole_number(typed_input& input, int32_t& value);

// Skips white space, then converts the longest decimal number at the reading
// position: optional sign, digits with an optional fraction (at least one
// digit in all), optional exponent (e or E, optional sign, digits). Rounds as
// strtod does: too large gives infinity, too small gives 0. No inf, nan or
// hexadecimal forms. On failure as read_whole_number. Uses a fixed amount of
// memory however many digits are typed.
bool read_decimal(typed_input& input, double& value);

// Returns how many characters the reads have taken from the source, white
// space included; characters looked at and given back do not count.
long characters_taken(const typed_input& input);
