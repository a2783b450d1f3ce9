// Number reading with the rules users see at the prompts: longest match,
// nothing consumed on failure, no more input read than the number needs.
#include "typed_input.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "decimal_value.h"

namespace {

int next_file_char(void* file) { return std::fgetc(static_cast<std::FILE*>(file)); }

int next_char(typed_input& input) {
  if (input.pushed_back_count > 0) {
    return input.pushed_back[--input.pushed_back_count];
  }
  if (input.ended) {
    return EOF;
  }
  int c = input.source.next(input.source.context);
  // An error ends reading as end of input does. Neither is asked again, so a
  // terminal's end-of-file key is not waited for anew at every prompt.
  if (c == EOF) {
    input.ended = true;
  } else {
    ++input.taken;
  }
  return c;
}

// Gives a character back; the last one given back is read first. Characters
// are only given back in the order they were read, and no match reads more
// than three past what it keeps ("-.x", "7e+x"), so three places suffice.
void push_back(typed_input& input, int c) {
  if (c != EOF) {
    input.pushed_back[input.pushed_back_count++] = c;
  }
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The white space that the standard reading directives skip.
bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void skip_space(typed_input& input) {
  int c = next_char(input);
  while (is_space(c)) {
    c = next_char(input);
  }
  push_back(input, c);
}

// Reads an optional sign. Returns the sign character read, or EOF for none
// (which push_back ignores); `c` receives the character after it.
int read_sign(typed_input& input, int& c) {
  c = next_char(input);
  if (c == '+' || c == '-') {
    int sign = c;
    c = next_char(input);
    return sign;
  }
  return EOF;
}

// A typed exponent is held at this size: no count of digits that can be typed
// comes near it, so the sum with the digit count still decides the value.
constexpr int64_t typed_exponent_limit = 100'000'000'000'000'000;

// Past this decimal exponent every mantissa we keep overflows or rounds to 0.
constexpr int64_t exponent_limit = 100'000;

// A double needs at most 767 significant decimal digits to round correctly;
// past those only whether any later digit is nonzero matters, and that is
// kept as one extra digit 1 (it breaks a tie that the kept digits alone
// would make, and nothing else).
constexpr int kept_digits = 800;

// A decimal number as 0.DIGITS x 10^exponent, DIGITS without leading zeros.
struct decimal_digits {
  char digits[kept_digits];
  int count;
  bool more_nonzero;
  int64_t exponent;
};

void add_digit(decimal_digits& number, int c, bool in_fraction) {
  if (number.count == 0 && c == '0') {
    // A leading zero only shifts the point when it stands after it.
    if (in_fraction) {
      --number.exponent;
    }
    return;
  }
  if (!in_fraction) {
    ++number.exponent;
  }
  if (number.count < kept_digits) {
    number.digits[number.count++] = static_cast<char>(c);
  } else if (c != '0') {
    number.more_nonzero = true;
  }
}

// Reads an optional sign and at least one digit into `value`. Once the
// magnitude reaches `limit` it stops growing (so it stays below 10 * limit +
// 10). Without a digit it gives back what it read and returns false.
bool read_signed_digits(typed_input& input, int64_t limit, int64_t& value) {
  int c = 0;
  int sign = read_sign(input, c);
  if (!is_digit(c)) {
    push_back(input, c);
    push_back(input, sign);
    return false;
  }
  int64_t magnitude = 0;
  while (is_digit(c)) {
    if (magnitude < limit) {
      magnitude = magnitude * 10 + (c - '0');
    }
    c = next_char(input);
  }
  push_back(input, c);
  value = sign == '-' ? -magnitude : magnitude;
  return true;
}

double to_double(const decimal_digits& number, bool negative) {
  if (number.count == 0) {
    return negative ? -0.0 : 0.0;
  }
  int64_t exponent = number.exponent;
  if (exponent > exponent_limit) {
    exponent = exponent_limit;
  } else if (exponent < -exponent_limit) {
    exponent = -exponent_limit;
  }
  // "-0." + digits + the sticky digit + "e-100000" + NUL.
  char text[kept_digits + 24];
  std::snprintf(text, sizeof text, "%s0.%.*s%se%lld", negative ? "-" : "", number.count,
                number.digits, number.more_nonzero ? "1" : "", static_cast<long long>(exponent));
  // strtod rounds to nearest, gives HUGE_VAL past the largest double and 0 or
  // a subnormal below the smallest; errno is not looked at.
  return tolvamere_decimal_value(text);
}

}  // namespace

char_source file_source(std::FILE* file) { return char_source{next_file_char, file}; }

bool read_whole_number(typed_input& input, int32_t& value) {
  skip_space(input);
  int64_t number = 0;
  // Held just past the int32_t range, so that saturation is exact.
  if (!read_signed_digits(input, int64_t{INT32_MAX} + 1, number)) {
    return false;
  }
  value = static_cast<int32_t>(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
  return true;
}

bool read_decimal(typed_input& input, double& value) {
  skip_space(input);
  int c = 0;
  int sign = read_sign(input, c);
  decimal_digits number{};
  bool any_digit = false;
  while (is_digit(c)) {
    add_digit(number, c, false);
    any_digit = true;
    c = next_char(input);
  }
  if (c == '.') {
    int after_point = next_char(input);
    if (!any_digit && !is_digit(after_point)) {
      // A sign and a point with no digit on either side: not a number.
      push_back(input, after_point);
      push_back(input, '.');
      push_back(input, sign);
      return false;
    }
    c = after_point;
    while (is_digit(c)) {
      add_digit(number, c, true);
      any_digit = true;
      c = next_char(input);
    }
  }
  if (!any_digit) {
    push_back(input, c);
    push_back(input, sign);
    return false;
  }
  if (c == 'e' || c == 'E') {
    int64_t exponent = 0;
    if (read_signed_digits(input, typed_exponent_limit, exponent)) {
      number.exponent += exponent;
    } else {
      push_back(input, c);
    }
  } else {
    push_back(input, c);
  }
  value = to_double(number, sign == '-');
  return true;
}

long characters_taken(const typed_input& input) { return input.taken - input.pushed_back_count; }
