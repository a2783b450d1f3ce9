// tolvamere-profile vrs, run as a script runs it: the response spectrum of a
// profile file in JSON, CSV and text, its units, the unit suffixes of its
// options, and its refusals. The figures of navmat_p9492.csv at 100 and
// 3000 Hz are the MPFR reference's (response_reference_test.cpp); Miles'
// and the peak factors are worked out by hand.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/profile_tool_run.h"

namespace {

using nlohmann::json;

// The source directory macro is joined to the literal at compile time, so the path does not depend
// on the working directory. The tool repeats this path in its answers: the JSON "file" field and
// the first line of the text table are compared with it.
const std::string navmat = TOLVAMERE_SOURCE_DIR "/tests/profiles/navmat_p9492.csv";
const std::string pyroshock = TOLVAMERE_SOURCE_DIR "/tests/profiles/pyroshock_srs.csv";

constexpr double pi = 3.141592653589793;
// Turns a response in G into m/s^2, so that dividing by (2 pi fn)^2 gives a displacement in
// metres.
constexpr double g = 9.80665;

// navmat_p9492.csv, Q 10: the exact response at 100 Hz and at 3000 Hz.
constexpr double grms_100 = 7.8200913227555455;
constexpr double displacement_100 = 0.00019327005011050816;
constexpr double grms_3000 = 6.8128916915858309;
constexpr double displacement_3000 = 1.8792719683800981e-07;

// The tolerance is relative, so one helper serves responses near 7 and displacements near 1e-7; a
// reference of 0 would demand exact equality. The assertion comes before get<double>(), which
// throws on null, and on failure it leaves only this helper: the calling test goes on.
void expect_near(const json& value, double reference, double relative = 1e-10) {
  ASSERT_TRUE(value.is_number()) << value;
  EXPECT_NEAR(value.get<double>(), reference, std::fabs(reference) * relative);
}

// At 100 Hz the level is 0.04 G^2/Hz: Miles gives sqrt(pi/2 100 10 0.04) G.
// 3000 Hz lies above the band, where Miles is undefined: null.
TEST(vrs_tool, json_responses) {
  // The two suffixes are mixed on purpose: 3kHz must come back as fn 3000, in the Hz that "units"
  // states.
  json answer = tool_json({"vrs", navmat, "--q", "10", "--fn", "100Hz", "3kHz"});
  ASSERT_FALSE(answer.is_discarded());
  EXPECT_EQ(answer["file"], navmat);
  EXPECT_EQ(answer["kind"], "psd");
  expect_near(answer["q"], 10);
  // The whole object is compared, so a unit for "peak" or "duration" appearing without --duration
  // fails here too.
  EXPECT_EQ(answer["units"], json::parse(R"({"fn": "Hz", "grms": "G", "miles_grms": "G",
      "relative_displacement_rms": "m", "miles_relative_displacement_rms": "m"})"));
  ASSERT_EQ(answer["responses"].size(), 2U);
  const json& at_100 = answer["responses"][0];
  expect_near(at_100["fn"], 100);
  expect_near(at_100["grms"], grms_100);
  expect_near(at_100["relative_displacement_rms"], displacement_100);
  // sqrt(62.83) = 7.927 G, a little above the exact 7.820 G. Being a closed form, it is held to
  // 1e-14 rather than to the default 1e-10.
  const double miles = std::sqrt(pi / 2 * 100 * 10 * 0.04);
  expect_near(at_100["miles_grms"], miles, 1e-14);
  // 7.927 G is 77.73 m/s^2; over (628.3 rad/s)^2 that is 1.969e-4 m, the 0.1969 mm of the text
  // table.
  expect_near(at_100["miles_relative_displacement_rms"],
              miles * g / ((2 * pi * 100) * (2 * pi * 100)), 1e-14);
  EXPECT_FALSE(at_100.contains("peak"));
  const json& at_3000 = answer["responses"][1];
  expect_near(at_3000["fn"], 3000);
  expect_near(at_3000["grms"], grms_3000);
  expect_near(at_3000["relative_displacement_rms"], displacement_3000);
  // The key must be there and hold null, so a script finds the same fields at each frequency.
  EXPECT_TRUE(at_3000["miles_grms"].is_null());
  EXPECT_TRUE(at_3000["miles_relative_displacement_rms"].is_null());
  EXPECT_EQ(answer["warnings"], json::array());
}

// fn per octave from 20 Hz reaching 1280 Hz, peaks over 2 minutes, inches.
TEST(vrs_tool, per_octave_with_peaks_in_inches) {
  json answer = tool_json({"vrs", navmat, "--q", "10", "--from", "20", "--to", "1280",
                           "--per-octave", "1", "--duration", "2min", "--units", "imperial"});
  ASSERT_FALSE(answer.is_discarded());
  EXPECT_EQ(answer["units"]["relative_displacement_rms"], "in");
  EXPECT_EQ(answer["units"]["duration"], "s");
  EXPECT_EQ(answer["units"]["peak"], "G");
  expect_near(answer["duration"], 120);
  EXPECT_EQ(answer["peak_rule"], "davenport");
  const json& responses = answer["responses"];
  // 1280 / 20 = 2^6: six octave steps and both ends give seven frequencies.
  ASSERT_EQ(responses.size(), 7U);
  for (std::size_t i = 0; i < responses.size(); ++i) {
    const double fn = 20 * std::exp2(static_cast<double>(i));
    expect_near(responses[i]["fn"], fn, 1e-14);
    // At 20 Hz, fn T = 20 * 120 = 2400 and c = sqrt(2 ln 2400) = 3.945, so the peak factor is
    // 3.945 + 0.146 = 4.092.
    const double c = std::sqrt(2 * std::log(fn * 120));
    expect_near(responses[i]["peak_factor"], c + 0.5772156649015329 / c, 1e-14);
    // Both factors are taken from the answer itself, so 1e-15 holds only if the JSON carries the
    // doubles at full precision.
    expect_near(responses[i]["peak"],
                responses[i]["peak_factor"].get<double>() * responses[i]["grms"].get<double>(),
                1e-15);
  }
  expect_near(responses[2]["fn"], 80, 1e-14);
  // 100 Hz is not on this grid; the displacement at 80 Hz in inches is the
  // reference's at fn 80 checked in the library, here only its unit.
  json metres = tool_json({"vrs", navmat, "--q", "10", "--fn", "80"});
  expect_near(responses[2]["relative_displacement_rms"],
              metres["responses"][0]["relative_displacement_rms"].get<double>() / 0.0254, 1e-14);
}

TEST(vrs_tool, most_probable_peak) {
  json answer = tool_json(
      {"vrs", navmat, "--q", "10", "--fn", "100", "--duration", "60s", "--peak", "most-probable"});
  ASSERT_FALSE(answer.is_discarded());
  EXPECT_EQ(answer["peak_rule"], "most_probable");
  // The most probable peak is c alone: 4.171 for fn T = 6000, where the Davenport rule gives 4.31
  // for the same fn and duration.
  expect_near(answer["responses"][0]["peak_factor"], std::sqrt(2 * std::log(6000.0)), 1e-14);
  expect_near(answer["responses"][0]["peak"], std::sqrt(2 * std::log(6000.0)) * grms_100);
}

TEST(vrs_tool, text_and_csv) {
  command_run text =
      tool({"vrs", navmat, "--q", "10", "--fn", "100", "3000", "--duration", "1min"});
  EXPECT_EQ(text.exit_status, 0) << text.err;
  // Compared whole, so column widths, rounding to four significant digits and dropped trailing
  // zeros (33.7) are all fixed. Displacements are in mm here, but in metres in the JSON and CSV.
  EXPECT_EQ(text.out,
            navmat +
                ", Q 10: response of a base-driven single-degree-of-freedom system\n"
                "fn (Hz)  G rms  Miles G rms  Rel. displacement rms (mm)  Miles (mm)  Peak factor"
                "  Peak (G)\n"
                "    100   7.82        7.927                      0.1933      0.1969         4.31"
                "      33.7\n"
                "   3000  6.813            -                   0.0001879           -        5.037"
                "     34.32\n"
                "- fn outside the band, 20 to 2000 Hz: Miles' equation is undefined\n"
                "Peak over 60 s: c + 0.5772/c times the G rms, c = sqrt(2 ln(fn T)) (Davenport's "
                "expected largest peak)\n");
  // No --duration, so the header checked below ends at the Miles displacement, with no peak
  // columns.
  command_run csv = tool({"vrs", navmat, "--q", "10", "--fn", "3000", "--format", "csv"});
  EXPECT_EQ(csv.exit_status, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n') + 1),
            "fn (Hz),G rms (G),Miles G rms (G),Relative displacement rms (m),"
            "Miles relative displacement rms (m)\n");
  // Miles outside the band: empty cells.
  EXPECT_EQ(csv.out.rfind(",\n"), csv.out.size() - 2) << csv.out;
  // The leading newline ties the match to the start of a row. Only the first twelve digits of
  // grms_3000 are compared, leaving the number of digits printed free.
  EXPECT_NE(csv.out.find("\n3000,6.81289169158"), std::string::npos) << csv.out;
}

TEST(vrs_tool, refusals) {
  struct row {
    const char* name;
    std::vector<std::string> arguments;
    // In these rows 2 goes with options refused as given, and 1 with well-formed options whose
    // file or values cannot be worked out.
    int status;
    std::string message;
  };
  // Two rows sit exactly on a limit: 10 ms at 100 Hz makes fn T = 1, where ln 1 = 0 would put c =
  // 0 under the division in 0.5772/c, and a Q of 0.5 is itself excluded.
  const row rows[] = {
      {"srs",
       {"vrs", pyroshock, "--q", "10", "--fn", "100"},
       1,
       pyroshock + ": an SRS has no response rms: the response is worked out from a PSD\n"},
      {"one_peak_or_less",
       {"vrs", navmat, "--q", "10", "--fn", "100", "--duration", "10ms"},
       1,
       "tolvamere-profile: over 0.01 s at 100 Hz, fn T = 1 peaks: a peak factor needs fn T "
       "finite and above 1\n"},
      {"reversed_grid",
       {"vrs", navmat, "--q", "10", "--from", "200", "--to", "30", "--per-octave", "3"},
       1,
       "tolvamere-profile: the last frequency, 30 Hz, is below the first, 200 Hz\n"},
      {"q_half",
       {"vrs", navmat, "--q", "0.5", "--fn", "100"},
       2,
       "tolvamere-profile: --q: 0.5 is not a number above 0.5\n"},
      {"no_fn",
       {"vrs", navmat, "--q", "10"},
       2,
       "tolvamere-profile: vrs needs --fn, or --from, --to and --per-octave\n"},
      {"negative_fn",
       {"vrs", navmat, "--q", "10", "--fn", "-100"},
       2,
       "tolvamere-profile: --fn: -100 is not a positive frequency (Hz or kHz)\n"},
      {"unknown_suffix",
       {"vrs", navmat, "--q", "10", "--fn", "100rpm"},
       2,
       "tolvamere-profile: --fn: 100rpm is not a positive frequency (Hz or kHz)\n"},
      {"grid_without_its_ends",
       {"vrs", navmat, "--q", "10", "--per-octave", "3"},
       2,
       "tolvamere-profile: --per-octave requires --from\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    command_run run = tool(r.arguments);
    EXPECT_EQ(run.exit_status, r.status);
    // A refusal leaves standard output empty, so a script never takes part of a table for an
    // answer.
    EXPECT_EQ(run.out, "");
    // Only the start is compared, so more text may follow on the error stream; the newline closing
    // each message still fixes where its line ends.
    EXPECT_EQ(run.err.substr(0, r.message.size()), r.message);
  }
}

}  // namespace
