// tolvamere-profile's commands: ask the profile library, then hand the answer
// to the printer chosen. Each command finds every error it can give before
// the printer writes a byte.
#include "profile_tool.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answers.h"

namespace {

using tolvamere::profile;
using tolvamere::profile_kind;

// Runs the commands that work on tables already read: show, levels, scale, envelope, check, sample
// and responses. Each one queries the profile library, returns a status 1 result on failure, and
// otherwise fills an answer struct for the printer of the chosen format. Commands that take tables
// by value move profiles and rows out of them, leaving names and warnings behind for messages.
// Where an answer holds parallel lists, such as levels and steps or responses and peak factors,
// they are filled in one loop so that equal indexes belong together.
constexpr char program_name[] = "tolvamere-profile: ";

// Ends the message with its newline and sets the exit status to 1; a default tool_result means
// success.
tool_result failed(const std::string& message) { return {1, message + '\n'}; }

// A message as a compiler writes one: FILE:LINE: text, or FILE: text when it
// is about the whole file.
std::string diagnostic(const std::string& name, std::size_t line, const std::string& text) {
  std::string where = line == 0 ? name : name + ':' + std::to_string(line);
  return where + ": " + text + '\n';
}

// The warnings of the tables given, each with its file's name. (Pointers:
// a table may hold a million rows, and is never copied.)
std::vector<file_warning> warnings_of(std::initializer_list<const named_table*> tables) {
  std::vector<file_warning> warnings;
  for (const named_table* table : tables) {
    for (const tolvamere::table_message& warning : table->reading.warnings) {
      warnings.push_back({table->name, warning});
    }
  }
  return warnings;
}

// Empties the table of its profile and rows instead of copying them, so callers must finish with
// any reference into the profile first. The name and the warnings are copied and stay usable.
profile_answer table_answer(named_table& table) {
  profile_answer answer;
  answer.resolved = std::move(table.reading.resolved);
  answer.rows = std::move(table.reading.rows);
  answer.file = table.name;
  answer.warnings = warnings_of({&table});
  return answer;
}

}  // namespace

std::string reading_messages(const named_table& table) {
  // A failed reading reports its error alone; any warnings gathered with it are left out.
  if (!table.reading.ok) {
    return diagnostic(table.name, table.reading.error.line, table.reading.error.text);
  }
  // Stays empty for a table read without warnings, so the caller gets an empty string.
  std::string text;
  for (const tolvamere::table_message& warning : table.reading.warnings) {
    text += diagnostic(table.name, warning.line, "warning: " + warning.text);
  }
  return text;
}

tool_result show_profiles(std::vector<named_table> tables, const tool_settings& settings,
                          answer_writer& out) {
  std::vector<profile_answer> answers;
  answers.reserve(tables.size());
  for (named_table& table : tables) {
    answers.push_back(table_answer(table));
  }
  printer_of(settings.answer.format).profiles(out, answers, settings.answer);
  return {};
}

tool_result show_levels(const named_table& table, const std::vector<double>& frequencies,
                        const tool_settings& settings, answer_writer& out) {
  const profile& resolved = table.reading.resolved;
  // The two empty lists are filled below, one entry per frequency.
  levels_answer answer{table.name, resolved.kind,        band_text(resolved), frequencies, {},
                       {},         warnings_of({&table})};
  answer.levels.reserve(frequencies.size());
  answer.steps.reserve(frequencies.size());
  for (double frequency : frequencies) {
    // Both lists get an entry for every frequency, even one outside the band, so index i means the
    // same frequency in all three.
    answer.levels.push_back(tolvamere::level_at(resolved, frequency));
    answer.steps.push_back(tolvamere::step_at(resolved, frequency));
  }
  printer_of(settings.answer.format).levels(out, answer, settings.answer);
  return {};
}

