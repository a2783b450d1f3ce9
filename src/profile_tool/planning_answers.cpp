// The answers of test planning (see answers.h): quantities typed with their
// units, and the printers of a shaker's assessment, a sine specification's
// crossovers and a sweep's time, as text, CSV and JSON.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "answers.h"

namespace {

using tolvamere::shaker_rating;
using tolvamere::sine_limit;

// The pound and the inch are exact by definition, and the pound-force follows as the weight of one
// pound at standard gravity, about 4.4482 N. The same constants serve both directions: known_units
// multiplies by them when reading and units_for divides by them when printing, so a typed value
// comes back as it went in, up to rounding.
constexpr double kilograms_per_pound = 0.45359237;
constexpr double newtons_per_pound_force = kilograms_per_pound * tolvamere::standard_gravity;
constexpr double metres_per_inch = 0.0254;

// ---- Quantities with units ----------------------------------------------------

struct unit_factor {
  // Matched whole and with its case by read_quantity. The order of the table is also the order in
  // which units_of lists the names in messages.
  const char* name;
  quantity_dimension dimension;
  // Acceleration is the exception: its base is G and not m/s^2, so "G" carries 1, "m/s^2" carries
  // 1 / standard_gravity, and 9.80665 m/s^2 reads as 1.
  double si;  // how many SI units one of it is
};

// Every unit a quantity may carry. Case counts: "G" is an acceleration, "g"
// a gram; "N" a newton.
const unit_factor known_units[] = {
    {"kg", quantity_dimension::mass, 1},
    {"g", quantity_dimension::mass, 1e-3},
    {"lb", quantity_dimension::mass, kilograms_per_pound},
    {"N", quantity_dimension::force, 1},
    {"kN", quantity_dimension::force, 1e3},
    {"lbf", quantity_dimension::force, newtons_per_pound_force},
    {"m/s", quantity_dimension::velocity, 1},
    {"mm/s", quantity_dimension::velocity, 1e-3},
    {"cm/s", quantity_dimension::velocity, 1e-2},
    {"in/s", quantity_dimension::velocity, metres_per_inch},
    {"ft/s", quantity_dimension::velocity, 12 * metres_per_inch},
    {"m", quantity_dimension::length, 1},
    {"mm", quantity_dimension::length, 1e-3},
    {"cm", quantity_dimension::length, 1e-2},
    {"in", quantity_dimension::length, metres_per_inch},
    {"ft", quantity_dimension::length, 12 * metres_per_inch},
    {"G", quantity_dimension::acceleration, 1},
    {"m/s^2", quantity_dimension::acceleration, 1 / tolvamere::standard_gravity},
    {"s", quantity_dimension::time, 1},
    {"min", quantity_dimension::time, 60},
    {"h", quantity_dimension::time, 3600},
    {"Hz", quantity_dimension::frequency, 1},
    {"kHz", quantity_dimension::frequency, 1e3},
};

// The article is part of the name because read_quantity puts it straight after "is not" and
// "measures". There is no default label, so a compiler that checks switches can point at a new
// enumerator; without its own case it would be called a frequency.
const char* dimension_name(quantity_dimension dimension) {
  switch (dimension) {
    case quantity_dimension::mass:
      return "a mass";
    case quantity_dimension::force:
      return "a force";
    case quantity_dimension::velocity:
      return "a velocity";
    case quantity_dimension::length:
      return "a length";
    case quantity_dimension::acceleration:
      return "an acceleration";
    case quantity_dimension::time:
      return "a time";
    case quantity_dimension::frequency:
      break;
  }
  return "a frequency";
}

// The units of a dimension, as "kg, g or lb".
std::string units_of(quantity_dimension dimension) {
  // The names are gathered before any joining, since the word "or" depends on knowing which one is
  // last.
  std::vector<std::string> names;
  for (const unit_factor& unit : known_units) {
    if (unit.dimension == dimension) {
      names.emplace_back(unit.name);
    }
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The first name is tested first, so a lone name gets no joiner. For mass, i = 0 adds "kg", i
    // = 1 adds ", g" and i = 2, the last of three, adds " or lb"; two names give "Hz or kHz".
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return text;
}

// ---- Units of the answers -------------------------------------------------------

struct planning_units {
  // The defaults are the metric answer. The per_ factors multiply a value held in kilograms or
  // newtons to give the printed one.
  const char* mass = "kg";
  double per_kilogram = 1;
  const char* force = "N";
  double per_newton = 1;
  // Has no metric default of its own here; units_for fills it for every unit system.
  length_unit length;
};

// The json flag selects only which form of the length units is taken; the CSV printers pass true
// as well. Mass and force are the same in both forms, and every system but imperial keeps kg and
// N.
planning_units units_for(const answer_settings& settings, bool json) {
  planning_units units;
  units.length = json ? json_length_unit_of(settings.units) : length_unit_of(settings.units);
  if (settings.units == length_units::imperial) {
    units.mass = "lb";
    // The inverse of the reading factor: 10 kg times 1 / 0.45359237 prints as about 22.05 lb.
    units.per_kilogram = 1 / kilograms_per_pound;
    units.force = "lbf";
    // Likewise 1000 N prints as about 224.8 lbf.
    units.per_newton = 1 / newtons_per_pound_force;
  }
  return units;
}

// ---- JSON pieces ------------------------------------------------------------------

// add_member and warnings_json are the answer layer's (answers.h).

std::string units_json(const std::vector<std::pair<std::string, std::string>>& units) {
  // The pattern of all the JSON here: open the brace by hand, append through add_member, close by
  // hand. Members keep the order of the list, and an empty list gives "{}".
  std::string text = "{";
  for (const auto& [quantity, unit] : units) {
    add_member(text, quantity, json_string(unit));
  }
  return text + '}';
}

// ---- Shaker ---------------------------------------------------------------------

// A rating's demand and rating in the units of the answer, with the unit.
struct rating_row {
  const char* label;  // for people
  const char* key;    // the JSON and CSV name of the demand
  // Multiplies the demand and the rated value alike, from the unit the assessment holds to the
  // unit of the row, so the two stay comparable.
  double scale;
  std::string unit;
};

// The one place that ties a rating to its label, key, factor and unit. The three shaker printers
// and rating_unit_of all go through it, so a change here reaches every format at once.
rating_row row_of(shaker_rating rating, const planning_units& units) {
  switch (rating) {
    case shaker_rating::force:
      return {"Force rms", "force_rms", units.per_newton, units.force};
    case shaker_rating::acceleration:
      // Accelerations are held and shown in G whichever unit system is chosen, hence the factor of
      // 1.
      return {"Acceleration peak", "acceleration_peak", 1, "G"};
    case shaker_rating::velocity:
      return {"Velocity peak", "velocity_peak", units.length.per_metre, units.length.velocity};
    case shaker_rating::stroke:
      break;
  }
  // The stroke is compared as a peak-to-peak displacement, so its label and key name the
  // displacement while rating_name still says "stroke".
  return {"Displacement peak-to-peak", "displacement_peak_to_peak", units.length.per_metre,
          units.length.displacement};
}

// Finishes the sentence about the lowest start in text_shaker, after the frequency. It asks
// whether a roll-off was given and not how steep it is, so a given value of 0 is still worded as a
// roll-off.
std::string start_way(const tolvamere::shaker_test& test) {
  if (test.rolloff_db_per_octave) {
    return "rolled off below it at " + people_number(*test.rolloff_db_per_octave) + " dB/octave";
  }
  return "cut there";
}

void text_shaker(answer_writer& out, const shaker_answer& answer, const answer_settings& settings) {
  const tolvamere::shaker_assessment& assessment = answer.assessment;
  planning_units units = units_for(settings, false);
  std::string text = answer.file + ": moving mass " +
                     people_number(answer.test.moving_mass * units.per_kilogram) + ' ' +
                     units.mass + ", peaks " + people_number(answer.test.sigma) + " sigma\n";
  // The empty braces are the rows, filled below. The last string has one letter per column in the
  // order of the headings, l for words and r for numbers, so a new column needs a letter there and
  // a cell in each row.
  text_table table{{"Rating", "Demand", "Rated", "Unit", "Use (%)"}, {}, "lrrlr"};
  // Only the ratings listed in uses get a row; unlike json_shaker, this table has no line for a
  // demand without a rating.
  for (const tolvamere::rating_use& use : assessment.uses) {
    rating_row row = row_of(use.rating, units);
    // The use is held as a fraction, so 0.85 is shown as 85 under "Use (%)". CSV and JSON print
    // the fraction itself.
    table.rows.push_back({row.label, people_number(use.demand * row.scale),
                          people_number(use.rated * row.scale), row.unit,
                          people_number(100 * use.use)});
  }
  text += render(table);
  text += std::string("Governing: ") + rating_name(assessment.governing) + "; ";
  // The same scale_db is read in two ways: as the room left when the test fits, and as the change
  // to make when it does not. Its sign is printed as it stands.
  if (assessment.fits) {
    text += "it fits, " + people_number(assessment.scale_db) + " dB to spare\n";
  } else {
    text += "it does not fit: scale by " + people_number(assessment.scale_db) + " dB to fit\n";
  }
  // Three outcomes are kept apart: no start in the assessment prints nothing, a found one prints
  // its frequency and level, and one that was not found says so.
  if (assessment.start) {
    const tolvamere::lowest_start& start = *assessment.start;
    if (start.found) {
      text += "Lowest start within the stroke: " + people_number(start.frequency) + " Hz, " +
              start_way(answer.test) + ": " + people_number(start.grms) + " G rms\n";
    } else {
      text += "No start below the last frequency keeps the displacement within the stroke\n";
    }
  }
  write(out, text);
}

// One quantity per line, so ratings that are absent shorten the list without moving any column.
// The settings still decide the units, which stand beside each value.
void csv_shaker(answer_writer& out, const shaker_answer& answer, const answer_settings& settings) {
  const tolvamere::shaker_assessment& assessment = answer.assessment;
  planning_units units = units_for(settings, true);
  std::string text = "Quantity,Value,Unit\n";
  // Fields go in unquoted, so names and units passed here must be free of commas and quotes. An
  // empty unit still leaves its comma, which keeps three fields on every line.
  auto line = [&](const std::string& name, const std::string& value, const std::string& unit) {
    text += name + ',' + value + ',' + unit + '\n';
  };
  // Each rating gives three lines: for force they are force_rms, rated_force_rms and use_force.
  // The first two are built on the key of the demand and the third on the name of the rating.
  for (const tolvamere::rating_use& use : assessment.uses) {
    rating_row row = row_of(use.rating, units);
    line(row.key, exact_number(use.demand * row.scale), row.unit);
    line(std::string("rated_") + row.key, exact_number(use.rated * row.scale), row.unit);
    line(std::string("use_") + rating_name(use.rating), exact_number(use.use), "");
  }
  line("governing", rating_name(assessment.governing), "");
  line("fits", assessment.fits ? "true" : "false", "");
  line("scale_db", exact_number(assessment.scale_db), "dB");
  // The start is left out both when there is none in the assessment and when none was found; only
  // the text and JSON answers tell these cases apart.
  if (assessment.start && assessment.start->found) {
    line("lowest_start_frequency", exact_number(assessment.start->frequency), "Hz");
    line("lowest_start_grms", exact_number(assessment.start->grms), "G");
  }
  write(out, text);
}

void json_shaker(answer_writer& out, const shaker_answer& answer, const answer_settings& settings) {
  const tolvamere::shaker_assessment& assessment = answer.assessment;
  planning_units units = units_for(settings, true);
  // Units are listed once by member name and hold for the nested objects too:
  // displacement_peak_to_peak covers the demand, its rating and the one inside lowest_start. A
  // renamed member must be renamed here as well.
  std::vector<std::pair<std::string, std::string>> unit_names = {
      {"moving_mass", units.mass},
      {"force_rms", units.force},
      {"acceleration_peak", "G"},
      {"velocity_peak", units.length.velocity},
      {"displacement_peak_to_peak", units.length.displacement},
      {"use", "fraction of the rating"},
      {"scale_db", "dB"},
      {"frequency", "Hz"},
      {"grms", "G"}};
  // Listed only when the test has a roll-off; otherwise the member inside lowest_start is null and
  // needs no unit.
  if (answer.test.rolloff_db_per_octave) {
    unit_names.emplace_back("rolloff_db_per_octave", "dB/octave");
  }
  std::string text = "{";
  add_member(text, "file", json_string(answer.file));
  // add_member is given the value as finished JSON, which is why this literal carries its own
  // quotes while true, false and null go in bare.
  add_member(text, "kind", "\"psd\"");
  add_member(text, "units", units_json(unit_names));
  add_member(text, "moving_mass", json_number(answer.test.moving_mass * units.per_kilogram));
  add_member(text, "sigma", json_number(answer.test.sigma));
  // Every demand, whether its rating was given or not.
  const double demands[] = {assessment.force_rms, assessment.acceleration_peak,
                            assessment.velocity_peak, assessment.displacement_peak_to_peak};
  // Runs parallel to demands: entry i here must name the rating whose demand is entry i there, and
  // the loop's count of 4 must match both.
  const shaker_rating all[] = {shaker_rating::force, shaker_rating::acceleration,
                               shaker_rating::velocity, shaker_rating::stroke};
  for (std::size_t i = 0; i < 4; ++i) {
    rating_row row = row_of(all[i], units);
    add_member(text, row.key, json_number(demands[i] * row.scale));
  }
  // Two objects grow side by side in one loop. "ratings" is keyed like the demands, so force_rms
  // can be looked up in both, while "use" is keyed by the rating's name, the same word that
  // "governing" holds. Without any rating both come out as "{}".
  std::string ratings = "{";
  std::string uses = "{";
  for (const tolvamere::rating_use& use : assessment.uses) {
    rating_row row = row_of(use.rating, units);
    add_member(ratings, row.key, json_number(use.rated * row.scale));
    add_member(uses, rating_name(use.rating), json_number(use.use));
  }
  add_member(text, "ratings", ratings + '}');
  add_member(text, "use", uses + '}');
  add_member(text, "governing", json_string(rating_name(assessment.governing)));
  add_member(text, "fits", assessment.fits ? "true" : "false");
  add_member(text, "scale_db", json_number(assessment.scale_db));
  // The member is missing when the assessment has no start. When one was sought but not found, it
  // is there with found false and nulls for its numbers, so a reader meets the same keys either
  // way.
  if (assessment.start) {
    const tolvamere::lowest_start& start = *assessment.start;
    std::string lowest = "{";
    add_member(lowest, "found", start.found ? "true" : "false");
    add_member(lowest, "frequency", start.found ? json_number(start.frequency) : "null");
    add_member(lowest, "grms", start.found ? json_number(start.grms) : "null");
    add_member(lowest, "displacement_peak_to_peak",
               start.found ? json_number(start.displacement_peak_to_peak * units.length.per_metre)
                           : "null");
    add_member(lowest, "rolloff_db_per_octave",
               answer.test.rolloff_db_per_octave ? json_number(*answer.test.rolloff_db_per_octave)
                                                 : "null");
    add_member(text, "lowest_start", lowest + '}');
  }
  add_member(text, "warnings", warnings_json(answer.warnings));
  write(out, text + "}\n");
}

// ---- Sine -------------------------------------------------------------------------

std::string displacement_key(const tolvamere::displacement_limit& limit) {
  // The key says how the displacement is measured. json_sine uses it both in "units" and for the
  // value, so the two always agree.
  return limit.measure == tolvamere::displacement_measure::peak_to_peak
             ? "displacement_peak_to_peak"
             : "displacement_zero_to_peak";
}

// Begins with a capital, as a label does; text_sine lowers the first letter when it sets the label
// inside a sentence.
std::string displacement_label(const tolvamere::displacement_limit& limit) {
  return limit.measure == tolvamere::displacement_measure::peak_to_peak
             ? "Displacement peak-to-peak"
             : "Displacement zero-to-peak";
}

void text_sine(answer_writer& out, const sine_answer& answer, const answer_settings& settings) {
  const tolvamere::sine_limits& limits = answer.limits;
  planning_units units = units_for(settings, false);
  std::string text = "Acceleration peak " + people_number(limits.acceleration_peak) + " G";
  if (limits.velocity_peak) {
    text += ", velocity peak " + people_number(*limits.velocity_peak * units.length.per_metre) +
            ' ' + units.length.velocity;
  }
  if (limits.displacement) {
    std::string label = displacement_label(*limits.displacement);
    // The label follows a comma here. The cast to unsigned char is needed because std::tolower is
    // undefined for a negative char value other than EOF.
    label[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(label[0])));
    text += ", " + label + ' ' +
            people_number(limits.displacement->value * units.length.per_metre) + ' ' +
            units.length.displacement;
  }
  text += "\n";
  // With no crossovers the table is skipped whole, so no bare headings are printed.
  if (!answer.solution.crossovers.empty()) {
    text_table crossovers{{"Crossover", "Frequency (Hz)", "On the level"}, {}, "lrl"};
    for (const tolvamere::sine_crossover& crossover : answer.solution.crossovers) {
      // The first name is turned into a std::string because two plain C strings cannot be joined
      // with +.
      crossovers.rows.push_back(
          {std::string(sine_limit_name(crossover.lower)) + "-" + sine_limit_name(crossover.upper),
           people_number(crossover.frequency), crossover.on_level ? "yes" : "no"});
    }
    text += '\n';
    text += render(crossovers);
  }
  // The last band has no upper end: "and up", in ASCII as the rest.
  text_table bands{{"From (Hz)", "To (Hz)", "Governing"}, {}, "rrl"};
  for (const tolvamere::sine_band& band : answer.solution.bands) {
    bands.rows.push_back({people_number(band.from),
                          std::isinf(band.to) ? "and up" : people_number(band.to),
                          sine_limit_name(band.limit)});
  }
  text += '\n';
  text += render(bands);
  if (answer.solution.velocity_never_governs) {
    text += "The velocity limit never governs: its line lies above the others everywhere\n";
  }
  write(out, text);
}

// Only the bands are written, so the file stays a single table. The settings are unused because
// frequencies are in Hz in both unit systems.
void csv_sine(answer_writer& out, const sine_answer& answer, const answer_settings&) {
  std::string text = "From (Hz),To (Hz),Governing\n";
  for (const tolvamere::sine_band& band : answer.solution.bands) {
    // An open upper end becomes an empty field, not a word, so the column holds nothing but
    // numbers: a last band from 80 Hz reads "80,,acceleration".
    text += exact_number(band.from) + ',' + (std::isinf(band.to) ? "" : exact_number(band.to)) +
            ',' + sine_limit_name(band.limit) + '\n';
  }
  write(out, text);
}

void json_sine(answer_writer& out, const sine_answer& answer, const answer_settings& settings) {
  const tolvamere::sine_limits& limits = answer.limits;
  planning_units units = units_for(settings, true);
  std::vector<std::pair<std::string, std::string>> unit_names = {
      {"acceleration_peak", "G"}, {"frequency", "Hz"}, {"from", "Hz"}, {"to", "Hz"}};
  std::string text = "{";
  // The units and the values are each added under the same test, so a limit that was not given
  // appears in neither place.
  if (limits.velocity_peak) {
    unit_names.emplace_back("velocity_peak", units.length.velocity);
  }
  if (limits.displacement) {
    unit_names.emplace_back(displacement_key(*limits.displacement), units.length.displacement);
  }
  add_member(text, "units", units_json(unit_names));
  add_member(text, "acceleration_peak", json_number(limits.acceleration_peak));
  if (limits.velocity_peak) {
    add_member(text, "velocity_peak", json_number(*limits.velocity_peak * units.length.per_metre));
  }
  if (limits.displacement) {
    add_member(text, displacement_key(*limits.displacement),
               json_number(limits.displacement->value * units.length.per_metre));
  }
  std::string crossovers = "[";
  for (const tolvamere::sine_crossover& crossover : answer.solution.crossovers) {
    // The text starts as "[", one character long, so a size above 1 means an element is already
    // there: the first crossover adds "{" and the later ones add ",{". The members are then
    // appended directly to the growing array.
    crossovers += crossovers.size() > 1 ? ",{" : "{";
    // Built by appending: MinGW's GCC warns falsely of an overlap in "[" + text.
    std::string between(1, '[');
    between += json_string(sine_limit_name(crossover.lower));
    between += ',';
    between += json_string(sine_limit_name(crossover.upper));
    between += ']';
    add_member(crossovers, "between", between);
    add_member(crossovers, "frequency", json_number(crossover.frequency));
    add_member(crossovers, "on_level", crossover.on_level ? "true" : "false");
    crossovers += '}';
  }
  add_member(text, "crossovers", crossovers + ']');
  std::string bands = "[";
  for (const tolvamere::sine_band& band : answer.solution.bands) {
    // The same test of the size as for the crossovers, so "bands" must start as "[" alone.
    bands += bands.size() > 1 ? ",{" : "{";
    add_member(bands, "limit", json_string(sine_limit_name(band.limit)));
    add_member(bands, "from", json_number(band.from));
    add_member(bands, "to", json_number(band.to));
    bands += '}';
  }
  // Here "governing" is a list of bands, whereas in the shaker's answer it is a single name.
  add_member(text, "governing", bands + ']');
  add_member(text, "velocity_never_governs",
             answer.solution.velocity_never_governs ? "true" : "false");
  write(out, text + "}\n");
}

// ---- Sweep ------------------------------------------------------------------------

void text_sweep(answer_writer& out, const sweep_answer& answer, const answer_settings&) {
  // A sweep has no quantity that depends on the unit system, so the settings go unused in all
  // three sweep printers. The up-and-down figures are taken from the answer and not doubled here.
  const tolvamere::sweep_time& time = answer.time;
  std::string text = "Sweep from " + people_number(answer.run.from) + " to " +
                     people_number(answer.run.to) + " Hz at " + people_number(answer.run.rate) +
                     ' ' + rate_unit_name(answer.run.unit) + ", " + people_number(time.octaves) +
                     " octaves\n";
  text_table table{{"", "Minutes", "Cycles"}, {}, "lrr"};
  table.rows.push_back({"One way", people_number(time.minutes), people_number(time.cycles)});
  table.rows.push_back({"Up and down", people_number(time.up_and_down_minutes),
                        people_number(time.up_and_down_cycles)});
  write(out, text + render(table));
}

void csv_sweep(answer_writer& out, const sweep_answer& answer, const answer_settings&) {
  const tolvamere::sweep_time& time = answer.time;
  // Each row gives the octaves it covers, so the return trip shows twice the one-way figure: 10 to
  // 2000 Hz is about 7.64 octaves one way and 15.29 up and down. The minutes and cycles of both
  // rows come ready from the answer.
  write(out, "Sweep,Octaves,Minutes,Cycles\none way," + exact_number(time.octaves) + ',' +
                 exact_number(time.minutes) + ',' + exact_number(time.cycles) + "\nup and down," +
                 exact_number(2 * time.octaves) + ',' + exact_number(time.up_and_down_minutes) +
                 ',' + exact_number(time.up_and_down_cycles) + '\n');
}

// "octaves" is the one-way figure and has no up-and-down partner, unlike the minutes and cycles.
// The unit of "rate" varies with the run, so a reader must take it from "units".
void json_sweep(answer_writer& out, const sweep_answer& answer, const answer_settings&) {
  const tolvamere::sweep_time& time = answer.time;
  std::string text = "{";
  add_member(text, "units",
             units_json({{"from", "Hz"},
                         {"to", "Hz"},
                         {"rate", rate_unit_name(answer.run.unit)},
                         {"octaves", "octaves"},
                         {"minutes", "min"},
                         {"cycles", "cycles"},
                         {"up_and_down_minutes", "min"},
                         {"up_and_down_cycles", "cycles"}}));
  add_member(text, "from", json_number(answer.run.from));
  add_member(text, "to", json_number(answer.run.to));
  add_member(text, "rate", json_number(answer.run.rate));
  add_member(text, "octaves", json_number(time.octaves));
  add_member(text, "minutes", json_number(time.minutes));
  add_member(text, "cycles", json_number(time.cycles));
  add_member(text, "up_and_down_minutes", json_number(time.up_and_down_minutes));
  add_member(text, "up_and_down_cycles", json_number(time.up_and_down_cycles));
  write(out, text + "}\n");
}

}  // namespace

