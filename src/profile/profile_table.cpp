// The profile table reader: rows of frequency, level and the slope of the
// segment that ends at the row, any of them open, resolved from the
// neighbours into breakpoints. A table is read in two stages: each line on
// its own (blank, header or row, its fields and their numbers), then the rows
// together (open values worked out, order checked, slopes compared). The
// tool, the page's pasted blocks and its typed cells all pass through both.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decimal_value.h"
#include "profile_internal.h"
#include "tolvamere/profile.h"

namespace tolvamere {
namespace {

// One row; NaN marks a field that is empty and not yet worked out. 32
// bytes: a table of ten million rows is held whole while it resolves.
struct typed_row {
  double frequency;
  double level;
  double db_per_octave;
  std::uint32_t line;
  bool frequency_typed;
  bool level_typed;
};

// A slope in decibels per octave, with its sign written as a table writes it.
std::string slope_text(double db_per_octave) {
  std::string text = four_digits(db_per_octave);
  return db_per_octave > 0 ? "+" + text : text;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// The length of the UTF-8 sequence of printable text starting at text[i], or
// 0 when the byte there is a control character or does not begin a valid
// sequence.
std::size_t printable_length(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead >= 0x20 && lead < 0x7F) {
    return 1;
  }
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || i + length > text.size()) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      return 0;
    }
  }
  // Overlong forms, surrogates and code points past U+10FFFF.
  unsigned char second = byte(i + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  // C1 controls, U+0080 to U+009F.
  if (lead == 0xC2 && second < 0xA0) {
    return 0;
  }
  return length;
}

// A field as a message quotes it: printable text as it is, any other byte as
// \xHH, so that a binary file's bytes never reach a terminal raw; cut after
// 40 characters.
std::string quoted(std::string_view field) {
  std::string text = "\"";
  std::size_t shown = 0;
  for (std::size_t i = 0; i < field.size(); ++shown) {
    if (shown == 40) {
      text += "...";
      break;
    }
    std::size_t length = printable_length(field, i);
    if (length == 0) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(field[i]));
      text += escape;
      ++i;
      continue;
    }
    text.append(field.substr(i, length));
    i += length;
  }
  return text + "\"";
}

// Powers of ten that doubles hold exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads a decimal number without its sign in one pass, when its digits,
// without the point, make an integer w of at most 15 digits and its scale q
// (the value is w 10^q) lies within 22 of zero: w and 10^|q| are then exact
// doubles, and one product or quotient of two exact doubles is rounded once,
// to nearest, as strtod rounds. Most numbers in tables are such; for the
// others it says whether they are numbers at all.
enum class fast_read { read, not_a_number, too_many_digits };

fast_read exact_fast_value(std::string_view text, double& value) {
  std::uint64_t w = 0;
  int scale = 0;
  int digits = 0;
  std::size_t i = 0;
  // Takes a run of digits into w, leading zeros aside, each after the point
  // lowering the scale; false when w would pass 15 digits.
  auto take_digits = [&](int per_digit) {
    for (; i < text.size(); ++i) {
      auto d = static_cast<unsigned>(text[i] - '0');
      if (d > 9) {
        break;
      }
      if (w != 0 || d != 0) {
        if (++digits > 15) {
          return false;
        }
        w = w * 10 + d;
      }
      scale -= per_digit;
    }
    return true;
  };
  if (!take_digits(0)) {
    return fast_read::too_many_digits;
  }
  std::size_t typed_digits = i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    std::size_t fraction = i;
    if (!take_digits(1)) {
      return fast_read::too_many_digits;
    }
    typed_digits += i - fraction;
  }
  if (typed_digits == 0) {
    return fast_read::not_a_number;
  }
  if (i < text.size()) {
    // An exponent: 'e', a sign, digits; more than three go to strtod.
    if (text[i] != 'e' && text[i] != 'E') {
      return fast_read::not_a_number;
    }
    ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    int exponent = 0;
    std::size_t first = i;
    for (; i < text.size() && is_digit(text[i]) && i - first < 3; ++i) {
      exponent = exponent * 10 + (text[i] - '0');
    }
    if (i == first) {
      return fast_read::not_a_number;
    }
    if (i != text.size()) {
      return is_digit(text[i]) ? fast_read::too_many_digits : fast_read::not_a_number;
    }
    scale += negative ? -exponent : exponent;
  }
  if (w == 0) {
    value = 0;
    return fast_read::read;
  }
  if (scale < -22 || scale > 22) {
    return fast_read::too_many_digits;
  }
  double whole = static_cast<double>(w);
  value = scale < 0 ? whole / exact_powers_of_ten[-scale] : whole * exact_powers_of_ten[scale];
  return fast_read::read;
}

// Whether the text is a decimal number as people write them: a sign, digits
// with at most one point, an exponent. strtod would also take "inf", "nan"
// and hexadecimal, which no table means.
bool decimal_form(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) {
    ++i;
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) {
      ++i;
      ++digits;
    }
  }
  if (digits == 0) {
    return false;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      ++i;
    }
    std::size_t exponent_digits = 0;
    while (i < text.size() && is_digit(text[i])) {
      ++i;
      ++exponent_digits;
    }
    if (exponent_digits == 0) {
      return false;
    }
  }
  return i == text.size();
}

// Reads the text as a decimal number as people write them (decimal_form)
// into `value`, rounded to nearest as strtod rounds (strtod itself where the
// exact fast path does not apply); false for any other text. A value beyond
// the doubles is an infinity, one below them 0 or a subnormal.
bool decimal_number(std::string_view text, double& value) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  } else if (text.substr(0, 3) == "\xE2\x88\x92") {
    // U+2212, the minus sign of typeset documents, copied with a slope.
    negative = true;
    text.remove_prefix(3);
  }
  fast_read fast = exact_fast_value(text, value);
  if (fast == fast_read::not_a_number || (fast != fast_read::read && !decimal_form(text))) {
    return false;
  }
  // Now the text is digits, a point, an exponent, at most a line long:
  // strtod reads it whole, in the C locale's point (nothing sets a locale),
  // to an infinity beyond the doubles and to 0 or a subnormal below them.
  if (fast != fast_read::read) {
    char buffer[table_line_limit + 1];
    std::size_t size = std::min(text.size(), table_line_limit);
    std::memcpy(buffer, text.data(), size);
    buffer[size] = '\0';
    value = tolvamere_decimal_value(buffer);
  }
  value = negative ? -value : value;
  return true;
}

