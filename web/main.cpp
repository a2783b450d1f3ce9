// The calculator in a web page: the dialogue reads the lines typed in the
// page's terminal, writes to that terminal, and hands the page its record
// after every step, as one JSON object, for the chart.
#include <emscripten.h>
#include <sys/types.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogue.h"
#include "tolvamere/profile.h"
#include "typed_input.h"

// The bodies of these functions are JavaScript, which clang-format would break.
// clang-format off

// Sleeps until the page has typed text, then copies up to `size` bytes of it
// to `buffer`. Returns how many; 0 is the end of input (Ctrl+D on an empty
// line).
EM_ASYNC_JS(int, await_typed_text, (char* buffer, int size), {
  const text = await tolvamere_page.typed_text(size);
  HEAPU8.set(text, buffer);
  return text.length;
});

EM_JS(void, write_to_page, (const char* data, int size), {
  tolvamere_page.write(HEAPU8.slice(data, data + size));
});

// Hands the page the dialogue's record, as one object (see record_json).
EM_JS(void, show_record, (const char* json), {
  tolvamere_page.record(JSON.parse(UTF8ToString(json)));
});

// clang-format on

namespace {

// What the page has typed and the dialogue has not yet taken.
struct typed_text {
  char buffer[256];
  int length;
  int next;
};

int next_typed_char(void* context) {
  typed_text& text = *static_cast<typed_text*>(context);
  if (text.next == text.length) {
    text.length = await_typed_text(text.buffer, static_cast<int>(sizeof text.buffer));
    text.next = 0;
    if (text.length <= 0) {
      text.length = 0;
      return EOF;
    }
  }
  return static_cast<unsigned char>(text.buffer[text.next++]);
}

ssize_t write_page(void* /*cookie*/, const char* data, std::size_t size) {
  write_to_page(data, static_cast<int>(size));
  return static_cast<ssize_t>(size);
}

// A double as JSON: a number that reads back as the same double, or, for the
// values JSON has no number for, the name JavaScript's Number() reads.
void append_number(std::string& json, double value) {
  if (std::isnan(value)) {
    json += "\"NaN\"";
  } else if (std::isinf(value)) {
    json += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    json += text;
  }
}

// The terminal's own conversion, so that the page shows what was printed.
// Its output is digits, signs, '.', 'e', blanks and inf/nan: nothing to escape.
void append_printed(std::string& json, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%8.4g", value);
  json += '"';
  json += text;
  json += '"';
}

void append_value(std::string& json, bool read, double value) {
  json += read ? "{\"read\":true,\"value\":" : "{\"read\":false,\"value\":";
  append_number(json, value);
  json += '}';
}

// Where a read stopped, in bytes of typed text, or null.
void append_stop(std::string& json, long stopped_at) {
  json += ",\"stopped_at\":";
  json += stopped_at < 0 ? "null" : std::to_string(stopped_at);
}

void append_point(std::string& json, coordinate_read read, tolvamere::spectrum_point point) {
  json += "{\"frequency\":";
  append_value(json, read.frequency, point.frequency);
  json += ",\"amplitude\":";
  append_value(json, read.amplitude, point.amplitude);
  append_stop(json, read.stopped_at);
  json += '}';
}

void append_line(std::string& json, line_read read, tolvamere::log_line line) {
  json += '[';
  append_point(json, read.first, line.first);
  json += ',';
  append_point(json, read.second, line.second);
  json += ']';
}

void append_result(std::string& json, const tolvamere::intersection_result& result) {
  const char* names[] = {"n1", "n2", "fn", "amplitude"};
  const double values[] = {result.n1, result.n2, result.fn, result.amplitude};
  json += result.parallel ? "{\"parallel\":true" : "{\"parallel\":false";
  for (int i = 0; i < 4; ++i) {
    json += ",\"";
    json += names[i];
    json += "\":";
    append_number(json, values[i]);
  }
  json += ",\"text\":{";
  for (int i = 0; i < 4; ++i) {
    json += i == 0 ? "\"" : ",\"";
    json += names[i];
    json += "\":";
    append_printed(json, values[i]);
  }
  json += "}}";
}

bool all_read(line_read read) {
  return read.first.frequency && read.first.amplitude && read.second.frequency &&
         read.second.amplitude;
}

// The power law through a line whose four values are read: its exponent, the
// slope in decibels per octave for the kind's quantity, and c in a = c f^n.
void append_law(std::string& json, line_read read, tolvamere::log_line line,
                tolvamere::quantity measured) {
  if (!all_read(read)) {
    json += "null";
    return;
  }
  double n = tolvamere::log_slope(line);
  json += "{\"n\":";
  append_number(json, n);
  json += ",\"db_per_octave\":";
  append_number(json, tolvamere::decibels_per_octave(n, measured));
  json += ",\"coefficient\":";
  append_number(json, tolvamere::power_law_coefficient(line));
  json += '}';
}

void append_profile(std::string& json, const dialogue_record& record, bool psd) {
  tolvamere::joined_profile joined =
      tolvamere::join_lines(record.line1, record.line2,
                            psd ? tolvamere::profile_kind::psd : tolvamere::profile_kind::srs);
  json += "{\"status\":\"";
  switch (joined.status) {
    case tolvamere::join_status::joined:
      json += "joined";
      break;
    case tolvamere::join_status::parallel:
      json += "parallel";
      break;
    case tolvamere::join_status::off_log_axes:
      json += "off_log_axes";
      break;
    case tolvamere::join_status::outside_band:
      json += "outside_band";
      break;
    case tolvamere::join_status::ambiguous_order:
      json += "ambiguous_order";
      break;
  }
  const std::vector<tolvamere::spectrum_point>& points = joined.joined.breakpoints;
  bool is_joined = joined.status == tolvamere::join_status::joined;
  json += "\",\"breakpoints\":[";
  for (std::size_t i = 0; i < 3; ++i) {
    tolvamere::spectrum_point point = is_joined ? points[i] : tolvamere::spectrum_point{0, 0};
    json += i == 0 ? "[" : ",[";
    append_number(json, point.frequency);
    json += ',';
    append_number(json, point.amplitude);
    json += ']';
  }
  json += "],\"slopes\":[";
  append_number(json, is_joined ? tolvamere::segment_slope(points[0], points[1]) : 0);
  json += ',';
  append_number(json, is_joined ? tolvamere::segment_slope(points[1], points[2]) : 0);
  json += "],\"grms\":";
  if (psd && is_joined) {
    append_number(json, tolvamere::summarize(joined.joined).grms);
  } else {
    json += "null";
  }
  json += '}';
}

// The record as the page reads it:
// {"step": "kind" | "coordinate" | "outcome", "coordinate": 0..3 (with
//  "coordinate" only), "kind": {"read", "number", "stopped_at", "srs"},
//  "lines": [[point, point], [point, point]] with point = {"frequency": value,
//  "amplitude": value, "stopped_at"} and value = {"read", "value"};
//  "stopped_at" is null, or where reading stopped when a value was not read,
//  in bytes of the typed text from its start; "result": null until
//  the outcome, then {"parallel", "n1", "n2", "fn", "amplitude", "text": the
//  four "%8.4g" texts}, "laws": [law, law], each null until its line's four
//  values are read, then {"n", "db_per_octave", "coefficient"}, "profile":
//  null until the outcome, then {"status": "joined" | "parallel" |
//  "off_log_axes" | "outside_band", "breakpoints": three [frequency,
//  amplitude] pairs (zeros unless joined), "slopes": [below, above] the
//  crossing, "grms": a number for a joined PSD profile, else null}}. A number that is not finite is
//  the string Number() reads: "Infinity", "-Infinity" or "NaN".
std::string record_json(const dialogue_record& record, dialogue_step step) {
  std::string json = "{\"step\":";
  switch (step) {
    case dialogue_step::kind:
      json += "\"kind\"";
      break;
    case dialogue_step::line1_first:
      json += "\"coordinate\",\"coordinate\":0";
      break;
    case dialogue_step::line1_second:
      json += "\"coordinate\",\"coordinate\":1";
      break;
    case dialogue_step::line2_first:
      json += "\"coordinate\",\"coordinate\":2";
      break;
    case dialogue_step::line2_second:
      json += "\"coordinate\",\"coordinate\":3";
      break;
    case dialogue_step::outcome:
      json += "\"outcome\"";
      break;
  }
  json += record.kind_read ? ",\"kind\":{\"read\":true" : ",\"kind\":{\"read\":false";
  json += ",\"number\":" + std::to_string(record.kind_number);
  append_stop(json, record.kind_stopped_at);
  json += kind_of(record.kind_number) == spectrum_kind::srs ? ",\"srs\":true}" : ",\"srs\":false}";
  json += ",\"lines\":[";
  append_line(json, record.line1_read, record.line1);
  json += ',';
  append_line(json, record.line2_read, record.line2);
  json += "],\"result\":";
  if (record.computed) {
    append_result(json, record.result);
  } else {
    json += "null";
  }
  bool psd = kind_of(record.kind_number) == spectrum_kind::psd;
  tolvamere::quantity measured = psd ? tolvamere::quantity::power : tolvamere::quantity::amplitude;
  json += ",\"laws\":[";
  append_law(json, record.line1_read, record.line1, measured);
  json += ',';
  append_law(json, record.line2_read, record.line2, measured);
  json += "],\"profile\":";
  if (record.computed) {
    append_profile(json, record, psd);
  } else {
    json += "null";
  }
  json += '}';
  return json;
}

void forward_record(const dialogue_record& record, dialogue_step step, void* /*context*/) {
  show_record(record_json(record, step).c_str());
}

}  // namespace

int main() {
  static typed_text typed{};
  // Fully buffered: the dialogue flushes before every read, so the page gets
  // each prompt whole.
  std::FILE* page =
      fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, write_page, nullptr, nullptr});
  if (page == nullptr) {
    return 1;
  }
  run_dialogue(char_source{next_typed_char, &typed}, page,
               dialogue_observer{forward_record, nullptr});
}