// Splits the text into a leading number and a unit, then returns the value in the base unit of the
// dimension. On failure it returns nothing and sets error to a full message; on success error is
// left untouched, so callers should judge by the result.
std::optional<double> read_quantity(std::string_view text, quantity_dimension dimension,
                                    std::string& error) {
  // An owned copy, since the messages are joined with + and quote the input as it was typed.
  std::string whole(text);
  std::size_t length = tolvamere::number_length(text);
  // A length of 0 means the text does not begin with a number, and read_number is then not called.
  std::optional<double> value =
      length == 0 ? std::nullopt : tolvamere::read_number(text.substr(0, length));
  // Infinities and NaN are refused along with text that is no number, before any unit is looked
  // at.
  if (!value || !std::isfinite(*value)) {
    error = whole + " is not " + dimension_name(dimension);
    return std::nullopt;
  }
  // Whatever number_length leaves over has to match a table entry exactly; nothing is trimmed or
  // folded in case here.
  std::string unit(text.substr(length));
  // A bare number is returned unscaled, so what it means without a unit is up to the caller.
  if (unit.empty()) {
    return value;
  }
  for (const unit_factor& known : known_units) {
    // Whole names are compared, so "lbf" is not taken for "lb" although "lb" comes first in the
    // table.
    if (unit == known.name) {
      // Each name stands in the table once, so a match of the wrong dimension can be refused at
      // once. "5kg" asked for as a force gives "5kg is not a force: kg measures a mass (N, kN or
      // lbf)".
      if (known.dimension != dimension) {
        error = whole + " is not " + dimension_name(dimension) + ": ";
        error += unit + " measures " + dimension_name(known.dimension);
        error += " (" + units_of(dimension) + ')';
        return std::nullopt;
      }
      // "2in" gives 2 * 0.0254 = 0.0508 and "90min" gives 5400. Sign and zero are not checked
      // here; a caller that needs a positive value must test for it.
      return *value * known.si;
    }
  }
  error = whole + ": unknown unit \"" + unit + "\" for " + dimension_name(dimension);
  error += " (" + units_of(dimension) + ')';
  return std::nullopt;
}

