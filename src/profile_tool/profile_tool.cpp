// tolvamere-profile's commands: read the tables, ask the profile library, and
// write its answer as a table for people, as CSV or as JSON. Every answer is
// built whole before anything is returned, so an error leaves `out` empty.
#include "profile_tool.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "format.h"

namespace {

using nlohmann::json;
using tolvamere::profile;
using tolvamere::profile_kind;

// Opens failures that belong to the run as a whole, such as a gap in an envelope. Failures tied to
// one file open with that file's name instead.
constexpr char program_name[] = "tolvamere-profile";
// Dividing by it turns metres into inches: 0.0508 m becomes 2 in.
constexpr double metres_per_inch = 0.0254;

// A table as read, beside the name of its file.
struct named_table {
  // Text for messages and answers only, never opened here: main passes <stdin> for standard input.
  std::string name;
  // read_tables hands out only readings whose ok is true, so the code after it uses resolved and
  // rows without asking again.
  tolvamere::table_reading reading;
};

// A message as a compiler writes one: FILE:LINE: text, or FILE: text when it
// is about the whole file.
std::string diagnostic(const std::string& name, std::size_t line, const std::string& text) {
  std::string where = line == 0 ? name : name + ':' + std::to_string(line);
  return where + ": " + text + '\n';
}

// Works on a copy of the output and returns it, so a caller must return the result for the failure
// to count. Warnings already in err stay ahead of the message; anything in out is dropped. The
// message comes without its newline.
tool_output failed(tool_output output, const std::string& message) {
  output.status = 1;
  output.out.clear();
  output.err += message + '\n';
  return output;
}

// Reads every file, writing each one's warnings, or its error, to
// output.err. Returns the tables when every file was read, nothing (and
// status 1) otherwise.
std::optional<std::vector<named_table>> read_tables(const std::vector<input_file>& files,
                                                    profile_kind kind, tool_output& output) {
  // Expects output.status to be 0 on entry, since the test after the loop cannot tell an earlier
  // failure from one found here.
  std::vector<named_table> tables;
  for (const input_file& file : files) {
    named_table table{file.name, tolvamere::read_profile_table(file.text, kind)};
    // A bad file does not stop the loop, so one run reports the errors of all the files. The
    // continue also passes over the warnings of the bad file: its error stands alone.
    if (!table.reading.ok) {
      output.err += diagnostic(file.name, table.reading.error.line, table.reading.error.text);
      output.status = 1;
      continue;
    }
    // Warnings leave the status at 0, so a table that has them is still used.
    for (const tolvamere::table_message& warning : table.reading.warnings) {
      output.err += diagnostic(file.name, warning.line, "warning: " + warning.text);
    }
    // The move empties the local table, so it has to come after its warnings are written. Tables
    // keep the order of the files, which callers rely on when they index them.
    tables.push_back(std::move(table));
  }
  // One failed file discards all the tables: a command never answers from part of its input.
  if (output.status != 0) {
    return std::nullopt;
  }
  return tables;
}

// ---- JSON ------------------------------------------------------------------

// JSON has no NaN or infinity: a value the library could not give is null.
json number(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

// The same words that --kind takes on the command line.
json kind_name(profile_kind kind) { return kind == profile_kind::psd ? "psd" : "srs"; }

// Gathers the warnings of all tables into one flat list in file order, each with its file's name.
// read_tables has written them to err as well. With no warnings this is an empty array, so the key
// is still there for a program to read.
json warnings_json(const std::vector<named_table>& tables) {
  json warnings = json::array();
  for (const named_table& table : tables) {
    for (const tolvamere::table_message& warning : table.reading.warnings) {
      // nlohmann/json takes a braced list whose items are all pairs starting with a string as an
      // object, so this appends one object rather than nested arrays.
      warnings.push_back({{"file", table.name}, {"line", warning.line}, {"message", warning.text}});
    }
  }
  return warnings;
}

// Keeps the order and count of the points: report_json later adds keys to the entries by index.
json points_json(const std::vector<tolvamere::spectrum_point>& points) {
  json list = json::array();
  for (const tolvamere::spectrum_point& point : points) {
    list.push_back({{"frequency", number(point.frequency)}, {"level", number(point.amplitude)}});
  }
  return list;
}

// One JSON document a line. File names and the library's messages may quote
// bytes that are not UTF-8; those are replaced rather than refused.
std::string json_line(const json& value) {
  // An indent of -1 puts the document on one line, which lets show write several files as one
  // document a line. The blank and the false are there to reach the fourth argument; false leaves
  // non-ASCII characters as they are instead of escaping them.
  return value.dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
}

// ---- A profile as show, scale and envelope write it --------------------------

struct profile_report {
  // The profile that is written out. For scale it holds the scaled levels, while rows still
  // describe the table as typed.
  profile resolved;
  // One row a breakpoint when the profile is a table as read: which values
  // were typed.
  std::vector<tolvamere::table_row> rows;
  // For an envelope: the files enveloped, the one that governs each segment,
  // and which breakpoints are crossings of two of them.
  std::vector<std::string> inputs;
  // One entry a segment, in segment order, each an index into inputs. Empty unless the report is
  // an envelope.
  std::vector<std::size_t> governing;
  // One entry a breakpoint, in the order of resolved.breakpoints.
  std::vector<bool> crossing;
};

// Appends a mark to each cell of a column that has any, a blank to the
// others, so that the numbers stay aligned on their last digit.
void add_marks(std::vector<std::string>& cells, const std::vector<char>& marks) {
  // Looks through the whole column first, because one mark means that every cell must grow by a
  // character: 20 and 80 with only the second marked become "20 " and "80*".
  bool any = false;
  for (char mark : marks) {
    any = any || mark != ' ';
  }
  // Without a mark the loop does not start and the cells stay as they were. There must be at least
  // as many marks as cells.
  for (std::size_t i = 0; any && i < cells.size(); ++i) {
    cells[i] += marks[i];
  }
}

// Builds the numbers and their marks in separate lists and joins them at the end, since add_marks
// has to see a whole column before it can pad it.
std::string breakpoints_text(const profile_report& report) {
  const auto& points = report.resolved.breakpoints;
  std::vector<std::string> frequencies;
  std::vector<std::string> levels;
  std::vector<char> frequency_marks(points.size(), ' ');
  std::vector<char> level_marks(points.size(), ' ');
  for (std::size_t i = 0; i < points.size(); ++i) {
    frequencies.push_back(people_number(points[i].frequency));
    levels.push_back(people_number(points[i].amplitude));
    // An envelope has no rows, so its breakpoints pass this test by and get no asterisk.
    if (i < report.rows.size()) {
      frequency_marks[i] = report.rows[i].frequency_typed ? ' ' : '*';
      level_marks[i] = report.rows[i].level_typed ? ' ' : '*';
    }
    // Crossings come only with envelopes and rows only with tables as read, so this does not
    // overwrite an asterisk set above.
    if (i < report.crossing.size() && report.crossing[i]) {
      frequency_marks[i] = '+';
    }
  }
  add_marks(frequencies, frequency_marks);
  add_marks(levels, level_marks);
  // The empty alignment puts both columns to the right, which lines up the last digits once
  // add_marks has evened out the cells.
  text_table table{{"Frequency (Hz)", level_heading(report.resolved.kind)}, {}, {}};
  for (std::size_t i = 0; i < points.size(); ++i) {
    table.rows.push_back({frequencies[i], levels[i]});
  }
  std::string text = render(table);
  // Marks of both columns go into one string, so that each line of the legend appears at most
  // once, and only if its mark is in the table.
  std::string all_marks(frequency_marks.begin(), frequency_marks.end());
  all_marks.append(level_marks.begin(), level_marks.end());
  if (all_marks.find('*') != std::string::npos) {
    text += "* worked out from the slopes\n";
  }
  if (all_marks.find('+') != std::string::npos) {
    text += "+ where two inputs cross\n";
  }
  return text;
}

// Writes one row a segment. The columns depend on the report: a PSD adds two, an envelope adds the
// governing file, and header and rows must add them under the same conditions and in the same
// order, as render needs rows as long as the header.
std::string segments_text(const profile_report& report, const tolvamere::profile_summary& summary) {
  bool psd = report.resolved.kind == profile_kind::psd;
  text_table table{{"From (Hz)", "To (Hz)", "n", "dB/octave"}, {}, {}};
  if (psd) {
    table.header.insert(table.header.end(), {"Mean square (G^2)", "Share (%)"});
  }
  if (!report.governing.empty()) {
    table.header.emplace_back("Input");
  }
  for (std::size_t i = 0; i < summary.segments.size(); ++i) {
    const tolvamere::segment_summary& segment = summary.segments[i];
    std::vector<std::string> row{people_number(segment.from), people_number(segment.to),
                                 people_number(segment.slope),
                                 people_number(segment.db_per_octave)};
    if (psd) {
      row.push_back(people_number(segment.mean_square));
      // The library gives the share as a fraction, so 0.25 is shown as 25. The JSON keeps the
      // fraction.
      row.push_back(people_number(100 * segment.share));
    }
    if (i < report.governing.size()) {
      // Runs before the name joins the row, so row.size() counts just the number columns: six for
      // a PSD gives rrrrrrl, four for an SRS gives rrrrl. Without this the file names would be
      // aligned to the right.
      table.alignment.assign(row.size(), 'r');
      table.alignment += 'l';
      row.push_back(report.inputs[report.governing[i]]);
    }
    table.rows.push_back(row);
  }
  return render(table);
}

// Velocity and displacement arrive in metres and are converted here alone, by 1000 to millimetres
// or by 1/0.0254 to inches. G rms needs no conversion.
std::string totals_text(const tolvamere::profile_summary& summary, const tool_settings& settings) {
  bool metric = settings.units == length_units::metric;
  double length = metric ? 1000 : 1 / metres_per_inch;
  std::string velocity_unit = metric ? "mm/s" : "in/s";
  std::string displacement_unit = metric ? "mm" : "in";
  struct total {
    std::string label;
    std::string value;
    std::string unit;
  };
  // The sigma named beside the peak-to-peak value must be the one summarize was given; report_text
  // passes settings.sigma to both.
  const total totals[] = {
      {"G rms", people_number(summary.grms), "G"},
      {"Velocity rms", people_number(summary.velocity_rms * length), velocity_unit},
      {"Displacement rms", people_number(summary.displacement_rms * length), displacement_unit},
      {"Displacement peak-to-peak", people_number(summary.displacement_peak_to_peak * length),
       displacement_unit + " (" + people_number(settings.sigma) + " sigma)"},
  };
  // Labels, then the numbers aligned on their last digit, each followed by
  // its unit.
  std::size_t width = 0;
  // The widest label and value, with two blanks between them, set the width. "Displacement
  // peak-to-peak" has 25 characters, so with a value of 5 it needs 32.
  for (const total& line : totals) {
    width = std::max(width, line.label.size() + 2 + line.value.size());
  }
  std::string text;
  for (const total& line : totals) {
    // Cannot go below zero, because width is at least label, value and 2 for every line. At a
    // width of 32, "G rms" with a value of 5 characters gets 22 blanks.
    std::string padding(width - line.label.size() - line.value.size(), ' ');
    text += line.label + padding + line.value + ' ' + line.unit + '\n';
  }
  return text;
}

// Summarizes once and shares the result between the segments and the totals. The totals are left
// out for an SRS, which has no G rms.
std::string report_text(const profile_report& report, const tool_settings& settings) {
  tolvamere::profile_summary summary = tolvamere::summarize(report.resolved, settings.sigma);
  std::string text = breakpoints_text(report) + '\n' + segments_text(report, summary);
  if (report.resolved.kind == profile_kind::psd) {
    text += '\n' + totals_text(summary, settings);
  }
  return text;
}

// A profile file that the tool reads back as the same breakpoints.
std::string report_csv(const profile_report& report) {
  // Every breakpoint goes out with both its frequency and its level, worked out or typed. Marks,
  // governing files and totals have no place in this format.
  std::string text = "Frequency (Hz)," + level_heading(report.resolved.kind) + '\n';
  for (const tolvamere::spectrum_point& point : report.resolved.breakpoints) {
    text += exact_number(point.frequency) + ',' + exact_number(point.amplitude) + '\n';
  }
  return text;
}

json report_json(const profile_report& report, const tool_settings& settings) {
  const profile& resolved = report.resolved;
  bool psd = resolved.kind == profile_kind::psd;
  tolvamere::profile_summary summary = tolvamere::summarize(resolved, settings.sigma);
  json value = {{"kind", kind_name(resolved.kind)}};
  json breakpoints = points_json(resolved.breakpoints);
  // Entry i of the JSON array is breakpoint i of the profile, so rows and crossing can be matched
  // by index. Either may be empty, in which case its keys are left out.
  for (std::size_t i = 0; i < breakpoints.size(); ++i) {
    if (i < report.rows.size()) {
      breakpoints[i]["frequency_typed"] = report.rows[i].frequency_typed;
      breakpoints[i]["level_typed"] = report.rows[i].level_typed;
    }
    if (i < report.crossing.size()) {
      // Depending on the standard library, an element of a vector<bool> may come back as a proxy
      // object; the cast gives json a plain bool.
      breakpoints[i]["crossing"] = static_cast<bool>(report.crossing[i]);
    }
  }
  value["breakpoints"] = breakpoints;
  json segments = json::array();
  for (const tolvamere::segment_summary& segment : summary.segments) {
    json item = {{"from", number(segment.from)},
                 {"to", number(segment.to)},
                 {"n", number(segment.slope)},
                 {"db_per_octave", number(segment.db_per_octave)}};
    if (psd) {
      item["mean_square"] = number(segment.mean_square);
      item["share"] = number(segment.share);
    }
    segments.push_back(item);
  }
  value["segments"] = segments;
  // Left in metres and metres per second. The sigma goes along because the peak-to-peak value
  // cannot be interpreted without it.
  if (psd) {
    value["grms"] = number(summary.grms);
    value["velocity_rms"] = number(summary.velocity_rms);
    value["displacement_rms"] = number(summary.displacement_rms);
    value["displacement_peak_to_peak"] = number(summary.displacement_peak_to_peak);
    value["sigma"] = settings.sigma;
  }
  // Only an envelope fills inputs. The numbers in governing count from 0 into this list.
  if (!report.inputs.empty()) {
    value["inputs"] = report.inputs;
    value["governing"] = report.governing;
  }
  return value;
}

// The report in the format asked for. `tables` are the files it came from,
// whose warnings the JSON carries.
std::string write_report(const profile_report& report, const std::vector<named_table>& tables,
                         const tool_settings& settings) {
  // Text leaves the switch and is written by the return below it, so the function ends in a return
  // whatever the format.
  switch (settings.format) {
    case output_format::csv:
      return report_csv(report);
    case output_format::json: {
      json value = report_json(report, settings);
      // An envelope names its files under "inputs", so "file" is kept for a report made from one
      // table.
      if (tables.size() == 1 && report.inputs.empty()) {
        value["file"] = tables.front().name;
      }
      value["warnings"] = warnings_json(tables);
      return json_line(value);
    }
    case output_format::text:
      break;
  }
  return report_text(report, settings);
}

// The three empty lists are the envelope's fields. The reading is copied, so a caller such as
// scale_profile may change the report and still have the original table.
profile_report table_report(const named_table& table) {
  return {table.reading.resolved, table.reading.rows, {}, {}, {}};
}

std::string band_text(const profile& resolved) {
  // Needs at least one breakpoint, as front and back of an empty vector are undefined. Callers
  // pass only profiles from tables that read_tables accepted.
  return people_number(resolved.breakpoints.front().frequency) + " to " +
         people_number(resolved.breakpoints.back().frequency) + " Hz";
}

}  // namespace

// Writes one report a file, in the order given. In JSON that makes one line a file, not one array.
tool_output show_profiles(const std::vector<input_file>& files, const tool_settings& settings) {
  tool_output output;
  // Tested before any table is read, so no warnings come ahead of the message. main refuses
  // several files earlier with status 2; a direct caller gets status 1 here.
  if (settings.format == output_format::csv && files.size() != 1) {
    // A CSV answer is a profile file: one profile.
    return failed(output, std::string(program_name) + ": --format csv shows one FILE at a time");
  }
  std::optional<std::vector<named_table>> tables = read_tables(files, settings.kind, output);
  // read_tables has already set the status and written the messages, so the output is returned as
  // it stands. The other commands do the same.
  if (!tables) {
    return output;
  }
  for (std::size_t i = 0; i < tables->size(); ++i) {
    const named_table& table = (*tables)[i];
    // Passes a list of this one table, so that each JSON document carries its own file name and
    // only its own warnings.
    std::string report = write_report(table_report(table), {table}, settings);
    if (settings.format == output_format::text && tables->size() > 1) {
      // Several tables for people: each under its file's name, a blank line apart.
      output.out += (i > 0 ? "\n" : "") + table.name + ":\n";
    }
    output.out += report;
  }
  return output;
}

// Answers in the order the frequencies were asked, repeats included. A frequency outside the band
// is not an error: it shows as null in JSON, an empty field in CSV and a dash in text, and the
// status stays 0.
tool_output show_levels(const input_file& file, const std::vector<double>& frequencies,
                        const tool_settings& settings) {
  tool_output output;
  std::optional<std::vector<named_table>> tables = read_tables({file}, settings.kind, output);
  if (!tables) {
    return output;
  }
  const profile& resolved = tables->front().reading.resolved;
  std::vector<std::optional<double>> levels;
  levels.reserve(frequencies.size());
  for (double frequency : frequencies) {
    // levels[i] belongs to frequencies[i]; the three formats below depend on that pairing.
    levels.push_back(tolvamere::level_at(resolved, frequency));
  }
  if (settings.format == output_format::json) {
    json list = json::array();
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
      list.push_back({{"frequency", number(frequencies[i])},
                      {"level", levels[i] ? number(*levels[i]) : json(nullptr)}});
    }
    output.out = json_line({{"file", file.name},
                            {"kind", kind_name(settings.kind)},
                            {"levels", list},
                            {"warnings", warnings_json(*tables)}});
    return output;
  }
  if (settings.format == output_format::csv) {
    output.out = "Frequency (Hz)," + level_heading(settings.kind) + '\n';
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
      // A missing level leaves the comma with nothing after it, so each line still has two fields.
      // The explicit std::string gives both branches the same type.
      output.out += exact_number(frequencies[i]) + ',' +
                    (levels[i] ? exact_number(*levels[i]) : std::string()) + '\n';
    }
    return output;
  }
  text_table table{{"Frequency (Hz)", level_heading(settings.kind)}, {}, {}};
  bool outside = false;
  for (std::size_t i = 0; i < frequencies.size(); ++i) {
    table.rows.push_back(
        {people_number(frequencies[i]), levels[i] ? people_number(*levels[i]) : "-"});
    // Remembers that a dash was written, so that the note explaining it comes once, below the
    // table.
    outside = outside || !levels[i];
  }
  output.out = render(table);
  if (outside) {
    output.out += "- outside the band, " + band_text(resolved) + '\n';
  }
  return output;
}