bool decimal_syntax(std::string_view text) {
  double value = 0;
  return decimal_number(text, value);
}

// A slope's unit written after its number: "dB/oct", "dB/octave", "dB", in
// any case, with or without a blank before it. Returns the field without it.
std::string_view without_slope_unit(std::string_view field) {
  for (std::string_view unit : {"db/octave", "db/oct", "db"}) {
    if (field.size() <= unit.size()) {
      continue;
    }
    std::string_view tail = field.substr(field.size() - unit.size());
    bool same = true;
    for (std::size_t i = 0; i < unit.size(); ++i) {
      char c = tail[i];
      same = same && (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == unit[i];
    }
    if (same) {
      return trimmed(field.substr(0, field.size() - unit.size()));
    }
  }
  return field;
}

bool is_slope_unit(std::string_view word) {
  for (std::string_view unit : {"db/octave", "db/oct", "db"}) {
    bool same = word.size() == unit.size();
    for (std::size_t i = 0; same && i < unit.size(); ++i) {
      char c = word[i];
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == unit[i];
    }
    if (same) {
      return true;
    }
  }
  return false;
}

// The fields of a line: the first four kept, all counted (a row has three
// at most, so the fourth only shows that there are too many).
struct line_fields {
  std::string_view field[4];
  std::size_t count = 0;
  // The count up to the last field that holds anything: a spreadsheet that
  // exports a wider range than the table ends rows with empty fields.
  std::size_t filled = 0;
  // Split at semicolons: a comma in a field is a decimal mark.
  bool decimal_commas = false;
};

void add_field(line_fields& fields, std::string_view field) {
  if (fields.count < 4) {
    fields.field[fields.count] = field;
  }
  ++fields.count;
  if (!field.empty()) {
    fields.filled = fields.count;
  }
}

// The fields of one line with its comment cut off, split at its separator
// (see separator_of); at runs of blanks a slope's unit after a blank stays
// with its number.
line_fields fields_of(std::string_view line, char separator) {
  line_fields fields;
  fields.decimal_commas = separator == ';';
  if (separator == ' ') {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && line[i] == ' ') {
        ++i;
      }
      std::size_t start = i;
      while (i < line.size() && line[i] != ' ') {
        ++i;
      }
      if (i == start) {
        continue;
      }
      std::string_view word = line.substr(start, i - start);
      if (fields.count > 0 && fields.count <= 4 && is_slope_unit(word)) {
        std::string_view& last = fields.field[fields.count - 1];
        last = line.substr(static_cast<std::size_t>(last.data() - line.data()),
                           i - static_cast<std::size_t>(last.data() - line.data()));
        continue;
      }
      add_field(fields, word);
    }
    return fields;
  }
  const char* start = line.data();
  const char* end = start + line.size();
  for (;;) {
    const auto* at = static_cast<const char*>(
        std::memchr(start, separator, static_cast<std::size_t>(end - start)));
    const char* stop = at == nullptr ? end : at;
    add_field(fields, trimmed({start, static_cast<std::size_t>(stop - start)}));
    if (at == nullptr) {
      return fields;
    }
    start = at + 1;
  }
}

// The text of a field with its decimal comma written as a point, when the
// field has one comma between digits; the field itself otherwise.
std::string with_point(std::string_view field) {
  std::size_t comma = field.find(',');
  if (comma == std::string_view::npos || field.find(',', comma + 1) != std::string_view::npos ||
      field.find('.') != std::string_view::npos) {
    return std::string(field);
  }
  std::string text(field);
  text[comma] = '.';
  return text;
}

// A comma meant as a decimal mark, "0,04" for 0.04: a line split at its
// commas leaves a field that still holds a blank or a tab, the separators
// such a table uses between its numbers. Returns the number written with the
// comma, or nothing.
std::string_view decimal_comma_in(std::string_view line, const line_fields& fields) {
  bool other_separator = false;
  for (std::size_t i = 0; i < fields.count && i < 4; ++i) {
    other_separator =
        other_separator || fields.field[i].find_first_of(" \t") != std::string_view::npos;
  }
  if (line.find(',') == std::string_view::npos || !other_separator) {
    return {};
  }
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    if (line[i] == ',' && is_digit(line[i - 1]) && is_digit(line[i + 1])) {
      std::size_t start = i - 1;
      while (start > 0 && (is_digit(line[start - 1]) || line[start - 1] == '.' ||
                           line[start - 1] == '-' || line[start - 1] == '+')) {
        --start;
      }
      std::size_t end = i + 1;
      while (end < line.size() && is_digit(line[end])) {
        ++end;
      }
      return line.substr(start, end - start);
    }
  }
  return {};
}

// A field that holds one comma, between digits, and no other separator: a
// decimal comma, or a thousands separator.
bool comma_between_digits(std::string_view field) {
  std::size_t first = field.find(',');
  if (first == std::string_view::npos || field.find(',', first + 1) != std::string_view::npos) {
    return false;
  }
  for (std::size_t i = 1; i + 1 < field.size(); ++i) {
    if (field[i] == ',' && is_digit(field[i - 1]) && is_digit(field[i + 1])) {
      return true;
    }
  }
  return false;
}

std::string comma_message(std::string_view number) {
  std::size_t comma = number.find(',');
  std::string with_a_point =
      std::string(number.substr(0, comma)) + "." + std::string(number.substr(comma + 1));
  std::string message = "decimal comma in " + quoted(number) +
                        ": this program reads a point as the decimal mark (write " + with_a_point;
  if (number.find(',', comma + 1) == std::string_view::npos && number.size() - comma == 4) {
    // "1,000" may be a thousand written with a separator.
    std::string whole =
        std::string(number.substr(0, comma)) + std::string(number.substr(comma + 1));
    message += ", or " + whole + " without the comma";
  }
  return message + ")";
}

