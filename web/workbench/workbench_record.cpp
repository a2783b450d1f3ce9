// The workbench's answers (see workbench_record.h), written as JSON values
// (json_value.h), with every number's text, unit and message from
// tolvamere-profile's answer layer (answers.h), so the page says what the tool
// says.
#include "workbench_record.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answers.h"
#include "json_value.h"
#include "tolvamere/profile.h"

namespace {

using json = json_value;
using tolvamere::profile;
using tolvamere::profile_kind;

// The limit serves twice in workbench_dense: as the bound on the quotient that decides whether to
// sample at all, and as the cap on the rows the sampler returned. The refusal message prints it
// too.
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
  // The two arrays run in step: index i of both is breakpoint i. The "index" members under
  // "worked" and "crossings" point into them, so a breakpoint left out of one array would shift
  // them all.
  std::vector<double> frequencies;
  std::vector<double> levels;
  frequencies.reserve(points.size());
  levels.reserve(points.size());
  for (const tolvamere::spectrum_point& point : points) {
    frequencies.push_back(point.frequency);
    levels.push_back(point.amplitude);
  }
  answer["frequencies"] = json::numbers(std::move(frequencies));
  answer["levels"] = json::numbers(std::move(levels));
}

// Wraps the two arrays in an object of their own, because workbench_tolerance puts an upper and a
// lower line in one answer, where the same member names would otherwise collide.
json points_json(const profile& resolved) {
  json points = json::object();
  add_points(points, resolved.breakpoints);
  return points;
}

// The texts of every breakpoint: to show, and exact for files.
json point_texts(const profile& resolved) {
  // Four arrays in breakpoint order, so one index finds the shown and the exact text of a point.
  // Costly for a long profile, which is why workbench_envelope builds them only on request.
  std::vector<std::string> frequencies;
  std::vector<std::string> levels;
  std::vector<std::string> exact_frequencies;
  std::vector<std::string> exact_levels;
  for (const tolvamere::spectrum_point& point : resolved.breakpoints) {
    frequencies.push_back(people_number(point.frequency));
    levels.push_back(people_number(point.amplitude));
    exact_frequencies.push_back(exact_number(point.frequency));
    exact_levels.push_back(exact_number(point.amplitude));
  }
  return {{"frequencies", json::texts(std::move(frequencies))},
          {"levels", json::texts(std::move(levels))},
          {"exact_frequencies", json::texts(std::move(exact_frequencies))},
          {"exact_levels", json::texts(std::move(exact_levels))}};
}

json message_json(const tolvamere::table_message& message) {
  return {{"line", message.line}, {"text", message.text}};
}

// {ok, error: {line, text} | null, warnings: [{line, text}]}.
json verdict_json(const tolvamere::table_reading& reading) {
  // The error member is written for a good reading too, as null, so the page can test it without
  // asking whether it exists.
  json answer = {{"ok", reading.ok},
                 {"error", reading.ok ? json(nullptr) : message_json(reading.error)}};
  // Warnings are written whether or not the reading succeeded; a table with none gives an empty
  // array, not null.
  json warnings = json::array();
  for (const tolvamere::table_message& warning : reading.warnings) {
    warnings.push_back(message_json(warning));
  }
  answer["warnings"] = std::move(warnings);
  return answer;
}

// The totals in the chosen units and, when `with_segments`, each segment's n
// and dB/octave.
void add_summary(json& answer, const profile& resolved, workbench_units units, bool with_segments) {
  // The multiple is passed on unchecked; when it turns out unusable below, the peak-to-peak
  // computed from it is not shown.
  tolvamere::profile_summary summary = tolvamere::summarize(resolved, units.sigma);
  // Only keep_workbench_reading asks for the segments. The two lists share one index, a segment at
  // a time, in the order the summary gives them.
  if (with_segments) {
    std::vector<std::string> n;
    std::vector<std::string> db_per_octave;
    n.reserve(summary.segments.size());
    db_per_octave.reserve(summary.segments.size());
    for (const tolvamere::segment_summary& segment : summary.segments) {
      n.push_back(people_number(segment.slope));
      db_per_octave.push_back(people_number(segment.db_per_octave));
    }
    answer["segments"] = {{"n", json::texts(std::move(n))},
                          {"db_per_octave", json::texts(std::move(db_per_octave))}};
  }
  // A sigma multiple that is not a number above 0 makes no peak-to-peak: a
  // dash, and the reason, wherever the multiple would be shown.
  bool sigma_ok = units.sigma > 0 && std::isfinite(units.sigma);
  // The four totals start as null, and for an SRS they stay so, since the branch below runs for a
  // PSD alone. The page can thus tell a total that does not apply (null) from one that cannot be
  // given (the dash).
  json totals = {{"grms", nullptr},
                 {"velocity", nullptr},
                 {"displacement", nullptr},
                 {"peak_to_peak", nullptr},
                 {"sigma", sigma_ok ? people_number(units.sigma) : no_number},
                 {"sigma_message", sigma_ok ? json(nullptr) : json(sigma_message)}};
  // G rms is shown in G in both unit systems; only velocity and displacement depend on the choice
  // of units.
  if (resolved.kind == profile_kind::psd) {
    length_unit unit =
        length_unit_of(units.imperial ? length_units::imperial : length_units::metric);
    // The one factor converts both velocity and displacement, as the two differ only by a time
    // that is not converted. It must be applied before people_number, which makes the text.
    double length = unit.per_metre;
    std::string velocity_unit = std::string(" ") + unit.velocity;
    std::string displacement_unit = std::string(" ") + unit.displacement;
    totals["grms"] = people_number(summary.grms) + " G";
    totals["velocity"] = people_number(summary.velocity_rms * length) + velocity_unit;
    totals["displacement"] = people_number(summary.displacement_rms * length) + displacement_unit;
    // The dash stands without a unit, so the unit is joined to the number inside the choice and
    // not after it.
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
  // The bound is tested first, so a slot past the end is refused before it is indexed. The pointer
  // returned leads into bench.readings: it holds only until that vector is resized or the slot is
  // replaced, so use it within one call and do not store it.
  if (slot >= bench.readings.size() || !bench.readings[slot].ok) {
    return nullptr;
  }
  return &bench.readings[slot].resolved;
}

// Slots count from 0 and the names a person reads count from 1: slot 0 is "profile 1".
std::string profile_name(std::size_t slot) { return "profile " + std::to_string(slot + 1); }

}  // namespace

