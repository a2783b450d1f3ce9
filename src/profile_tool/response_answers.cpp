// The response answers (see answers.h): the vibration response spectrum as a
// table for people, as CSV and as JSON. A spectrum has some hundreds of rows
// at most, so each is made whole.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "answers.h"

namespace {

// Writes one response answer in three forms: a table with notes for people, CSV and JSON. Each
// writer builds the full text in a string and hands it to write once at the end. They share two
// conditions: Miles' values appear only for responses whose miles flag is set, and peaks only when
// the answer has a duration, in which case peak_factors must hold an entry for each response.
// Displacements are multiplied by the unit's per_metre factor on output, and the text form picks
// its unit by a different function from the other two.
const char* rule_name(tolvamere::peak_rule rule) {
  return rule == tolvamere::peak_rule::davenport ? "davenport" : "most_probable";
}

// The wording must follow the formula behind the peak factors. For fn 100 Hz over 60 s, c is
// sqrt(2 ln 6000), about 4.17, and Davenport's form adds 0.5772/4.17 to give about 4.31.
std::string rule_text(tolvamere::peak_rule rule) {
  if (rule == tolvamere::peak_rule::davenport) {
    return "c + 0.5772/c times the G rms, c = sqrt(2 ln(fn T)) (Davenport's expected largest "
           "peak)";
  }
  return "c = sqrt(2 ln(fn T)) times the G rms (the most probable largest peak)";
}

// Tells text_responses whether a "-" appears in the table, and so whether the note explaining it
// is needed.
bool any_outside(const response_answer& answer) {
  for (const tolvamere::sdof_response& response : answer.responses) {
    if (!response.miles) {
      return true;
    }
  }
  return false;
}

}  // namespace

void text_responses(answer_writer& out, const response_answer& answer,
                    const answer_settings& settings) {
  length_unit length = length_unit_of(settings.units);
  std::string displacement = std::string(" (") + length.displacement + ")";
  text_table table;
  // The cells of each row below follow this order, so a column added here needs its cell at the
  // same place there.
  table.header = {"fn (Hz)", "G rms", "Miles G rms", "Rel. displacement rms" + displacement,
                  "Miles" + displacement};
  bool peaks = answer.duration.has_value();
  if (peaks) {
    table.header.insert(table.header.end(), {"Peak factor", "Peak (G)"});
  }
  for (std::size_t i = 0; i < answer.responses.size(); ++i) {
    const tolvamere::sdof_response& response = answer.responses[i];
    std::vector<std::string> row = {
        people_number(response.fn), people_number(response.grms),
        response.miles ? people_number(response.miles_grms) : "-",
        people_number(response.relative_displacement_rms * length.per_metre),
        response.miles ? people_number(response.miles_relative_displacement_rms * length.per_metre)
                       : "-"};
    // Reads peak_factors only under the same test that added the two headings; without a duration
    // the list is empty and indexing it would be out of bounds.
    if (peaks) {
      row.push_back(people_number(answer.peak_factors[i]));
      // The peak is taken from the exact G rms, not from Miles': a factor of 4 on 2.5 G rms gives
      // 10 G.
      row.push_back(people_number(answer.peak_factors[i] * response.grms));
    }
    table.rows.push_back(std::move(row));
  }
  std::string text = answer.file + ", Q " + people_number(answer.q) +
                     ": response of a base-driven single-degree-of-freedom system\n";
  text += render(table);
  // Printed once under the table, however many rows have a dash.
  if (any_outside(answer)) {
    text += "- fn outside the band, " + answer.band + ": Miles' equation is undefined\n";
  }
  if (peaks) {
    text += "Peak over " + people_number(*answer.duration) + " s: " + rule_text(answer.rule) + '\n';
  }
  write(out, text);
}

