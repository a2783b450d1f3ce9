// The real tolvamere-profile, run on the profiles in tests/profiles and on
// small tables given on standard input: its answers, its messages and exit
// statuses. Reference figures come from quadrature and root finding on the
// specifications' power laws, done apart from the library (Simpson's rule on
// log frequency, bisection).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/profile_tool_run.h"

namespace {

using nlohmann::json;

// The build must define TOLVAMERE_SOURCE_DIR as a string literal, since the compiler joins it to
// the path beside it. The trailing slash matters because file names are appended directly. This
// string has to stay ahead of the four below, which are built from it in order of definition.
const std::string profiles = TOLVAMERE_SOURCE_DIR "/tests/profiles/";
const std::string navmat = profiles + "navmat_p9492.csv";
const std::string flat = profiles + "flat_0.02.csv";
const std::string measured = profiles + "measured.csv";
const std::string pyroshock = profiles + "pyroshock_srs.csv";

// Reads in binary, so line ends arrive unchanged for byte comparisons. A file that cannot be
// opened gives an empty string, not an error, so the caller has to notice.
std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A JSON number within a relative tolerance of a reference.
void expect_near(const json& value, double reference, double relative = 1e-6) {
  // A null or a string stops here, because get<double> would throw on it. ASSERT returns from this
  // helper only: the calling test is marked failed but runs on.
  ASSERT_TRUE(value.is_number()) << value;
  // The tolerance scales with the reference: for 20 at the default 1e-6 it is 0.00002. A reference
  // of 0 would leave no tolerance at all, so zeros need their own absolute bound.
  EXPECT_NEAR(value.get<double>(), reference, std::fabs(reference) * relative);
}

// The README's example: the table after "$ cat examples/spec.csv" and what
// "$ build/release/tolvamere-profile show examples/spec.csv" prints, byte for
// byte, with the table given on standard input.
TEST(profile_tool, readme_example_prints_as_the_readme_shows) {
  std::string readme = file_text(TOLVAMERE_SOURCE_DIR "/README.md");
  const std::string cat = "$ cat examples/spec.csv\n";
  const std::string show = "$ build/release/tolvamere-profile show examples/spec.csv\n";
  // Each search starts where the one before it matched, so the fence found is the one closing this
  // example and not an earlier one. A failed search gives npos, and a search started from npos
  // fails too, so the three checks can wait until all are done. They must still come before
  // substr, which throws on a position past the end.
  std::size_t table = readme.find(cat);
  std::size_t command = readme.find(show, table);
  std::size_t end = readme.find("```", command);
  ASSERT_NE(table, std::string::npos);
  ASSERT_NE(command, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // The input is what lies between the end of the cat line and the start of the show line; the
  // expected output runs from the end of the show line to the closing fence. Any text put between
  // the two commands in the README would become part of the table.
  std::string spec = readme.substr(table + cat.size(), command - table - cat.size());
  std::string shown = readme.substr(command + show.size(), end - command - show.size());

  command_run run = tool({"show", "-"}, spec);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, shown);
  // The profile's own figures, worked out levels marked.
  EXPECT_NE(run.out.find(" 0.01005*\n"), std::string::npos);
  // Both marked levels follow from 0.04 and a 3 dB/octave slope. From 80 down to 20 Hz is two
  // octaves, so 0.04 / 10^0.6 = 0.01005; from 350 up to 2000 Hz is 2.515 octaves, which gives
  // 0.007042.
  EXPECT_NE(run.out.find(" 0.007042*\n"), std::string::npos);
  EXPECT_NE(run.out.find(" 6.064 G\n"), std::string::npos);
}

TEST(profile_tool, show_json_holds_the_profile_and_its_totals) {
  json shown = tool_json({"show", navmat});
  ASSERT_FALSE(shown.is_discarded());
  EXPECT_EQ(shown["kind"], "psd");
  EXPECT_EQ(shown["file"], navmat);
  ASSERT_EQ(shown["breakpoints"].size(), 4U);
  expect_near(shown["breakpoints"][0]["frequency"], 20);
  expect_near(shown["breakpoints"][0]["level"], 0.010047545726038321, 1e-12);
  // The end level was worked out from the slope, while the 0.04 at the next breakpoint stands in
  // the table. The flag keeps the two apart for programs, as the asterisk does in the text.
  EXPECT_EQ(shown["breakpoints"][0]["level_typed"], false);
  EXPECT_EQ(shown["breakpoints"][1]["level_typed"], true);
  expect_near(shown["breakpoints"][3]["level"], 0.007041870586699741, 1e-12);
  ASSERT_EQ(shown["segments"].size(), 3U);
  expect_near(shown["segments"][0]["db_per_octave"], 3);
  ASSERT_TRUE(shown["segments"][1]["n"].is_number());
  // The plateau's exponent is 0, where the relative tolerance of expect_near would shrink to
  // nothing, hence an absolute bound. The ASSERT before it keeps get<double> from throwing on a
  // null.
  EXPECT_NEAR(shown["segments"][1]["n"].get<double>(), 0, 1e-15);
  expect_near(shown["segments"][2]["mean_square"], 24.474476880713183);
  expect_near(shown["grms"], 6.064368984899364);
  // SI units for programs: m/s and m.
  expect_near(shown["velocity_rms"], 0.05260501607540304);
  expect_near(shown["displacement_rms"], 0.0001946247934190474);
  // Peak to peak is twice sigma times the rms displacement: 2 * 3 * 0.00019462 m = 0.00116775 m.
  // Sigma is 3 when no option sets it.
  expect_near(shown["displacement_peak_to_peak"], 0.0011677487605142844);
  expect_near(shown["sigma"], 3);
  // The whole object is compared, so a unit added, dropped or reworded fails here; the order of
  // the keys does not matter.
  EXPECT_EQ(shown["units"], json::parse(R"({"frequency": "Hz", "level": "G^2/Hz", "from": "Hz",
      "to": "Hz", "db_per_octave": "dB/octave", "mean_square": "G^2",
      "share": "fraction of the mean square", "grms": "G", "velocity_rms": "m/s",
      "displacement_rms": "m", "displacement_peak_to_peak": "m"})"));
  // The last segment's part of the total: 24.4745 / 6.06437^2 = 24.4745 / 36.7766 = 0.6655.
  expect_near(shown["segments"][2]["share"], 0.66549099309969);
  EXPECT_EQ(shown["segments"][2]["step"], false);
  EXPECT_EQ(shown["warnings"], json::array());
}

// Several files: for people, each under its name; for programs, one JSON
// object a line. The common options may also come before the command.
TEST(profile_tool, several_files_give_one_answer_each) {
  command_run text = tool({"show", navmat, flat});
  EXPECT_EQ(text.exit_status, 0);
  // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
  // same form is used for messages throughout.
  EXPECT_EQ(text.out.rfind(navmat + ":\n", 0), 0U) << text.out;
  EXPECT_NE(text.out.find("\n\n" + flat + ":\n"), std::string::npos) << text.out;

  command_run lines = tool({"--format", "json", "show", navmat, flat});
  EXPECT_EQ(lines.exit_status, 0);
  std::istringstream stream(lines.out);
  std::vector<json> objects;
  for (std::string line; std::getline(stream, line);) {
    // With exceptions off, a line that is not JSON becomes a discarded value instead of throwing,
    // so the count below still equals the number of lines printed.
    objects.push_back(json::parse(line, nullptr, false));
  }
  ASSERT_EQ(objects.size(), 2U) << lines.out;
  EXPECT_EQ(objects[0]["file"], navmat);
  EXPECT_EQ(objects[1]["file"], flat);
  // A flat level's mean square is level times bandwidth: 0.02 * 2990 Hz = 59.8 G^2, or 7.733 G
  // rms.
  expect_near(objects[1]["grms"], std::sqrt(0.02 * (3000 - 10)));
}

// The units chosen hold for the text and the JSON alike, and the JSON names
// them.
TEST(profile_tool, units_and_sigma_change_text_and_json_alike) {
  // The options follow the file here and stand in the other order in the JSON run below; both
  // orders must be accepted.
  command_run imperial = tool({"show", navmat, "--units", "imperial", "--sigma", "2"});
  EXPECT_EQ(imperial.exit_status, 0);
  EXPECT_NE(imperial.out.find(" 2.071 in/s\n"), std::string::npos) << imperial.out;
  // 4 sigma of a 0.1946 mm rms displacement, in inches.
  EXPECT_NE(imperial.out.find(" 0.03065 in (2 sigma)\n"), std::string::npos) << imperial.out;
  json in_inches = tool_json({"show", navmat, "--sigma", "2", "--units", "imperial"});
  // The metric 0.0526050 m/s divided by 0.0254 m per inch. The displacements convert by the same
  // factor, while the G rms further down must not move with the units.
  expect_near(in_inches["velocity_rms"], 2.071063625015868);
  expect_near(in_inches["displacement_rms"], 0.00766239344169478);
  expect_near(in_inches["displacement_peak_to_peak"], 0.03064957376677912);
  expect_near(in_inches["grms"], 6.064368984899364);
  EXPECT_EQ(in_inches["units"]["velocity_rms"], "in/s");
  EXPECT_EQ(in_inches["units"]["displacement_rms"], "in");
  EXPECT_EQ(in_inches["units"]["displacement_peak_to_peak"], "in");
  json metric = tool_json({"show", navmat, "--sigma", "2"});
  expect_near(metric["displacement_peak_to_peak"], 4 * 0.0001946247934190474);
  EXPECT_EQ(metric["units"]["displacement_peak_to_peak"], "m");
}

TEST(profile_tool, an_srs_has_slopes_in_amplitude_decibels_and_no_totals) {
  command_run run = tool({"show", "--kind", "srs", pyroshock});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.out.find("SRS (G)"), std::string::npos);
  EXPECT_NE(run.out.find(" 6.021"), std::string::npos) << run.out;  // 20 log10(2)
  // An SRS holds peak responses, not a density, so there is nothing to integrate. The text must
  // not mention an rms at all, and the JSON leaves the key out instead of giving null.
  EXPECT_EQ(run.out.find("rms"), std::string::npos) << run.out;
  json shown = tool_json({"show", "--kind", "srs", pyroshock});
  EXPECT_EQ(shown["kind"], "srs");
  EXPECT_FALSE(shown.contains("grms"));
  // An SRS level is an amplitude, so a doubling over one octave is 20 log10(2) = 6.021 dB. The
  // same doubling of a PSD, a squared quantity, is 10 log10(2) = 3.010 dB.
  expect_near(shown["segments"][0]["db_per_octave"], 20 * std::log10(2.0));
}

