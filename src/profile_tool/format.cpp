// Numbers and tables as tolvamere-profile writes them.
#include "format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

std::string people_number(double value) {
  if (std::isnan(value)) {
    return "n/a";
  }
  // Adding zero turns a negative zero into a positive one: "-0" reads as a
  // sign where there is none.
  value += 0.0;
  // to_chars with a precision writes what printf's %.4g writes, several
  // times faster: a long profile's table is mostly these numbers.
  char text[32];
  char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4).ptr;
  // %.4g switches to an exponent at 10000; up to a million the rounded value
  // is clearer written out. Below 9999.5 nothing rounds up to 10000.
  if (std::fabs(value) >= 9999.5 && std::fabs(value) < 1e6) {
    double rounded = std::strtod(std::string(text, end).c_str(), nullptr);
    if (std::fabs(rounded) >= 1e4 && std::fabs(rounded) < 1e6) {
      end = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 0).ptr;
    }
  }
  return {text, end};
}

std::string exact_number(double value) {
  char text[32];
  auto result = std::to_chars(text, text + sizeof text, value);
  return {text, result.ptr};
}

std::string level_heading(tolvamere::profile_kind kind) {
  return kind == tolvamere::profile_kind::psd ? "PSD (G^2/Hz)" : "SRS (G)";
}

std::string render(const text_table& table) {
  std::vector<std::size_t> widths;
  auto measure = [&widths](const std::vector<std::string>& line) {
    widths.resize(std::max(widths.size(), line.size()));
    for (std::size_t column = 0; column < line.size(); ++column) {
      widths[column] = std::max(widths[column], line[column].size());
    }
  };
  measure(table.header);
  for (const auto& line : table.rows) {
    measure(line);
  }
  std::string text;
  auto write = [&](const std::vector<std::string>& line) {
    std::size_t start = text.size();
    for (std::size_t column = 0; column < line.size(); ++column) {
      const std::string& cell = line[column];
      std::size_t padding = widths[column] - cell.size();
      if (column > 0) {
        text.append(2, ' ');
      }
      bool left = column < table.alignment.size() && table.alignment[column] == 'l';
      if (!left) {
        text.append(padding, ' ');
      }
      text += cell;
      if (left) {
        text.append(padding, ' ');
      }
    }
    while (text.size() > start && text.back() == ' ') {
      text.pop_back();
    }
    text += '\n';
  };
  if (!table.header.empty()) {
    write(table.header);
  }
  for (const auto& line : table.rows) {
    write(line);
  }
  return text;
}
