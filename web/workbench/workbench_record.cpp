// The workbench's answers (see workbench_record.h), written by nlohmann/json
// built without exceptions, with every number's text, unit and message from
// tolvamere-profile's answer layer (answers.h), so the page says what the tool
// says.
#include "workbench_record.h"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "answers.h"
#include "tolvamere/profile.h"

namespace {

using json = nlohmann::ordered_json;
using tolvamere::profile;
using tolvamere::profile_kind;

constexpr std::size_t dense_row_limit = 1'000'000;

// What stands for a number that cannot be given, and why the peak-to-peak
// cannot.
constexpr const char* no_number = "\u2014";
constexpr const char* sigma_message = "No peak-to-peak: the \u03c3 multiple is a number above 0.";

// A computed number shown on its own: the double, its text to show, and its
// exact text for files. Every number here is finite.
json number(double value) {
  return {{"value", value}, {"text", people_number(value)}, {"exact", exact_number(value)}};
}

// A profile's breakpoints as two arrays of doubles: a long profile's every
// breakpoint as an object with texts would cost more than a frame to write.
void add_points(json& answer, const std::vector<tolvamere::spectrum_point>& points) {
  json frequencies = json::array();
  json levels = json::array();
  for (const tolvamere::spectrum_point& point : points) {
    frequencies.push_back(point.frequency);
    levels.push_back(point.amplitude);
  }
  answer["frequencies"] = std::move(frequencies);
  answer["levels"] = std::move(levels);
}

json points_json(const profile& resolved) {
  json points = json::object();
  add_points(points, resolved.breakpoints);
  return points;
}

// The texts of every breakpoint: to show, and exact for files.
json point_texts(const profile& resolved) {
  json texts = {{"frequencies", json::array()},
                {"levels", json::array()},
                {"exact_frequencies", json::array()},
                {"exact_levels", json::array()}};
  for (const tolvamere::spectrum_point& point : resolved.breakpoints) {
    texts["frequencies"].push_back(people_number(point.frequency));
    texts["levels"].push_back(people_number(point.amplitude));
    texts["exact_frequencies"].push_back(exact_number(point.frequency));
    texts["exact_levels"].push_back(exact_number(point.amplitude));
  }
  return texts;
}

json message_json(const tolvamere::table_message& message) {
  return {{"line", message.line}, {"text", message.text}};
}

// The totals in the chosen units and, when `with_segments`, each segment's n
// and dB/octave.
void add_summary(json& answer, const profile& resolved, workbench_units units, bool with_segments) {
  tolvamere::profile_summary summary = tolvamere::summarize(resolved, units.sigma);
  if (with_segments) {
    json n = json::array();
    json db_per_octave = json::array();
    for (const tolvamere::segment_summary& segment : summary.segments) {
      n.push_back(people_number(segment.slope));
      db_per_octave.push_back(people_number(segment.db_per_octave));
    }
    answer["segments"] = {{"n", std::move(n)}, {"db_per_octave", std::move(db_per_octave)}};
  }
  // A sigma multiple that is not a number above 0 makes no peak-to-peak: a
  // dash, and the reason, wherever the multiple would be shown.
  bool sigma_ok = units.sigma > 0 && std::isfinite(units.sigma);
  json totals = {{"grms", nullptr},
                 {"velocity", nullptr},
                 {"displacement", nullptr},
                 {"peak_to_peak", nullptr},
                 {"sigma", sigma_ok ? people_number(units.sigma) : no_number},
                 {"sigma_message", sigma_ok ? json(nullptr) : json(sigma_message)}};
  if (resolved.kind == profile_kind::psd) {
    length_unit unit =
        length_unit_of(units.imperial ? length_units::imperial : length_units::metric);
    double length = unit.per_metre;
    std::string velocity_unit = std::string(" ") + unit.velocity;
    std::string displacement_unit = std::string(" ") + unit.displacement;
    totals["grms"] = people_number(summary.grms) + " G";
    totals["velocity"] = people_number(summary.velocity_rms * length) + velocity_unit;
    totals["displacement"] = people_number(summary.displacement_rms * length) + displacement_unit;
    totals["peak_to_peak"] =
        sigma_ok ? people_number(summary.displacement_peak_to_peak * length) + displacement_unit
                 : no_number;
  }
  answer["totals"] = totals;
}

// A profile file's text that the page and tolvamere-profile read back to the
// same doubles and kind: the tool's own writer.
json failed(const std::string& message) { return {{"ok", false}, {"message", message}}; }

// The reading of `slot`, when it is a profile.
const profile* usable(const workbench& bench, std::size_t slot) {
  if (slot >= bench.readings.size() || !bench.readings[slot].ok) {
    return nullptr;
  }
  return &bench.readings[slot].resolved;
}

std::string profile_name(std::size_t slot) { return "profile " + std::to_string(slot + 1); }

}  // namespace