tool_result scale_profile(named_table table, scale_amount amount, const tool_settings& settings,
                          answer_writer& out) {
  // A reference into the table, valid to read only until table_answer moves the profile out
  // further down.
  const profile& resolved = table.reading.resolved;
  std::optional<profile> scaled;
  // Set in every branch before the outcome is known, and used only if scaled is still empty.
  std::string reason;
  double db = amount.value;
  // Three cases: a change in decibels, a G rms asked of something other than a PSD, which leaves
  // scaled empty and so fails below, and a G rms asked of a PSD.
  if (!amount.to_grms) {
    scaled = tolvamere::scale_by_db(resolved, amount.value);
    reason = scale_db_message(amount.value);
  } else if (resolved.kind != profile_kind::psd) {
    reason = srs_grms_message();
  } else {
    scaled = tolvamere::scale_to_grms(resolved, amount.value);
    reason = scale_grms_message(amount.value);
    // What was done, in decibels, whichever way it was asked.
    double grms = totals_of(resolved, settings.answer.sigma, settings.answer.jobs).grms;
    // The ratio is the target over the G rms before scaling: from 3 to 6 G rms it is 2, and 20
    // log10 2 is about 6.02 dB.
    db = 20 * std::log10(amount.value / grms);
  }
  if (!scaled) {
    return failed(table.name + ": " + reason);
  }
  // Fills in the rows, name and warnings; the unscaled profile it also moves in is replaced on the
  // next line.
  profile_answer answer = table_answer(table);
  answer.resolved = std::move(*scaled);
  answer.scaled_db = db;
  std::vector<profile_answer> answers;
  answers.push_back(std::move(answer));
  printer_of(settings.answer.format).profiles(out, answers, settings.answer);
  return {};
}

tool_result envelope_profiles(std::vector<named_table> tables, tolvamere::envelope_side side,
                              const tool_settings& settings, answer_writer& out) {
  std::vector<profile> inputs;
  profile_answer answer;
  for (named_table& table : tables) {
    // Collected table by table, so the warnings keep the order of the files.
    std::vector<file_warning> warnings = warnings_of({&table});
    answer.warnings.insert(answer.warnings.end(), warnings.begin(), warnings.end());
    // Inputs keep the order of the tables, so an index from the envelope picks the same file in
    // both. From here on the profile must be read from inputs, since the one in the table has been
    // moved away.
    inputs.push_back(std::move(table.reading.resolved));
    // An envelope shows none of its inputs' typed values: a million rows of
    // them go before the walk needs its room.
    std::vector<tolvamere::table_row>().swap(table.reading.rows);
    // Only the name is copied, because the step message below still needs it in the table.
    answer.inputs.push_back(table.name);
  }
  tolvamere::envelope_result result = tolvamere::envelope(inputs, side);
  switch (result.status) {
    case tolvamere::envelope_status::enveloped:
      break;
    case tolvamere::envelope_status::gap:
      return failed(program_name + gap_message(result.gap_from, result.gap_to, "FILE"));
    // The step lies at an edge of one input's band. Comparing its frequency with that input's last
    // breakpoint tells which edge: for a band of 20 to 2000 Hz, 2000 sets ends to true and 20 sets
    // it to false.
    case tolvamere::envelope_status::step: {
      const profile& edge = inputs[result.step_input];
      bool ends = edge.breakpoints.back().frequency == result.gap_from;
      return failed(program_name + step_message(tables[result.step_input].name, ends,
                                                result.gap_from, result.step_db));
    }
    case tolvamere::envelope_status::mixed_kinds:
      return failed(program_name + mixed_kinds_message("files"));
    // Neither case has a message of its own, so they share a general one.
    case tolvamere::envelope_status::no_profiles:
    case tolvamere::envelope_status::unresolved:
      return failed(std::string(program_name) + "the files cannot be enveloped");
  }
  // The enveloped profile and the lists that describe it are moved out of the result together, so
  // result must not be read afterwards.
  answer.resolved = std::move(result.enveloped);
  answer.minimum = side == tolvamere::envelope_side::minimum;
  answer.governing = std::move(result.governing);
  answer.crossing = std::move(result.crossing);
  std::vector<profile_answer> answers;
  answers.push_back(std::move(answer));
  printer_of(settings.answer.format).profiles(out, answers, settings.answer);
  return {};
}