// What CSV writes, the tool reads back as the same doubles.
TEST(profile_tool, csv_reads_back_as_the_same_breakpoints) {
  // The first list spells out its type because bare braces give the loop nothing to deduce an
  // element type from; the others convert to it. Each command here prints a PSD table in CSV,
  // which is what the second run needs as input.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"show", navmat},
                                                    {"scale", navmat, "--db", "-1.5"},
                                                    {"envelope", navmat, flat},
                                                    {"sample", navmat, "--per-octave", "3"}}) {
    std::vector<std::string> csv_arguments = arguments;
    csv_arguments.insert(csv_arguments.end(), {"--format", "csv"});
    command_run first = tool(csv_arguments);
    ASSERT_EQ(first.exit_status, 0) << arguments[0] << ": " << first.err;
    EXPECT_EQ(first.out.substr(0, first.out.find('\n')), "Frequency (Hz),PSD (G^2/Hz)");
    // The second run gets the first run's CSV on standard input and must print it again byte for
    // byte: header, number of rows and every digit, including levels that were worked out and not
    // typed.
    command_run again = tool({"show", "-", "--format", "csv"}, first.out);
    EXPECT_EQ(again.exit_status, 0) << again.err;
    EXPECT_EQ(again.out, first.out) << arguments[0];
  }
}