std::string read_workbench_profile(workbench& bench, std::size_t slot, std::string_view text,
                                   profile_kind kind, workbench_units units) {
  // Reading and keeping are separate steps, so that read_workbench_cells, which reads from cells
  // instead of text, gives the same answer through the same second step.
  return keep_workbench_reading(bench, slot, tolvamere::read_profile_table(text, kind), units);
}

// Stores the reading whether it succeeded or not. A table with an error therefore replaces the
// good profile that was in the slot, and later envelopes, checks and scalings refuse that slot
// until it is read again.
std::string keep_workbench_reading(workbench& bench, std::size_t slot,
                                   tolvamere::table_reading kept, workbench_units units) {
  // Grows the list just far enough: with two readings kept, slot 3 makes it four long, and slot 2
  // is filled with a default reading. Existing slots keep their content.
  if (slot >= bench.readings.size()) {
    bench.readings.resize(slot + 1);
  }
  // The reference must be taken after the resize, which may move the readings in memory.
  tolvamere::table_reading& reading = bench.readings[slot];
  reading = std::move(kept);
  json answer = verdict_json(reading);
  // A failed reading is answered by the verdict alone: frequencies, levels, lines, worked and
  // totals are absent, so the page must look at "ok" first.
  if (!reading.ok) {
    return answer.dump();
  }
  std::vector<double> lines;
  lines.reserve(reading.rows.size());
  json worked = json::array();
  // Rows and breakpoints are paired by index. This rests on a good reading holding one breakpoint
  // for each row, in the rows' order; a reader that merged or sorted rows would break the pairing.
  for (std::size_t i = 0; i < reading.rows.size(); ++i) {
    const tolvamere::table_row& row = reading.rows[i];
    const tolvamere::spectrum_point& point = reading.resolved.breakpoints[i];
    lines.push_back(static_cast<double>(row.line));
    // Only rows where the reader worked out a value are listed, and a typed value is null there.
    // If row 2 has its frequency typed and its level left out, the entry is index 2, frequency
    // null, and the level's text.
    if (!row.frequency_typed || !row.level_typed) {
      worked.push_back(
          {{"index", i},
           {"frequency",
            row.frequency_typed ? json(nullptr) : json(people_number(point.frequency))},
           {"level", row.level_typed ? json(nullptr) : json(people_number(point.amplitude))}});
    }
  }
  // The line of each row, at the same index as its frequency and level, so the page can tie a
  // point back to the table it came from.
  answer["lines"] = json::numbers(std::move(lines));
  add_points(answer, reading.resolved.breakpoints);
  answer["worked"] = std::move(worked);
  add_summary(answer, reading.resolved, units, true);
  return answer.dump();
}

// Writes the same verdict that begins keep_workbench_reading's answer, but touches no slot.
// split_workbench_table uses it to judge a file before any profile takes its rows.
std::string workbench_verdict(const tolvamere::table_reading& reading) {
  return verdict_json(reading).dump();
}

// Puts a profile that is already resolved into a slot without reading a table. The slot then
// counts as usable, but it has no rows, and so no lines or typed marks.
void keep_workbench_profile(workbench& bench, std::size_t slot, tolvamere::profile resolved) {
  if (slot >= bench.readings.size()) {
    bench.readings.resize(slot + 1);
  }
  tolvamere::table_reading& reading = bench.readings[slot];
  // Clears the whole reading first, so that no row, warning or error of the slot's former table
  // stays beside the new profile.
  reading = {};
  reading.ok = true;
  reading.resolved = std::move(resolved);
}

// Only ever shortens the list: with five readings a count of 3 drops slots 3 and 4, while a count
// of 8 changes nothing. Pointers from usable to a dropped slot end here.
void keep_workbench_profiles(workbench& bench, std::size_t count) {
  if (count < bench.readings.size()) {
    bench.readings.resize(count);
  }
}

