// The profile table reader: rows of frequency, level and the slope of the
// segment that ends at the row, any of them open, resolved from the
// neighbours into breakpoints.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "profile_internal.h"
#include "tolvamere/profile.h"

namespace tolvamere {
namespace {

// One row; NaN marks a field that is empty and not yet worked out.
struct typed_row {
  std::size_t line;
  double frequency;
  double level;
  double db_per_octave;
  bool frequency_typed;
  bool level_typed;
};

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// A slope in decibels per octave, with its sign written as a table writes it.
std::string slope_text(double db_per_octave) {
  char text[32];
  std::snprintf(text, sizeof text, db_per_octave == 0 ? "%.4g" : "%+.4g", db_per_octave);
  return text;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the text is a decimal number as people write them: a sign, digits
// with at most one point, an exponent. strtod would also take "inf", "nan"
// and hexadecimal, which no table means.
bool decimal_syntax(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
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

// The value of a field that decimal_syntax accepted, rounded as strtod
// rounds (the C locale's point is the decimal mark: nothing sets a locale).
double decimal_value(std::string_view text) {
  char buffer[table_line_limit + 1];
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return std::strtod(buffer, nullptr);
}

// The fields of a line: the first four kept, all counted (a row has three
// at most, so the fourth only shows that there are too many).
struct line_fields {
  std::string_view field[4];
  std::size_t count = 0;
};

void add_field(line_fields& fields, std::string_view field) {
  if (fields.count < 4) {
    fields.field[fields.count] = field;
  }
  ++fields.count;
}

// The fields of one line with its comment cut off: split at commas if it has
// any, else at tabs if it has any, else at runs of blanks.
line_fields fields_of(std::string_view line) {
  line_fields fields;
  char separator = line.find(',') != std::string_view::npos    ? ','
                   : line.find('\t') != std::string_view::npos ? '\t'
                                                               : ' ';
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
      if (i > start) {
        add_field(fields, line.substr(start, i - start));
      }
    }
    return fields;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t end = line.find(separator, start);
    add_field(fields,
              trimmed(line.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) {
      return fields;
    }
    start = end + 1;
  }
}

// A comma meant as a decimal mark, "0,04" for 0.04: a line split at its
// commas leaves a field that still holds a blank, a tab or a semicolon, the
// separators such a table uses between its numbers. Returns the number
// written with the comma, or nothing.
std::string_view decimal_comma_in(std::string_view line) {
  bool other_separator = false;
  line_fields fields = fields_of(line);
  for (std::size_t i = 0; i < fields.count && i < 4; ++i) {
    other_separator =
        other_separator || fields.field[i].find_first_of(" \t;") != std::string_view::npos;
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

const char* const field_names[] = {"frequency", "level", "slope"};

// Reads one field into value (NaN when empty); false with a message when it
// is not a number, or a frequency or level that is not positive and finite.
bool read_field(std::string_view field, std::size_t column, std::string_view line, double& value,
                std::string& message) {
  if (field.empty()) {
    value = NAN;
    return true;
  }
  if (!decimal_syntax(field)) {
    std::string_view comma = decimal_comma_in(line);
    if (!comma.empty()) {
      message = "decimal comma in \"" + std::string(comma) +
                "\": this program reads a point as the decimal mark (write " +
                std::string(comma.substr(0, comma.find(','))) + "." +
                std::string(comma.substr(comma.find(',') + 1)) + ")";
    } else {
      message =
          std::string(field_names[column]) + " is not a number: \"" + std::string(field) + "\"";
    }
    return false;
  }
  value = decimal_value(field);
  if (!std::isfinite(value)) {
    message = std::string(field_names[column]) + " is out of range: \"" + std::string(field) + "\"";
    return false;
  }
  if (column < 2 && !(value > 0)) {
    message =
        std::string(field_names[column]) + " must be positive: \"" + std::string(field) + "\"";
    return false;
  }
  if (column < 2 && !std::isnormal(value)) {
    message = std::string(field_names[column]) + " is too small: \"" + std::string(field) + "\"";
    return false;
  }
  return true;
}

bool header_like(std::string_view field) {
  return !field.empty() && !is_digit(field.front()) && field.front() != '+' &&
         field.front() != '-' && field.front() != '.';
}

table_reading failed(std::size_t line, std::string text) {
  table_reading reading;
  reading.error = {line, std::move(text)};
  return reading;
}

// The rows of the text, or the first error.
table_reading split_rows(std::string_view text, std::vector<typed_row>& rows,
                         std::size_t& last_line) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  std::size_t line_number = 0;
  bool header_allowed = true;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    if (line_number > table_row_limit) {
      return failed(line_number, "more than " + std::to_string(table_row_limit) + " lines");
    }
    if (line.size() > table_line_limit) {
      return failed(line_number, "line longer than " + std::to_string(table_line_limit) + " bytes");
    }
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    line = line.substr(0, line.find('#'));
    // In a line split at tabs a leading tab is an empty first cell (",0.16,+6"
    // as a spreadsheet writes it), not indentation: only spaces go from its
    // start.
    if (line.find('\t') != std::string_view::npos && line.find(',') == std::string_view::npos) {
      while (!line.empty() && is_blank(line.back())) {
        line.remove_suffix(1);
      }
      while (!line.empty() && line.front() == ' ') {
        line.remove_prefix(1);
      }
    } else {
      line = trimmed(line);
    }
    if (line.empty()) {
      continue;
    }
    last_line = line_number;
    line_fields fields = fields_of(line);
    if (header_allowed && header_like(fields.field[0]) && !decimal_syntax(fields.field[0])) {
      header_allowed = false;
      continue;
    }
    header_allowed = false;
    if (fields.count > 3) {
      return failed(line_number, "more than three fields: frequency, level and slope expected");
    }
    typed_row row{line_number, NAN, NAN, NAN, false, false};
    double* values[] = {&row.frequency, &row.level, &row.db_per_octave};
    for (std::size_t column = 0; column < fields.count; ++column) {
      std::string message;
      if (!read_field(fields.field[column], column, line, *values[column], message)) {
        return failed(line_number, message);
      }
    }
    row.frequency_typed = !std::isnan(row.frequency);
    row.level_typed = !std::isnan(row.level);
    rows.push_back(row);
  }
  table_reading reading;
  reading.ok = true;
  return reading;
}

bool known(double value) { return !std::isnan(value); }

// What resolving the rows found out about one of them that is wrong.
struct resolve_error {
  bool failed = false;
  std::size_t row = 0;
  std::string text;
};

// Fills in what the slope on row i (tying rows i - 1 and i) determines of
// the two rows, and for a corner open in both frequency and level, of row i
// from the next row too: ln a_i - ln a_(i-1) = n (ln f_i - ln f_(i-1)), with
// n = s / (dB per unit slope). Sets progress when it found a value.
resolve_error resolve_segment(std::vector<typed_row>& rows, std::size_t i, double unit_db,
                              bool& progress) {
  typed_row& p = rows[i - 1];
  typed_row& q = rows[i];
  if (!known(q.db_per_octave)) {
    return {};
  }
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
      return {true, i,
              "a flat slope from " + number_text(p.frequency) + " Hz never reaches the level " +
                  number_text(q.level)};
    }
    q.frequency = p.frequency * std::exp(log_ratio(q.level, p.level) / n);
  } else if (q_known && known(p.frequency)) {
    p.level = q.level * std::exp(-n * log_ratio(q.frequency, p.frequency));
  } else if (q_known && known(p.level)) {
    if (n == 0) {
      return {true, i - 1,
              "a flat slope into " + number_text(q.frequency) + " Hz never reaches the level " +
                  number_text(p.level)};
    }
    p.frequency = q.frequency * std::exp(-log_ratio(q.level, p.level) / n);
  } else if (p_known && i + 1 < rows.size()) {
    // Frequency and level both open: the corner where the slope from the
    // previous breakpoint meets the slope into the next one.
    const typed_row& r = rows[i + 1];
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
              "the slopes before and after this corner meet at " + number_text(corner.fn) +
                  " Hz, outside " + number_text(p.frequency) + " to " + number_text(r.frequency) +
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
  for (const typed_row* row : {&p, &q}) {
    for (double value : {row->frequency, row->level}) {
      if (known(value) && !(value > 0 && std::isnormal(value) && value < HUGE_VAL)) {
        return {true, row == &p ? i - 1 : i,
                "the slopes take this breakpoint beyond the range of numbers"};
      }
    }
  }
  progress = true;
  return {};
}

// Fills in the open fields of all rows until nothing more can be found. A
// sweep up the table carries values forward, one down carries them back, so
// a chain of open rows of any length takes one pair of sweeps.
resolve_error resolve(std::vector<typed_row>& rows, double unit_db) {
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      resolve_error problem = resolve_segment(rows, i, unit_db, progress);
      if (problem.failed) {
        return problem;
      }
    }
    for (std::size_t i = rows.size() - 1; i >= 1; --i) {
      resolve_error problem = resolve_segment(rows, i, unit_db, progress);
      if (problem.failed) {
        return problem;
      }
    }
  }
  return {};
}

}  // namespace