// The tables are function statics, built on the first call and kept until the program ends, so a
// reference to one does not dangle. Each lists its functions in the order shaker, sine, sweep, and
// a new kind of answer needs an entry in all three.
const planning_printer& planning_printer_of(output_format format) {
  static const planning_printer text{text_shaker, text_sine, text_sweep};
  static const planning_printer csv{csv_shaker, csv_sine, csv_sweep};
  static const planning_printer json{json_shaker, json_sine, json_sweep};
  return printer_for(format, text, csv, json);
}

// Used in the sentence of text_sweep and as the unit of "rate" in JSON, so rewording a name also
// changes the machine-readable output.
const char* rate_unit_name(tolvamere::sweep_rate_unit unit) {
  switch (unit) {
    case tolvamere::sweep_rate_unit::octaves_per_minute:
      return "octaves/min";
    case tolvamere::sweep_rate_unit::decades_per_minute:
      return "decades/min";
    case tolvamere::sweep_rate_unit::hz_per_second:
      return "Hz/s";
    case tolvamere::sweep_rate_unit::hz_per_minute:
      break;
  }
  return "Hz/min";
}

// Gives other code the label, unit and factor that text_shaker prints with. Only the units of the
// settings are set because units_for reads nothing else. The factor goes from the held value to
// the shown one; divide by it to go back.
rating_unit rating_unit_of(shaker_rating rating, length_units units) {
  answer_settings settings;
  settings.units = units;
  rating_row row = row_of(rating, units_for(settings, false));
  return {row.label, row.unit, row.scale};
}

// These words are output as well as labels: they follow "Governing:" in text, form the use_ names
// in CSV and are the keys of "use" in JSON, so a change breaks whoever reads those.
const char* rating_name(shaker_rating rating) {
  switch (rating) {
    case shaker_rating::force:
      return "force";
    case shaker_rating::acceleration:
      return "acceleration";
    case shaker_rating::velocity:
      return "velocity";
    case shaker_rating::stroke:
      break;
  }
  return "stroke";
}

// Shared by the text tables, the CSV column and the JSON values, so all three name a limit alike
// and a change shows in each of them.
const char* sine_limit_name(sine_limit limit) {
  switch (limit) {
    case sine_limit::displacement:
      return "displacement";
    case sine_limit::velocity:
      return "velocity";
    case sine_limit::acceleration:
      break;
  }
  return "acceleration";
}