std::string read_workbench_profile(workbench& bench, std::size_t slot, std::string_view text,
                                   profile_kind kind, workbench_units units) {
  return keep_workbench_reading(bench, slot, tolvamere::read_profile_table(text, kind), units);
}

std::string keep_workbench_reading(workbench& bench, std::size_t slot,
                                   tolvamere::table_reading kept, workbench_units units) {
  if (slot >= bench.readings.size()) {
    bench.readings.resize(slot + 1);
  }
  tolvamere::table_reading& reading = bench.readings[slot];
  reading = std::move(kept);
  json answer = {{"ok", reading.ok}, {"error", nullptr}};
  json warnings = json::array();
  for (const tolvamere::table_message& warning : reading.warnings) {
    warnings.push_back(message_json(warning));
  }
  answer["warnings"] = warnings;
  if (!reading.ok) {
    answer["error"] = message_json(reading.error);
    return answer.dump();
  }
  json lines = json::array();
  json worked = json::array();
  for (std::size_t i = 0; i < reading.rows.size(); ++i) {
    const tolvamere::table_row& row = reading.rows[i];
    const tolvamere::spectrum_point& point = reading.resolved.breakpoints[i];
    lines.push_back(row.line);
    if (!row.frequency_typed || !row.level_typed) {
      worked.push_back(
          {{"index", i},
           {"frequency",
            row.frequency_typed ? json(nullptr) : json(people_number(point.frequency))},
           {"level", row.level_typed ? json(nullptr) : json(people_number(point.amplitude))}});
    }
  }
  answer["lines"] = std::move(lines);
  add_points(answer, reading.resolved.breakpoints);
  answer["worked"] = std::move(worked);
  add_summary(answer, reading.resolved, units, true);
  return answer.dump();
}

void keep_workbench_profiles(workbench& bench, std::size_t count) {
  if (count < bench.readings.size()) {
    bench.readings.resize(count);
  }
}

std::string workbench_envelope(const workbench& bench, const std::vector<std::size_t>& slots,
                               tolvamere::envelope_side side, workbench_units units, bool texts) {
  if (slots.size() < 2) {
    return failed("Choose two profiles or more to envelope.").dump();
  }
  std::vector<profile> inputs;
  for (std::size_t slot : slots) {
    const profile* resolved = usable(bench, slot);
    if (resolved == nullptr) {
      return failed("No envelope: " + profile_name(slot) + " has an error or no table.").dump();
    }
    inputs.push_back(*resolved);
  }
  tolvamere::envelope_result result = tolvamere::envelope(inputs, side);
  switch (result.status) {
    case tolvamere::envelope_status::enveloped:
      break;
    case tolvamere::envelope_status::gap:
      return failed("No envelope: " +
                    gap_message(result.gap_from, result.gap_to, "chosen profile") + ".")
          .dump();
    case tolvamere::envelope_status::step: {
      // Bands that meet at one frequency at levels apart: which way the
      // envelope goes there is the user's call.
      std::size_t slot = slots[result.step_input];
      bool ends = inputs[result.step_input].breakpoints.back().frequency == result.gap_from;
      return failed("No envelope: " +
                    step_message(profile_name(slot), ends, result.gap_from, result.step_db) + ".")
          .dump();
    }
    case tolvamere::envelope_status::mixed_kinds:
      return failed("No envelope: " + mixed_kinds_message("chosen profiles") + ".").dump();
    case tolvamere::envelope_status::no_profiles:
    case tolvamere::envelope_status::unresolved:
      return failed("No envelope: a chosen profile has no table.").dump();
  }
  json answer = {{"ok", true}, {"message", ""}};
  add_points(answer, result.enveloped.breakpoints);
  json crossings = json::array();
  for (std::size_t i = 0; i < result.crossing.size(); ++i) {
    if (result.crossing[i]) {
      const tolvamere::spectrum_point& point = result.enveloped.breakpoints[i];
      crossings.push_back({{"index", i},
                           {"frequency", people_number(point.frequency)},
                           {"level", people_number(point.amplitude)}});
    }
  }
  answer["crossings"] = std::move(crossings);
  json governing = json::array();
  for (std::size_t input : result.governing) {
    governing.push_back(slots[input]);
  }
  answer["governing"] = std::move(governing);
  answer["texts"] = texts ? point_texts(result.enveloped) : json(nullptr);
  add_summary(answer, result.enveloped, units, false);
  return answer.dump();
}