// The library knows the inputs by their position in `slots`, the page by their slot in the bench.
// Each index that comes back in the result has to be turned into a slot before it is shown.
std::string workbench_envelope(const workbench& bench, const std::vector<std::size_t>& slots,
                               tolvamere::envelope_side side, workbench_units units, bool texts) {
  if (slots.size() < 2) {
    return failed("Choose two profiles or more to envelope.").dump();
  }
  std::vector<profile> inputs;
  // The copies are made in the order of `slots`, which is what lets slots[i] name inputs[i]
  // further down. The first slot without a profile ends the call, so the message names that one
  // only.
  for (std::size_t slot : slots) {
    const profile* resolved = usable(bench, slot);
    if (resolved == nullptr) {
      return failed("No envelope: " + profile_name(slot) + " has an error or no table.").dump();
    }
    inputs.push_back(*resolved);
  }
  tolvamere::envelope_result result = tolvamere::envelope(inputs, side);
  // Each status but enveloped returns its own message, so the code after the switch may rely on
  // result.enveloped. There is no default case; a status added to the library needs a case here,
  // or it would fall through as a success.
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
      // For a step, gap_from carries the frequency where the bands meet. If it equals the
      // profile's last frequency the profile ends there, otherwise it is said to begin there: for
      // a step at 500 Hz, a profile from 20 to 500 Hz gives true and one from 500 to 2000 Hz gives
      // false. The comparison is exact, so it needs the frequency to come back from the library
      // unrounded.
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
  // result.crossing holds one flag for each breakpoint of the envelope. Only the flagged ones are
  // listed, with their index into the "frequencies" and "levels" arrays written above.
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
  // Turns positions among the inputs back into slots: with slots 4 and 1 chosen, governing
  // positions 1, 0 are answered as 1, 4.
  for (std::size_t input : result.governing) {
    governing.push_back(slots[input]);
  }
  answer["governing"] = std::move(governing);
  // The member is present either way, null when the caller did not ask for the texts.
  answer["texts"] = texts ? point_texts(result.enveloped) : json(nullptr);
  // The envelope gets its totals but no segment slopes.
  add_summary(answer, result.enveloped, units, false);
  return answer.dump();
}

// The answer has two levels of success. The outer "ok" speaks for the tolerance lines, and "check"
// carries an "ok" of its own, so a check that cannot be made still leaves the lines to draw.
std::string workbench_tolerance(const workbench& bench, std::size_t reference, std::size_t checked,
                                double above_db, double below_db) {
  const profile* centre = usable(bench, reference);
  if (centre == nullptr) {
    return failed("No tolerance lines: " + profile_name(reference) + " has an error or no table.")
        .dump();
  }
  // The comparisons are written as what must hold and then negated, so that NaN, which fails both,
  // is refused. Infinity would pass them, hence the finite tests. A tolerance of 0 is accepted and
  // puts that line on the reference itself.
  if (!(above_db >= 0 && below_db >= 0 && std::isfinite(above_db) && std::isfinite(below_db))) {
    return failed("No tolerance lines: each tolerance is a number of dB, 0 or more.").dump();
  }
  // Both tolerances arrive as sizes of 0 or more, and the sign is given here: 3 above and 1.5
  // below shift the reference by +3 dB and -1.5 dB. Either result may be empty, and then neither
  // line is given.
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
  // Naming the reference as the profile to check is how a caller asks for the lines alone; "check"
  // then stays null, which differs from a check that failed.
  if (checked == reference) {
    return answer.dump();
  }
  // From here on a failure is written into "check" and the answer still goes out with the lines.
  const profile* tested = usable(bench, checked);
  if (tested == nullptr) {
    answer["check"] = failed("No check: " + profile_name(checked) + " has an error or no table.");
    return answer.dump();
  }
  // check_band takes below_db as a size, unlike scale_by_db above, which needs the minus sign.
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
  // One entry for each stretch where the tested profile leaves the band, with its ends and the
  // side. An empty list under a check that is ok means no such stretch was found.
  for (const tolvamere::band_exit& exit : check.exits) {
    exits.push_back({{"from", number(exit.from)},
                     {"to", number(exit.to)},
                     {"side", exit.side == tolvamere::band_side::above ? "above" : "below"}});
  }
  // "from" and "to" bound the frequencies that were compared, which the page needs beside the
  // exits, as the two profiles need not cover the same band.
  answer["check"] = {{"ok", true},
                     {"message", ""},
                     {"from", number(check.from)},
                     {"to", number(check.to)},
                     {"exits", exits}};
  return answer.dump();
}

// `to_grms` decides what `value` means: a target G rms when true, a change in dB when false. The
// bench is not changed; the scaled profile goes back as a file's text, and the page has to have it
// read if it is to fill a slot.
std::string workbench_scaled(const workbench& bench, std::size_t slot, bool to_grms, double value) {
  const profile* resolved = usable(bench, slot);
  if (resolved == nullptr) {
    return failed("No scaling: " + profile_name(slot) + " has an error or no table.").dump();
  }
  // Only a PSD has a G rms to aim at. Scaling by dB is open to both kinds, so the message points
  // there.
  if (to_grms && resolved->kind != profile_kind::psd) {
    return failed("No scaling: " + srs_grms_message() + "; scale it by dB.").dump();
  }
  // Both uses need a finite number, but only the target must be above 0: -3 is a fair change in dB
  // and a refused target. NaN is caught by the finite test in either case.
  if (!std::isfinite(value) || (to_grms && !(value > 0))) {
    return failed(to_grms ? "No scaling: the target G rms is a number above 0."
                          : "No scaling: the number of dB is a finite number.")
        .dump();
  }
  // Both scalings return nothing when they cannot give a profile, so one test below serves the
  // two, and `to_grms` picks the message again.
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
  // Written as a negated comparison so that NaN is refused along with 0 and negative steps;
  // infinity needs the second test.
  if (!(step > 0) || !std::isfinite(step)) {
    return failed("No dense table: the step is a number of Hz above 0.").dump();
  }
  // A page holds the table as text in memory: a million rows is some 40 MB.
  double first = resolved->breakpoints.front().frequency;
  // The first and last breakpoints are taken as the band's ends, which needs a usable profile to
  // hold at least one breakpoint, in rising order of frequency.
  double last = resolved->breakpoints.back().frequency;
  // The quotient only screens out steps far too small to sample: at a whole
  // number of steps the last one lands on the band's end and adds no row, so
  // the samples' own count decides.
  std::optional<std::vector<tolvamere::spectrum_point>> samples;
  // For a band from 20 to 2000 Hz, a step of 0.001 Hz gives a quotient of 1,980,000, so nothing is
  // sampled and no memory is spent; a step of 0.002 Hz gives 990,000 and goes on to the sampler.
  if ((last - first) / step < static_cast<double>(dense_row_limit)) {
    samples = tolvamere::sample_by_step(*resolved, step);
  }
  // An empty `samples` means either that the screen above skipped the sampling or that the sampler
  // gave nothing; both get the same message. A table of exactly a million rows is still allowed.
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
  // Works from the cells as typed and not from a slot, so it depends on no reading kept in the
  // bench. Whether the cells can be saved is the writer's decision, and its reason is passed on.
  typed_profile_file file = write_typed_profile_file(kind, name, rows);
  if (!file.ok) {
    return failed("Not saved: " + file.problem + ".").dump();
  }
  return json{{"ok", true}, {"message", ""}, {"table", file.text}}.dump();
}