const char* const field_names[] = {"frequency", "level", "slope"};

// Whether a field (the slope's without its unit) reads as a number: what
// tells a row from a header.
bool reads_as_number(std::string_view field, std::size_t column, bool decimal_commas) {
  if (column == 2) {
    field = without_slope_unit(field);
  }
  return decimal_commas ? decimal_syntax(with_point(field)) : decimal_syntax(field);
}

// Reads one field into value (NaN when empty); false with a message when it
// is not a number, or a frequency or level that is not positive and finite.
bool read_field(std::string_view field, std::size_t column, std::string_view line,
                const line_fields& fields, double& value, std::string& message) {
  if (field.empty()) {
    value = NAN;
    return true;
  }
  std::string_view number = column == 2 ? without_slope_unit(field) : field;
  std::string pointed;
  if (fields.decimal_commas) {
    pointed = with_point(number);
    number = pointed;
  }
  if (!decimal_number(number, value)) {
    std::string_view comma = fields.decimal_commas ? "" : decimal_comma_in(line, fields);
    if (comma.empty() && !fields.decimal_commas && comma_between_digits(field)) {
      comma = field;
    }
    // A comma is named as a decimal mark only where a point in its place
    // makes a number: "20,0.01" in one cell is a whole row, not a decimal.
    if (!comma.empty() && !decimal_syntax(with_point(comma))) {
      comma = {};
    }
    if (!comma.empty()) {
      message = comma_message(comma);
    } else {
      message = std::string(field_names[column]) + " is not a number: " + quoted(field);
    }
    return false;
  }
  if (!std::isfinite(value)) {
    message = std::string(field_names[column]) + " is out of range: " + quoted(field);
    return false;
  }
  if (column < 2 && !(value > 0)) {
    message = std::string(field_names[column]) + " must be positive: " + quoted(field);
    return false;
  }
  if (column < 2 && !std::isnormal(value)) {
    message = std::string(field_names[column]) + " is too small: " + quoted(field);
    return false;
  }
  return true;
}

// ---- Headers and kinds ------------------------------------------------------

const char* kind_words(profile_kind kind) {
  return kind == profile_kind::psd ? "a PSD (levels in G^2/Hz)" : "an SRS (levels in G)";
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Letters, digits and what continues a unit: "G^2", "G²" (any byte past
// ASCII, so that a mangled "GÂ²" is not a G standing alone either).
bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '^' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Whether `word` stands in the text as a word of its own, in any case.
bool has_word(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < word.size() && same; ++k) {
      same = lower(text[i + k]) == word[k];
    }
    if (!same) {
      continue;
    }
    bool before = i > 0 && word_char(text[i - 1]);
    bool after = i + word.size() < text.size() && word_char(text[i + word.size()]);
    if (!before && !after) {
      return true;
    }
  }
  return false;
}

bool has_text(std::string_view text, std::string_view part) {
  for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < part.size() && same; ++k) {
      same = lower(text[i + k]) == part[k];
    }
    if (same) {
      return true;
    }
  }
  return false;
}

// What a header line says of the kind: a PSD for "PSD", "ASD", "G^2/Hz",
// "G2/Hz" or "g²/Hz", an SRS for "SRS" or a "G" standing alone.
struct header_kinds {
  bool psd = false;
  bool srs = false;
};

header_kinds kinds_named(std::string_view header) {
  header_kinds named;
  named.psd = has_word(header, "psd") || has_word(header, "asd") || has_text(header, "g^2/hz") ||
              has_text(header, "g2/hz") || has_text(header, "g\xC2\xB2/hz") ||
              has_text(header, "g^2 /hz");
  named.srs = has_word(header, "srs") || has_word(header, "g");
  return named;
}

// ---- The first stage: lines -------------------------------------------------

table_reading failed(std::size_t line, std::string text) {
  table_reading reading;
  reading.error = {line, std::move(text)};
  return reading;
}

// What the line stage knows as it goes.
struct line_stage {
  table_options options;
  std::size_t line_number = 0;
  std::size_t last_line = 1;
  bool seen_row = false;
  bool seen_positive_row = false;
  // Typed cells have no header: a row of words among them is an error.
  bool header_allowed = true;
  std::optional<profile_kind> header_kind;
  bool failed = false;
  table_message error;
};

bool stop(line_stage& stage, std::string text) {
  stage.failed = true;
  stage.error = {stage.line_number, std::move(text)};
  return false;
}

// Takes one line (without its line break); counts it, checks its length and
// returns what is left of it once its byte-order mark, CR, comment and outer
// blanks are gone, or false when it holds an error, which `stage` carries.
bool prepare_line(line_stage& stage, std::string_view& line, char& separator) {
  ++stage.line_number;
  if (stage.line_number > table_row_limit) {
    return stop(stage, "more than " + std::to_string(table_row_limit) + " lines");
  }
  if (line.size() > table_line_limit) {
    return stop(stage, "line longer than " + std::to_string(table_line_limit) + " bytes");
  }
  if (stage.line_number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") {
    line.remove_prefix(3);
  }
  // A spreadsheet's "Unicode text" is UTF-16: a byte-order mark of its own,
  // or a zero byte beside each of the first characters.
  auto zero_beside = [line](std::size_t zero) {
    return line.size() >= 4 && line[zero] == '\0' && line[zero + 2] == '\0' &&
           line[1 - zero] != '\0' && line[3 - zero] != '\0';
  };
  if (stage.line_number == 1 &&
      (line.substr(0, 2) == "\xFF\xFE" || line.substr(0, 2) == "\xFE\xFF" || zero_beside(0) ||
       zero_beside(1))) {
    return stop(stage, "the text is UTF-16: save it as UTF-8 text or CSV");
  }
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  // Fields are split at semicolons if the line has any, else at commas if
  // it has any, else at tabs if it has any, else at runs of blanks.
  line = line.substr(0, line.find('#'));
  auto holds = [line](char c) { return std::memchr(line.data(), c, line.size()) != nullptr; };
  separator = holds(';') ? ';' : holds(',') ? ',' : holds('\t') ? '\t' : ' ';
  // In a line split at tabs a leading tab is an empty first cell (",0.16,+6"
  // as a spreadsheet writes it), not indentation: only spaces go from its
  // start.
  if (separator == '\t') {
    while (!line.empty() && is_blank(line.back())) {
      line.remove_suffix(1);
    }
    while (!line.empty() && line.front() == ' ') {
      line.remove_prefix(1);
    }
  } else {
    line = trimmed(line);
  }
  return true;
}

