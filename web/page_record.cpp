// The page's record and the texts of its numbers (see page_record.h), written
// as JSON values (json_value.h).
#include "page_record.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "answers.h"
#include "dialogue.h"
#include "json_value.h"
#include "tolvamere/line_crossing.h"
#include "tolvamere/profile.h"

namespace {

using json = json_value;
// Every number's text follows the profile library's one rule.
using tolvamere::four_digits;
using tolvamere::shortest_text;

// As C writes an exponent: a sign and at least two digits.
std::string exponent_suffix(long exponent) {
  char text[24];
  std::snprintf(text, sizeof text, "e%c%02ld", exponent < 0 ? '-' : '+', std::labs(exponent));
  return text;
}

// A double as JSON: a number, or for the values JSON has no number for, the
// name JavaScript's Number() reads.
json number_json(double value) {
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "Infinity" : "-Infinity";
  }
  return value;
}

// A computed number for the page: its value to draw with, its text to show,
// and the exact text for the clipboard and files.
json shown_number(double value) {
  return {
      {"value", number_json(value)}, {"text", four_digits(value)}, {"exact", shortest_text(value)}};
}

json typed_value(bool read, double value) {
  return {{"read", read},
          {"value", number_json(value)},
          {"text", read ? json(shortest_text(value)) : json(nullptr)}};
}

json stop_json(long stopped_at) { return stopped_at < 0 ? json(nullptr) : json(stopped_at); }

json point_json(coordinate_read read, tolvamere::spectrum_point point) {
  return {{"frequency", typed_value(read.frequency, point.frequency)},
          {"amplitude", typed_value(read.amplitude, point.amplitude)},
          {"stopped_at", stop_json(read.stopped_at)},
          {"ended_at", read.ended_at}};
}

json line_json(line_read read, tolvamere::log_line line) {
  return json::array({point_json(read.first, line.first), point_json(read.second, line.second)});
}

// The terminal's own conversion, so that the page shows what was printed.
std::string printed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%8.4g", value);
  return text;
}

json result_json(const tolvamere::intersection_result& result) {
  return {{"parallel", result.parallel},
          {"n1", number_json(result.n1)},
          {"n2", number_json(result.n2)},
          {"fn", number_json(result.fn)},
          {"amplitude", number_json(result.amplitude)},
          {"text",
           {{"n1", printed(result.n1)},
            {"n2", printed(result.n2)},
            {"fn", printed(result.fn)},
            {"amplitude", printed(result.amplitude)}}}};
}

bool all_read(line_read read) {
  return read.first.frequency && read.first.amplitude && read.second.frequency &&
         read.second.amplitude;
}

// c in a = c f^n. A steep line's c may lie beyond the range of doubles (a
// tenfold rise over 1 % at 100 Hz gives about 1e-463): then, and where it
// would be subnormal, its text comes from log10 c = log10 a1 - n log10 f1.
std::string coefficient_text(tolvamere::log_line line, double n) {
  double c = tolvamere::power_law_coefficient(line);
  if (std::isnan(c) || std::isnormal(c)) {
    return four_digits(c);
  }
  return four_digits_of_log10(std::log10(line.first.amplitude) -
                              n * std::log10(line.first.frequency));
}

// The power law through a line whose four values are read, as texts.
json law_json(line_read read, tolvamere::log_line line, tolvamere::quantity measured) {
  if (!all_read(read)) {
    return nullptr;
  }
  double n = tolvamere::log_slope(line);
  return {{"n", four_digits(n)},
          {"db_per_octave", four_digits(tolvamere::decibels_per_octave(n, measured))},
          {"coefficient", coefficient_text(line, n)}};
}

const char* status_name(tolvamere::join_status status) {
  switch (status) {
    case tolvamere::join_status::joined:
      return "joined";
    case tolvamere::join_status::parallel:
      return "parallel";
    case tolvamere::join_status::off_log_axes:
      return "off_log_axes";
    case tolvamere::join_status::outside_band:
      return "outside_band";
    case tolvamere::join_status::ambiguous_order:
      return "ambiguous_order";
  }
  return "parallel";
}