// ---- Test planning ------------------------------------------------------------

namespace {

// A field as typed: blank is not given; else the quantity read_quantity
// makes of it, or why not, naming the field.
struct field_reading {
  // Three outcomes share this struct: ok with a value, ok without one (the field was blank), and
  // not ok with a message. Functions below build it by position, so the order of the members must
  // not change; the empty braces they return for a blank field rest on ok starting as true.
  bool ok = true;
  std::optional<double> value;
  std::string message;
  // Not typed yet: the message says what to type, and is no error.
  bool missing = false;
};

// Blank means empty or made of spaces and tabs only: an empty text finds no other character and so
// counts as blank. Any other character, a line break included, makes the field one to be read.
bool blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// Reads without judging the sign or whether the field is required; the caller wraps the result in
// needed or positive_if_given for that. The blank test comes first, so read_quantity is not asked
// about an empty field.
field_reading read_field(const std::string& text, const char* name, quantity_dimension dimension) {
  if (blank(text)) {
    return {};
  }
  std::string error;
  std::optional<double> value = read_quantity(text, dimension, error);
  if (!value) {
    return {false, std::nullopt, std::string(name) + ": " + error + "."};
  }
  return {true, value, ""};
}

// A number without a unit (Q, sigma, an exponent, a rate), as read_number reads
// the whole text; blank is not given.
field_reading read_plain(const std::string& text, const char* name) {
  if (blank(text)) {
    return {};
  }
  // A text that reads as infinity is refused here as well, so a value that leaves this function is
  // finite.
  std::optional<double> value = tolvamere::read_number(text);
  if (!value || !std::isfinite(*value)) {
    return {false, std::nullopt, std::string(name) + ": " + text + " is not a number."};
  }
  return {true, value, ""};
}

// A field that must be given and positive, as the tool's options are.
field_reading needed(field_reading reading, const char* name) {
  // Both tests look at ok first, so a field that already failed keeps its own message. After this
  // function, ok means that a value is there and above 0, which is what lets the callers
  // dereference it without another test.
  if (reading.ok && !reading.value) {
    return {false, std::nullopt, std::string("Type the ") + name + ".", true};
  }
  if (reading.ok && !(*reading.value > 0)) {
    return {false, std::nullopt, std::string(name) + ": it is not positive."};
  }
  return reading;
}

// The answer for a field not read: its message, and whether it only waits
// to be typed ("prompt": said as information, not in an error's colours).
json not_read(const field_reading& reading) {
  // The outcome is decided by needed, the only place that sets `missing`. A field with wrong text
  // gives "prompt" false; an empty required field gives true.
  json answer = failed(reading.message);
  answer["prompt"] = reading.missing;
  return answer;
}

field_reading positive_if_given(field_reading reading, const char* name) {
  // Unlike needed, this lets a blank field through as ok with no value. Callers must therefore
  // pass the optional on and not dereference it untested.
  if (reading.ok && reading.value && !(*reading.value > 0)) {
    return {false, std::nullopt, std::string(name) + ": it is not positive."};
  }
  return reading;
}

const profile* usable_psd(const workbench& bench, std::size_t slot, const char* what,
                          std::string& message) {
  // `message` is written only when the result is null, and then in full: `what` supplies its
  // opening, such as "No response: ". The pointer returned has the same short life as the one from
  // usable.
  const profile* resolved = usable(bench, slot);
  if (resolved == nullptr) {
    message = std::string(what) + profile_name(slot) + " has an error or no table.";
  } else if (resolved->kind != profile_kind::psd) {
    message = std::string(what) + profile_name(slot) +
              " is an SRS: the response, the shaker and compression take a PSD.";
    resolved = nullptr;
  }
  return resolved;
}

json response_point(const profile& psd, const response_fields& fields, double q,
                    const length_unit& length) {
  // Q has been checked by workbench_response, since the spectrum needs it too; only fn is read
  // here.
  field_reading fn = needed(read_field(fields.fn, "fn", quantity_dimension::frequency), "fn");
  if (!fn.ok) {
    return not_read(fn);
  }
  // The oscillator is given as fn, then Q. Both are above 0 by now, and what respond still refuses
  // is reported in its own words.
  tolvamere::sdof_response response = tolvamere::respond(psd, {*fn.value, q});
  if (!response.ok) {
    return failed(response.message);
  }
  std::string displacement = std::string(" ") + length.displacement;
  // Starts from the case where Miles' equation has no answer: both of its values are null and the
  // note says why. The equation uses the PSD's level at fn itself, so it needs fn inside the band,
  // while the response over the whole band does not.
  json point = {
      {"ok", true},
      {"message", ""},
      {"fn", people_number(response.fn) + " Hz"},
      {"grms", people_number(response.grms) + " G"},
      {"miles_grms", nullptr},
      {"relative_displacement",
       people_number(response.relative_displacement_rms * length.per_metre) + displacement},
      {"miles_relative_displacement", nullptr},
      {"miles_note", "fn outside the band, " + band_text(psd) + ": Miles' equation is undefined"}};
  // With fn inside the band the two values are filled in and the note is cleared, so the page sees
  // either the values or the note.
  if (response.miles) {
    point["miles_grms"] = people_number(response.miles_grms) + " G";
    point["miles_relative_displacement"] =
        people_number(response.miles_relative_displacement_rms * length.per_metre) + displacement;
    point["miles_note"] = nullptr;
  }
  return point;
}

json response_grid(const profile& psd, const response_fields& fields, double q,
                   const length_unit& length) {
  field_reading from =
      needed(read_field(fields.from, "From", quantity_dimension::frequency), "first fn");
  field_reading to = needed(read_field(fields.to, "To", quantity_dimension::frequency), "last fn");
  field_reading per_octave = needed(read_plain(fields.per_octave, "Per octave"), "fn per octave");
  // The fields are tried in the order they are filled in, and the first one not read is the
  // answer, so the page shows one message at a time.
  for (const field_reading* reading : {&from, &to, &per_octave}) {
    if (!reading->ok) {
      return not_read(*reading);
    }
  }
  // The order of the two frequencies and the size of the list are not tested here; if the library
  // refuses them, its message is passed on.
  tolvamere::frequency_list list =
      tolvamere::octave_frequencies(*from.value, *to.value, *per_octave.value);
  if (!list.ok) {
    return failed(list.message);
  }
  std::vector<tolvamere::sdof_response> responses =
      tolvamere::response_spectrum(psd, list.frequencies, q);
  // The same results are written twice: fn, grms and miles_grms as numbers to plot, and rows as
  // texts to read. The rows carry no units, so the displacement unit is stated once for the whole
  // table.
  json spectrum = {{"ok", true},
                   {"message", ""},
                   {"fn", json::array()},
                   {"grms", json::array()},
                   {"miles_grms", json::array()},
                   {"rows", json::array()},
                   {"displacement_unit", length.displacement}};
  // One response that fails discards the whole spectrum, and the message names the fn where it
  // happened. No partial curve is returned.
  for (const tolvamere::sdof_response& response : responses) {
    if (!response.ok) {
      return failed("At " + people_number(response.fn) + " Hz: " + response.message);
    }
    spectrum["fn"].push_back(response.fn);
    spectrum["grms"].push_back(response.grms);
    // An fn without a Miles value still adds an entry, null, so that the three number arrays keep
    // the same length and one index fits them all. In the rows a hyphen marks the same case.
    spectrum["miles_grms"].push_back(response.miles ? json(response.miles_grms) : json(nullptr));
    spectrum["rows"].push_back(
        {{"fn", people_number(response.fn)},
         {"grms", people_number(response.grms)},
         {"miles_grms", response.miles ? people_number(response.miles_grms) : "-"},
         {"relative_displacement",
          people_number(response.relative_displacement_rms * length.per_metre)},
         {"miles_relative_displacement",
          response.miles
              ? people_number(response.miles_relative_displacement_rms * length.per_metre)
              : "-"}});
  }
  return spectrum;
}

}  // namespace