// Each branch sets both the result and the reason to give should there be none; the single test
// after them handles every failure.
tool_output scale_profile(const input_file& file, scale_amount amount,
                          const tool_settings& settings) {
  tool_output output;
  std::optional<std::vector<named_table>> tables = read_tables({file}, settings.kind, output);
  if (!tables) {
    return output;
  }
  const named_table& table = tables->front();
  std::optional<profile> scaled;
  std::string reason;
  if (!amount.to_grms) {
    scaled = tolvamere::scale_by_db(table.reading.resolved, amount.value);
    reason =
        "scaled by " + people_number(amount.value) + " dB, a level leaves the range of numbers";
  } else if (settings.kind != profile_kind::psd) {
    // Leaves scaled empty, which the test below turns into a failure. main refuses this request
    // earlier with status 2.
    reason = "an SRS has no G rms to scale to";
  } else {
    scaled = tolvamere::scale_to_grms(table.reading.resolved, amount.value);
    reason = "cannot be scaled to " + people_number(amount.value) +
             " G rms: its own G rms or a scaled level leaves the range of numbers";
  }
  if (!scaled) {
    return failed(output, file.name + ": " + reason);
  }
  profile_report report = table_report(table);
  // Only the profile is replaced. The rows stay, so the asterisks still tell which values were not
  // typed in the file.
  report.resolved = *scaled;
  output.out = write_report(report, *tables, settings);
  if (settings.format == output_format::text) {
    // For people, what was done: in decibels, whichever way it was asked.
    double db = amount.value;
    if (amount.to_grms) {
      // Must be the G rms of the table before scaling: the scaled profile already has the target
      // value and would give about 0 dB.
      double grms = tolvamere::summarize(table.reading.resolved, settings.sigma).grms;
      // G rms is an amplitude, hence 20 and not 10: going from 3 to 6 G rms is 20 * log10(2),
      // shown as +6.021 dB.
      db = 20 * std::log10(amount.value / grms);
    }
    // people_number writes a minus itself, so only the plus has to be added. Zero gets no sign.
    std::string sign = db > 0 ? "+" : "";
    output.out = file.name + " scaled by " + sign + people_number(db) + " dB:\n" + output.out;
  }
  return output;
}