// The bytes of a line that holds numbers and commas alone.
constexpr struct plain_bytes {
  bool member[256] = {};
  constexpr plain_bytes() {
    for (char c : std::string_view("0123456789.eE+-,")) {
      member[static_cast<unsigned char>(c)] = true;
    }
  }
} plain;

// Splits a line of plain bytes at its commas in one pass, as prepare_line
// and fields_of would; returns false, having done nothing, for any other
// line.
bool split_plain(std::string_view line, line_fields& fields) {
  const char* start = line.data();
  const char* end = start + line.size();
  std::size_t count = 0;
  for (const char* p = start; p < end; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (!plain.member[c]) {
      fields.count = 0;
      return false;
    }
    if (c == ',') {
      if (count < 4) {
        fields.field[count] = {start, static_cast<std::size_t>(p - start)};
      }
      ++count;
      fields.filled = p > start ? count : fields.filled;
      start = p + 1;
    }
  }
  if (count < 4) {
    fields.field[count] = {start, static_cast<std::size_t>(end - start)};
  }
  fields.count = count + 1;
  fields.filled = end > start ? fields.count : fields.filled;
  return true;
}

// Most lines of a big table are numbers and commas alone ("20,0.01",
// "80,0.04,+3"): nothing to trim, no comment, no other separator. Splits such
// a line and counts it; returns false, having done nothing, for any other
// line (the first line too, which may begin with a byte-order mark).
bool plain_fields(line_stage& stage, std::string_view line, line_fields& fields) {
  if (line.empty() || line.size() > table_line_limit || stage.line_number == 0 ||
      stage.line_number >= table_row_limit || !split_plain(line, fields)) {
    return false;
  }
  ++stage.line_number;
  return true;
}

// Whether a frequency field reads as exactly 0.
bool zero_frequency(std::string_view field, bool decimal_commas) {
  double value = 1;
  if (!decimal_commas) {
    return decimal_number(field, value) && value == 0 &&
           field.find_first_of("123456789") == std::string_view::npos;
  }
  std::string text = with_point(field);
  return decimal_number(text, value) && value == 0 &&
         text.find_first_of("123456789") == std::string::npos;
}

// Takes a prepared line and its fields; returns false when they hold an
// error, which `stage` then carries. Calls `take(row, fields)` for a row; a
// row at 0 Hz before the first positive frequency is taken with frequency 0
// and nothing else read.
template <typename take_row>
bool read_fields(line_stage& stage, std::string_view line, const line_fields& fields,
                 take_row take) {
  bool all_empty = true;
  bool any_number = false;
  for (std::size_t column = 0; column < fields.count && column < 4; ++column) {
    all_empty = all_empty && fields.field[column].empty();
    // Only a line that may be the header needs to know.
    any_number = any_number || (stage.header_allowed &&
                                reads_as_number(fields.field[column], column < 3 ? column : 0,
                                                fields.decimal_commas));
  }
  // A blank line, or a spreadsheet's empty row ",,": nothing typed.
  if (all_empty) {
    return true;
  }
  stage.last_line = stage.line_number;
  if (!any_number && stage.header_allowed) {
    stage.header_allowed = false;
    header_kinds named = kinds_named(line);
    if (named.psd && named.srs) {
      return stop(stage, "the header names both a PSD and an SRS: say which the levels are");
    }
    if (named.psd || named.srs) {
      stage.header_kind = named.psd ? profile_kind::psd : profile_kind::srs;
      if (stage.options.kind && *stage.options.kind != *stage.header_kind) {
        return stop(stage, "the header names " + std::string(kind_words(*stage.header_kind)) +
                               ", but " + stage.options.stated_by + " says " +
                               kind_words(*stage.options.kind) + ": they must agree");
      }
    }
    return true;
  }
  stage.header_allowed = false;
  if (fields.filled > 3) {
    return stop(stage, "more than three fields: frequency, level and slope expected");
  }
  typed_row row{NAN, NAN, NAN, static_cast<std::uint32_t>(stage.line_number), false, false};
  if (!stage.seen_positive_row && zero_frequency(fields.field[0], fields.decimal_commas)) {
    row.frequency = 0;
    stage.seen_row = true;
    take(row, fields);
    return true;
  }
  double* values[] = {&row.frequency, &row.level, &row.db_per_octave};
  std::string message;
  for (std::size_t column = 0; column < fields.filled; ++column) {
    // A frequency or level that reads as a positive normal number is all a
    // long table holds; anything else takes the way that names what is wrong.
    double& value = *values[column];
    if (column < 2 && !fields.decimal_commas && !fields.field[column].empty() &&
        decimal_number(fields.field[column], value) && value > 0 && std::isnormal(value) &&
        value < HUGE_VAL) {
      continue;
    }
    if (!read_field(fields.field[column], column, line, fields, value, message)) {
      return stop(stage, message);
    }
  }
  row.frequency_typed = !std::isnan(row.frequency);
  row.level_typed = !std::isnan(row.level);
  stage.seen_row = true;
  stage.seen_positive_row = true;
  take(row, fields);
  return true;
}