json profile_json(const dialogue_record& record, bool psd) {
  tolvamere::joined_profile joined =
      tolvamere::join_lines(record.line1, record.line2,
                            psd ? tolvamere::profile_kind::psd : tolvamere::profile_kind::srs);
  bool is_joined = joined.status == tolvamere::join_status::joined;
  json breakpoints = json::array();
  if (is_joined) {
    for (tolvamere::spectrum_point point : joined.joined.breakpoints) {
      breakpoints.push_back({{"frequency", shown_number(point.frequency)},
                             {"amplitude", shown_number(point.amplitude)}});
    }
  }
  json grms = nullptr;
  json table = nullptr;
  if (is_joined) {
    table = profile_file_text(joined.joined.kind, joined.joined.breakpoints);
  }
  if (psd && is_joined) {
    grms = shown_number(tolvamere::summarize(joined.joined).grms);
  }
  return {{"status", status_name(joined.status)},
          {"breakpoints", breakpoints},
          {"grms", grms},
          {"table", table}};
}

json step_json(dialogue_step step, json& record) {
  switch (step) {
    case dialogue_step::kind:
      return "kind";
    case dialogue_step::line1_first:
      record["coordinate"] = 0;
      return "coordinate";
    case dialogue_step::line1_second:
      record["coordinate"] = 1;
      return "coordinate";
    case dialogue_step::line2_first:
      record["coordinate"] = 2;
      return "coordinate";
    case dialogue_step::line2_second:
      record["coordinate"] = 3;
      return "coordinate";
    case dialogue_step::outcome:
      return "outcome";
  }
  return "outcome";
}

}  // namespace

std::string four_digits_of_log10(double log10_value) {
  if (std::isnan(log10_value)) {
    return "nan";
  }
  if (std::isinf(log10_value)) {
    return log10_value > 0 ? "inf" : "0";
  }
  // Well inside the range of normal doubles the number itself is exact enough.
  if (std::fabs(log10_value) < 300) {
    return four_digits(std::pow(10.0, log10_value));
  }
  // Now far beyond it: the mantissa from the log's fraction, rounded to four
  // digits, which may carry it to 10.
  double exponent = std::floor(log10_value);
  char mantissa[32];
  std::snprintf(mantissa, sizeof mantissa, "%.3f", std::pow(10.0, log10_value - exponent));
  if (std::strcmp(mantissa, "10.000") == 0) {
    std::strcpy(mantissa, "1.000");
    exponent += 1;
  }
  std::string digits = mantissa;
  while (digits.back() == '0') {
    digits.pop_back();
  }
  if (digits.back() == '.') {
    digits.pop_back();
  }
  return digits + exponent_suffix(static_cast<long>(exponent));
}

std::string page_record(const dialogue_record& record, dialogue_step step) {
  json page;
  page["step"] = step_json(step, page);
  bool srs = kind_of(record.kind_number) == spectrum_kind::srs;
  page["kind"] = {{"read", record.kind_read},
                  {"number", record.kind_number},
                  {"stopped_at", stop_json(record.kind_stopped_at)},
                  {"srs", srs}};
  page["lines"] = json::array(
      {line_json(record.line1_read, record.line1), line_json(record.line2_read, record.line2)});
  page["result"] = record.computed ? result_json(record.result) : json(nullptr);
  tolvamere::quantity measured = srs ? tolvamere::quantity::amplitude : tolvamere::quantity::power;
  page["laws"] = json::array({law_json(record.line1_read, record.line1, measured),
                              law_json(record.line2_read, record.line2, measured)});
  page["profile"] = record.computed ? profile_json(record, !srs) : json(nullptr);
  return page.dump();
}