// The library computes the envelope, and its status decides what follows: each failure becomes a
// message, and only the enveloped status lets its result be read.
tool_output envelope_profiles(const std::vector<input_file>& files, tolvamere::envelope_side side,
                              const tool_settings& settings) {
  tool_output output;
  std::optional<std::vector<named_table>> tables = read_tables(files, settings.kind, output);
  if (!tables) {
    return output;
  }
  std::vector<profile> inputs;
  profile_report report;
  // Fills both lists in the order of tables, so that an index from the library, in step_input or
  // governing, picks the same file in each of them.
  for (const named_table& table : *tables) {
    inputs.push_back(table.reading.resolved);
    report.inputs.push_back(table.name);
  }
  tolvamere::envelope_result result = tolvamere::envelope(inputs, side);
  if (result.status == tolvamere::envelope_status::gap) {
    return failed(output, std::string(program_name) + ": no FILE has a level from " +
                              people_number(result.gap_from) + " to " +
                              people_number(result.gap_to) + " Hz: the envelope has a gap");
  }
  if (result.status == tolvamere::envelope_status::step) {
    // Where one band begins or ends, the others' levels lie elsewhere, and a
    // profile cannot hold the vertical step between them.
    const named_table& edge = (*tables)[result.step_input];
    // gap_from is the frequency of the step. If it equals the last breakpoint of the file at
    // fault, that band ends there; otherwise it begins there. The comparison is exact, so it
    // depends on getting the breakpoint's own frequency back unrounded.
    bool ends = edge.reading.resolved.breakpoints.back().frequency == result.gap_from;
    return failed(output, std::string(program_name) + ": the band of " + edge.name + " " +
                              (ends ? "ends" : "begins") + " at " + people_number(result.gap_from) +
                              " Hz, away from the others' levels: the envelope would need a " +
                              "vertical step there");
  }
  // Catches every status not handled above, so that the fields read below belong to a finished
  // envelope.
  if (result.status != tolvamere::envelope_status::enveloped) {
    return failed(output, std::string(program_name) + ": the files cannot be enveloped");
  }
  // The rows stay empty, since the breakpoints of an envelope are not lines of one table. Hence no
  // asterisks and no typed keys.
  report.resolved = result.enveloped;
  report.governing = result.governing;
  report.crossing = result.crossing;
  std::string text = write_report(report, *tables, settings);
  if (settings.format == output_format::text) {
    std::string names;
    for (const std::string& name : report.inputs) {
      names += (names.empty() ? "" : ", ") + name;
    }
    // The heading is for people only. In JSON the names are in the report itself, and in CSV an
    // extra line would not belong to the table.
    text = (side == tolvamere::envelope_side::maximum ? "Maximum of " : "Minimum of ") + names +
           ":\n" + text;
  }
  output.out = text;
  return output;
}