void csv_responses(answer_writer& out, const response_answer& answer,
                   const answer_settings& settings) {
  // Uses the same unit lookup as the JSON writer, so the two exports agree on the unit of
  // displacement.
  length_unit length = json_length_unit_of(settings.units);
  std::string unit = std::string(" (") + length.displacement + ")";
  std::string text = "fn (Hz),G rms (G),Miles G rms (G),Relative displacement rms" + unit +
                     ",Miles relative displacement rms" + unit;
  bool peaks = answer.duration.has_value();
  // Both branches end the header line, with or without the peak columns.
  text += peaks ? ",Peak factor,Peak (G)\n" : "\n";
  for (std::size_t i = 0; i < answer.responses.size(); ++i) {
    const tolvamere::sdof_response& response = answer.responses[i];
    // Miles outside the band is an empty cell.
    text +=
        exact_number(response.fn) + ',' + exact_number(response.grms) + ',' +
        (response.miles ? exact_number(response.miles_grms) : "") + ',' +
        exact_number(response.relative_displacement_rms * length.per_metre) + ',' +
        (response.miles ? exact_number(response.miles_relative_displacement_rms * length.per_metre)
                        : "");
    // Each added cell brings its comma in front, because the row so far ends without one. The
    // condition matches the header's, which keeps the cell count equal.
    if (peaks) {
      text += ',' + exact_number(answer.peak_factors[i]) + ',' +
              exact_number(answer.peak_factors[i] * response.grms);
    }
    text += '\n';
  }
  write(out, text);
}

void json_responses(answer_writer& out, const response_answer& answer,
                    const answer_settings& settings) {
  length_unit length = json_length_unit_of(settings.units);
  bool peaks = answer.duration.has_value();
  // A vector rather than a fixed array, since the units of duration and peak join it only when
  // there is a duration.
  std::vector<std::pair<const char*, std::string>> units = {
      {"fn", "Hz"},
      {"grms", "G"},
      {"miles_grms", "G"},
      {"relative_displacement_rms", length.displacement},
      {"miles_relative_displacement_rms", length.displacement}};
  if (peaks) {
    units.insert(units.end(), {{"duration", "s"}, {"peak", "G"}});
  }
  std::string text = "{";
  add_member(text, "file", json_string(answer.file));
  add_member(text, "kind", "\"psd\"");
  add_member(text, "units", units_json(units));
  add_member(text, "q", json_number(answer.q));
  // Without a duration these members are left out altogether, not written as null; the same holds
  // for the peak members of each response.
  if (peaks) {
    add_member(text, "duration", json_number(*answer.duration));
    add_member(text, "peak_rule", json_string(rule_name(answer.rule)));
  }
  // This array is written by hand, so it supplies its own leading comma; members before it leave
  // separators to add_member.
  text += ",\"responses\":[";
  for (std::size_t i = 0; i < answer.responses.size(); ++i) {
    const tolvamere::sdof_response& response = answer.responses[i];
    // The comma goes before every object but the first, so none trails at the end of the array.
    text += i > 0 ? ",{" : "{";
    add_member(text, "fn", json_number(response.fn));
    add_member(text, "grms", json_number(response.grms));
    // Outside the band Miles' equation is undefined: null.
    add_member(text, "miles_grms", response.miles ? json_number(response.miles_grms) : "null");
    add_member(text, "relative_displacement_rms",
               json_number(response.relative_displacement_rms * length.per_metre));
    add_member(text, "miles_relative_displacement_rms",
               response.miles
                   ? json_number(response.miles_relative_displacement_rms * length.per_metre)
                   : "null");
    if (peaks) {
      add_member(text, "peak_factor", json_number(answer.peak_factors[i]));
      add_member(text, "peak", json_number(answer.peak_factors[i] * response.grms));
    }
    text += '}';
  }
  // Closes the array, adds the warnings as the last member and ends the document with a newline.
  text += "],\"warnings\":" + warnings_json(answer.warnings) + "}\n";
  write(out, text);
}