TEST(profile_tool, level_is_on_the_power_law_and_null_outside_the_band) {
  // The answers come in the order asked, not sorted: 10 Hz stays fourth, after 1000 Hz. The checks
  // by index below rely on that.
  json levels = tool_json({"level", navmat, "40", "80", "1000", "10", "3000"})["levels"];
  ASSERT_EQ(levels.size(), 5U);
  // One octave below the 80 Hz corner at 3 dB/octave: 0.04 * 10^-0.3 = 0.020047. A straight line
  // between the breakpoints would give about 0.02003, well outside the tolerance.
  expect_near(levels[0]["level"], 0.02004748935, 1e-9);
  expect_near(levels[1]["level"], 0.04, 1e-15);
  expect_near(levels[2]["level"], 0.01405037901, 1e-9);
  // 10 and 3000 Hz lie outside 20 to 2000 Hz. Each keeps its entry with its frequency and a null
  // level, neither dropped nor given as zero.
  EXPECT_TRUE(levels[3]["level"].is_null());
  EXPECT_TRUE(levels[4]["level"].is_null());
  expect_near(levels[4]["frequency"], 3000);

  command_run text = tool({"level", navmat, "40", "3000"});
  EXPECT_EQ(text.out,
            "Frequency (Hz)  PSD (G^2/Hz)\n"
            "            40       0.02005\n"
            "          3000             -\n"
            "- outside the band, 20 to 2000 Hz\n");
  command_run csv = tool({"level", navmat, "40", "3000", "--format", "csv"});
  // Only the frequency and the comma are compared, since the level is written with more digits
  // than the text table shows.
  EXPECT_EQ(csv.out.substr(csv.out.find('\n') + 1).substr(0, 3), "40,");
  // Outside the band the level field is empty, CSV's counterpart of the null in JSON and the dash
  // in text.
  EXPECT_NE(csv.out.find("\n3000,\n"), std::string::npos) << csv.out;
}