table_reading read_profile_table(std::string_view text, profile_kind kind) {
  std::vector<typed_row> rows;
  std::size_t last_line = 1;
  table_reading split = split_rows(text, rows, last_line);
  if (!split.ok) {
    return split;
  }
  if (rows.size() < 2) {
    return failed(rows.empty() ? last_line : rows.front().line,
                  "fewer than two breakpoints: a profile needs at least two");
  }
  double unit_db = decibels_per_unit_slope(kind);
  resolve_error problem = resolve(rows, unit_db);
  if (problem.failed) {
    return failed(rows[problem.row].line, problem.text);
  }
  table_reading reading;
  reading.resolved.breakpoints.reserve(rows.size());
  reading.rows.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const typed_row& row = rows[i];
    if (!known(row.frequency)) {
      return failed(row.line,
                    "the frequency of this row is not determined: give it, or a level "
                    "and a slope from a neighbouring breakpoint");
    }
    if (!known(row.level)) {
      return failed(row.line, "the level at " + number_text(row.frequency) +
                                  " Hz is not determined: give it, or a slope to or from a "
                                  "neighbouring breakpoint");
    }
    if (!(row.frequency > 0 && std::isnormal(row.frequency) && row.frequency < HUGE_VAL &&
          row.level > 0 && std::isnormal(row.level) && row.level < HUGE_VAL)) {
      return failed(row.line, "the slopes take this breakpoint off the range of numbers");
    }
    if (i > 0 && !(rows[i - 1].frequency < row.frequency)) {
      return failed(row.line, "frequency " + number_text(row.frequency) +
                                  " Hz does not increase on the previous row's " +
                                  number_text(rows[i - 1].frequency) + " Hz");
    }
    reading.resolved.breakpoints.push_back({row.frequency, row.level});
    reading.rows.push_back({row.line, row.frequency_typed, row.level_typed, row.db_per_octave});
  }
  // Now the breakpoints rise in frequency. A stated slope that misses the
  // levels it joins by more than 0.1 dB is named; the levels are kept.
  double per_decade = kind == profile_kind::psd ? 10 : 20;
  if (known(rows.front().db_per_octave)) {
    reading.warnings.push_back(
        {rows.front().line, "no segment ends at the first breakpoint: its slope is ignored"});
  }
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const typed_row& p = rows[i - 1];
    const typed_row& q = rows[i];
    if (!known(q.db_per_octave)) {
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
    std::string stated = slope_text(q.db_per_octave);
    std::string implied_text = slope_text(implied * unit_db);
    std::string meets =
        n == 0 ? "never reaches " + number_text(q.level)
               : "reaches " + number_text(q.level) + " at " +
                     number_text(p.frequency * std::exp(log_ratio(q.level, p.level) / n)) +
                     " Hz, not " + number_text(q.frequency) + " Hz";
    std::string warning = stated;
    warning += " dB/octave from ";
    warning += number_text(p.frequency);
    warning += " Hz ";
    warning += meets;
    warning += "; the levels imply ";
    warning += implied_text;
    warning += " dB/octave and are kept";
    reading.warnings.push_back({q.line, warning});
  }
  reading.ok = true;
  reading.resolved.kind = kind;
  return reading;
}

}  // namespace tolvamere