std::string workbench_tolerance(const workbench& bench, std::size_t reference, std::size_t checked,
                                double above_db, double below_db) {
  const profile* centre = usable(bench, reference);
  if (centre == nullptr) {
    return failed("No tolerance lines: " + profile_name(reference) + " has an error or no table.")
        .dump();
  }
  if (!(above_db >= 0 && below_db >= 0 && std::isfinite(above_db) && std::isfinite(below_db))) {
    return failed("No tolerance lines: each tolerance is a number of dB, 0 or more.").dump();
  }
  std::optional<profile> upper = tolvamere::scale_by_db(*centre, above_db);
  std::optional<profile> lower = tolvamere::scale_by_db(*centre, -below_db);
  if (!upper || !lower) {
    return failed("No tolerance lines: they would leave the range of numbers.").dump();
  }
  json answer = {{"ok", true},
                 {"message", ""},
                 {"upper", points_json(*upper)},
                 {"lower", points_json(*lower)},
                 {"check", nullptr}};
  if (checked == reference) {
    return answer.dump();
  }
  const profile* tested = usable(bench, checked);
  if (tested == nullptr) {
    answer["check"] = failed("No check: " + profile_name(checked) + " has an error or no table.");
    return answer.dump();
  }
  tolvamere::band_check check = tolvamere::check_band(*centre, *tested, above_db, below_db);
  switch (check.status) {
    case tolvamere::band_status::checked:
      break;
    case tolvamere::band_status::no_overlap:
      answer["check"] = failed(
          "No check: " + no_overlap_message(profile_name(reference), profile_name(checked)) + ".");
      return answer.dump();
    case tolvamere::band_status::mixed_kinds:
      answer["check"] = failed("No check: " + mixed_kinds_message("two profiles") + ".");
      return answer.dump();
    case tolvamere::band_status::unresolved:
    case tolvamere::band_status::bad_tolerance:
      answer["check"] = failed("No check: the band check cannot be made.");
      return answer.dump();
  }
  json exits = json::array();
  for (const tolvamere::band_exit& exit : check.exits) {
    exits.push_back({{"from", number(exit.from)},
                     {"to", number(exit.to)},
                     {"side", exit.side == tolvamere::band_side::above ? "above" : "below"}});
  }
  answer["check"] = {{"ok", true},
                     {"message", ""},
                     {"from", number(check.from)},
                     {"to", number(check.to)},
                     {"exits", exits}};
  return answer.dump();
}

std::string workbench_scaled(const workbench& bench, std::size_t slot, bool to_grms, double value) {
  const profile* resolved = usable(bench, slot);
  if (resolved == nullptr) {
    return failed("No scaling: " + profile_name(slot) + " has an error or no table.").dump();
  }
  if (to_grms && resolved->kind != profile_kind::psd) {
    return failed("No scaling: " + srs_grms_message() + "; scale it by dB.").dump();
  }
  if (!std::isfinite(value) || (to_grms && !(value > 0))) {
    return failed(to_grms ? "No scaling: the target G rms is a number above 0."
                          : "No scaling: the number of dB is a finite number.")
        .dump();
  }
  std::optional<profile> scaled = to_grms ? tolvamere::scale_to_grms(*resolved, value)
                                          : tolvamere::scale_by_db(*resolved, value);
  if (!scaled) {
    return failed("No scaling: " + (to_grms ? scale_grms_message(value) : scale_db_message(value)) +
                  ".")
        .dump();
  }
  return json{{"ok", true},
              {"message", ""},
              {"table", profile_file_text(scaled->kind, scaled->breakpoints)}}
      .dump();
}

std::string workbench_dense(const workbench& bench, std::size_t slot, double step) {
  const profile* resolved = usable(bench, slot);
  if (resolved == nullptr) {
    return failed("No dense table: " + profile_name(slot) + " has an error or no table.").dump();
  }
  if (!(step > 0) || !std::isfinite(step)) {
    return failed("No dense table: the step is a number of Hz above 0.").dump();
  }
  // A page holds the table as text in memory: a million rows is some 40 MB.
  double first = resolved->breakpoints.front().frequency;
  double last = resolved->breakpoints.back().frequency;
  // The quotient only screens out steps far too small to sample: at a whole
  // number of steps the last one lands on the band's end and adds no row, so
  // the samples' own count decides.
  std::optional<std::vector<tolvamere::spectrum_point>> samples;
  if ((last - first) / step < static_cast<double>(dense_row_limit)) {
    samples = tolvamere::sample_by_step(*resolved, step);
  }
  if (!samples || samples->size() > dense_row_limit) {
    return failed("No dense table: a step of " + people_number(step) + " Hz gives more than " +
                  std::to_string(dense_row_limit) + " rows.")
        .dump();
  }
  return json{{"ok", true}, {"message", ""}, {"table", profile_file_text(resolved->kind, *samples)}}
      .dump();
}

std::string workbench_profile_file(profile_kind kind, std::string_view name,
                                   const std::vector<tolvamere::table_cells>& rows) {
  typed_profile_file file = write_typed_profile_file(kind, name, rows);
  if (!file.ok) {
    return failed("Not saved: " + file.problem + ".").dump();
  }
  return json{{"ok", true}, {"message", ""}, {"table", file.text}}.dump();
}