TEST(profile_tool, scale_by_decibels_and_to_a_grms) {
  json louder = tool_json({"scale", navmat, "--db", "3"});
  // Decibels act on the PSD, so 3 dB multiplies the mean square by 1.9953 and the G rms by its
  // root: 6.06437 * 1.41254 = 8.56615.
  expect_near(louder["grms"], 8.566148875616133);
  json scaled = tool_json({"scale", navmat, "--grms", "3"});
  expect_near(scaled["grms"], 3);
  // Every level scales by the square of the G rms ratio: (3 / 6.06437)^2 = 0.244721, and 0.04 *
  // 0.244721 = 0.00978884.
  expect_near(scaled["breakpoints"][1]["level"], 0.009788840786406459);
  // Worked-out values stay marked: the rows are the table's own.
  EXPECT_EQ(scaled["breakpoints"][0]["level_typed"], false);
  // For people, the G rms asked for as decibels: 20 log10(3 / 6.064).
  command_run text = tool({"scale", navmat, "--grms", "3"});
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')), navmat + " scaled by -6.113 dB:");
  EXPECT_NE(text.out.find(" 3 G\n"), std::string::npos) << text.out;
}

TEST(profile_tool, envelope_follows_the_higher_profile_through_the_crossings) {
  json maximum = tool_json({"envelope", navmat, flat});
  const json& points = maximum["breakpoints"];
  ASSERT_EQ(points.size(), 6U) << maximum;
  // The flat 0.02 meets the rising slope near 39.9 Hz and the falling one near 701.7 Hz, about an
  // octave outside the corners at 80 and 350 Hz. The screen's own ends at 20 and 2000 Hz are
  // absent because the flat profile is higher there.
  const double frequencies[] = {10, 39.90492137, 80, 350, 701.6678405, 3000};
  const bool crossings[] = {false, true, false, false, true, false};
  for (std::size_t i = 0; i < points.size(); ++i) {
    expect_near(points[i]["frequency"], frequencies[i], 1e-8);
    EXPECT_EQ(points[i]["crossing"], crossings[i]) << i;
  }
  // One entry per segment, so five for six breakpoints, each an index into the inputs in command
  // line order: 1 is the flat profile at both ends, 0 the NAVMAT screen between the crossings.
  EXPECT_EQ(maximum["governing"], json::parse("[1, 0, 0, 0, 1]"));
  EXPECT_EQ(maximum["inputs"], json::array({navmat, flat}));

  command_run text = tool({"envelope", navmat, flat});
  EXPECT_NE(text.out.find("+ where two inputs cross\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("  " + flat + "\n"), std::string::npos) << text.out;
}

TEST(profile_tool, check_gives_the_exact_ends_of_each_exit) {
  json check = tool_json({"check", navmat, measured, "--above", "3", "--below", "3"});
  const json& exits = check["exits"];
  ASSERT_EQ(exits.size(), 2U) << check;
  // The first exit is already under way where the band starts, so it begins at 20 Hz, the band's
  // edge, and not at a crossing.
  expect_near(exits[0]["from"], 20);
  expect_near(exits[0]["to"], 29.9703835, 1e-8);
  EXPECT_EQ(exits[0]["side"], "above");
  expect_near(exits[1]["from"], 340.4741506, 1e-8);
  expect_near(exits[1]["to"], 585.7496037, 1e-8);
  EXPECT_EQ(exits[1]["side"], "below");

  command_run csv =
      tool({"check", navmat, measured, "--above", "3", "--below", "3", "--format", "csv"});
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), "From (Hz),To (Hz),Side");
  EXPECT_NE(csv.out.find(",below\n"), std::string::npos);
  // With both tolerances 0 the band has no width and the profile lies exactly on its edges. That
  // must count as inside, so rounding in the comparison must not produce an exit.
  command_run within = tool({"check", navmat, navmat, "--above", "0", "--below", "0"});
  EXPECT_EQ(within.exit_status, 0);
  EXPECT_NE(within.out.find(navmat + " stays within the band\n"), std::string::npos) << within.out;
}

// Octaves from 20 Hz, and the corner at 350 Hz between two of them.
TEST(profile_tool, sample_per_octave_keeps_the_breakpoints) {
  json samples = tool_json({"sample", navmat, "--per-octave", "1"})["samples"];
  // Doubling from 20 Hz gives seven frequencies up to 1280; the next, 2560, is past the band, so
  // the end at 2000 Hz closes the list. The corner at 350 Hz is added, while 80 Hz is both an
  // octave step and a breakpoint and appears once.
  const double frequencies[] = {20, 40, 80, 160, 320, 350, 640, 1280, 2000};
  const double levels[] = {
      0.010047545726038321, 0.02004748934509089, 0.04, 0.04, 0.04, 0.04, 0.021920219385540198,
      0.0109861341143418,   0.007041870586699741};
  ASSERT_EQ(samples.size(), 9U) << samples;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    expect_near(samples[i]["frequency"], frequencies[i], 1e-12);
    expect_near(samples[i]["level"], levels[i], 1e-9);
  }
}