template <typename take_row>
bool read_line(line_stage& stage, std::string_view line, take_row take) {
  line_fields fields;
  if (plain_fields(stage, line, fields)) {
    return read_fields(stage, line, fields, take);
  }
  char separator = ' ';
  if (!prepare_line(stage, line, separator)) {
    return false;
  }
  if (line.empty()) {
    return true;
  }
  return read_fields(stage, line, fields_of(line, separator), take);
}

profile_kind kind_read(const line_stage& stage) {
  return stage.options.kind ? *stage.options.kind : stage.header_kind.value_or(profile_kind::psd);
}

// ---- The second stage: rows -------------------------------------------------

bool known(double value) { return !std::isnan(value); }

// What resolving the rows found out about one of them that is wrong.
struct resolve_error {
  bool failed = false;
  std::size_t row = 0;
  std::string text;
};

// The rows being read, held in the reading's own two arrays: each row's
// breakpoint (NaN where open) and what was typed of it. A million rows are
// written once, where they stay.
struct held_rows {
  std::vector<spectrum_point> points;
  std::vector<table_row> rows;
  std::size_t size() const { return points.size(); }
};

// One held row's values, by reference.
struct row_view {
  double& frequency;
  double& level;
  const double& db_per_octave;
  std::size_t line;
};

row_view view(held_rows& held, std::size_t i) {
  return {held.points[i].frequency, held.points[i].amplitude, held.rows[i].typed_db_per_octave,
          held.rows[i].line};
}

// Fills in what the slope on row i (tying rows i - 1 and i) determines of
// the two rows, and for a corner open in both frequency and level, of row i
// from the next row too: ln a_i - ln a_(i-1) = n (ln f_i - ln f_(i-1)), with
// n = s / (dB per unit slope), for a row i whose slope is typed. Sets
// progress when it found a value.
resolve_error resolve_segment(held_rows& rows, std::size_t i, double unit_db, bool& progress) {
  row_view p = view(rows, i - 1);
  row_view q = view(rows, i);
  double n = q.db_per_octave / unit_db;
  bool p_known = known(p.frequency) && known(p.level);
  bool q_known = known(q.frequency) && known(q.level);
  if (p_known == q_known) {
    // Both resolved, or neither yet: another pass, or nothing to find.
    return {};
  }
  if (p_known && known(q.frequency)) {
    q.level = p.level * std::exp(n * log_ratio(q.frequency, p.frequency));
  } else if (p_known && known(q.level)) {
    if (n == 0) {
      // A flat run at the same level says nothing of where it ends.
      if (q.level == p.level) {
        return {};
      }
      return {true, i,
              "a flat slope from " + four_digits(p.frequency) + " Hz never reaches the level " +
                  four_digits(q.level)};
    }
    q.frequency = p.frequency * std::exp(log_ratio(q.level, p.level) / n);
  } else if (q_known && known(p.frequency)) {
    p.level = q.level * std::exp(-n * log_ratio(q.frequency, p.frequency));
  } else if (q_known && known(p.level)) {
    if (n == 0) {
      if (q.level == p.level) {
        return {};
      }
      return {true, i - 1,
              "a flat slope into " + four_digits(q.frequency) + " Hz never reaches the level " +
                  four_digits(p.level)};
    }
    p.frequency = q.frequency * std::exp(-log_ratio(q.level, p.level) / n);
  } else if (p_known && i + 1 < rows.size()) {
    // Frequency and level both open: the corner where the slope from the
    // previous breakpoint meets the slope into the next one.
    row_view r = view(rows, i + 1);
    if (!known(r.frequency) || !known(r.level) || !known(r.db_per_octave)) {
      return {};
    }
    double n_next = r.db_per_octave / unit_db;
    spectrum_point from{p.frequency, p.level};
    spectrum_point to{r.frequency, r.level};
    log_line rising{from, {2 * from.frequency, from.amplitude * std::exp2(n)}};
    log_line falling{to, {2 * to.frequency, to.amplitude * std::exp2(n_next)}};
    intersection_result corner = intersect_log_lines(rising, falling);
    if (corner.parallel) {
      return {true, i, "the slopes before and after this corner are parallel: they never meet"};
    }
    if (!(p.frequency < corner.fn && corner.fn < r.frequency)) {
      return {true, i,
              "the slopes before and after this corner meet at " + four_digits(corner.fn) +
                  " Hz, outside " + four_digits(p.frequency) + " to " + four_digits(r.frequency) +
                  " Hz"};
    }
    q.frequency = corner.fn;
    q.level = corner.amplitude;
  } else {
    return {};
  }
  // A slope steep enough takes a worked-out value beyond the doubles; it
  // must stop here, not flow on as an infinity or a NaN that leaves the row
  // open.
  for (std::size_t k : {i - 1, i}) {
    for (double value : {rows.points[k].frequency, rows.points[k].amplitude}) {
      if (known(value) && !(value > 0 && std::isnormal(value) && value < HUGE_VAL)) {
        return {true, k, "the slopes take this breakpoint beyond the range of numbers"};
      }
    }
  }
  progress = true;
  return {};
}

// Fills in the open fields of all rows until nothing more can be found. A
// sweep up the table carries values forward, one down carries them back, so
// a chain of open rows of any length takes one pair of sweeps.
resolve_error resolve(held_rows& rows, double unit_db) {
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      // Only a typed slope ties a row to the one before it.
      if (!known(rows.rows[i].typed_db_per_octave)) {
        continue;
      }
      resolve_error problem = resolve_segment(rows, i, unit_db, progress);
      if (problem.failed) {
        return problem;
      }
    }
    for (std::size_t i = rows.size() - 1; i >= 1; --i) {
      if (!known(rows.rows[i].typed_db_per_octave)) {
        continue;
      }
      resolve_error problem = resolve_segment(rows, i, unit_db, progress);
      if (problem.failed) {
        return problem;
      }
    }
  }
  return {};
}