tool_result check_profile(const named_table& reference, const named_table& checked, double above_db,
                          double below_db, const tool_settings& settings, answer_writer& out) {
  const profile& reference_profile = reference.reading.resolved;
  const profile& checked_profile = checked.reading.resolved;
  // Tested before the band check so that a PSD set against an SRS gets the message about mixed
  // kinds.
  if (reference_profile.kind != checked_profile.kind) {
    return failed(program_name + mixed_kinds_message("files"));
  }
  tolvamere::band_check check =
      tolvamere::check_band(reference_profile, checked_profile, above_db, below_db);
  // Handled apart from other failures because its message can show both bands, letting the user
  // see why they don't meet.
  if (check.status == tolvamere::band_status::no_overlap) {
    return failed(program_name +
                  no_overlap_message(reference.name + " (" + band_text(reference_profile) + ")",
                                     checked.name + " (" + band_text(checked_profile) + ")"));
  }
  // Catches whatever status is left, so the answer below is built from a completed check only.
  if (check.status != tolvamere::band_status::checked) {
    // The explicit std::string is needed: two character arrays cannot be joined with +. Messages
    // that already end in a std::string do without it.
    return failed(std::string(program_name) + "the band check cannot be made");
  }
  check_answer answer{reference.name,
                      checked.name,
                      reference_profile.kind,
                      above_db,
                      below_db,
                      std::move(check),
                      warnings_of({&reference, &checked})};
  printer_of(settings.answer.format).check(out, answer, settings.answer);
  return {};
}

tool_result sample_profile(const named_table& table, sample_spacing spacing,
                           const tool_settings& settings, answer_writer& out) {
  const profile& resolved = table.reading.resolved;
  // The same number means points per octave or a step in Hz, depending on the flag.
  std::optional<std::vector<tolvamere::spectrum_point>> samples =
      spacing.per_octave ? tolvamere::sample_per_octave(resolved, spacing.value)
                         : tolvamere::sample_by_step(resolved, spacing.value);
  // An empty result is reported as too many samples, naming the limit and the band so that the
  // user can choose a coarser spacing.
  if (!samples) {
    return failed(table.name + ": more than " + std::to_string(tolvamere::sample_limit) +
                  " samples from " + band_text(resolved));
  }
  samples_answer answer{table.name, resolved.kind, std::move(*samples), warnings_of({&table})};
  printer_of(settings.answer.format).samples(out, answer, settings.answer);
  return {};
}

tool_result show_responses(const named_table& table, const response_request& request,
                           const tool_settings& settings, answer_writer& out) {
  const profile& resolved = table.reading.resolved;
  std::vector<double> frequencies = request.fn;
  // A per_octave other than 0 replaces the listed frequencies with generated ones; the two are not
  // merged.
  if (request.per_octave != 0) {
    tolvamere::frequency_list list =
        tolvamere::octave_frequencies(request.from, request.to, request.per_octave);
    // The list brings its own message, which needs just the program's name in front since no file
    // is at fault.
    if (!list.ok) {
      return failed(program_name + list.message);
    }
    frequencies = std::move(list.frequencies);
  }
  response_answer answer{table.name,       band_text(resolved), request.q, {},
                         request.duration, request.rule,        {},        warnings_of({&table})};
  // All responses are worked out first, then checked one by one; the first that failed ends the
  // command.
  answer.responses = tolvamere::response_spectrum(resolved, frequencies, request.q);
  for (const tolvamere::sdof_response& response : answer.responses) {
    if (!response.ok) {
      // An SRS fails at every fn alike; anything else names its fn.
      std::string where =
          resolved.kind == profile_kind::psd ? " at " + people_number(response.fn) + " Hz" : "";
      return failed(table.name + where + ": " + response.message);
    }
    // One factor is added per response, in the same order, so the printers can pair them by index.
    // Without a duration the list stays empty, and the printers test the duration before reading
    // it.
    if (request.duration) {
      tolvamere::peak_estimate peak =
          tolvamere::peak_factor(response.fn, *request.duration, request.rule);
      if (!peak.ok) {
        // The parentheses matter: inside them the text becomes a std::string before the program's
        // name is put in front. Without them the first + would join two character arrays, which
        // doesn't compile.
        return failed(program_name + ("over " + people_number(*request.duration) + " s at " +
                                      people_number(response.fn) + " Hz, " + peak.message));
      }
      answer.peak_factors.push_back(peak.factor);
    }
  }
  printer_of(settings.answer.format).responses(out, answer, settings.answer);
  return {};
}