// Standard input, named "-", and named <stdin> in messages.
TEST(profile_tool, a_warning_names_its_line_and_the_answer_still_comes) {
  // The two levels alone make 3.01 dB/octave, a factor of 4 over the two octaves from 20 to 80 Hz,
  // against the +6 in the second row's third column.
  command_run run = tool({"show", "-", "--format", "json"}, "20,0.01\n80,0.04,+6\n");
  EXPECT_EQ(run.exit_status, 0);
  // The warning goes to standard error even when the answer is JSON, so standard output stays
  // parseable. The record repeats it as data below.
  EXPECT_EQ(run.err.rfind("<stdin>:2: warning: ", 0), 0U) << run.err;
  json shown = json::parse(run.out, nullptr, false);
  ASSERT_EQ(shown["warnings"].size(), 1U) << run.out;
  EXPECT_EQ(shown["warnings"][0]["line"], 2);
  EXPECT_EQ(shown["warnings"][0]["file"], "<stdin>");
}

// One table the tool must refuse. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores and must be unique in the list.
struct bad_input_case {
  const char* name;
  std::string table;
  std::string where;   // how the message starts
  std::string phrase;  // what it says, in part (the library's words)
};

// GoogleTest finds this overload through the type's namespace and uses it to print a parameter.
// Without it a failure would show the struct's raw bytes.
void PrintTo(const bad_input_case& c, std::ostream* out) { *out << c.name; }

// Empty because the test needs no shared set-up; it ties the TEST_P body to the list of cases by
// its name.
class bad_input : public testing::TestWithParam<bad_input_case> {};

