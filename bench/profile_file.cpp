// Reads a profile table from a file (or standard input, "-") and summarises
// it: what profile_file_bench.sh times on files of a million rows. Prints the
// number of breakpoints and the G rms, and on standard error the time spent
// loading, reading and summarising; exits 1 when the table does not read.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "tolvamere/profile.h"

namespace {

using clock_type = std::chrono::steady_clock;

double milliseconds_since(clock_type::time_point start) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// The whole file in one read where its size is known.
bool load(const char* name, std::string& text) {
  if (std::string_view(name) == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream file(name, std::ios::binary | std::ios::ate);
  if (!file) {
    return false;
  }
  text.resize(static_cast<std::size_t>(file.tellg()));
  file.seekg(0);
  return static_cast<bool>(file.read(text.data(), static_cast<std::streamsize>(text.size())));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: profile_file FILE|-\n");
    return 2;
  }
  clock_type::time_point start = clock_type::now();
  std::string text;
  if (!load(argv[1], text)) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  const double load_ms = milliseconds_since(start);
  start = clock_type::now();
  const tolvamere::table_reading reading =
      tolvamere::read_profile_table(text, tolvamere::profile_kind::psd);
  const double read_ms = milliseconds_since(start);
  if (!reading.ok) {
    std::fprintf(stderr, "%s:%zu: %s\n", argv[1], reading.error.line, reading.error.text.c_str());
    return 1;
  }
  start = clock_type::now();
  const tolvamere::profile_summary summary = tolvamere::summarize(reading.resolved);
  const double summary_ms = milliseconds_since(start);
  std::printf("%zu breakpoints, %.6g G rms\n", reading.resolved.breakpoints.size(), summary.grms);
  std::fprintf(stderr, "load %.1f ms, read_profile_table %.1f ms, summarize %.1f ms\n", load_ms,
               read_ms, summary_ms);
  return 0;
}