std::string workbench_response(const workbench& bench, std::size_t slot,
                               const response_fields& fields, workbench_units units) {
  // The outer "ok" is false only for a slot without a usable PSD. After that "point" and
  // "spectrum" each say whether they succeeded, so a missing fn does not hide the spectrum and a
  // missing range does not hide the point.
  std::string message;
  const profile* psd = usable_psd(bench, slot, "No response: ", message);
  if (psd == nullptr) {
    return failed(message).dump();
  }
  json answer = {{"ok", true}, {"message", ""}};
  // Both parts need Q, so it is read once, and when it fails the same message fills both.
  field_reading q = needed(read_plain(fields.q, "Q"), "Q");
  if (!q.ok) {
    answer["point"] = not_read(q);
    answer["spectrum"] = not_read(q);
    return answer.dump();
  }
  length_unit length =
      length_unit_of(units.imperial ? length_units::imperial : length_units::metric);
  answer["point"] = response_point(*psd, fields, *q.value, length);
  answer["spectrum"] = response_grid(*psd, fields, *q.value, length);
  return answer.dump();
}

std::string workbench_shaker(const workbench& bench, std::size_t slot, const shaker_fields& fields,
                             workbench_units units) {
  std::string message;
  const profile* psd = usable_psd(bench, slot, "No assessment: ", message);
  if (psd == nullptr) {
    return failed(message).dump();
  }
  using dimension = quantity_dimension;
  // The order of this array is fixed by the numbered uses below: 0 mass, 1 force, 2 velocity, 3
  // stroke, 4 acceleration, 5 sigma, 6 roll-off. A field inserted in the middle would shift the
  // rest without a compile error, as they share one type.
  field_reading readings[] = {
      needed(read_field(fields.mass, "Moving mass", dimension::mass), "moving mass"),
      needed(read_field(fields.force, "Force rating", dimension::force), "force rating"),
      positive_if_given(read_field(fields.velocity, "Velocity rating", dimension::velocity),
                        "Velocity rating"),
      positive_if_given(read_field(fields.stroke, "Stroke rating", dimension::length),
                        "Stroke rating"),
      positive_if_given(
          read_field(fields.acceleration, "Acceleration rating", dimension::acceleration),
          "Acceleration rating"),
      needed(read_plain(fields.sigma, "Sigma"), "σ multiple"),
      positive_if_given(read_plain(fields.rolloff, "Roll-off"), "Roll-off"),
  };
  // Also sets the order of the messages: with mass and force both empty, the page is asked for the
  // mass first.
  for (const field_reading& reading : readings) {
    if (!reading.ok) {
      return not_read(reading).dump();
    }
  }
  // Entries 0, 1 and 5 went through needed and hold a value, so they are dereferenced. The others
  // may be blank and are handed over as optionals, where an empty one means the rating or roll-off
  // was not given.
  tolvamere::shaker_test test{
      *readings[0].value,
      {*readings[1].value, readings[2].value, readings[3].value, readings[4].value},
      *readings[5].value,
      readings[6].value};
  // The roll-off has meaning only for the search for a start frequency within the stroke, so
  // without a stroke rating it would be ignored silently. It is refused instead.
  if (test.rolloff_db_per_octave && !test.ratings.stroke_peak_to_peak) {
    return failed("Roll-off: it applies to the start within the stroke; type a stroke rating.")
        .dump();
  }
  tolvamere::shaker_assessment assessment = tolvamere::assess_shaker(*psd, test);
  if (assessment.status != tolvamere::shaker_status::assessed) {
    return failed(assessment.status == tolvamere::shaker_status::no_totals
                      ? "No assessment: its G rms, velocity or displacement leaves the range of "
                        "numbers."
                      : "No assessment: the mass, ratings, sigma and roll-off must be positive "
                        "and finite.")
        .dump();
  }
  length_units chosen = units.imperial ? length_units::imperial : length_units::metric;
  json uses = json::array();
  // Demand and rating are converted by the same factor for display, while "use" is their ratio and
  // needs none. It goes out as a number and as a percentage: 0.8 is shown as 80 %.
  for (const tolvamere::rating_use& use : assessment.uses) {
    rating_unit unit = rating_unit_of(use.rating, chosen);
    std::string suffix = " " + unit.unit;
    uses.push_back({{"rating", rating_name(use.rating)},
                    {"label", unit.label},
                    {"demand", people_number(use.demand * unit.per_si) + suffix},
                    {"rated", people_number(use.rated * unit.per_si) + suffix},
                    {"use", use.use},
                    {"use_text", people_number(100 * use.use) + " %"}});
  }
  std::string scale_text = people_number(assessment.scale_db) + " dB";
  // The same dB text is read in two ways: as the margin left when the test fits, and as the change
  // that would make it fit when it does not.
  std::string verdict = std::string("Governing: ") + rating_name(assessment.governing) + "; " +
                        (assessment.fits ? "it fits, " + scale_text + " to spare"
                                         : "it does not fit: scale by " + scale_text + " to fit");
  // Stays null when the assessment holds no start at all. That differs from a start that was
  // looked for and not found, which gets a sentence.
  json start = nullptr;
  if (assessment.start) {
    const tolvamere::lowest_start& lowest = *assessment.start;
    std::string way =
        test.rolloff_db_per_octave
            ? "rolled off below it at " + people_number(*test.rolloff_db_per_octave) + " dB/octave"
            : std::string("cut there");
    start = lowest.found ? "Lowest start within the stroke: " + people_number(lowest.frequency) +
                               " Hz, " + way + ": " + people_number(lowest.grms) + " G rms"
                         : std::string(
                               "No start below the last frequency keeps the "
                               "displacement within the stroke");
  }
  return json{{"ok", true},
              {"message", ""},
              {"uses", std::move(uses)},
              {"governing", rating_name(assessment.governing)},
              {"fits", assessment.fits},
              {"scale_db", assessment.scale_db},
              {"scale_text", scale_text},
              {"verdict", verdict},
              {"start", start}}
      .dump();
}