// Each error of the table: one message as FILE:LINE: text, status 1, and not a
// byte on standard output, whatever the format.
TEST_P(bad_input, names_the_line_exits_1_and_answers_nothing) {
  const bad_input_case& c = GetParam();
  for (const char* format : {"text", "csv", "json"}) {
    command_run run = tool({"show", "-", "--format", format}, c.table);
    EXPECT_EQ(run.exit_status, 1) << format;
    EXPECT_EQ(run.out, "") << format;
    EXPECT_EQ(run.err.rfind(c.where, 0), 0U) << run.err;
    EXPECT_NE(run.err.find(c.phrase), std::string::npos) << run.err;
    EXPECT_GT(run.err.size(), c.where.size());
    // The first newline must be the last character, so there is exactly one line and it is ended.
    // For an empty message both sides would wrap to npos and agree; the size check above rules
    // that case out.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    profile_tool, bad_input,
    testing::Values(
        bad_input_case{"bad_number", "20,0.01\n80,0.0x4\n", "<stdin>:2: ", "not a number"},
        bad_input_case{"decimal_comma", "20\t0,01\n80\t0,04\n", "<stdin>:1: ", "decimal comma"},
        bad_input_case{"frequencies_not_increasing", "20,0.01\n80,0.04\n40,0.02\n",
                       "<stdin>:3: ", "does not increase"},
        bad_input_case{"level_undetermined", "# two ends, no level at the first\n20,,\n80,0.04\n",
                       "<stdin>:2: ", "not determined"},
        bad_input_case{"one_breakpoint", "Frequency (Hz),PSD (G^2/Hz)\n20,0.01\n", "<stdin>",
                       "fewer than two breakpoints"},
        bad_input_case{"empty", "", "<stdin>", "fewer than two breakpoints"},
        bad_input_case{"level_not_positive", "20,-1\n80,1\n", "<stdin>:1: ", "positive"}),
    [](const auto& row) { return std::string(row.param.name); });

// One bad file among good ones: still nothing on standard output.
TEST(profile_tool, one_bad_file_spoils_the_whole_answer) {
  // Standard input holds a single row, too few for a profile, and stands between two good files.
  // Since nothing may be printed for the first file either, every file has to be read before any
  // answer is written.
  command_run run = tool({"show", navmat, "-", flat}, "20,0.01\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("<stdin>", 0), 0U) << run.err;
}

TEST(profile_tool, a_file_that_cannot_be_opened_is_named_with_the_reason) {
  const std::string missing = profiles + "no_such_file.csv";
  command_run run = tool({"envelope", navmat, missing});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  // The reason is the system's own text for a missing file, compared in full. The line starts with
  // the path and not with the program's name, unlike the command line errors below.
  EXPECT_EQ(run.err, missing + ": cannot open: No such file or directory\n");
}

// A command line the tool must refuse as such. These give status 2, whereas status 1 is for input
// that was understood but whose tables cannot be used.
struct command_line_case {
  const char* name;
  std::vector<std::string> arguments;
};

void PrintTo(const command_line_case& c, std::ostream* out) { *out << c.name; }

class bad_command_line : public testing::TestWithParam<command_line_case> {};

TEST_P(bad_command_line, exits_2_with_a_message_and_no_answer) {
  // No table is given on standard input, so each refusal has to come from the arguments alone.
  command_run run = tool(GetParam().arguments);
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("tolvamere-profile: ", 0), 0U) << run.err;
}

// Some of these are well formed but have no meaning: "inf" is a number to the C library yet no
// frequency, an SRS has no G rms to scale to, and standard input can be read only once. Others
// break a rule on combinations, such as scale needing exactly one of --db and --grms.
INSTANTIATE_TEST_SUITE_P(
    profile_tool, bad_command_line,
    testing::Values(
        command_line_case{"no_command", {}}, command_line_case{"unknown_command", {"plot", navmat}},
        command_line_case{"unknown_option", {"show", navmat, "--colour"}},
        command_line_case{"unknown_kind", {"show", navmat, "--kind", "asd"}},
        command_line_case{"no_file", {"show"}},
        command_line_case{"sigma_zero", {"show", navmat, "--sigma", "0"}},
        command_line_case{"decimal_comma_in_an_option", {"scale", navmat, "--db", "1,5"}},
        command_line_case{"frequency_not_a_number", {"level", navmat, "abc"}},
        command_line_case{"frequency_infinite", {"level", navmat, "inf"}},
        command_line_case{"both_db_and_grms", {"scale", navmat, "--db", "3", "--grms", "2"}},
        command_line_case{"neither_db_nor_grms", {"scale", navmat}},
        command_line_case{"grms_of_an_srs", {"scale", pyroshock, "--kind", "srs", "--grms", "9"}},
        command_line_case{"one_file_to_envelope", {"envelope", navmat}},
        command_line_case{"tolerance_missing", {"check", navmat, measured, "--above", "3"}},
        command_line_case{"tolerance_negative",
                          {"check", navmat, measured, "--above", "3", "--below", "-1"}},
        command_line_case{"step_zero", {"sample", navmat, "--step", "0"}},
        command_line_case{"csv_of_two_files", {"show", navmat, flat, "--format", "csv"}},
        command_line_case{"standard_input_twice", {"envelope", "-", "-"}}),
    [](const auto& row) { return std::string(row.param.name); });

// A word where a command belongs: named, with the command nearest to it.
TEST(profile_tool, an_unknown_command_names_the_nearest_one) {
  const struct {
    const char* typed;
    const char* nearest;
  } cases[] = {{"shwo", "show"}, {"levle", "level"}, {"envelop", "envelope"}, {"Check", "check"}};
  for (const auto& c : cases) {
    // The value "json" must be taken with its option and not as the command. Asking for JSON does
    // not change the error, which stays plain text on standard error.
    command_run run = tool({"--format", "json", c.typed, navmat});
    EXPECT_EQ(run.exit_status, 2) << c.typed;
    EXPECT_EQ(run.out, "") << c.typed;
    // Only the first line is compared, so more help may follow it.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              std::string("tolvamere-profile: unknown command \"") + c.typed +
                  "\"; did you mean \"" + c.nearest + "\"?");
  }
}

// An unknown option is named, ahead of the command too (not the value after
// it), with the nearest option of the command given.
TEST(profile_tool, an_unknown_option_is_named_with_the_nearest_one) {
  // The first case has two mistakes, and the option is reported before the misspelt command. After
  // show, --abov gets no suggestion although check has --above, since only options of the command
  // given are offered.
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"--formt", "json", "shwo", navmat},
       "unknown option \"--formt\"; did you mean \"--format\"?"},
      {{"--formt=json", "show", navmat}, "unknown option \"--formt\"; did you mean \"--format\"?"},
      {{"--unit", "imperial", "show", navmat},
       "unknown option \"--unit\"; did you mean \"--units\"?"},
      // Far from every name, nothing is guessed.
      {{"show", navmat, "--abov", "3"}, "unknown option \"--abov\""},
      {{"xyzzy", navmat}, "unknown command \"xyzzy\""},
  };
  for (const auto& c : cases) {
    command_run run = tool(c.args);
    EXPECT_EQ(run.exit_status, 2) << c.said;
    EXPECT_EQ(run.out, "") << c.said;
    // The whole first line must be equal, so in the cases without a suggestion one added at the
    // end would fail too.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), std::string("tolvamere-profile: ") + c.said);
  }
}

