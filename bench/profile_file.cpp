// Reads a profile table from a file (or standard input, "-") and summarises
// it: what profile_file_bench.sh times on files of a million rows. Prints the
// number of breakpoints and the G rms; exits 1 when the table does not read.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "tolvamere/profile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: profile_file FILE|-\n");
    return 2;
  }
  std::string text;
  if (std::string_view(argv[1]) == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "%s: cannot open\n", argv[1]);
      return 1;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  const tolvamere::table_reading reading =
      tolvamere::read_profile_table(text, tolvamere::profile_kind::psd);
  if (!reading.ok) {
    std::fprintf(stderr, "%s:%zu: %s\n", argv[1], reading.error.line, reading.error.text.c_str());
    return 1;
  }
  const tolvamere::profile_summary summary = tolvamere::summarize(reading.resolved);
  std::printf("%zu breakpoints, %.6g G rms\n", reading.resolved.breakpoints.size(), summary.grms);
  return 0;
}