namespace {

// The acceleration peak (G) of one limit line at f: lines of slope 0, 1 and 2.
double limit_line(const tolvamere::sine_limits& limits, tolvamere::sine_limit limit, double f) {
  // The result is in G, so velocity and displacement, held in SI units, are divided by standard
  // gravity, while the acceleration limit is already in G. A velocity peak of 1 m/s at 100 Hz
  // gives 628.3 / 9.80665, about 64.1 G. The caller may ask only for a limit that was given, as
  // the optional ones are dereferenced untested.
  constexpr double two_pi = 6.283185307179586;
  const double g = tolvamere::standard_gravity;
  switch (limit) {
    case tolvamere::sine_limit::acceleration:
      return limits.acceleration_peak;
    case tolvamere::sine_limit::velocity:
      return two_pi * f * *limits.velocity_peak / g;
    case tolvamere::sine_limit::displacement:
      break;
  }
  // A sine's peak is half its peak-to-peak. A 2 mm peak-to-peak limit becomes 0.001 m, and at 100
  // Hz 628.3 squared times 0.001 over 9.80665 gives about 40.3 G. Without the halving the line
  // would lie twice too high.
  double peak = limits.displacement->value;
  if (limits.displacement->measure == tolvamere::displacement_measure::peak_to_peak) {
    peak /= 2;
  }
  return (two_pi * f) * (two_pi * f) * peak / g;
}

json sweep_json(const sine_fields& fields) {
  // With all three fields blank no sweep is wanted, and null says so. One filled field is enough
  // to make the other two required. The rate's unit is not counted, so choosing a unit alone does
  // not ask for a sweep.
  if (blank(fields.from) && blank(fields.to) && blank(fields.rate)) {
    return nullptr;
  }
  field_reading from =
      needed(read_field(fields.from, "Sweep from", quantity_dimension::frequency), "start");
  field_reading to =
      needed(read_field(fields.to, "Sweep to", quantity_dimension::frequency), "end");
  field_reading rate = needed(read_plain(fields.rate, "Rate"), "sweep rate");
  for (const field_reading* reading : {&from, &to, &rate}) {
    if (!reading->ok) {
      return not_read(*reading);
    }
  }
  // Octaves per minute is also what any text other than the three named below comes to, so a new
  // unit on the page needs a branch here or its rate would be taken as octaves.
  tolvamere::sweep_rate_unit unit = tolvamere::sweep_rate_unit::octaves_per_minute;
  if (fields.rate_unit == "decades_per_minute") {
    unit = tolvamere::sweep_rate_unit::decades_per_minute;
  } else if (fields.rate_unit == "hz_per_second") {
    unit = tolvamere::sweep_rate_unit::hz_per_second;
  } else if (fields.rate_unit == "hz_per_minute") {
    unit = tolvamere::sweep_rate_unit::hz_per_minute;
  }
  tolvamere::sweep run{*from.value, *to.value, *rate.value, unit};
  std::optional<tolvamere::sweep_time> time = tolvamere::time_sweep(run);
  // time_sweep gives nothing for either cause, so the two ends are compared here to choose the
  // message. Equal ends count as a start that is not below the end.
  if (!time) {
    return failed(run.from < run.to ? "No sweep: its time leaves the range of numbers."
                                    : "No sweep: the start must be below the end.");
  }
  return {{"ok", true},
          {"message", ""},
          {"octaves", people_number(time->octaves)},
          {"minutes", people_number(time->minutes)},
          {"cycles", people_number(time->cycles)},
          {"up_and_down_minutes", people_number(time->up_and_down_minutes)},
          {"up_and_down_cycles", people_number(time->up_and_down_cycles)},
          {"summary", "Sweep from " + people_number(run.from) + " to " + people_number(run.to) +
                          " Hz at " + people_number(run.rate) + ' ' + rate_unit_name(unit) + ", " +
                          people_number(time->octaves) + " octaves"}};
}

// The limit lines and the level over the band drawn: from a fifth of the
// lowest crossover to five times the highest, or 10 to 2000 Hz without one.
json sine_chart(const tolvamere::sine_limits& limits, const tolvamere::sine_solution& solution) {
  // The fallback band is used when no limits cross, as with an acceleration limit alone.
  double low = 10;
  double high = 2000;
  if (!solution.crossovers.empty()) {
    // Both ends start from the first crossover and are widened by the rest, so the order of the
    // list does not matter. Crossovers at 20 and 100 Hz give a chart from 4 to 500 Hz.
    low = solution.crossovers.front().frequency;
    high = low;
    for (const tolvamere::sine_crossover& crossover : solution.crossovers) {
      low = std::min(low, crossover.frequency);
      high = std::max(high, crossover.frequency);
    }
    low /= 5;
    high *= 5;
  }
  // Acceleration is a required field, so its line is always there. The other two are listed only
  // when given, which is also what limit_line needs.
  std::vector<tolvamere::sine_limit> given = {tolvamere::sine_limit::acceleration};
  if (limits.velocity_peak) {
    given.push_back(tolvamere::sine_limit::velocity);
  }
  if (limits.displacement) {
    given.push_back(tolvamere::sine_limit::displacement);
  }
  json lines = json::array();
  for (tolvamere::sine_limit limit : given) {
    // Two points are enough for each line: every limit is a power of frequency, and so is straight
    // on logarithmic axes.
    lines.push_back(
        {{"limit", sine_limit_name(limit)},
         {"frequencies", {low, high}},
         {"levels", {limit_line(limits, limit, low), limit_line(limits, limit, high)}}});
  }
  // The level bends only at crossovers that lie on it, so these and the two ends describe it
  // fully. With 20 Hz on the level and 100 Hz off it, the corners are 4, 20 and 500 Hz.
  std::vector<double> corners = {low};
  for (const tolvamere::sine_crossover& crossover : solution.crossovers) {
    if (crossover.on_level && crossover.frequency > low && crossover.frequency < high) {
      corners.push_back(crossover.frequency);
    }
  }
  corners.push_back(high);
  // The crossovers are not assumed to come in rising order; out of order, the drawn level would
  // double back on itself.
  std::sort(corners.begin(), corners.end());
  json level = {{"frequencies", json::array()}, {"levels", json::array()}};
  for (double f : corners) {
    // A frequency without a level is left out of both arrays together, which keeps them the same
    // length.
    std::optional<tolvamere::sine_level> at = tolvamere::sine_level_at(limits, f);
    if (at) {
      level["frequencies"].push_back(f);
      level["levels"].push_back(at->acceleration_peak);
    }
  }
  return {{"lines", std::move(lines)}, {"level", std::move(level)}};
}

}  // namespace

