// Reads the shared table of real files (see table_cases.h).
#include "support/table_cases.h"

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns the list into table_case records. read_table_cases skips blank lines and lines starting
// with '#', cuts the others at " | " here, and has read_case check and convert the fields. One
// malformed line discards the cases already read, and `damage` names it. The separator is all
// three characters, so a '|' without spaces stays in its field.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = line.find(" | ", start);
    fields.push_back(line.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) {
      return fields;
    }
    start = end + 3;
  }
}

// Digits only, because std::stoul alone would take "12x" as 12 and accept a sign. A number too
// large for unsigned long makes it throw.
bool count_of(const std::string& text, std::size_t& count) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  count = std::stoul(text);
  return true;
}

// "-" means no lines and leaves `lines` empty; "3,7" appends 3 and 7; "3,,7" fails on its empty
// item.
bool lines_of(const std::string& text, std::vector<std::size_t>& lines) {
  if (text == "-") {
    return true;
  }
  std::istringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    std::size_t line = 0;
    if (!count_of(item, line)) {
      return false;
    }
    lines.push_back(line);
  }
  return !lines.empty();
}

// Seven fields for "ok", five for "error". On false, `read` may be half filled, so the caller must
// drop it.
bool read_case(const std::vector<std::string>& fields, table_case& read) {
  if (fields.size() < 3 || (fields[1] != "-" && fields[1] != "psd" && fields[1] != "srs")) {
    return false;
  }
  read.file = fields[0];
  read.stated = fields[1] == "-" ? "" : fields[1];
  if (fields[2] == "ok") {
    read.ok = true;
    if (fields.size() != 7 || (fields[3] != "psd" && fields[3] != "srs")) {
      return false;
    }
    read.kind = fields[3];
    read.grms = fields[5] == "-" ? "" : fields[5];
    return count_of(fields[4], read.breakpoints) && lines_of(fields[6], read.warning_lines);
  }
  // The size is tested before fields[3] or fields[4] is touched, since a line may have only three
  // fields.
  read.message = fields.size() == 5 ? fields[4] : "";
  return fields[2] == "error" && fields.size() == 5 && count_of(fields[3], read.line) &&
         !read.message.empty();
}

}  // namespace

std::vector<table_case> read_table_cases(const std::string& path, std::string& damage) {
  std::ifstream list(path);
  if (!list) {
    damage = path + ": cannot be read";
    return {};
  }
  std::vector<table_case> cases;
  std::string line;
  // Skipped lines are counted too, so the number matches the line in the list file.
  for (std::size_t number = 1; std::getline(list, line); ++number) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    table_case read;
    read.list_line = number;
    if (!read_case(fields_of(line), read)) {
      damage = path + ":" + std::to_string(number) + ": not a case";
      return {};
    }
    cases.push_back(read);
  }
  return cases;
}

std::string stated_message(const table_case& expected, const std::string& stated_by) {
  std::string message = expected.message;
  const std::string mark = "{stated}";
  std::size_t at = message.find(mark);
  if (at != std::string::npos) {
    message.replace(at, mark.size(), stated_by);
  }
  return message;
}

std::string file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}