// Where a row's frequency stands against the rows before it: rising, or the
// second row of a vertical step, which needs rows on both sides; anything
// else is an error.
std::string order_error(const std::vector<spectrum_point>& rows, std::size_t i) {
  const spectrum_point& row = rows[i];
  const spectrum_point& previous = rows[i - 1];
  if (previous.frequency < row.frequency) {
    return {};
  }
  if (previous.frequency == row.frequency) {
    if (i >= 2 && rows[i - 2].frequency == row.frequency) {
      return "a third row at " + four_digits(row.frequency) +
             " Hz: a vertical step has two rows, one for each level";
    }
    if (i == 1) {
      return "the band begins with two rows at " + four_digits(row.frequency) +
             " Hz: a vertical step needs a row below it";
    }
    if (i + 1 == rows.size()) {
      return "the band ends with two rows at " + four_digits(row.frequency) +
             " Hz: a vertical step needs a row above it";
    }
    return {};
  }
  return "frequency " + four_digits(row.frequency) +
         " Hz does not increase on the previous row's " + four_digits(previous.frequency) + " Hz";
}

// The slope warnings of the resolved rows: a stated slope that misses the
// levels it joins by more than 0.1 dB is named; the levels are kept.
void add_slope_warnings(held_rows& rows, profile_kind kind, std::vector<table_message>& warnings) {
  double unit_db = decibels_per_unit_slope(kind);
  double per_decade = kind == profile_kind::psd ? 10 : 20;
  if (known(rows.rows.front().typed_db_per_octave)) {
    warnings.push_back(
        {rows.rows.front().line, "no segment ends at the first breakpoint: its slope is ignored"});
  }
  for (std::size_t i = 1; i < rows.size(); ++i) {
    row_view p = view(rows, i - 1);
    row_view q = view(rows, i);
    if (!known(q.db_per_octave)) {
      continue;
    }
    if (p.frequency == q.frequency) {
      warnings.push_back({q.line, "a vertical step has no slope: its slope is ignored"});
      continue;
    }
    double n = q.db_per_octave / unit_db;
    double implied = log_ratio(q.level, p.level) / log_ratio(q.frequency, p.frequency);
    double miss_db = per_decade *
                     (log_ratio(q.level, p.level) - n * log_ratio(q.frequency, p.frequency)) /
                     std::log(10.0);
    if (!(std::fabs(miss_db) > 0.1)) {
      continue;
    }
    std::string meets =
        n == 0 ? "never reaches " + four_digits(q.level)
               : "reaches " + four_digits(q.level) + " at " +
                     four_digits(p.frequency * std::exp(log_ratio(q.level, p.level) / n)) +
                     " Hz, not " + four_digits(q.frequency) + " Hz";
    std::string warning = slope_text(q.db_per_octave);
    warning += " dB/octave from ";
    warning += four_digits(p.frequency);
    warning += " Hz ";
    warning += meets;
    warning += "; the levels imply ";
    warning += slope_text(implied * unit_db);
    warning += " dB/octave and are kept";
    warnings.push_back({q.line, warning});
  }
}

// Takes the rows the line stage kept (rows at 0 Hz already left out) and
// the kind; resolves them into the reading.
table_reading resolved_reading(held_rows rows, profile_kind kind, std::size_t last_line,
                               std::vector<table_message> warnings) {
  if (rows.size() < 2) {
    return failed(rows.size() == 0 ? last_line : rows.rows.front().line,
                  "fewer than two breakpoints: a profile needs at least two");
  }
  resolve_error problem = resolve(rows, decibels_per_unit_slope(kind));
  if (problem.failed) {
    return failed(rows.rows[problem.row].line, problem.text);
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const spectrum_point& row = rows.points[i];
    std::size_t line = rows.rows[i].line;
    if (!known(row.frequency)) {
      return failed(line,
                    "the frequency of this row is not determined: give it, or a level "
                    "and a slope from a neighbouring breakpoint");
    }
    if (!known(row.amplitude)) {
      return failed(line, "the level at " + four_digits(row.frequency) +
                              " Hz is not determined: give it, or a slope to or from a "
                              "neighbouring breakpoint");
    }
    if (!(row.frequency > 0 && std::isnormal(row.frequency) && row.frequency < HUGE_VAL &&
          row.amplitude > 0 && std::isnormal(row.amplitude) && row.amplitude < HUGE_VAL)) {
      return failed(line, "the slopes take this breakpoint off the range of numbers");
    }
    if (i > 0) {
      std::string wrong = order_error(rows.points, i);
      if (!wrong.empty()) {
        return failed(line, wrong);
      }
    }
  }
  // Now the breakpoints rise in frequency, steps aside.
  table_reading reading;
  reading.warnings = std::move(warnings);
  add_slope_warnings(rows, kind, reading.warnings);
  reading.resolved.breakpoints = std::move(rows.points);
  reading.rows = std::move(rows.rows);
  reading.ok = true;
  reading.resolved.kind = kind;
  return reading;
}

// Rows at 0 Hz before the first positive frequency, as a measured spectrum's
// first bin: left out, counted, and named in one warning.
struct zero_rows {
  std::size_t count = 0;
  std::size_t first_line = 0;
};

std::vector<table_message> zero_warning(const zero_rows& zeros) {
  if (zeros.count == 0) {
    return {};
  }
  std::string count = std::to_string(zeros.count);
  return {{zeros.first_line, count + (zeros.count == 1 ? " row" : " rows") +
                                 " at 0 Hz before the first positive frequency left out: a "
                                 "profile lies on log axes, where 0 Hz is not"}};
}

// The rows one job read off its piece of a table: the lines from the piece's
// start up to the first that is not a plain row, which the reader takes
// with the rest of the piece. A row's line counts from 0 at the piece's
// start.
struct plain_run {
  std::vector<typed_row> rows;
  std::size_t bytes = 0;
};

// Everything reading a table carries from line to line.
struct table_reader {
  line_stage stage;
  held_rows rows;
  zero_rows zeros;
  // What the jobs read, kept from piece to piece: each job's room is made
  // once, in its own thread's memory.
  std::vector<plain_run> runs;
};

