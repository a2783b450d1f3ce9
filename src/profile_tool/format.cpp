// Numbers and tables as tolvamere-profile writes them.
#include "format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string people_number(double value) {
  if (std::isnan(value)) {
    return "n/a";
  }
  // Adding zero turns a negative zero into a positive one: "-0" reads as a
  // sign where there is none.
  value += 0.0;
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  // %.4g switches to an exponent at 10000; up to a million the rounded value
  // is clearer written out.
  double rounded = std::strtod(text, nullptr);
  if (std::fabs(rounded) >= 1e4 && std::fabs(rounded) < 1e6) {
    std::snprintf(text, sizeof text, "%.0f", rounded);
  }
  return text;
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
  std::vector<std::vector<std::string>> lines;
  if (!table.header.empty()) {
    lines.push_back(table.header);
  }
  lines.insert(lines.end(), table.rows.begin(), table.rows.end());
  std::vector<std::size_t> widths;
  for (const auto& line : lines) {
    widths.resize(std::max(widths.size(), line.size()));
    for (std::size_t column = 0; column < line.size(); ++column) {
      widths[column] = std::max(widths[column], line[column].size());
    }
  }
  std::string text;
  for (const auto& line : lines) {
    std::string row;
    for (std::size_t column = 0; column < line.size(); ++column) {
      const std::string& cell = line[column];
      std::string padding(widths[column] - cell.size(), ' ');
      if (column > 0) {
        row += "  ";
      }
      bool left = column < table.alignment.size() && table.alignment[column] == 'l';
      row += left ? cell + padding : padding + cell;
    }
    row.erase(row.find_last_not_of(' ') + 1);
    text += row + '\n';
  }
  return text;
}
