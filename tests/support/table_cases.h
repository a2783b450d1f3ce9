// The shared table of real files (tests/tables/outcomes.txt): each case's
// file, the kind stated, and the outcome that tolvamere-profile and the
// page's reader must both give.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct table_case {
  std::size_t list_line = 0;  // the case's line in outcomes.txt
  std::string file;           // a name in tests/tables
  std::string stated;         // "psd", "srs", or empty when no kind is stated
  bool ok = false;
  // When ok: the kind read, the breakpoints, the G rms to four digits (empty
  // for an SRS) and the lines of the warnings.
  std::string kind;
  std::size_t breakpoints = 0;
  std::string grms;
  std::vector<std::size_t> warning_lines;
  // When not: the line and the message, with "{stated}" for the words that
  // stated the kind.
  std::size_t line = 0;
  std::string message;
};

// Takes the path of the list; returns its cases, or none when a line of it
// is damaged (then `damage` says which).
std::vector<table_case> read_table_cases(const std::string& path, std::string& damage);

// The message with "{stated}" replaced by `stated_by`.
std::string stated_message(const table_case& expected, const std::string& stated_by);

// The bytes of a file, or nothing when it cannot be read.
std::string file_bytes(const std::string& path);
