// The workbench's planning answers, read back as JSON: the response, the
// shaker, the sine limits with the sweep, and time compression, each field
// as typed. The expected texts are tolvamere-profile's for the same input
// (vrs, shaker, sine, sweep, compress), so the page and the tool say the same.
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "workbench_record.h"

namespace {

using nlohmann::json;

// 20-80 Hz rising, flat at 0.04 G^2/Hz to 350 Hz, falling to 2000 Hz.
constexpr std::string_view random_test = "20,0.01\n80,0.04\n350,0.04\n2000,0.007\n";
constexpr std::string_view shock = "Frequency (Hz),SRS (G)\n100,20\n1000,200\n";

// Reads the text into slot 0 and hands the bench back by value. The record the reading returns is
// dropped, so a text that fails to read shows up later, as a refusal in the planning answer.
workbench bench_of(std::string_view text,
                   tolvamere::profile_kind kind = tolvamere::profile_kind::psd) {
  workbench bench;
  read_workbench_profile(bench, 0, text, kind, {});
  return bench;
}

// get<std::string>() throws when the value is not a string, so a field that came back null or as a
// number fails the test instead of comparing as text.
std::string text(const json& value) { return value.get<std::string>(); }

// The five fields are fn, Q, then the grid: first fn, last fn and points per octave. Miles' figure
// checks by hand: the level at 100 Hz is 0.04, and the root of pi/2 * 100 * 10 * 0.04 is 7.927 G.
// Miles assumes a flat input without ends, which this table is not, so the response differs a
// little.
TEST(WorkbenchResponse, PointBesideMilesAndTheSpectrumPerOctave) {
  workbench bench = bench_of(random_test);
  json answer = json::parse(workbench_response(bench, 0, {"100", "10", "20", "2000", "1"}, {}));
  ASSERT_TRUE(answer["ok"]);
  const json& point = answer["point"];
  EXPECT_EQ(text(point["grms"]), "7.82 G");
  EXPECT_EQ(text(point["miles_grms"]), "7.927 G");
  EXPECT_EQ(text(point["relative_displacement"]), "0.1933 mm");
  EXPECT_EQ(text(point["miles_relative_displacement"]), "0.1969 mm");
  EXPECT_TRUE(point["miles_note"].is_null());
  const json& spectrum = answer["spectrum"];
  ASSERT_TRUE(spectrum["ok"]);
  // 20 Hz to 1280 Hz: 2560 lies above 2000.
  ASSERT_EQ(spectrum["rows"].size(), 7U);
  // At 20 Hz Miles gives the root of pi/2 * 20 * 10 * 0.01, 1.772 G. The response is near
  // 1/sqrt(2) of that because the table begins at 20 Hz, so roughly half of the resonance peak has
  // no input.
  EXPECT_EQ(text(spectrum["rows"][0]["grms"]), "1.242");
  EXPECT_EQ(text(spectrum["rows"][0]["miles_grms"]), "1.772");
  EXPECT_EQ(text(spectrum["rows"][6]["fn"]), "1280");
  EXPECT_EQ(text(spectrum["rows"][6]["grms"]), "15.59");
  EXPECT_EQ(text(spectrum["rows"][6]["relative_displacement"]), "0.002354");
  EXPECT_EQ(spectrum["fn"][3].get<double>(), 160);
}

// The planning's Worker keeps the chosen profile as its breakpoints, not its
// rows: a profile kept so (here with a step) plans as the one read.
TEST(WorkbenchPlanning, AProfileKeptAsBreakpointsPlansAsTheOneRead) {
  // 80 Hz stands twice, 0.04 then 0.02, and the responses below are asked for at fn 80, right on
  // the step, where a lost or swapped breakpoint would show.
  workbench bench = bench_of("20,0.01\n80,0.04\n80,0.02\n350,0.02,0\n2000,0.003\n");
  ASSERT_TRUE(bench.readings[0].ok);
  keep_workbench_profile(bench, 1, bench.readings[0].resolved);
  for (std::size_t slot : {0U, 1U}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(workbench_response(bench, slot, {"80", "10", "20", "2000", "3"}, {}),
              workbench_response(bench, 0, {"80", "10", "20", "2000", "3"}, {}));
    EXPECT_EQ(workbench_shaker(bench, slot, {"50kg", "5000N", "1.5m/s", "25mm", "", "3", "24"}, {}),
              workbench_shaker(bench, 0, {"50kg", "5000N", "1.5m/s", "25mm", "", "3", "24"}, {}));
    EXPECT_EQ(workbench_compress(bench, slot, {"8h", "1h", "8"}),
              workbench_compress(bench, 0, {"8h", "1h", "8"}));
  }
  // And the answers are answers, not refusals.
  json response = json::parse(workbench_response(bench, 1, {"80", "10", "20", "2000", "3"}, {}));
  EXPECT_TRUE(response["ok"]) << response;
  EXPECT_TRUE(response["point"]["ok"]) << response;
  json shaker = json::parse(
      workbench_shaker(bench, 1, {"50kg", "5000N", "1.5m/s", "25mm", "", "3", "24"}, {}));
  EXPECT_TRUE(shaker["ok"]) << shaker;
}

TEST(WorkbenchResponse, UnitsMilesOutsideTheBandAndFieldsThatDoNotRead) {
  workbench bench = bench_of(random_test);
  // 0.1kHz is 100 Hz, so these are the metric figures divided by 25.4: 0.1933 mm is 0.00761 in.
  // The flag sets the units of the answer, not of the typed fields.
  json imperial = json::parse(workbench_response(bench, 0, {"0.1kHz", "10", "", "", ""}, {true}));
  EXPECT_EQ(text(imperial["point"]["relative_displacement"]), "0.007609 in");
  EXPECT_EQ(text(imperial["point"]["miles_relative_displacement"]), "0.007752 in");
  // No grid asked for: the spectrum says what is missing.
  EXPECT_EQ(text(imperial["spectrum"]["message"]), "Type the first fn.");

  // 3000 Hz lies above the table's last row. The oscillator still answers to the input below its
  // fn, with a G rms a little above the table's own 6.058 G, but Miles needs a level at fn, so a
  // note takes the place of its figure.
  json outside = json::parse(workbench_response(bench, 0, {"3000", "10", "", "", ""}, {}));
  EXPECT_EQ(text(outside["point"]["grms"]), "6.804 G");
  EXPECT_TRUE(outside["point"]["miles_grms"].is_null());
  EXPECT_EQ(text(outside["point"]["miles_note"]),
            "fn outside the band, 20 to 2000 Hz: Miles' equation is undefined");

  // A field still to be typed is a prompt, said as information; one typed
  // wrong is an error.
  struct {
    response_fields fields;
    const char* message;
    bool prompt;
  } const refused[] = {
      {{"100kg", "10", "", "", ""},
       "fn: 100kg is not a frequency: kg measures a mass (Hz or kHz).",
       false},
      {{"100", "ten", "", "", ""}, "Q: ten is not a number.", false},
      {{"100", "", "", "", ""}, "Type the Q.", true},
      {{"", "10", "", "", ""}, "Type the fn.", true},
  };
  for (const auto& item : refused) {
    json answer = json::parse(workbench_response(bench, 0, item.fields, {}));
    EXPECT_EQ(text(answer["point"]["message"]), item.message) << item.fields.fn;
    // Compared as JSON, so the field must be there: a missing prompt reads as null, which is not
    // equal to false.
    EXPECT_EQ(answer["point"]["prompt"], item.prompt) << item.fields.fn;
  }
  // The library judges Q's range.
  json low_q = json::parse(workbench_response(bench, 0, {"100", "0.4", "", "", ""}, {}));
  EXPECT_FALSE(low_q["point"]["ok"]);
  EXPECT_NE(text(low_q["point"]["message"]).find("0.5"), std::string::npos);
  // An SRS has no response.
  workbench srs = bench_of(shock, tolvamere::profile_kind::srs);
  json none = json::parse(workbench_response(srs, 0, {"100", "10", "", "", ""}, {}));
  EXPECT_FALSE(none["ok"]);
  EXPECT_EQ(text(none["message"]),
            "No response: profile 1 is an SRS: the response, the shaker and compression take a "
            "PSD.");
}

TEST(WorkbenchShaker, UsesGoverningScaleAndLowestStart) {
  workbench bench = bench_of(random_test);
  // The fields run mass, force, velocity and stroke ratings, a blank one that adds no use, then
  // the sigma multiple and the roll-off. Force is an rms, 50 kg * 6.058 G, about 2970 N. Velocity
  // is a 3 sigma peak, and stroke is twice the 3 sigma displacement, 1.166 mm of the 25.4 mm.
  json fits = json::parse(
      workbench_shaker(bench, 0, {"50kg", "5000N", "1.5m/s", "25.4mm", "", "3", ""}, {}));
  ASSERT_TRUE(fits["ok"]) << fits.dump();
  ASSERT_EQ(fits["uses"].size(), 3U);
  EXPECT_EQ(text(fits["uses"][0]["label"]), "Force rms");
  EXPECT_EQ(text(fits["uses"][0]["demand"]), "2971 N");
  EXPECT_EQ(text(fits["uses"][0]["rated"]), "5000 N");
  EXPECT_EQ(text(fits["uses"][0]["use_text"]), "59.41 %");
  EXPECT_EQ(text(fits["uses"][1]["demand"]), "157.7 mm/s");
  EXPECT_EQ(text(fits["uses"][2]["use_text"]), "4.59 %");
  // The governing use is the largest share of its rating, and what it has to spare is that share
  // turned into decibels of amplitude: 20 log10(100 / 59.41) is 4.523 dB.
  EXPECT_EQ(text(fits["verdict"]), "Governing: force; it fits, 4.523 dB to spare");
  EXPECT_EQ(text(fits["start"]), "Lowest start within the stroke: 20 Hz, cut there: 6.058 G rms");

  json over = json::parse(
      workbench_shaker(bench, 0, {"110lb", "1125lbf", "60in/s", "1mm", "", "3", ""}, {true}));
  EXPECT_EQ(text(over["uses"][0]["demand"]), "666.4 lbf");
  EXPECT_EQ(text(over["uses"][2]["demand"]), "0.0459 in");
  EXPECT_EQ(text(over["uses"][2]["use_text"]), "116.6 %");
  EXPECT_EQ(text(over["governing"]), "stroke");
  EXPECT_FALSE(over["fits"]);
  EXPECT_LT(over["scale_db"].get<double>(), 0);
  EXPECT_EQ(text(over["verdict"]), "Governing: stroke; it does not fit: scale by -1.333 dB to fit");
  // The displacement comes mostly from the lowest frequencies, so cutting at 23.23 Hz brings the
  // stroke down to 1 mm and costs just 0.003 G rms.
  EXPECT_EQ(text(over["start"]),
            "Lowest start within the stroke: 23.23 Hz, cut there: 6.055 G rms");

  // A roll-off leaves some input below the start, and that uses stroke too, so the start moves up
  // from 23.23 to 26.52 Hz.
  json rolled = json::parse(
      workbench_shaker(bench, 0, {"110lb", "1125lbf", "60in/s", "1mm", "", "3", "24"}, {}));
  EXPECT_EQ(text(rolled["start"]),
            "Lowest start within the stroke: 26.52 Hz, rolled off below it at 24 dB/octave: 6.055 "
            "G rms");
}

TEST(WorkbenchShaker, FieldsThatDoNotRead) {
  workbench bench = bench_of(random_test);
  struct {
    shaker_fields fields;
    const char* message;
    bool prompt;
  } const refused[] = {
      {{"", "5000", "", "", "", "3", ""}, "Type the moving mass.", true},
      {{"50", "5000kg", "", "", "", "3", ""},
       "Force rating: 5000kg is not a force: kg measures a mass (N, kN or lbf).",
       false},
      {{"50", "5000", "-1", "", "", "3", ""}, "Velocity rating: it is not positive.", false},
      {{"50", "5000", "", "", "", "", ""}, "Type the σ multiple.", true},
      {{"50", "5000", "", "", "", "3", "24"},
       "Roll-off: it applies to the start within the stroke; type a stroke rating.",
       false},
  };
  for (const auto& item : refused) {
    json answer = json::parse(workbench_shaker(bench, 0, item.fields, {}));
    EXPECT_FALSE(answer["ok"]);
    EXPECT_EQ(text(answer["message"]), item.message);
    EXPECT_EQ(answer.value("prompt", false), item.prompt) << item.message;
  }
}

TEST(WorkbenchSine, CrossoversBandsAndEitherDisplacement) {
  // 25.4 mm peak-to-peak is 12.7 mm zero-to-peak: the same answer.
  for (sine_fields fields :
       {sine_fields{"10", "0.5", "25.4mm", "pp"}, sine_fields{"10", "500mm/s", "12.7mm", "peak"}}) {
    // With 0.5 m/s and 12.7 mm zero-to-peak the first crossover is V / (2 pi D), 6.266 Hz; the
    // last is A / (2 pi V), 31.22 Hz for 10 G.
    json answer = json::parse(workbench_sine(fields));
    ASSERT_TRUE(answer["ok"]) << answer.dump();
    ASSERT_EQ(answer["crossovers"].size(), 3U);
    EXPECT_EQ(text(answer["crossovers"][0]["between"]), "displacement-velocity");
    EXPECT_EQ(text(answer["crossovers"][0]["frequency"]), "6.266");
    EXPECT_EQ(text(answer["crossovers"][1]["frequency"]), "13.99");
    // Displacement and acceleration meet at sqrt(A / D) / (2 pi), 13.99 Hz, but there the velocity
    // limit allows about 4.5 G against their 10 G, so the point is not on the limiting level.
    EXPECT_FALSE(answer["crossovers"][1]["on_level"]);
    EXPECT_EQ(text(answer["crossovers"][2]["frequency"]), "31.22");
    ASSERT_EQ(answer["bands"].size(), 3U);
    EXPECT_EQ(text(answer["bands"][1]["limit"]), "velocity");
    EXPECT_EQ(text(answer["bands"][2]["to"]), "\u221e");
    // The level's corners: the ends drawn and the two crossovers on it.
    EXPECT_EQ(answer["chart"]["level"]["frequencies"].size(), 4U);
    EXPECT_TRUE(answer["sweep"].is_null());
  }
  // At 5 m/s the velocity limit allows about 45 G at 13.99 Hz, above the 10 G where the other two
  // meet, so it drops out and two bands are left.
  json never = json::parse(workbench_sine({"10", "5", "25.4mm", "pp"}));
  EXPECT_EQ(text(never["crossovers"][1]["frequency"]), "13.99");
  EXPECT_EQ(never["bands"].size(), 2U);
  EXPECT_EQ(text(never["note"]),
            "The velocity limit never governs: its line lies above the others everywhere");
  json alone = json::parse(workbench_sine({"10"}));
  EXPECT_TRUE(alone["crossovers"].empty());
  EXPECT_EQ(text(json::parse(workbench_sine({"10", "3in"}))["message"]),
            "Velocity: 3in is not a velocity: in measures a length (m/s, mm/s, cm/s, in/s or "
            "ft/s).");
}

TEST(WorkbenchSine, SweepTimes) {
  // Without the eighth field the rate is in octaves per minute: log2(2000 / 5) is 8.644 octaves,
  // so 8.644 minutes at 1. The cycles are 1995 * 60 / ln 2, about 172700.
  json log = json::parse(workbench_sine({"10", "", "", "pp", "5", "2000", "1"}));
  EXPECT_EQ(text(log["sweep"]["octaves"]), "8.644");
  EXPECT_EQ(text(log["sweep"]["minutes"]), "8.644");
  EXPECT_EQ(text(log["sweep"]["cycles"]), "172700");
  EXPECT_EQ(text(log["sweep"]["up_and_down_minutes"]), "17.29");
  json linear =
      json::parse(workbench_sine({"10", "", "", "pp", "5Hz", "2kHz", "2", "hz_per_second"}));
  EXPECT_EQ(text(linear["sweep"]["summary"]), "Sweep from 5 to 2000 Hz at 2 Hz/s, 8.644 octaves");
  // 1995 Hz at 2 Hz/s takes 997.5 s, 16.625 minutes. Up and down is doubled before it is rounded
  // to four figures: 33.25, not twice 16.62.
  EXPECT_EQ(text(linear["sweep"]["minutes"]), "16.62");
  EXPECT_EQ(text(linear["sweep"]["up_and_down_minutes"]), "33.25");
  json reversed = json::parse(workbench_sine({"10", "", "", "pp", "2000", "5", "1"}));
  EXPECT_EQ(text(reversed["sweep"]["message"]), "No sweep: the start must be below the end.");
  json no_rate = json::parse(workbench_sine({"10", "", "", "pp", "5", "2000", ""}));
  EXPECT_EQ(text(no_rate["sweep"]["message"]), "Type the sweep rate.");
}

TEST(WorkbenchCompress, FactorsConventionAndTheScaledTable) {
  workbench bench = bench_of(random_test);
  // The time ratio is 6 and b is 4: the G rms grows by 6^(1/4), 1.565, the PSD by 6^(2/4), 2.449,
  // and 10 log10 of the latter is 3.891 dB.
  json answer = json::parse(workbench_compress(bench, 0, {"1h", "10min", "4"}));
  ASSERT_TRUE(answer["ok"]) << answer.dump();
  EXPECT_EQ(text(answer["psd_factor"]), "2.449");
  EXPECT_EQ(text(answer["grms_factor"]), "1.565");
  EXPECT_EQ(text(answer["db"]), "3.891 dB");
  EXPECT_EQ(text(answer["convention"]),
            "Fatigue exponent 4: b of the S-N curve N*S^b = constant, applied to the rms stress");
  EXPECT_EQ(text(answer["summary"]),
            "Compressed from 3600 s to 600 s for equal damage: PSD times 2.449, G rms times "
            "1.565");
  // The table carries full digits where the factor's text has four figures. The newlines around
  // the row pin the match to a whole line.
  EXPECT_NE(text(answer["table"]).find("\n20,0.02449489742783178\n"), std::string::npos);
  EXPECT_EQ(text(json::parse(workbench_compress(bench, 0, {"1h", "10kg", "4"}))["message"]),
            "To time: 10kg is not a time: kg measures a mass (s, min or h).");
  EXPECT_EQ(text(json::parse(workbench_compress(bench, 0, {"1h", "10min", ""}))["message"]),
            "Type the fatigue exponent b.");
  // Slot 3 was never read. Slots count from 0 and messages from 1, hence profile 4.
  EXPECT_EQ(text(json::parse(workbench_compress(bench, 3, {"1h", "10min", "4"}))["message"]),
            "No compression: profile 4 has an error or no table.");
}

}  // namespace
