// Fuzz target: the whole dialogue on arbitrary typed bytes, output to memory,
// without the key wait. Checks the shape of what is written: the banner
// first, every prompt once and in order, exactly one outcome, the key prompt
// last, the unit matching the heading.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue.h"
#include "fuzz_input.h"

namespace {

// Takes `text` off the front of `rest`; false when it is not there.
bool take(std::string_view& rest, std::string_view text) {
  if (rest.substr(0, text.size()) != text) {
    return false;
  }
  rest.remove_prefix(text.size());
  return true;
}

// Takes one "%8.4g" field: at least eight characters, none of them a blank
// after the first non-blank or a line break, ending where `after` begins.
bool take_number(std::string_view& rest, std::string_view after) {
  std::size_t end = rest.find(after);
  if (end == std::string_view::npos || end < 8) {
    return false;
  }
  std::string_view field = rest.substr(0, end);
  std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos ||
      field.find_first_of(" \n", first) != std::string_view::npos) {
    return false;
  }
  rest.remove_prefix(end);
  return true;
}

bool well_formed(std::string_view rest) {
  const std::string_view coordinates =
      "\n\n Enter the first coordinate: \n\n\n Enter the second coordinate: \n";
  if (!take(rest,
            "\n\n\n\n tolvamere, ver 1.0,  November 28, 2007 \n\n by Ostrevane "
            "\n Email: ostrevane@example.com \n\n Select function:  1=SRS  2=PSD \n")) {
    return false;
  }
  bool srs = take(rest, "\n  fn(Hz) SRS(G)  \n");
  if (!srs && !take(rest, "\n  freq(Hz) PSD(G^2/Hz)  \n")) {
    return false;
  }
  if (!take(rest, "\n (use tab or space between the entries)\n\n *** line 1 *** ") ||
      !take(rest, coordinates) || !take(rest, "\n\n *** line 2 *** ") || !take(rest, coordinates)) {
    return false;
  }
  if (take(rest, "\n Error:  slopes must not be the same value. \n\n n1=")) {
    if (!take_number(rest, "  n2=") || !take(rest, "  n2=") || !take_number(rest, " \n") ||
        !take(rest, " \n")) {
      return false;
    }
  } else {
    const std::string_view unit = srs ? " G  \n" : " G^2/Hz \n";
    if (!take(rest, "\n Intersection at: ") || !take_number(rest, " Hz  ") ||
        !take(rest, " Hz  ") || !take_number(rest, unit) || !take(rest, unit)) {
      return false;
    }
  }
  return rest == "\n\n Press any key to exit.\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::FILE* input = open_fuzz_input(data, size);
  char* written = nullptr;
  std::size_t written_size = 0;
  std::FILE* output = open_memstream(&written, &written_size);
  if (input == nullptr || output == nullptr) {
    std::abort();
  }
  hold_dialogue(file_source(input), output);
  std::fclose(output);
  std::fclose(input);
  bool ok = well_formed(std::string_view(written, written_size));
  if (!ok) {
    std::fwrite(written, 1, written_size, stderr);
    std::abort();
  }
  std::free(written);
  return 0;
}
