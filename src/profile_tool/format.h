// Numbers and tables as tolvamere-profile writes them: four significant
// digits and aligned columns for people, every digit for files read back.
#pragma once

#include <string>
#include <vector>

#include "tolvamere/profile.h"

// Takes a number; returns it with four significant digits as %.4g writes it,
// except that 10000 to 999999 keep fixed notation (frequencies of an SRS
// reach 10 kHz and more), a negative zero is written 0 and a NaN "n/a".
std::string people_number(double value);

// Takes a finite number; returns the shortest text that reads back as the
// same double.
std::string exact_number(double value);

// Takes a kind; returns the heading of its level column: "PSD (G^2/Hz)" or
// "SRS (G)".
std::string level_heading(tolvamere::profile_kind kind);

// Columns of text under a header row; every row as long as the header.
struct text_table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  // One letter a column, 'l' for the left or 'r' for the right; columns
  // past its end are aligned to the right.
  std::string alignment;
};

// Takes a table; returns its lines, columns two spaces apart and aligned as
// it says, with no trailing blanks. A table without a header row gives just
// its rows.
std::string render(const text_table& table);