// Compares the two tables where their bands overlap. Leaving the tolerance band is an answer, not
// a failure: the status stays 0, and a script has to read the exits to tell.
tool_output check_profile(const input_file& reference, const input_file& checked, double above_db,
                          double below_db, const tool_settings& settings) {
  tool_output output;
  std::optional<std::vector<named_table>> tables =
      read_tables({reference, checked}, settings.kind, output);
  if (!tables) {
    return output;
  }
  // Index 0 is the reference and 1 the checked file, as in the list given to read_tables. Swapping
  // them would turn the tolerances around.
  const profile& reference_profile = (*tables)[0].reading.resolved;
  const profile& checked_profile = (*tables)[1].reading.resolved;
  tolvamere::band_check check =
      tolvamere::check_band(reference_profile, checked_profile, above_db, below_db);
  if (check.status == tolvamere::band_status::no_overlap) {
    return failed(output, std::string(program_name) + ": " + reference.name + " (" +
                              band_text(reference_profile) + ") and " + checked.name + " (" +
                              band_text(checked_profile) + ") have no frequencies in common");
  }
  // Any other status without a result ends here, before from, to and exits are used.
  if (check.status != tolvamere::band_status::checked) {
    return failed(output, std::string(program_name) + ": the band check cannot be made");
  }
  // Shared by the three formats, so that they name the sides with the same words.
  auto side_name = [](tolvamere::band_side side) {
    return side == tolvamere::band_side::above ? "above" : "below";
  };
  if (settings.format == output_format::json) {
    // Stays an empty array when the file keeps within the band.
    json exits = json::array();
    for (const tolvamere::band_exit& exit : check.exits) {
      exits.push_back(
          {{"from", number(exit.from)}, {"to", number(exit.to)}, {"side", side_name(exit.side)}});
    }
    output.out = json_line({{"reference", reference.name},
                            {"file", checked.name},
                            {"kind", kind_name(settings.kind)},
                            {"above_db", above_db},
                            {"below_db", below_db},
                            {"from", number(check.from)},
                            {"to", number(check.to)},
                            {"exits", exits},
                            {"warnings", warnings_json(*tables)}});
    return output;
  }
  if (settings.format == output_format::csv) {
    // With no exits the answer is this header alone.
    output.out = "From (Hz),To (Hz),Side\n";
    for (const tolvamere::band_exit& exit : check.exits) {
      output.out +=
          exact_number(exit.from) + ',' + exact_number(exit.to) + ',' + side_name(exit.side) + '\n';
    }
    return output;
  }
  // Both tolerances are magnitudes, and the signs are written here: 3 and 1.5 read "+3 dB / -1.5
  // dB". The frequencies are the range actually checked, which may be narrower than either file's
  // band.
  output.out = "Band: " + reference.name + " +" + people_number(above_db) + " dB / -" +
               people_number(below_db) + " dB, checked from " + people_number(check.from) + " to " +
               people_number(check.to) + " Hz\n";
  if (check.exits.empty()) {
    output.out += checked.name + " stays within the band\n";
    return output;
  }
  output.out += checked.name + " leaves it:\n";
  text_table table{{"From (Hz)", "To (Hz)", "Side"}, {}, {}};
  for (const tolvamere::band_exit& exit : check.exits) {
    table.rows.push_back({people_number(exit.from), people_number(exit.to), side_name(exit.side)});
  }
  output.out += render(table);
  return output;
}

