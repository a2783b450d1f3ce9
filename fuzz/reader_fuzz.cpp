// Fuzz target: the number reader against a deliberately plain model of the
// reading rules that scans the whole text at once. Reads as the dialogue
// does: the kind, then four coordinates, the amplitude only after a
// frequency. Every field and the place where reading stopped must agree.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "typed_input.h"

namespace {

// Each input is read twice in step, once by the reader through a stream and once by the model
// functions over a string of the same bytes. The model finds a token's end by index and moves `at`
// past it only when the token converts; a failed read still consumes the blanks before it. The
// entry point compares the two after each read, so both sides must make the same calls in the same
// order, and the first difference aborts.
struct model_reader {
  std::string text;
  std::size_t at;
};

bool digit_at(const model_reader& m, std::size_t i) {
  return i < m.text.size() && m.text[i] >= '0' && m.text[i] <= '9';
}

void skip_space(model_reader& m) {
  // strchr also matches the terminating zero of its set, so without the separate test a zero byte
  // in the input would count as a blank.
  while (m.at < m.text.size() && std::strchr(" \t\n\v\f\r", m.text[m.at]) != nullptr &&
         m.text[m.at] != '\0') {
    ++m.at;
  }
}

std::size_t skip_digits(const model_reader& m, std::size_t i) {
  while (digit_at(m, i)) {
    ++i;
  }
  return i;
}

bool sign_at(const model_reader& m, std::size_t i) {
  return i < m.text.size() && (m.text[i] == '+' || m.text[i] == '-');
}

// [+-]?[0-9]+, held at the limits of int32_t.
bool model_whole(model_reader& m, int32_t& value) {
  skip_space(m);
  std::size_t i = m.at + (sign_at(m, m.at) ? 1 : 0);
  std::size_t end = skip_digits(m, i);
  // A sign with no digit after it is not consumed: `at` stays on the sign and `value` is
  // untouched.
  if (end == i) {
    return false;
  }
  long long magnitude = 0;
  for (std::size_t k = i; k < end; ++k) {
    // The cap keeps a long run of digits from overflowing while staying beyond int32_t:
    // -99999999999 is held at 4294967296, negated, then clamped to -2147483648.
    magnitude = std::min(magnitude * 10 + (m.text[k] - '0'), 1LL << 32);
  }
  long long signed_value = m.text[m.at] == '-' ? -magnitude : magnitude;
  value = static_cast<int32_t>(std::clamp<long long>(signed_value, INT32_MIN, INT32_MAX));
  m.at = end;
  return true;
}

// [+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?, converted by strtod.
bool model_decimal(model_reader& m, double& value) {
  skip_space(m);
  std::size_t i = m.at + (sign_at(m, m.at) ? 1 : 0);
  std::size_t end = skip_digits(m, i);
  bool any_digit = end > i;
  if (end < m.text.size() && m.text[end] == '.') {
    std::size_t fraction_end = skip_digits(m, end + 1);
    // "5." and ".5" both pass here; a lone "." has no digit on either side and fails below.
    if (any_digit || fraction_end > end + 1) {
      any_digit = true;
      end = fraction_end;
    }
  }
  if (!any_digit) {
    return false;
  }
  if (end < m.text.size() && (m.text[end] == 'e' || m.text[end] == 'E')) {
    std::size_t e = end + 1 + (sign_at(m, end + 1) ? 1 : 0);
    std::size_t exponent_end = skip_digits(m, e);
    // An exponent counts only with a digit: "1e+" reads as 1 and leaves "e+" for the next read.
    if (exponent_end > e) {
      end = exponent_end;
    }
  }
  // strtod sees only the matched token, so it cannot run on into forms outside the grammar: "0x10"
  // gives "0".
  std::string token = m.text.substr(m.at, end - m.at);
  value = std::strtod(token.c_str(), nullptr);
  m.at = end;
  return true;
}

[[noreturn]] void disagree(const char* what, int read) {
  std::fprintf(stderr, "reader and model disagree on %s at read %d\n", what, read);
  std::abort();
}

void compare_double(double real, double model, int read) {
  // Both are numbers or infinities; the sign of a zero counts too.
  if (std::memcmp(&real, &model, sizeof real) != 0) {
    disagree("a value", read);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::FILE* file = open_fuzz_input(data, size);
  if (file == nullptr) {
    std::abort();
  }
  typed_input input{file_source(file)};
  model_reader model{std::string(reinterpret_cast<const char*>(data), size), 0};

  int32_t kind = 0;
  int32_t model_kind = 0;
  if (read_whole_number(input, kind) != model_whole(model, model_kind) || kind != model_kind) {
    disagree("the kind", 0);
  }
  for (int read = 1; read <= 4; ++read) {
    double frequency = 0;
    double model_frequency = 0;
    bool converted = read_decimal(input, frequency);
    if (converted != model_decimal(model, model_frequency)) {
      disagree("whether a frequency converts", read);
    }
    // Compared after a failed read too: both variables start at zero, so a reader that writes a
    // value on failure is caught.
    compare_double(frequency, model_frequency, read);
    if (converted) {
      double amplitude = 0;
      double model_amplitude = 0;
      if (read_decimal(input, amplitude) != model_decimal(model, model_amplitude)) {
        disagree("whether an amplitude converts", read);
      }
      compare_double(amplitude, model_amplitude, read);
    }
  }
  if (characters_taken(input) != static_cast<long>(model.at)) {
    disagree("where reading stopped", 4);
  }
  std::fclose(file);
  return 0;
}
