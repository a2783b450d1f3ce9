// The real tolvamere-profile's planning commands (shaker, sine, sweep,
// compress): their answers, units on quantities, messages and exit
// statuses. Reference figures are worked out by hand from the NAVMAT
// profile's totals and the closed forms of sine lines and sweeps.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/profile_tool_run.h"

namespace {

using nlohmann::json;

// The macro must expand to a string literal, because the path is formed by literal concatenation
// at compile time.
const std::string profiles = TOLVAMERE_SOURCE_DIR "/tests/profiles/";
const std::string navmat = profiles + "navmat_p9492.csv";
const std::string pyroshock = profiles + "pyroshock_srs.csv";

// The NAVMAT profile's totals (checked against MPFR by the profile suite).
constexpr double navmat_grms = 6.064368984899364;
// In m/s, and the displacement below in m, so demands can be set against SI ratings without
// conversion.
constexpr double navmat_velocity_rms = 0.05260501607540304;
constexpr double navmat_displacement_rms = 0.0001946247934190474;
constexpr double g = 9.80665;
const double pi = std::acos(-1.0);

// The tolerance is a fraction of the reference, so a reference of 0 would demand exact equality.
// The ASSERT needs a void function and leaves only this helper: the calling test goes on after a
// value that is not a number.
void expect_near(const json& value, double reference, double relative = 1e-12) {
  ASSERT_TRUE(value.is_number()) << value;
  EXPECT_NEAR(value.get<double>(), reference, std::fabs(reference) * relative);
}

TEST(planning_tool, shaker_demands_uses_and_the_governing_rating) {
  json answer = tool_json({"shaker", navmat, "--mass", "50kg", "--force", "5000N", "--velocity",
                           "1.5m/s", "--stroke", "1mm", "--acceleration", "100"});
  ASSERT_FALSE(answer.is_discarded());
  // Mass times rms acceleration, with G turned into m/s^2: 50 * 6.0644 * 9.80665 is about 2973.6
  // N, a use of 0.595 of the 5000 N rating.
  const double force = 50 * navmat_grms * g;
  // Peaks are taken at 3 sigma, and peak to peak counts both directions, hence 6 times the rms:
  // about 1.168 mm.
  const double stroke_demand = 6 * navmat_displacement_rms;
  expect_near(answer["force_rms"], force);
  expect_near(answer["acceleration_peak"], 3 * navmat_grms);
  expect_near(answer["velocity_peak"], 3 * navmat_velocity_rms);
  expect_near(answer["displacement_peak_to_peak"], stroke_demand);
  expect_near(answer["use"]["force"], force / 5000);
  expect_near(answer["use"]["acceleration"], 3 * navmat_grms / 100);
  expect_near(answer["use"]["velocity"], 3 * navmat_velocity_rms / 1.5);
  expect_near(answer["use"]["stroke"], stroke_demand / 0.001);
  expect_near(answer["ratings"]["displacement_peak_to_peak"], 0.001);
  // The governing rating is the one with the largest use. Here the uses are about 0.595 for force,
  // 0.182 for acceleration, 0.105 for velocity and 1.168 for stroke, and a use above 1 means the
  // test does not fit.
  EXPECT_EQ(answer["governing"], "stroke");
  EXPECT_EQ(answer["fits"], false);
  // Stroke is an amplitude, so its decibels are 20 log10 of the ratio; the minus sign makes the
  // answer the change to apply to the test, about -1.347 dB.
  expect_near(answer["scale_db"], -20 * std::log10(stroke_demand / 0.001));
  EXPECT_EQ(answer["units"]["force_rms"], "N");
  EXPECT_EQ(answer["units"]["displacement_peak_to_peak"], "m");

  // Started at fs on the +3 dB/octave segment from 20 Hz, the profile loses
  // the mean square a1 f1 ((fs / f1)^(n + 1) - 1) / (n + 1) below fs.
  const json& start = answer["lowest_start"];
  // Checked before get, which throws on a null or a string and would hide what the tool answered.
  ASSERT_TRUE(start["frequency"].is_number()) << start;
  const double fs = start["frequency"].get<double>();
  // The closed form below integrates a single power law, so it holds only while the start lies on
  // the first segment, between 20 and 80 Hz.
  EXPECT_GT(fs, 20);
  EXPECT_LT(fs, 80);
  // The lowest start is where the remaining displacement just uses up the stroke rating, so the
  // demand equals 1 mm and is not merely below it.
  expect_near(start["displacement_peak_to_peak"], 0.001);
  // A PSD's slope in dB/octave divided by 10 log10 2 is its power-law exponent: 3 / 3.0103 is
  // about 0.9966, slightly less than 1.
  const double n = 3 / (10 * std::log10(2.0));
  // The level at 20 Hz that the slope implies: 0.04 * (20 / 80)^0.9966.
  const double a1 = 0.010047545726038321;
  const double lost = a1 * 20 * (std::pow(fs / 20, n + 1) - 1) / (n + 1);
  // The reference is built from the fs the tool answered, so this checks that the G rms belongs to
  // that frequency; the frequency itself is held by the stroke check above.
  expect_near(start["grms"], std::sqrt(navmat_grms * navmat_grms - lost), 1e-11);
}

TEST(planning_tool, shaker_that_fits_starts_at_the_first_frequency) {
  // Stroke still has the largest use, 1.168 mm of 25.4 mm or about 0.046, against about 0.006 for
  // force. A governing rating is therefore named even when everything fits.
  json answer = tool_json({"shaker", navmat, "--mass", "10", "--force", "1e5", "--stroke", "1in"});
  EXPECT_EQ(answer["fits"], true);
  EXPECT_EQ(answer["governing"], "stroke");
  // A positive scale is headroom: about +26.75 dB before the stroke is used up.
  EXPECT_GT(answer["scale_db"].get<double>(), 0);
  EXPECT_EQ(answer["lowest_start"]["frequency"], 20);
  // Nothing is cut off below 20 Hz, so the G rms is that of the whole profile.
  expect_near(answer["lowest_start"]["grms"], navmat_grms);
  // Without a stroke rating there is no start to find.
  EXPECT_FALSE(
      tool_json({"shaker", navmat, "--mass", "10", "--force", "1e5"}).contains("lowest_start"));
}

TEST(planning_tool, shaker_rolloff_and_text) {
  command_run text = tool({"shaker", navmat, "--mass", "50kg", "--force", "5000N", "--stroke",
                           "1mm", "--rolloff", "24"});
  ASSERT_EQ(text.exit_status, 0) << text.err;
  // The same stroke demand as in the first test, -20 log10(1.168), here to four digits. The line
  // end in the phrase makes sure nothing follows it.
  EXPECT_NE(text.out.find("Governing: stroke; it does not fit: scale by -1.347 dB to fit\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("rolled off below it at 24 dB/octave"), std::string::npos) << text.out;
  // These two commands differ only in --rolloff, so any difference between their starts comes from
  // the roll-off.
  json rolled = tool_json({"shaker", navmat, "--mass", "50kg", "--force", "5000N", "--stroke",
                           "1mm", "--rolloff", "24"});
  json cut = tool_json({"shaker", navmat, "--mass", "50kg", "--force", "5000N", "--stroke", "1mm"});
  // The roll-off's own displacement puts its start above the cut's.
  EXPECT_GT(rolled["lowest_start"]["frequency"].get<double>(),
            cut["lowest_start"]["frequency"].get<double>());
  EXPECT_EQ(rolled["lowest_start"]["rolloff_db_per_octave"], 24);
  // A plain cut keeps the key and answers null, so a reader of the record can tell it from a
  // roll-off without testing for the key.
  EXPECT_TRUE(cut["lowest_start"]["rolloff_db_per_octave"].is_null());
}

// The same shaker typed in imperial units gives the same SI answer; with
// --units imperial the answer is in lb, lbf, in/s and in.
TEST(planning_tool, quantities_take_their_units) {
  // The typed values converted by hand: 110 * 0.45359237 kg, 1125 * 4.4482216 N, 60 * 0.0254 m/s
  // and 0.0254 m.
  json si = tool_json({"shaker", navmat, "--mass", "49.8951607", "--force", "5004.24931716806",
                       "--velocity", "1.524", "--stroke", "0.0254"});
  json typed = tool_json({"shaker", navmat, "--mass", "110lb", "--force", "1125lbf", "--velocity",
                          "60in/s", "--stroke", "1in"});
  // Only the force depends on a typed quantity, the mass. The velocity and displacement demands
  // come from the profile alone and must not move with the units of the ratings.
  for (const char* key : {"force_rms", "velocity_peak", "displacement_peak_to_peak"}) {
    expect_near(typed[key], si[key].get<double>(), 1e-9);
  }
  for (const char* key : {"force", "velocity", "stroke"}) {
    expect_near(typed["use"][key], si["use"][key].get<double>(), 1e-9);
  }
  // The stroke is typed in mm on purpose: it must come back as 1 in, because --units decides the
  // units of the answer, whatever units were typed.
  json imperial = tool_json({"shaker", navmat, "--mass", "110lb", "--force", "1125lbf",
                             "--velocity", "60in/s", "--stroke", "25.4mm", "--units", "imperial"});
  expect_near(imperial["moving_mass"], 110);
  expect_near(imperial["ratings"]["force_rms"], 1125);
  expect_near(imperial["ratings"]["velocity_peak"], 60);
  expect_near(imperial["ratings"]["displacement_peak_to_peak"], 1);
  EXPECT_EQ(imperial["units"]["force_rms"], "lbf");
  EXPECT_EQ(imperial["units"]["moving_mass"], "lb");
  EXPECT_EQ(imperial["units"]["velocity_peak"], "in/s");
  EXPECT_EQ(imperial["units"]["displacement_peak_to_peak"], "in");
}

TEST(planning_tool, sine_crossovers_and_bands) {
  // 10 G, 0.5 m/s, 1 in peak to peak: x = 12.7 mm zero to peak.
  json answer = tool_json(
      {"sine", "--acceleration", "10", "--velocity", "0.5m/s", "--displacement-pp", "1in"});
  const double x = 0.0127;
  // The three crossovers follow from v = 2 pi f x and a = (2 pi f)^2 x, solved for f where two
  // limits meet: about 6.27 Hz for displacement and velocity, 13.99 Hz for displacement and
  // acceleration, and 31.2 Hz for velocity and acceleration.
  const double dv = 0.5 / (2 * pi * x);
  const double da = std::sqrt(10 * g / x) / (2 * pi);
  const double va = 10 * g / (2 * pi * 0.5);
  const json& crossovers = answer["crossovers"];
  ASSERT_EQ(crossovers.size(), 3U) << answer;
  EXPECT_EQ(crossovers[0]["between"], json::parse(R"(["displacement", "velocity"])"));
  expect_near(crossovers[0]["frequency"], dv);
  EXPECT_EQ(crossovers[1]["between"], json::parse(R"(["displacement", "acceleration"])"));
  expect_near(crossovers[1]["frequency"], da);
  // At 13.99 Hz the displacement limit would need about 1.12 m/s, more than the 0.5 m/s allowed.
  // The velocity limit is already the lower one there, so this crossing is not on the test level.
  EXPECT_EQ(crossovers[1]["on_level"], false);
  expect_near(crossovers[2]["frequency"], va);
  const json& bands = answer["governing"];
  ASSERT_EQ(bands.size(), 3U);
  EXPECT_EQ(bands[0]["limit"], "displacement");
  EXPECT_EQ(bands[0]["from"], 0);
  EXPECT_EQ(bands[1]["limit"], "velocity");
  expect_near(bands[1]["to"], va);
  EXPECT_EQ(bands[2]["limit"], "acceleration");
  // The last band has no upper end, which the record gives as null.
  EXPECT_TRUE(bands[2]["to"].is_null());
  EXPECT_EQ(answer["velocity_never_governs"], false);
  expect_near(answer["displacement_peak_to_peak"], 0.0254);

  // Zero to peak, the same number is twice the displacement.
  json peak = tool_json({"sine", "--acceleration", "10", "--displacement-peak", "25.4mm"});
  ASSERT_EQ(peak["crossovers"].size(), 1U);
  // The 25.4 mm is used whole, not halved, which puts the crossover at about 9.89 Hz instead of
  // 13.99 Hz.
  expect_near(peak["crossovers"][0]["frequency"], std::sqrt(10 * g / 0.0254) / (2 * pi));
  EXPECT_TRUE(peak.contains("displacement_zero_to_peak"));

  // 5 m/s: the velocity never governs, and the text says so.
  command_run text =
      tool({"sine", "--acceleration", "10", "--velocity", "5", "--displacement-pp", "1in"});
  EXPECT_EQ(text.exit_status, 0) << text.err;
  // Where displacement meets acceleration the velocity is only about 1.12 m/s, so a 5 m/s limit
  // lies above the level at every frequency.
  EXPECT_NE(text.out.find("The velocity limit never governs"), std::string::npos) << text.out;
  json only = tool_json({"sine", "--acceleration", "3G"});
  // With a single limit nothing can cross: the list is empty but present, and one band runs from 0
  // with no end.
  EXPECT_EQ(only["crossovers"], json::array());
  EXPECT_EQ(only["governing"], json::parse(R"([{"limit": "acceleration", "from": 0,
                                                "to": null}])"));
}

TEST(planning_tool, sweep_time_and_cycles) {
  json octaves = tool_json({"sweep", "--from", "5", "--to", "2000", "--octaves-per-minute", "1"});
  const double count = std::log2(400.0);
  expect_near(octaves["octaves"], count);
  expect_near(octaves["minutes"], count);
  // The frequency grows as 5 * 2^t with t in minutes, and its integral over the sweep is (2000 -
  // 5) / ln 2; the 60 turns minutes into seconds. That is about 172691 cycles, printed as 172700
  // in the text below.
  expect_near(octaves["cycles"], 60 * 1995 / std::log(2.0));
  expect_near(octaves["up_and_down_minutes"], 2 * count);
  expect_near(octaves["up_and_down_cycles"], 120 * 1995 / std::log(2.0));
  EXPECT_EQ(octaves["units"]["rate"], "octaves/min");
  json decades = tool_json({"sweep", "--from", "10", "--to", "1kHz", "--decades-per-minute", "2"});
  expect_near(decades["minutes"], 1);
  // Two decades at 2 per minute take one minute, and the cycles are 60 * 990 / (2 ln 10), about
  // 12899.
  expect_near(decades["cycles"], 30 * 990 / std::log(10.0));
  // Linear: 100 Hz at 2 Hz/s is 50 s at a mean of 60 Hz.
  json linear = tool_json({"sweep", "--from", "10", "--to", "110", "--hz-per-second", "2"});
  expect_near(linear["minutes"], 50.0 / 60);
  expect_near(linear["cycles"], 3000);
  command_run text = tool({"sweep", "--from", "5", "--to", "2000", "--octaves-per-minute", "1"});
  EXPECT_NE(text.out.find("One way        8.644  172700\n"), std::string::npos) << text.out;
}

TEST(planning_tool, compress_scales_for_equal_damage) {
  json answer =
      tool_json({"compress", navmat, "--from-time", "2h", "--to-time", "30min", "--exponent", "8"});
  // Time shrinks by 4, so with N*S^b constant the stress grows by 4^(1/8) = 2^(1/4), about 1.189.
  // A PSD goes as the square of the stress, hence the square root of 2, or about 1.505 dB.
  expect_near(answer["psd_factor"], std::sqrt(2.0));
  expect_near(answer["grms_factor"], std::pow(2.0, 0.25));
  expect_near(answer["db"], 10 * std::log10(std::sqrt(2.0)));
  expect_near(answer["from_time"], 7200);
  expect_near(answer["to_time"], 1800);
  expect_near(answer["grms"], navmat_grms * std::pow(2.0, 0.25));
  EXPECT_NE(answer["convention"].get<std::string>().find("N*S^b = constant"), std::string::npos);
  // The PSD factor multiplies the levels themselves: the 0.04 G^2/Hz of the second breakpoint
  // becomes about 0.0566.
  expect_near(answer["breakpoints"][1]["level"], 0.04 * std::sqrt(2.0));
  command_run text =
      tool({"compress", navmat, "--from-time", "2h", "--to-time", "30min", "--exponent", "8"});
  EXPECT_NE(text.out.find("applied to the rms stress"), std::string::npos) << text.out;
  // CSV is the profile file, read back as the same breakpoints.
  command_run csv = tool({"compress", navmat, "--from-time", "2h", "--to-time", "30min",
                          "--exponent", "8", "--format", "csv"});
  ASSERT_EQ(csv.exit_status, 0) << csv.err;
  // The dash makes show read the profile from its standard input, given here as the second
  // argument. Comparing whole texts also catches a digit lost in writing or reading.
  command_run again = tool({"show", "-", "--format", "csv"}, csv.out);
  EXPECT_EQ(again.out, csv.out);
}

// Walks a record and carries down the name each value stands under, since that name is what the
// units object is keyed by. Strings, booleans and nulls pass unchecked, and a unit that no number
// uses is not reported.
void expect_units_for_every_number(const json& value, const json& units, const std::string& key) {
  static const std::vector<std::string> without_unit = {
      "n", "sigma", "line", "exponent", "psd_factor", "grms_factor", "governing"};
  if (value.is_object()) {
    for (const auto& [name, item] : value.items()) {
      if (name == "units") {
        continue;
      }
      // The members of use and ratings take the unit of their object or of
      // the demand of the same name.
      expect_units_for_every_number(item, units, key == "use" ? "use" : name);
    }
  } else if (value.is_array()) {
    // Array items have no name of their own, so they are looked up under the name of the array.
    for (const json& item : value) {
      expect_units_for_every_number(item, units, key);
    }
  } else if (value.is_number() &&
             std::find(without_unit.begin(), without_unit.end(), key) == without_unit.end()) {
    EXPECT_TRUE(units.contains(key)) << key << " has no unit in " << units;
  }
}

TEST(planning_tool, every_json_record_names_its_units) {
  // The shaker command gives every rating and a roll-off, so that the optional numbers appear in
  // its record too. A new numeric member needs either a unit or a place in the list of names
  // without one.
  const std::vector<std::vector<std::string>> commands = {
      {"shaker", navmat, "--mass", "50", "--force", "5000", "--velocity", "2", "--stroke", "0.05",
       "--acceleration", "80", "--rolloff", "24"},
      {"sine", "--acceleration", "10", "--velocity", "0.5", "--displacement-pp", "25mm"},
      {"sweep", "--from", "5", "--to", "2000", "--hz-per-minute", "100"},
      {"compress", navmat, "--from-time", "10", "--to-time", "5", "--exponent", "6"},
  };
  for (const std::vector<std::string>& command : commands) {
    json record = tool_json(command);
    // Without this stop, the lookup of units below would insert a null into the record, and every
    // number would then be reported.
    ASSERT_TRUE(record.contains("units")) << command[0] << ": " << record;
    expect_units_for_every_number(record, record["units"], "");
  }
}

// One command line that must be turned down. The name becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores; the phrase is any part of the message
// that shows the reason.
struct refusal {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  std::string phrase;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of refusal.
// Failures then show the row's name instead of the bytes of the struct.
void PrintTo(const refusal& r, std::ostream* out) { *out << r.name; }

class planning_refusal : public testing::TestWithParam<refusal> {};

TEST_P(planning_refusal, says_why_and_answers_nothing) {
  const refusal& r = GetParam();
  command_run run = tool(r.arguments);
  EXPECT_EQ(run.exit_status, r.status);
  // Standard output must stay empty, so that a script reading it never takes part of an answer for
  // a whole one.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(r.phrase), std::string::npos) << run.err;
}

// In these rows status 2 goes with a command line that is wrong as typed: a missing or excluded
// option, a bad unit or a value that is not positive. Status 1 goes with well-formed options that
// cannot be answered, such as an SRS profile or a sweep that runs downwards. Note that 2m is two
// metres, so minutes are typed as min.
INSTANTIATE_TEST_SUITE_P(
    planning_tool, planning_refusal,
    testing::Values(
        refusal{"unknown_unit",
                {"shaker", navmat, "--mass", "50", "--force", "5000", "--stroke", "25.4mx"},
                2,
                "--stroke: 25.4mx: unknown unit \"mx\" for a length (m, mm, cm, in or ft)"},
        refusal{"unit_of_another_kind",
                {"shaker", navmat, "--mass", "50N", "--force", "5000"},
                2,
                "--mass: 50N is not a mass: N measures a force"},
        refusal{"force_not_positive",
                {"shaker", navmat, "--mass", "50", "--force", "-5kN"},
                2,
                "--force: -5kN is not positive"},
        refusal{"force_missing", {"shaker", navmat, "--mass", "50"}, 2, "--force"},
        refusal{"rolloff_without_stroke",
                {"shaker", navmat, "--mass", "50", "--force", "5000", "--rolloff", "24"},
                2,
                "--stroke"},
        refusal{"shaker_of_an_srs",
                {"shaker", pyroshock, "--kind", "srs", "--mass", "50", "--force", "5000"},
                1,
                "an SRS is not a random test"},
        refusal{"both_displacements",
                {"sine", "--acceleration", "10", "--displacement-pp", "1in", "--displacement-peak",
                 "1in"},
                2,
                "excludes"},
        refusal{"sine_without_acceleration", {"sine", "--velocity", "1"}, 2, "--acceleration"},
        refusal{"sine_velocity_as_a_length",
                {"sine", "--acceleration", "10", "--velocity", "1in"},
                2,
                "--velocity: 1in is not a velocity"},
        refusal{"sweep_without_rate",
                {"sweep", "--from", "5", "--to", "2000"},
                2,
                "Exactly 1 option from [--octaves-per-minute"},
        refusal{"sweep_with_two_rates",
                {"sweep", "--from", "5", "--to", "2000", "--octaves-per-minute", "1",
                 "--hz-per-second", "1"},
                2,
                "and 2 were given"},
        refusal{"sweep_downwards",
                {"sweep", "--from", "2000", "--to", "5", "--octaves-per-minute", "1"},
                1,
                "--from must be below --to"},
        refusal{"sweep_rate_zero",
                {"sweep", "--from", "5", "--to", "2000", "--octaves-per-minute", "0"},
                2,
                "not a positive number"},
        refusal{"compress_without_exponent",
                {"compress", navmat, "--from-time", "2h", "--to-time", "1h"},
                2,
                "--exponent"},
        refusal{"compress_exponent_zero",
                {"compress", navmat, "--from-time", "2h", "--to-time", "1h", "--exponent", "0"},
                2,
                "not a positive number"},
        refusal{"compress_time_as_a_length",
                {"compress", navmat, "--from-time", "2m", "--to-time", "1h", "--exponent", "8"},
                2,
                "--from-time: 2m is not a time: m measures a length"},
        refusal{"compress_an_srs",
                {"compress", pyroshock, "--kind", "srs", "--from-time", "2", "--to-time", "1",
                 "--exponent", "8"},
                1,
                "an SRS is not a random test"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