// Needs no bench, as it works from the typed fields alone. Crossovers and sweep are independent:
// the limits decide the outer "ok", and the sweep's own success or message sits under "sweep".
std::string workbench_sine(const sine_fields& fields) {
  using dimension = quantity_dimension;
  field_reading acceleration = needed(
      read_field(fields.acceleration, "Acceleration", dimension::acceleration), "acceleration");
  field_reading velocity =
      positive_if_given(read_field(fields.velocity, "Velocity", dimension::velocity), "Velocity");
  field_reading displacement = positive_if_given(
      read_field(fields.displacement, "Displacement", dimension::length), "Displacement");
  for (const field_reading* reading : {&acceleration, &velocity, &displacement}) {
    if (!reading->ok) {
      return not_read(*reading).dump();
    }
  }
  tolvamere::sine_limits limits{*acceleration.value, velocity.value, std::nullopt};
  // Only the text "peak" makes the displacement a zero-to-peak one; any other text is taken as
  // peak-to-peak, which limit_line then halves.
  if (displacement.value) {
    limits.displacement = {*displacement.value,
                           fields.measure == "peak"
                               ? tolvamere::displacement_measure::zero_to_peak
                               : tolvamere::displacement_measure::peak_to_peak};
  }
  tolvamere::sine_solution solution = tolvamere::solve_sine(limits);
  if (solution.status != tolvamere::sine_status::solved) {
    return failed(solution.status == tolvamere::sine_status::bad_input
                      ? "No crossovers: every limit must be positive and finite."
                      : "No crossovers: the limits cross outside the range of numbers.")
        .dump();
  }
  json crossovers = json::array();
  // "x" and "y" are numbers that place the mark on the chart, beside the texts for the table. The
  // two lines meet at the crossover, so the height is taken from one of them, the upper one.
  for (const tolvamere::sine_crossover& crossover : solution.crossovers) {
    crossovers.push_back({{"between", std::string(sine_limit_name(crossover.lower)) + "-" +
                                          sine_limit_name(crossover.upper)},
                          {"frequency", people_number(crossover.frequency)},
                          {"on_level", crossover.on_level},
                          {"x", crossover.frequency},
                          {"y", limit_line(limits, crossover.upper, crossover.frequency)}});
  }
  json bands = json::array();
  // The last band can run on without end. Its upper bound is then infinity, which JSON has no
  // number for, and it is written as the sign for it.
  for (const tolvamere::sine_band& band : solution.bands) {
    bands.push_back({{"limit", sine_limit_name(band.limit)},
                     {"from", people_number(band.from)},
                     {"to", std::isinf(band.to) ? std::string("\u221e") : people_number(band.to)}});
  }
  // A sweep that fails does not spoil the answer: its message travels inside this value.
  json sweep = sweep_json(fields);
  return json{{"ok", true},
              {"message", ""},
              {"crossovers", std::move(crossovers)},
              {"bands", std::move(bands)},
              {"note", solution.velocity_never_governs
                           ? "The velocity limit never governs: its line lies above the others "
                             "everywhere"
                           : ""},
              {"chart", sine_chart(limits, solution)},
              {"sweep", sweep}}
      .dump();
}