// The value in spacing means points an octave or a step in Hz, depending on its per_octave flag.
tool_output sample_profile(const input_file& file, sample_spacing spacing,
                           const tool_settings& settings) {
  tool_output output;
  std::optional<std::vector<named_table>> tables = read_tables({file}, settings.kind, output);
  if (!tables) {
    return output;
  }
  const profile& resolved = tables->front().reading.resolved;
  std::optional<std::vector<tolvamere::spectrum_point>> samples =
      spacing.per_octave ? tolvamere::sample_per_octave(resolved, spacing.value)
                         : tolvamere::sample_by_step(resolved, spacing.value);
  // The library gives no samples when there would be more than sample_limit of them. The command
  // then fails rather than write a shortened list.
  if (!samples) {
    return failed(output, file.name + ": more than " + std::to_string(tolvamere::sample_limit) +
                              " samples from " + band_text(resolved));
  }
  if (settings.format == output_format::json) {
    output.out = json_line({{"file", file.name},
                            {"kind", kind_name(settings.kind)},
                            {"samples", points_json(*samples)},
                            {"warnings", warnings_json(*tables)}});
    return output;
  }
  if (settings.format == output_format::csv) {
    // Wraps the samples as the breakpoints of a profile, so that this CSV has the same form as a
    // profile file. The empty lists are the report's rows and envelope fields, which report_csv
    // does not use.
    output.out = report_csv({{settings.kind, *samples}, {}, {}, {}, {}});
    return output;
  }
  text_table table{{"Frequency (Hz)", level_heading(settings.kind)}, {}, {}};
  for (const tolvamere::spectrum_point& point : *samples) {
    table.rows.push_back({people_number(point.frequency), people_number(point.amplitude)});
  }
  output.out = render(table);
  return output;
}