// Every number in a JSON record has its unit in the record's units object,
// by the name it has in the record, unless it has none (a slope, a count).
void expect_units_for_every_number(const json& value, const json& units, const std::string& key) {
  // Walks the record depth first, carrying the name of the nearest enclosing member. The names
  // listed here are exempt; a new number without a unit must be added or the check fails.
  static const std::vector<std::string> without_unit = {"n", "sigma", "line", "governing"};
  if (value.is_object()) {
    for (const auto& [name, item] : value.items()) {
      if (name != "units") {
        expect_units_for_every_number(item, units, name);
      }
    }
  } else if (value.is_array()) {
    for (const json& item : value) {
      // Array items have no names of their own, so they keep the array's: the numbers in
      // "governing" are looked up as "governing" and thus exempt.
      expect_units_for_every_number(item, units, key);
    }
  } else if (value.is_number() &&
             std::find(without_unit.begin(), without_unit.end(), key) == without_unit.end()) {
    // Names from every depth are looked up in the record's one units object, so a name used in two
    // places of a record must mean the same unit in both.
    EXPECT_TRUE(units.contains(key)) << key << " has no unit in " << units;
  }
}

TEST(profile_tool, every_json_record_names_its_units) {
  // 5000 Hz is outside the band, so its level is null and asks for no unit; the 50 Hz entry makes
  // "level" a number to check.
  const std::vector<std::vector<std::string>> commands = {
      {"show", navmat},
      {"show", "--kind", "srs", pyroshock},
      {"scale", navmat, "--db", "3"},
      {"envelope", navmat, flat},
      {"level", navmat, "50", "5000"},
      {"check", navmat, measured, "--above", "3", "--below", "3"},
      {"sample", navmat, "--step", "100"},
  };
  for (const std::vector<std::string>& command : commands) {
    json record = tool_json(command);
    // Stops before the lookup below, because operator[] on a missing key would quietly insert a
    // null.
    ASSERT_TRUE(record.contains("units")) << command[0] << ": " << record;
    expect_units_for_every_number(record, record["units"], "");
  }
  EXPECT_EQ(tool_json({"level", "--kind", "srs", pyroshock, "500"})["units"]["level"], "G");
}

// Without --kind the header decides, so the tool's own CSV reads back as
// its kind; a header naming the other kind than --kind is an error of its
// line.
TEST(profile_tool, the_header_decides_the_kind_unless_kind_is_given) {
  command_run csv = tool({"show", "--kind", "srs", pyroshock, "--format", "csv"});
  ASSERT_EQ(csv.exit_status, 0) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), "Frequency (Hz),SRS (G)");
  // No --kind here: the header written by the first run is all that says these levels are an SRS.
  // Read as a PSD, the same numbers would be given a G rms.
  command_run again = tool({"show", "-"}, csv.out);
  EXPECT_EQ(again.exit_status, 0) << again.err;
  EXPECT_NE(again.out.find("SRS (G)"), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("G rms"), std::string::npos) << again.out;
  EXPECT_EQ(tool_json({"show", "-"}, csv.out)["kind"], "srs");
  // No header and no --kind: a PSD.
  EXPECT_EQ(tool_json({"show", "-"}, "20,0.01\n80,0.04\n")["kind"], "psd");

  for (const char* format : {"text", "csv", "json"}) {
    command_run clash = tool({"show", "--kind", "psd", "-", "--format", format}, csv.out);
    EXPECT_EQ(clash.exit_status, 1) << format;
    EXPECT_EQ(clash.out, "") << format;
    EXPECT_EQ(clash.err.rfind("<stdin>:1: ", 0), 0U) << clash.err;
    EXPECT_NE(clash.err.find("--kind psd"), std::string::npos) << clash.err;
  }
}

// Without --kind each table's header says its kind, and tables of two kinds
// make no envelope and no band check.
TEST(profile_tool, tables_of_two_kinds_are_not_enveloped_or_checked) {
  const std::string srs = "Frequency (Hz),SRS (G)\n20,10\n2000,1000\n";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"envelope", navmat, "-"},
        {"check", navmat, "-", "--above", "3", "--below", "3"}}) {
    // The SRS table is the one on standard input, the file is a PSD. The status is 1 and not 2,
    // since the command line is valid and the clash shows only once the headers are read.
    command_run run = tool(command, srs);
    EXPECT_EQ(run.exit_status, 1) << command[0];
    EXPECT_EQ(run.out, "") << command[0];
    EXPECT_EQ(run.err, "tolvamere-profile: the files mix PSD and SRS levels\n") << command[0];
  }
}