// Keeps a row, or counts it when it is at 0 Hz.
void keep_row(table_reader& reader, const typed_row& row) {
  if (row.frequency == 0) {
    if (reader.zeros.count++ == 0) {
      reader.zeros.first_line = row.line;
    }
    return;
  }
  reader.rows.points.push_back({row.frequency, row.level});
  reader.rows.rows.push_back({row.line, row.frequency_typed, row.level_typed, row.db_per_octave});
}

bool feed_line(table_reader& reader, std::string_view line) {
  return read_line(reader.stage, line,
                   [&reader](const typed_row& row, const line_fields&) { keep_row(reader, row); });
}

// ---- Plain rows on several jobs --------------------------------------------

// Reads one field of a plain row as read_fields does once the header and the
// first positive row are behind: NaN when empty. False for anything but a
// number taken at once: an error, or a case the reader words itself.
bool plain_value(std::string_view field, std::size_t column, double& value) {
  if (field.empty()) {
    value = NAN;
    return true;
  }
  if (!decimal_number(field, value)) {
    return false;
  }
  return column == 2 ? std::isfinite(value) : value > 0 && std::isnormal(value);
}

// Reads a line as a row if it is plain bytes (and perhaps a CR) that make
// one, as read_line would once the header and the first positive row are
// behind; false otherwise, for the reader to take the line itself.
bool plain_row(std::string_view line, typed_row& row) {
  if (line.size() > table_line_limit) {
    return false;
  }
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  line_fields fields;
  // A line of empty fields is blank, and one of more than three an error.
  if (line.empty() || !split_plain(line, fields) || fields.filled == 0 || fields.filled > 3) {
    return false;
  }
  row = {NAN, NAN, NAN, 0, false, false};
  double* values[] = {&row.frequency, &row.level, &row.db_per_octave};
  for (std::size_t column = 0; column < fields.filled; ++column) {
    if (!plain_value(fields.field[column], column, *values[column])) {
      return false;
    }
  }
  row.frequency_typed = !std::isnan(row.frequency);
  row.level_typed = !std::isnan(row.level);
  return true;
}

void read_plain_run(std::string_view piece, plain_run& run) {
  // Worked on here, not in `run`: the runs of the jobs beside this one
  // share its cache lines, and every row kept would make them stall.
  std::vector<typed_row> rows = std::move(run.rows);
  rows.clear();
  std::size_t bytes = 0;
  while (bytes < piece.size()) {
    std::string_view rest = piece.substr(bytes);
    std::size_t end = rest.find('\n');
    typed_row row;
    if (!plain_row(rest.substr(0, end), row)) {
      break;
    }
    row.line = static_cast<std::uint32_t>(rows.size());
    rows.push_back(row);
    bytes += end == std::string_view::npos ? rest.size() : end + 1;
  }
  run.rows = std::move(rows);
  run.bytes = bytes;
}

// Keeps a run's rows after the lines read so far, as feed_line would have
// kept them one by one; false, having kept none, when they would pass the
// row limit, which the reader then words itself.
bool keep_run(table_reader& reader, const plain_run& run) {
  line_stage& stage = reader.stage;
  if (run.rows.empty()) {
    return true;
  }
  if (stage.line_number + run.rows.size() >= table_row_limit) {
    return false;
  }
  for (typed_row row : run.rows) {
    row.line += static_cast<std::uint32_t>(stage.line_number + 1);
    keep_row(reader, row);
  }
  stage.line_number += run.rows.size();
  stage.last_line = stage.line_number;
  return true;
}

// Feeds lines one by one; false at the first error.
bool feed_each_line(table_reader& reader, std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!feed_line(reader, line)) {
      return false;
    }
  }
  return true;
}

// Feeds whole lines (the last perhaps without its line end). Once the header
// and the first positive row are behind, no later line depends on the lines
// before it but for its number, so long stretches are cut into pieces whose
// plain rows the caller's jobs read at once; the pieces are then kept in
// order, and whatever line of a piece is not a plain row is fed, with the
// rest of its piece, one line at a time. False at the first error.
bool feed_lines(table_reader& reader, std::string_view text) {
  constexpr std::size_t piece_bytes = 1 << 17;
  constexpr std::size_t pieces_at_once = 8;
  std::vector<std::string_view> pieces;
  std::vector<plain_run>& runs = reader.runs;
  runs.resize(pieces_at_once);
  while (!text.empty()) {
    const line_stage& stage = reader.stage;
    if (!stage.options.jobs || stage.header_allowed || !stage.seen_positive_row ||
        text.size() < 2 * piece_bytes) {
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      if (!feed_line(reader, line)) {
        return false;
      }
      continue;
    }
    pieces.clear();
    while (!text.empty() && pieces.size() < pieces_at_once) {
      std::size_t cut =
          text.size() <= 2 * piece_bytes ? std::string_view::npos : text.find('\n', piece_bytes);
      std::size_t size = cut == std::string_view::npos ? text.size() : cut + 1;
      pieces.push_back(text.substr(0, size));
      text.remove_prefix(size);
    }
    stage.options.jobs(pieces.size(),
                       [&pieces, &runs](std::size_t i) { read_plain_run(pieces[i], runs[i]); });
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      std::size_t kept = keep_run(reader, runs[i]) ? runs[i].bytes : 0;
      if (!feed_each_line(reader, pieces[i].substr(kept))) {
        return false;
      }
    }
  }
  return true;
}

// Reads a table from a source in blocks of whole lines, for feed_lines.
void read_blocks(table_reader& reader, text_source source) {
  constexpr std::size_t block_bytes = 1 << 20;
  std::string block(block_bytes, '\0');
  std::size_t held = 0;
  std::size_t fed = 0;
  for (;;) {
    std::size_t count = source.read(source.context, block.data() + held, block_bytes - held);
    held += count;
    std::string_view text(block.data(), held);
    if (count == 0) {
      feed_lines(reader, text);
      return;
    }
    std::size_t last = text.rfind('\n');
    if (last == std::string_view::npos) {
      // A full block without a line end holds a line too long, which fails.
      if (held == block_bytes) {
        feed_line(reader, text);
        return;
      }
      continue;
    }
    if (!feed_lines(reader, text.substr(0, last + 1))) {
      return;
    }
    // Room for the rows the rest of a text of known size holds at the
    // first block's bytes a row, and a little over.
    std::vector<spectrum_point>& points = reader.rows.points;
    if (fed == 0 && source.size > last + 1 && !points.empty()) {
      double per_byte = static_cast<double>(points.size()) / static_cast<double>(last + 1);
      double expected = 1.05 * per_byte * static_cast<double>(source.size) + 16;
      auto room = static_cast<std::size_t>(std::min(expected, double(table_row_limit)));
      points.reserve(room);
      reader.rows.rows.reserve(room);
    }
    fed += last + 1;
    held -= last + 1;
    std::memmove(block.data(), block.data() + last + 1, held);
  }
}

