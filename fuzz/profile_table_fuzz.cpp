// Fuzz target: the profile table reader on arbitrary text, as a PSD and as an
// SRS. A reading either resolves a profile that keeps the profile's promises
// (two or more breakpoints, frequencies strictly increasing, every value
// positive and finite, a row for each breakpoint, a breakpoint's own level
// where level_at is asked at it) or names one line of the text and resolves
// nothing.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    if (i > 0 && !(points[i - 1].frequency < points[i].frequency)) {
      broken("frequencies not strictly increasing", kind);
    }
    if (!on_a_line(reading.rows[i].line, line_count)) {
      broken("a row outside the text", kind);
    }
    const std::optional<double> level = level_at(reading.resolved, points[i].frequency);
    if (!level || *level != points[i].amplitude) {
      broken("level_at a breakpoint is not its level", kind);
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
    const table_reading reading = read_profile_table(text, kind);
    if (reading.ok) {
      check_resolved(reading, kind, line_count);
    } else {
      check_failed(reading, kind, line_count);
    }
  }
  return 0;
}