// Two rows at 100 Hz: a vertical step from 0.01 to 0.04 G^2/Hz.
TEST(profile_tool, a_vertical_step_shows_as_a_step) {
  const std::string stepped = "20,0.01\n100,0.01\n100,0.04\n2000,0.04\n";
  command_run text = tool({"show", "-"}, stepped);
  EXPECT_EQ(text.exit_status, 0) << text.err;
  // Spacing is part of the comparison. The step spans no bandwidth, so its mean square and share
  // are 0, and the word "step" stands in place of a slope.
  EXPECT_NE(text.out.find("\n      100      100  step       step                  0          0\n"),
            std::string::npos)
      << text.out;
  json shown = tool_json({"show", "-"}, stepped);
  ASSERT_EQ(shown["segments"].size(), 3U);
  const json& step = shown["segments"][1];
  // A vertical line has no finite slope and JSON has no infinity, so both slope values are null
  // and the "step" flag tells why.
  EXPECT_TRUE(step["n"].is_null());
  EXPECT_TRUE(step["db_per_octave"].is_null());
  EXPECT_EQ(step["step"], true);
  EXPECT_EQ(step["mean_square"], 0);
  // 0.01 over 80 Hz and 0.04 over 1900 Hz.
  expect_near(shown["grms"], std::sqrt(0.8 + 76));

  command_run level = tool({"level", "-", "100", "50"}, stepped);
  EXPECT_EQ(level.out,
            "Frequency (Hz)  PSD (G^2/Hz)\n"
            "           100         0.04^\n"
            "            50         0.01\n"
            "^ at a vertical step: the higher of its two levels\n");
  json levels = tool_json({"level", "-", "100", "50"}, stepped)["levels"];
  // "before" and "after" are the levels on the low and high frequency sides, present only at a
  // step. Comparing whole objects also rules out extra keys, as for 50 Hz below. The library
  // compares numbers by value, so 100 equals 100.0.
  EXPECT_EQ(levels[0], json::parse(R"({"frequency": 100, "level": 0.04, "before": 0.01,
                                       "after": 0.04})"));
  EXPECT_EQ(levels[1], json::parse(R"({"frequency": 50, "level": 0.01})"));
}

TEST(profile_tool, help_and_version_exit_0) {
  command_run help = tool({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("Usage: tolvamere-profile"), std::string::npos) << help.out;
  // Help takes precedence over the missing files and tolerances, which would otherwise end in
  // status 2.
  command_run command_help = tool({"check", "--help"});
  EXPECT_EQ(command_help.exit_status, 0);
  EXPECT_NE(command_help.out.find("--above"), std::string::npos);
  command_run version = tool({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  // TOLVAMERE_VERSION must be a string literal from the build, joined to its neighbours by the
  // compiler. The tool has to be built with the same value.
  EXPECT_EQ(version.out, "tolvamere-profile " TOLVAMERE_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

TEST(profile_tool, envelope_with_a_gap_between_bands_exits_1) {
  // The flat profile ends at 3000 Hz and this table begins at 5000. The message gives the gap in
  // rising frequency although the higher band comes first on the command line.
  command_run run = tool({"envelope", "-", flat}, "5000,1\n8000,1\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tolvamere-profile: no FILE has a level from 3000 to 5000 Hz: the "
            "envelope has a gap\n");
}

// The minimum over both bands would drop from the flat 0.02 to 0.01005 at
// 20 Hz, where the NAVMAT screen begins.
// The README profile ends at 2000 Hz at 0.007042 G^2/Hz where the other band
// begins at 0.01, 1.5 dB apart: which way to go there is the user's call.
TEST(profile_tool, envelope_of_bands_that_meet_at_other_levels_exits_1) {
  // The bands share the single frequency 2000 Hz, so there is no gap, but the levels differ there
  // by 10 log10(0.01 / 0.00704187) = 1.523 dB. The tool refuses instead of putting in a vertical
  // step itself.
  command_run run = tool({"envelope", navmat, "-"}, "2000,0.01\n5000,0.01\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tolvamere-profile: the band of " + std::string(navmat) +
                         " ends at 2000 Hz, 1.523 dB away from the others' levels: the envelope "
                         "would "
                         "need a vertical step there\n");
}

TEST(profile_tool, check_without_common_frequencies_exits_1) {
  // The measured band starts 1000 Hz above the end of the specification, so there is nothing to
  // compare. This must be an error, because an empty list of exits would read as a pass.
  command_run run =
      tool({"check", navmat, "-", "--above", "3", "--below", "3"}, "3000,0.01\n5000,0.01\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tolvamere-profile: " + navmat +
                         " (20 to 2000 Hz) and <stdin> (3000 to 5000 Hz) have no frequencies in "
                         "common\n");
}

}  // namespace