std::string workbench_compress(const workbench& bench, std::size_t slot,
                               const compress_fields& fields) {
  std::string message;
  const profile* psd = usable_psd(bench, slot, "No compression: ", message);
  if (psd == nullptr) {
    return failed(message).dump();
  }
  field_reading from =
      needed(read_field(fields.from_time, "From time", quantity_dimension::time), "test's time");
  field_reading to = needed(read_field(fields.to_time, "To time", quantity_dimension::time),
                            "time to compress to");
  field_reading exponent = needed(read_plain(fields.exponent, "Exponent"), "fatigue exponent b");
  // The three values are only required to be above 0. Whether the second time is shorter than the
  // first is not tested here.
  for (const field_reading* reading : {&from, &to, &exponent}) {
    if (!reading->ok) {
      return not_read(*reading).dump();
    }
  }
  std::optional<tolvamere::time_compression> factors =
      tolvamere::compress_time(*from.value, *to.value, *exponent.value);
  // Stays empty both when no factors could be found and when the scaled levels could not be held,
  // so the single test below covers both. Past that test the factors are known to be there.
  std::optional<profile> scaled;
  if (factors) {
    scaled = tolvamere::scale_by_db(*psd, factors->db);
  }
  // Both times are shown in seconds whatever unit was typed, because read_field has already turned
  // them into plain numbers.
  std::string span = people_number(*from.value) + " s to " + people_number(*to.value) + " s";
  if (!scaled) {
    return failed("No compression: compressed from " + span +
                  ", a level would leave the range of numbers.")
        .dump();
  }
  // The bench is left as it was. The page gets the compressed profile as a file's text with a name
  // to go with it, and the convention of the exponent beside the factors, since the factors mean
  // nothing without it.
  return json{{"ok", true},
              {"message", ""},
              {"psd_factor", people_number(factors->psd_factor)},
              {"grms_factor", people_number(factors->grms_factor)},
              {"db", people_number(factors->db) + " dB"},
              {"convention", std::string("Fatigue exponent ") + people_number(*exponent.value) +
                                 ": " + tolvamere::fatigue_exponent_convention},
              {"summary", "Compressed from " + span + " for equal damage: PSD times " +
                              people_number(factors->psd_factor) + ", G rms times " +
                              people_number(factors->grms_factor)},
              {"name", "compressed to " + people_number(*to.value) + " s"},
              {"table", profile_file_text(scaled->kind, scaled->breakpoints)}}
      .dump();
}