table_reading finish(table_reader& reader) {
  if (reader.stage.failed) {
    return failed(reader.stage.error.line, reader.stage.error.text);
  }
  table_reading reading = resolved_reading(std::move(reader.rows), kind_read(reader.stage),
                                           reader.stage.last_line, zero_warning(reader.zeros));
  reading.kind_from_header = reader.stage.header_kind.has_value();
  return reading;
}

}  // namespace

text_source stream_text(stream_reading& reading, std::size_t size) {
  auto read = [](void* context, char* buffer, std::size_t wanted) {
    auto* from = static_cast<stream_reading*>(context);
    std::size_t count = std::fread(buffer, 1, wanted, from->stream);
    if (count == 0 && std::ferror(from->stream) != 0) {
      from->error = errno;
    }
    return count;
  };
  return {read, &reading, size};
}

std::optional<double> read_number(std::string_view text) {
  double value = 0;
  if (text.size() > table_line_limit || !decimal_number(text, value)) {
    return std::nullopt;
  }
  return value;
}

std::size_t number_length(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  } else if (text.substr(0, 3) == "\xE2\x88\x92") {
    i = 3;
  }
  std::size_t digits = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i) {
      ++digits;
    }
  }
  if (digits == 0) {
    return 0;
  }
  // An exponent only where digits follow its e: "2em" is 2 and a unit.
  std::size_t exponent = i + 1;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) {
      ++exponent;
    }
    if (exponent < text.size() && is_digit(text[exponent])) {
      for (i = exponent; i < text.size() && is_digit(text[i]); ++i) {
      }
    }
  }
  return i;
}

table_reading read_profile_table(std::string_view text, const table_options& options) {
  table_reader reader;
  reader.stage.options = options;
  // Room for a row a line, the lines counted at memchr's speed: growing a
  // vector of a million rows would touch its memory twice over. A row takes
  // four bytes at least ("1,1\n"), which bounds the room a text of blank
  // lines asks for.
  std::size_t lines = 1;
  const char* text_end = text.data() + text.size();
  for (const char* p = text.data(); p < text_end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(text_end - p)));
    if (p == nullptr) {
      break;
    }
    ++lines;
  }
  reader.rows.points.reserve(std::min(lines, text.size() / 4 + 1));
  reader.rows.rows.reserve(reader.rows.points.capacity());
  feed_lines(reader, text);
  return finish(reader);
}

table_reading read_profile_table(std::string_view text, profile_kind kind) {
  table_options options;
  options.kind = kind;
  return read_profile_table(text, options);
}

table_reading read_profile_table(text_source source, const table_options& options) {
  table_reader reader;
  reader.stage.options = options;
  if (options.jobs) {
    read_blocks(reader, source);
    return finish(reader);
  }
  // The part of a line that a piece ended inside of.
  std::string partial;
  char buffer[1 << 16];
  bool reading = true;
  while (reading) {
    std::size_t count = source.read(source.context, buffer, sizeof buffer);
    if (count == 0) {
      if (!partial.empty()) {
        feed_line(reader, partial);
      }
      break;
    }
    std::string_view piece(buffer, count);
    while (!piece.empty()) {
      std::size_t end = piece.find('\n');
      if (end == std::string_view::npos) {
        partial.append(piece);
        // A line already too long fails now, whatever follows.
        if (partial.size() > table_line_limit + 1) {
          feed_line(reader, partial);
          reading = false;
        }
        break;
      }
      bool fed = true;
      if (partial.empty()) {
        fed = feed_line(reader, piece.substr(0, end));
      } else {
        partial.append(piece.substr(0, end));
        fed = feed_line(reader, partial);
        partial.clear();
      }
      piece.remove_prefix(end + 1);
      if (!fed) {
        reading = false;
        break;
      }
    }
  }
  return finish(reader);
}

table_split split_profile_table(std::string_view text, const table_options& options) {
  table_split split;
  line_stage stage;
  stage.options = options;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    bool fine = read_line(stage, line, [&split, &stage](const typed_row&, const line_fields& f) {
      table_cells cells;
      cells.line = stage.line_number;
      for (std::size_t column = 0; column < f.count && column < 3; ++column) {
        cells.field[column] =
            f.decimal_commas ? with_point(f.field[column]) : std::string(f.field[column]);
      }
      split.rows.push_back(std::move(cells));
    });
    if (!fine) {
      break;
    }
  }
  split.header_kind = stage.header_kind;
  split.kind = kind_read(stage);
  if (stage.failed) {
    split.error = stage.error;
    return split;
  }
  split.ok = true;
  return split;
}

table_reading read_profile_cells(const std::vector<table_cells>& rows,
                                 const table_options& options) {
  table_reader reader;
  reader.stage.options = options;
  reader.stage.header_allowed = false;
  for (const table_cells& cells : rows) {
    // Each cell is one field, and a comma in one is a comma.
    line_fields fields;
    for (const std::string& cell : cells.field) {
      add_field(fields, trimmed(cell));
    }
    reader.stage.line_number = cells.line;
    bool fine =
        read_fields(reader.stage, {}, fields,
                    [&reader](const typed_row& row, const line_fields&) { keep_row(reader, row); });
    if (!fine) {
      break;
    }
  }
  return finish(reader);
}

}  // namespace tolvamere
