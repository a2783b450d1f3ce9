// Fuzz target: the profile table reader on arbitrary text, as a PSD and as an
// SRS. A reading either resolves a profile that keeps the profile's promises
// (two or more breakpoints, frequencies increasing with at most two at one
// frequency and never at the ends, every value positive and finite, a row
// for each breakpoint, a breakpoint's own level where level_at is asked at
// it, the higher one at a step) or names one line of the text and resolves
// nothing, in a message of printable text. Read in pieces, or split into
// cells and read from them, the text gives the same reading.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "tolvamere/profile.h"

namespace {

using namespace tolvamere;

[[noreturn]] void broken(const char* what, profile_kind kind) {
  std::fprintf(stderr, "read_profile_table as %s: %s\n", kind == profile_kind::psd ? "PSD" : "SRS",
               what);
  std::abort();
}

bool positive_finite(double value) { return value > 0 && std::isfinite(value); }

bool on_a_line(std::size_t line, std::size_t line_count) { return line >= 1 && line <= line_count; }

void check_resolved(const table_reading& reading, profile_kind kind, std::size_t line_count) {
  const std::vector<spectrum_point>& points = reading.resolved.breakpoints;
  if (reading.resolved.kind != kind) {
    broken("a profile of the other kind", kind);
  }
  if (points.size() < 2) {
    broken("fewer than two breakpoints", kind);
  }
  if (reading.rows.size() != points.size()) {
    broken("not one row for each breakpoint", kind);
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!positive_finite(points[i].frequency) || !positive_finite(points[i].amplitude)) {
      broken("a frequency or level that is not positive and finite", kind);
    }
    if (i > 0 && !(points[i - 1].frequency <= points[i].frequency)) {
      broken("frequencies not increasing", kind);
    }
    bool step_before = i > 0 && points[i - 1].frequency == points[i].frequency;
    bool step_after = i + 1 < points.size() && points[i + 1].frequency == points[i].frequency;
    if ((step_before && (i == 1 || (i >= 2 && points[i - 2].frequency == points[i].frequency))) ||
        (step_after && i + 2 == points.size())) {
      broken("a step at an end of the band, or three breakpoints at one frequency", kind);
    }
    if (!on_a_line(reading.rows[i].line, line_count)) {
      broken("a row outside the text", kind);
    }
    const std::optional<double> level = level_at(reading.resolved, points[i].frequency);
    double expected = points[i].amplitude;
    if (step_before) {
      expected = std::fmax(expected, points[i - 1].amplitude);
    } else if (step_after) {
      expected = std::fmax(expected, points[i + 1].amplitude);
    }
    if (!level || *level != expected) {
      broken("level_at a breakpoint is not its level, or a step's higher one", kind);
    }
  }
  for (const table_message& warning : reading.warnings) {
    if (!on_a_line(warning.line, line_count)) {
      broken("a warning outside the text", kind);
    }
  }
  const profile_summary summary = summarize(reading.resolved);
  if (summary.segments.size() != points.size() - 1) {
    broken("a summary without a segment for each pair of breakpoints", kind);
  }
  const bool grms_proper = std::isnan(summary.grms) || positive_finite(summary.grms);
  if (!grms_proper || (kind == profile_kind::srs && !std::isnan(summary.grms))) {
    broken("a G rms that is neither NaN nor positive and finite, or one for an SRS", kind);
  }
}

void check_failed(const table_reading& reading, profile_kind kind, std::size_t line_count) {
  if (!on_a_line(reading.error.line, line_count)) {
    broken("an error outside the text", kind);
  }
  if (reading.error.text.empty()) {
    broken("an error without a message", kind);
  }
  if (!reading.resolved.breakpoints.empty() || !reading.rows.empty()) {
    broken("an error beside a profile", kind);
  }
  for (char c : reading.error.text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      broken("a message with a control character", kind);
    }
  }
}

bool same_reading(const table_reading& a, const table_reading& b) {
  if (a.ok != b.ok || a.error.line != b.error.line || a.error.text != b.error.text ||
      a.resolved.kind != b.resolved.kind ||
      a.resolved.breakpoints.size() != b.resolved.breakpoints.size() ||
      a.warnings.size() != b.warnings.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.resolved.breakpoints.size(); ++i) {
    // Bit for bit: NaN never stands in a resolved profile.
    if (a.resolved.breakpoints[i].frequency != b.resolved.breakpoints[i].frequency ||
        a.resolved.breakpoints[i].amplitude != b.resolved.breakpoints[i].amplitude ||
        a.rows[i].line != b.rows[i].line) {
      return false;
    }
  }
  for (std::size_t i = 0; i < a.warnings.size(); ++i) {
    if (a.warnings[i].line != b.warnings[i].line || a.warnings[i].text != b.warnings[i].text) {
      return false;
    }
  }
  return true;
}

// The text in pieces of a size the input chooses.
struct pieces {
  std::string_view text;
  std::size_t size;
  std::size_t at = 0;
};

std::size_t read_piece(void* context, char* buffer, std::size_t size) {
  auto& source = *static_cast<pieces*>(context);
  std::size_t count = std::min({size, source.size, source.text.size() - source.at});
  std::memcpy(buffer, source.text.data() + source.at, count);
  source.at += count;
  return count;
}

void check_other_ways(std::string_view text, const table_options& options,
                      const table_reading& whole) {
  std::size_t size = text.empty() ? 1 : static_cast<unsigned char>(text[0]) % 13U + 1;
  pieces source{text, size};
  if (!same_reading(read_profile_table(text_source{read_piece, &source}, options), whole)) {
    broken("read in pieces, another reading", *options.kind);
  }
  table_split split = split_profile_table(text, options);
  if (!split.ok) {
    if (whole.ok || split.error.line != whole.error.line || split.error.text != whole.error.text) {
      broken("split, another error", *options.kind);
    }
    return;
  }
  // A header alone names its own line as the one without rows; cells have
  // no header to name.
  if (!split.rows.empty() && !same_reading(read_profile_cells(split.rows, options), whole)) {
    broken("split into cells, another reading", *options.kind);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Lines end at line feeds; the text after the last one is a line too, even
  // when empty.
  std::size_t line_count = 1;
  for (char c : text) {
    line_count += c == '\n' ? 1 : 0;
  }
  for (profile_kind kind : {profile_kind::psd, profile_kind::srs}) {
    table_options options;
    options.kind = kind;
    const table_reading reading = read_profile_table(text, options);
    if (reading.ok) {
      check_resolved(reading, kind, line_count);
    } else {
      check_failed(reading, kind, line_count);
    }
    check_other_ways(text, options, reading);
  }
  return 0;
}
