// The profile workbench's answers, read back as JSON: slots, messages and
// units, with the numbers checked against figures worked out apart from the
// library (40-digit solutions and integrals, or power laws solved here).
#include "workbench_record.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "page_record.h"
#include "tolvamere/profile.h"

namespace {

using nlohmann::json;
using tolvamere::profile_kind;

// tests/profiles/navmat_p9492.csv, held here so that the test needs no files
// (it also runs in Node, which has none).
constexpr std::string_view navmat =
    "# NAVMAT P-9492 random vibration screen: 20-80 Hz rising at +3 dB/octave,\n"
    "# 80-350 Hz flat at 0.04 G^2/Hz, 350-2000 Hz falling at -3 dB/octave.\n"
    "# Frequency (Hz), PSD (G^2/Hz), slope (dB/octave)\n"
    "20,,\n"
    "80,0.04,+3\n"
    "350,0.04\n"
    "2000,,-3\n";

// tests/profiles/pyroshock_srs.csv: +6 dB/octave is n = 1 for an SRS.
constexpr std::string_view pyroshock =
    "Frequency (Hz),SRS (G)\n"
    "100,20\n"
    "1000,200\n"
    "10000,200\n";

// A qualification level: 0.026 at 20 Hz, +6 dB/octave to 0.16 at 50 Hz,
// flat to 800 Hz, back to 0.026 at 2000 Hz (-5.97 dB/octave).
constexpr std::string_view qualification = "20,0.026\n50,0.16\n800,0.16\n2000,0.026\n";

// NAVMAT's figures from the integrals of its power laws in 40 digits: levels
// in G^2/Hz and G rms.
constexpr double navmat_level_20 = 0.01004754572603832044434012827119730957663;
// These constants carry more digits than a double holds, so each is rounded once, when it is
// compiled, and adds no error of its own worth counting.
constexpr double navmat_level_2000 = 0.007041870586699741514012160859295747340534;
constexpr double navmat_grms = 6.064368984899384983335271775325182018005;

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// NAVMAT's slope n: +3 dB/octave of a power, 3 / (10 log10 2).
long double navmat_slope() { return 3 / (10 * std::log10(2.0L)); }

// Parses what the reading returns; json::parse throws on text that is not JSON, so that is checked
// along the way. The bench keeps the reading in the slot, replacing what was there, and tests that
// need just that effect drop the return value.
json read(workbench& bench, std::size_t slot, std::string_view text,
          profile_kind kind = profile_kind::psd, workbench_units units = {}) {
  return json::parse(read_workbench_profile(bench, slot, text, kind, units));
}

// The expected figure is a long double so that, where that type is wider, the difference is taken
// beyond double precision. It must not be 0. A NaN result fails the EXPECT_LE it goes into.
double relative_error(double value, long double expected) {
  return static_cast<double>(std::fabs((value - expected) / expected));
}

// Looks for a part of the message, so the wording around it may change. An answer without a
// message gives false rather than an exception.
bool mentions(const json& answer, const std::string& words) {
  return answer.contains("message") &&
         answer["message"].get<std::string>().find(words) != std::string::npos;
}

// Counts line ends, so the header line is included and a last line without its newline would not
// be. That is why the dense tests expect 1 more than the number of rows.
std::size_t lines_of(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Where a1 (f / f1)^n1 meets a2 (f / f2)^n2: taking logarithms leaves a
// linear equation in ln f.
long double meeting(long double a1, long double f1, long double n1, long double a2, long double f2,
                    long double n2) {
  // Setting the logarithms equal gives ln f * (n1 - n2) = ln a2 - ln a1 + n1 ln f1 - n2 ln f2. The
  // slopes must differ, or the division is by 0. For a flat line n is 0 and its f has no effect.
  return std::exp((std::log(a2) - std::log(a1) + n1 * std::log(f1) - n2 * std::log(f2)) /
                  (n1 - n2));
}

// ---- Reading a profile ----------------------------------------------------------

TEST(read_workbench_profile, navmat_rows_segments_and_totals) {
  workbench bench;
  json answer = read(bench, 0, navmat);
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  EXPECT_TRUE(answer["error"].is_null());
  EXPECT_TRUE(answer["warnings"].empty());

  EXPECT_EQ(answer["lines"].get<std::vector<std::size_t>>(),
            (std::vector<std::size_t>{4, 5, 6, 7}));
  EXPECT_EQ(answer["frequencies"].get<std::vector<double>>(),
            (std::vector<double>{20, 80, 350, 2000}));
  const double levels[] = {navmat_level_20, 0.04, 0.04, navmat_level_2000};
  ASSERT_EQ(answer["levels"].size(), std::size(levels));
  for (std::size_t i = 0; i < std::size(levels); ++i) {
    // The end levels are worked out from slopes, so the test allows 1e-14, some tens of units in
    // the last place, instead of asking for equality.
    EXPECT_LE(relative_error(answer["levels"][i].get<double>(), levels[i]), 1e-14) << i;
  }
  // Every frequency is typed; the levels at the ends come from the slopes.
  const json worked = {{{"index", 0}, {"frequency", nullptr}, {"level", "0.01005"}},
                       {{"index", 3}, {"frequency", nullptr}, {"level", "0.007042"}}};
  EXPECT_EQ(answer["worked"], worked);

  // Three segments for four breakpoints. +3 dB/octave of a power is n = 3 / 3.0103, 0.9966. The
  // middle one has no stated slope; its 0 follows from the equal levels at 80 and 350 Hz.
  EXPECT_EQ(answer["segments"]["n"].get<std::vector<std::string>>(),
            (std::vector<std::string>{"0.9966", "0", "-0.9966"}));
  EXPECT_EQ(answer["segments"]["db_per_octave"].get<std::vector<std::string>>(),
            (std::vector<std::string>{"3", "0", "-3"}));

  const json& totals = answer["totals"];
  EXPECT_EQ(totals["grms"], "6.064 G");
  EXPECT_EQ(totals["velocity"], "52.61 mm/s");
  EXPECT_EQ(totals["displacement"], "0.1946 mm");
  EXPECT_EQ(totals["peak_to_peak"], "1.168 mm");
  EXPECT_EQ(totals["sigma"], "3");
  EXPECT_TRUE(totals["sigma_message"].is_null());
}

// G rms has the same unit in both systems, so its text must not move. For sigma 4 in inches, 8 *
// 0.0076624 is 0.061299, which reads 0.0613 as the trailing zero is dropped; for sigma 2.5, 5 *
// 0.0076624 is 0.03831.
TEST(read_workbench_profile, totals_follow_the_units_and_sigma) {
  struct row {
    workbench_units units;
    const char* velocity;
    const char* displacement;
    const char* peak_to_peak;
    const char* sigma;
  };
  // NAVMAT's rms velocity and displacement, 0.05260501607540339 m/s and
  // 0.0001946247934190470 m, from the integrals of its power laws; the peak
  // to peak is twice the sigma multiple of the rms.
  const row rows[] = {
      {{false, 3}, "52.61 mm/s", "0.1946 mm", "1.168 mm", "3"},
      {{true, 3}, "2.071 in/s", "0.007662 in", "0.04597 in", "3"},
      {{false, 4}, "52.61 mm/s", "0.1946 mm", "1.557 mm", "4"},
      {{true, 4}, "2.071 in/s", "0.007662 in", "0.0613 in", "4"},
      {{true, 2.5}, "2.071 in/s", "0.007662 in", "0.03831 in", "2.5"},
  };
  for (const row& r : rows) {
    workbench bench;
    json totals = read(bench, 0, navmat, profile_kind::psd, r.units)["totals"];
    std::string name =
        (r.units.imperial ? "imperial, sigma " : "metric, sigma ") + std::to_string(r.units.sigma);
    EXPECT_EQ(totals["grms"], "6.064 G") << name;
    EXPECT_EQ(totals["velocity"], r.velocity) << name;
    EXPECT_EQ(totals["displacement"], r.displacement) << name;
    EXPECT_EQ(totals["peak_to_peak"], r.peak_to_peak) << name;
    EXPECT_EQ(totals["sigma"], r.sigma) << name;
  }
}

// A sigma multiple that is not a number above 0 gives no peak-to-peak: a
// dash and the reason, in a profile's totals and an envelope's, PSD or SRS;
// the other totals stand.
TEST(read_workbench_profile, a_sigma_not_above_zero_gives_a_dash_and_the_reason) {
  // -0.0 compares equal to 0, and NaN compares false with everything, so a plain test for sigma <=
  // 0 would let NaN through. Infinity is above 0 but no finite multiple. Each needs its own entry.
  const double sigmas[] = {0, -0.0, -3, not_a_number, infinity, -infinity};
  for (double sigma : sigmas) {
    std::string name = "sigma " + std::to_string(sigma);
    workbench bench;
    json navmat_totals = read(bench, 0, navmat, profile_kind::psd, {false, sigma})["totals"];
    // The envelope needs two profiles, so slot 1 is filled for its sake alone and the answer is
    // not looked at.
    read(bench, 1, qualification, profile_kind::psd, {false, sigma});
    json envelope_totals = json::parse(workbench_envelope(
        bench, {0, 1}, tolvamere::envelope_side::maximum, {false, sigma}))["totals"];
    workbench srs_bench;
    json srs_totals = read(srs_bench, 0, pyroshock, profile_kind::srs, {false, sigma})["totals"];
    for (const json& totals : {navmat_totals, envelope_totals, srs_totals}) {
      EXPECT_EQ(totals["sigma"], "\u2014") << name;
      EXPECT_EQ(totals["sigma_message"],
                "No peak-to-peak: the \u03c3 multiple is a number above 0.")
          << name;
      // A NaN that reached the formatting could come out as text with nan in it; searching the
      // dump covers all the totals at once.
      EXPECT_EQ(totals.dump().find("nan"), std::string::npos) << name << ": " << totals.dump();
    }
    EXPECT_EQ(navmat_totals["peak_to_peak"], "\u2014") << name;
    EXPECT_EQ(navmat_totals["grms"], "6.064 G") << name;
    EXPECT_EQ(navmat_totals["displacement"], "0.1946 mm") << name;
    EXPECT_EQ(envelope_totals["peak_to_peak"], "\u2014") << name;
    EXPECT_TRUE(srs_totals["peak_to_peak"].is_null()) << name;
  }
  // The smallest multiple above 0 is a number.
  workbench bench;
  // The product of denorm_min and a displacement can underflow to 0, so the multiple itself has to
  // be judged, not the product.
  json totals = read(bench, 0, navmat, profile_kind::psd,
                     {false, std::numeric_limits<double>::denorm_min()})["totals"];
  EXPECT_TRUE(totals["sigma_message"].is_null());
  EXPECT_NE(totals["peak_to_peak"], "\u2014");
}

TEST(read_workbench_profile, an_srs_has_slopes_of_amplitude_and_no_totals) {
  workbench bench;
  json answer = read(bench, 0, pyroshock, profile_kind::srs);
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  // n = 1 is 6.021 dB/octave for an amplitude, where a PSD's would be 3.01.
  EXPECT_EQ(answer["segments"]["n"].get<std::vector<std::string>>(),
            (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(answer["segments"]["db_per_octave"].get<std::vector<std::string>>(),
            (std::vector<std::string>{"6.021", "0"}));
  const json& totals = answer["totals"];
  // Null and not a dash: these totals do not exist for an SRS, whatever the sigma. The multiple is
  // still given back, as it belongs to the units and not to the profile.
  EXPECT_TRUE(totals["grms"].is_null());
  EXPECT_TRUE(totals["velocity"].is_null());
  EXPECT_TRUE(totals["displacement"].is_null());
  EXPECT_TRUE(totals["peak_to_peak"].is_null());
  EXPECT_EQ(totals["sigma"], "3");
}

TEST(read_workbench_profile, an_error_names_its_line_and_gives_no_rows) {
  struct row {
    const char* name;
    std::string_view text;
    std::size_t line;
    const char* words;
  };
  const row rows[] = {
      {"not_a_number", "# spec\nFrequency,PSD\n20,0.04\n80,abc\n", 4, "level is not a number"},
      {"frequencies_fall", "20,0.04\n\n10,0.04\n", 3, "does not increase"},
      {"one_breakpoint", "20,0.04\n", 1, "fewer than two breakpoints"},
      // The byte-order mark and CR LF ends do not shift the count.
      {"bom_and_crlf",
       "\xEF\xBB\xBF"
       "20,0.04\r\n80,-1\r\n",
       2, "must be positive"},
  };
  for (const row& r : rows) {
    workbench bench;
    json answer = read(bench, 0, r.text);
    EXPECT_FALSE(answer["ok"].get<bool>()) << r.name;
    // An ASSERT, since the checks after it index into error, and get<std::string>() on a missing
    // text would throw without saying which row failed.
    ASSERT_TRUE(answer["error"].is_object()) << r.name << ": " << answer.dump();
    EXPECT_EQ(answer["error"]["line"], r.line) << r.name;
    EXPECT_NE(answer["error"]["text"].get<std::string>().find(r.words), std::string::npos)
        << r.name << ": " << answer["error"]["text"];
    EXPECT_FALSE(answer.contains("frequencies")) << r.name;
    EXPECT_FALSE(answer.contains("levels")) << r.name;
  }
}

TEST(read_workbench_profile, a_stated_slope_that_misses_warns_on_its_line) {
  workbench bench;
  // +6 dB/octave from 0.026 at 20 Hz reaches 0.16 near 49.8 Hz, not 45 Hz.
  json answer = read(bench, 0, "# qualification\n20,0.026\n45,0.16,+6\n");
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  // A slope that disagrees with its levels is a warning and not an error, so ok stays true and the
  // rows are there.
  ASSERT_EQ(answer["warnings"].size(), 1u);
  EXPECT_EQ(answer["warnings"][0]["line"], 3);
  EXPECT_NE(answer["warnings"][0]["text"].get<std::string>().find("45 Hz"), std::string::npos);
  // The typed levels are kept.
  EXPECT_EQ(answer["levels"][1].get<double>(), 0.16);
}

TEST(read_workbench_profile, slots_grow_on_reading_and_are_forgotten_from_a_count) {
  workbench bench;
  // Reading into slot 3 of an empty bench makes slots 0 to 3, four in all.
  ASSERT_TRUE(read(bench, 3, navmat)["ok"].get<bool>());
  EXPECT_EQ(bench.readings.size(), 4u);
  // The slots before it hold no table yet.
  json empty = json::parse(workbench_dense(bench, 0, 1));
  EXPECT_FALSE(empty["ok"].get<bool>());
  EXPECT_TRUE(mentions(empty, "profile 1")) << empty.dump();
  EXPECT_TRUE(json::parse(workbench_dense(bench, 3, 1))["ok"].get<bool>());

  // A new reading replaces the slot's last one, also when it fails.
  ASSERT_TRUE(read(bench, 1, qualification)["ok"].get<bool>());
  // A failed reading must not leave the older table in place, or later answers would be drawn from
  // a text that has since been replaced.
  ASSERT_FALSE(read(bench, 1, "20,0.04\n80,abc\n")["ok"].get<bool>());
  json replaced = json::parse(workbench_dense(bench, 1, 1));
  EXPECT_FALSE(replaced["ok"].get<bool>());
  EXPECT_TRUE(mentions(replaced, "profile 2")) << replaced.dump();

  // The argument is a count: slots 0 and 1 stay, and slot 3, which could still answer until now,
  // goes.
  keep_workbench_profiles(bench, 2);
  EXPECT_EQ(bench.readings.size(), 2u);
  json forgotten = json::parse(workbench_dense(bench, 3, 1));
  EXPECT_FALSE(forgotten["ok"].get<bool>());
  EXPECT_TRUE(mentions(forgotten, "profile 4")) << forgotten.dump();
  // Keeping more than there are adds none.
  keep_workbench_profiles(bench, 6);
  EXPECT_EQ(bench.readings.size(), 2u);
}

// ---- Envelope -------------------------------------------------------------------

// NAVMAT in slot 1 and the qualification level 6 dB down in slot 4, the other
// slots empty, so that a slot and an input's index differ.
workbench navmat_and_qualification() {
  // Slot 4 is read twice: first the level as written, then its own table scaled by -6 dB over it.
  // The crossings are checked to 1e-12, so this also relies on the scaled table carrying its
  // levels in full digits.
  workbench bench;
  read(bench, 1, navmat);
  read(bench, 4, qualification);
  json scaled = json::parse(workbench_scaled(bench, 4, false, -6));
  read(bench, 4, scaled["table"].get<std::string>());
  return bench;
}

TEST(workbench_envelope, crossings_of_navmat_and_a_qualification_level) {
  // The crossings of NAVMAT with the qualification level times 10^-0.6, and
  // the levels there, solved in 40 digits.
  constexpr double low_crossing = 30.951142485821313;
  // Both crossings lie on sloping parts of NAVMAT, where the scaled level is the steeper of the
  // two: 30.95 Hz on the rise and 1853 Hz on the fall.
  constexpr double high_crossing = 1852.966828509526;
  constexpr double low_crossing_level = 0.0155259359611396104446166964227;
  constexpr double high_crossing_level = 0.00759865843419672554051013280026;
  constexpr double flat = 0.0401901829041532817773605130848;     // 0.16 10^-0.6
  constexpr double bottom = 0.00653090472192490828882108337628;  // 0.026 10^-0.6

  // In these rows crossing marks a breakpoint that stands in neither table and arises where the
  // two profiles meet.
  struct breakpoint {
    double frequency;
    double level;
    bool crossing;
  };
  struct row {
    const char* name;
    std::vector<std::size_t> slots;
    tolvamere::envelope_side side;
    std::vector<breakpoint> breakpoints;
    // The slot that sets each segment, so one entry fewer than there are breakpoints. The numbers
    // are slots, not positions in the list of inputs.
    std::vector<std::size_t> governing;
    bool texts;
  };
  // In the maximum NAVMAT's corners at 80 and 350 Hz vanish: the scaled level is flat at 0.04019
  // from 50 to 800 Hz, just above NAVMAT's 0.04. The minimum is the other way round: 80 and 350 Hz
  // stay, and 50 and 800 Hz are hidden.
  const row rows[] = {
      {"maximum",
       {1, 4},
       tolvamere::envelope_side::maximum,
       {{20, navmat_level_20, false},
        {low_crossing, low_crossing_level, true},
        {50, flat, false},
        {800, flat, false},
        {high_crossing, high_crossing_level, true},
        {2000, navmat_level_2000, false}},
       {1, 4, 4, 4, 1},
       true},
      {"minimum, slots in the other order",
       {4, 1},
       tolvamere::envelope_side::minimum,
       {{20, bottom, false},
        {low_crossing, low_crossing_level, true},
        {80, 0.04, false},
        {350, 0.04, false},
        {high_crossing, high_crossing_level, true},
        {2000, bottom, false}},
       {4, 1, 1, 1, 4},
       false},
  };
  workbench bench = navmat_and_qualification();
  for (const row& r : rows) {
    json answer = json::parse(workbench_envelope(bench, r.slots, r.side, {}, r.texts));
    ASSERT_TRUE(answer["ok"].get<bool>()) << r.name << ": " << answer.dump();
    ASSERT_EQ(answer["frequencies"].size(), r.breakpoints.size()) << r.name;
    ASSERT_EQ(answer["levels"].size(), r.breakpoints.size()) << r.name;
    std::vector<std::size_t> crossings;
    for (std::size_t i = 0; i < r.breakpoints.size(); ++i) {
      const breakpoint& want = r.breakpoints[i];
      EXPECT_LE(relative_error(answer["frequencies"][i].get<double>(), want.frequency), 1e-12)
          << r.name << " " << i;
      EXPECT_LE(relative_error(answer["levels"][i].get<double>(), want.level), 1e-12)
          << r.name << " " << i;
      if (want.crossing) {
        // The expected texts need the indexes of the crossings, which come out as 1 and 4 in both
        // rows. The at() calls below throw if a row marks fewer than two.
        crossings.push_back(i);
      }
    }
    // Both sides cross at the same two frequencies, on NAVMAT's levels.
    const json crossing_texts = {
        {{"index", crossings.at(0)}, {"frequency", "30.95"}, {"level", "0.01553"}},
        {{"index", crossings.at(1)}, {"frequency", "1853"}, {"level", "0.007599"}}};
    EXPECT_EQ(answer["crossings"], crossing_texts) << r.name;
    EXPECT_EQ(answer["governing"].get<std::vector<std::size_t>>(), r.governing) << r.name;
    EXPECT_TRUE(answer["totals"]["grms"].is_string()) << r.name;

    if (!r.texts) {
      // The texts come on request; without the flag the value reads as null.
      EXPECT_TRUE(answer["texts"].is_null()) << r.name;
      continue;
    }
    // The exact texts read back to the very doubles of the breakpoints.
    const json& texts = answer["texts"];
    ASSERT_EQ(texts["exact_frequencies"].size(), r.breakpoints.size()) << r.name;
    ASSERT_EQ(texts["exact_levels"].size(), r.breakpoints.size()) << r.name;
    for (std::size_t i = 0; i < r.breakpoints.size(); ++i) {
      std::string frequency = texts["exact_frequencies"][i].get<std::string>();
      std::string level = texts["exact_levels"][i].get<std::string>();
      // Equality after strtod means that the text has enough digits to name this very double. The
      // short texts checked after the loop hold four figures and could not do that.
      EXPECT_EQ(std::strtod(frequency.c_str(), nullptr), answer["frequencies"][i].get<double>())
          << r.name << " " << i;
      EXPECT_EQ(std::strtod(level.c_str(), nullptr), answer["levels"][i].get<double>())
          << r.name << " " << i;
    }
    // These figures are the maximum's, the one row that asks for texts; a second such row would
    // need its own.
    EXPECT_EQ(texts["frequencies"][1], "30.95") << r.name;
    EXPECT_EQ(texts["levels"][0], "0.01005") << r.name;
  }
}

TEST(workbench_envelope, what_it_cannot_envelope_is_named) {
  workbench bench;
  // Slot 0 reads well, and the others each spoil a pairing: a row that is not a number, an SRS,
  // two bands with 100 to 200 Hz open between them, and two that touch NAVMAT's ends at another
  // level.
  read(bench, 0, navmat);
  read(bench, 1, "20,0.04\n80,abc\n");
  read(bench, 2, pyroshock, profile_kind::srs);
  read(bench, 3, "20,0.04\n100,0.04\n");
  read(bench, 4, "200,0.04\n2000,0.04\n");
  // Bands that meet NAVMAT's where it ends and where it begins, 1.5 dB and
  // 10 dB away from its levels there.
  read(bench, 5, "2000,0.01\n5000,0.01\n");
  read(bench, 6, "5,0.1\n20,0.1\n");

  struct row {
    const char* name;
    std::vector<std::size_t> slots;
    const char* words;
  };
  // Messages count profiles from 1, so slot 9 is profile 10. Where bands meet with a step, the
  // profile named is the one whose band ends there: NAVMAT at 2000 Hz, but slot 6, profile 7, at
  // 20 Hz.
  const row rows[] = {
      {"none", {}, "two profiles or more"},
      {"one", {0}, "two profiles or more"},
      {"an_error", {0, 1}, "profile 2 has an error"},
      {"beyond_the_slots", {0, 9}, "profile 10 has an error"},
      {"psd_and_srs", {0, 2}, "mix PSD and SRS"},
      {"gap", {3, 4}, "from 100 to 200 Hz"},
      {"step_where_bands_meet_above", {0, 5}, "the band of profile 1 ends at 2000 Hz"},
      {"step_where_bands_meet_below", {0, 6}, "the band of profile 7 ends at 20 Hz"},
  };
  for (const row& r : rows) {
    json answer =
        json::parse(workbench_envelope(bench, r.slots, tolvamere::envelope_side::maximum, {}));
    EXPECT_FALSE(answer["ok"].get<bool>()) << r.name;
    EXPECT_TRUE(mentions(answer, r.words)) << r.name << ": " << answer.dump();
    EXPECT_FALSE(answer.contains("frequencies")) << r.name;
  }
}

// ---- Tolerance lines and the band check -----------------------------------------

TEST(workbench_tolerance, lines_are_the_reference_times_the_decibels) {
  struct row {
    const char* name;
    std::string_view text;
    profile_kind kind;
    double above_db;
    double below_db;
    // Decibels of a power take 10 log10, of an amplitude 20 log10.
    long double per_decibel;
  };
  // The same 3 dB is a factor of 10^(3/10), 1.995, for a PSD and 10^(3/20), 1.413, for an SRS.
  // Above and below differ in the first three rows, so swapped sides would show; with 0 dB both
  // lines are the reference itself.
  const row rows[] = {
      {"psd", navmat, profile_kind::psd, 3, 6, 10},
      {"srs", pyroshock, profile_kind::srs, 3, 6, 20},
      {"psd_asymmetric", navmat, profile_kind::psd, 1.5, 0.25, 10},
      {"zero", navmat, profile_kind::psd, 0, 0, 10},
  };
  for (const row& r : rows) {
    workbench bench;
    json reading = read(bench, 0, r.text, r.kind);
    // Giving the reference's own slot as the one to check asks for the lines alone, and check
    // comes back null.
    json answer = json::parse(workbench_tolerance(bench, 0, 0, r.above_db, r.below_db));
    ASSERT_TRUE(answer["ok"].get<bool>()) << r.name << ": " << answer.dump();
    EXPECT_TRUE(answer["check"].is_null()) << r.name;
    long double up = std::pow(10.0L, r.above_db / r.per_decibel);
    long double down = std::pow(10.0L, -r.below_db / r.per_decibel);
    const json& upper = answer["upper"];
    const json& lower = answer["lower"];
    EXPECT_EQ(upper["frequencies"], reading["frequencies"]) << r.name;
    EXPECT_EQ(lower["frequencies"], reading["frequencies"]) << r.name;
    ASSERT_EQ(upper["levels"].size(), reading["levels"].size()) << r.name;
    ASSERT_EQ(lower["levels"].size(), reading["levels"].size()) << r.name;
    for (std::size_t i = 0; i < reading["levels"].size(); ++i) {
      // Starting from the level as read leaves just the factor and one product to round, which is
      // why 1e-15, a few units in the last place, is enough.
      long double level = reading["levels"][i].get<double>();
      EXPECT_LE(relative_error(upper["levels"][i].get<double>(), level * up), 1e-15)
          << r.name << " " << i;
      EXPECT_LE(relative_error(lower["levels"][i].get<double>(), level * down), 1e-15)
          << r.name << " " << i;
    }
  }
}

TEST(workbench_tolerance, exits_end_at_the_crossings_of_the_power_laws) {
  // The power laws NAVMAT is written with: 0.04 (f / 80)^n to 80 Hz, flat to
  // 350 Hz, 0.04 (f / 350)^-n after.
  const long double n = navmat_slope();
  const long double plus_3 = std::pow(10.0L, 0.3L);
  const long double minus_3 = 1 / plus_3;
  // The checked profile below: 0.01 (f / 20)^m up to 100 Hz, m = ln 10 / ln 5,
  // flat at 0.1 to 1000 Hz, then 0.1 (f / 1000)^k, k = ln 0.01 / ln 2.
  const long double m = std::log(0.1L / 0.01L) / std::log(100.0L / 20);
  const long double k = std::log(0.001L / 0.1L) / std::log(2.0L);
  // Its rise meets the flat +3 dB line between 80 and 100 Hz; its fall meets
  // the falling +3 dB line, then the falling -3 dB one.
  const long double rise_meets_upper = meeting(0.01L, 20, m, 0.04L * plus_3, 1, 0);
  const long double fall_meets_upper = meeting(0.1L, 1000, k, 0.04L * plus_3, 350, -n);
  const long double fall_meets_lower = meeting(0.1L, 1000, k, 0.04L * minus_3, 350, -n);
  // If a crossing fell outside the stretch where both laws hold, the expected figure itself would
  // be wrong; these stop the test before it is used.
  ASSERT_TRUE(rise_meets_upper > 80 && rise_meets_upper < 100);
  ASSERT_TRUE(fall_meets_upper > 1000 && fall_meets_lower < 2000);

  struct exit_row {
    long double from;
    long double to;
    const char* side;
  };
  struct row {
    const char* name;
    std::string_view checked;
    double above_db;
    double below_db;
    double from;
    double to;
    std::vector<exit_row> exits;
  };
  // In the first row the profile leaves upwards, is back inside between about 1253 and 1600 Hz,
  // then drops out below and stays out to the end of the band at 2000 Hz, which closes the last
  // exit.
  const row rows[] = {
      {"above_then_below",
       "20,0.01\n100,0.1\n1000,0.1\n2000,0.001\n",
       3,
       3,
       20,
       2000,
       {{rise_meets_upper, fall_meets_upper, "above"}, {fall_meets_lower, 2000, "below"}}},
      // Checked where both have levels; above all of it, the exit is the band.
      {"over_the_common_band", "100,0.2\n5000,0.2\n", 3, 3, 100, 2000, {{100, 2000, "above"}}},
      // The same profile in another slot lies on both lines with no tolerance,
      // and touching a line is not leaving the band.
      {"the_same_profile", navmat, 0, 0, 20, 2000, {}},
  };
  for (const row& r : rows) {
    workbench bench;
    // The reference is in slot 0 and the checked profile in slot 2, as a check needs two different
    // slots; slot 1 stays without a table.
    read(bench, 0, navmat);
    ASSERT_TRUE(read(bench, 2, r.checked)["ok"].get<bool>()) << r.name;
    json answer = json::parse(workbench_tolerance(bench, 0, 2, r.above_db, r.below_db));
    ASSERT_TRUE(answer["ok"].get<bool>()) << r.name << ": " << answer.dump();
    const json& check = answer["check"];
    ASSERT_TRUE(check.is_object()) << r.name << ": " << answer.dump();
    ASSERT_TRUE(check["ok"].get<bool>()) << r.name << ": " << check.dump();
    // The ends of the band are typed frequencies, so they must match exactly; the exits are
    // computed and get a tolerance.
    EXPECT_EQ(check["from"]["value"].get<double>(), r.from) << r.name;
    EXPECT_EQ(check["to"]["value"].get<double>(), r.to) << r.name;
    ASSERT_EQ(check["exits"].size(), r.exits.size()) << r.name << ": " << check.dump();
    for (std::size_t i = 0; i < r.exits.size(); ++i) {
      const json& got = check["exits"][i];
      EXPECT_LE(relative_error(got["from"]["value"].get<double>(), r.exits[i].from), 1e-12)
          << r.name << " " << i;
      EXPECT_LE(relative_error(got["to"]["value"].get<double>(), r.exits[i].to), 1e-12)
          << r.name << " " << i;
      EXPECT_EQ(got["side"], r.exits[i].side) << r.name << " " << i;
    }
  }
}

TEST(workbench_tolerance, a_check_it_cannot_make_keeps_the_lines) {
  workbench bench;
  read(bench, 0, navmat);
  // Slot 1 starts above NAVMAT's last frequency, 2000 Hz; slot 4 starts exactly on it.
  read(bench, 1, "3000,0.01\n5000,0.01\n");
  read(bench, 2, pyroshock, profile_kind::srs);
  read(bench, 3, "20,0.04\n80,abc\n");
  read(bench, 4, "2000,0.01\n5000,0.01\n");
  struct row {
    const char* name;
    std::size_t checked;
    const char* words;
  };
  const row rows[] = {
      {"no_common_band", 1, "profile 1 and profile 2 have no frequencies in common"},
      // One frequency in common is no range to check over.
      {"bands_that_touch", 4, "profile 1 and profile 5 have no frequencies in common"},
      {"psd_and_srs", 2, "mix PSD and SRS"},
      {"an_error", 3, "profile 4 has an error"},
      {"beyond_the_slots", 7, "profile 8 has an error"},
  };
  for (const row& r : rows) {
    // The reference alone is enough for the lines, so ok stays true and the refusal sits inside
    // check. The upper line still has NAVMAT's four breakpoints.
    json answer = json::parse(workbench_tolerance(bench, 0, r.checked, 3, 3));
    ASSERT_TRUE(answer["ok"].get<bool>()) << r.name << ": " << answer.dump();
    EXPECT_EQ(answer["upper"]["levels"].size(), 4u) << r.name;
    ASSERT_TRUE(answer["check"].is_object()) << r.name;
    EXPECT_FALSE(answer["check"]["ok"].get<bool>()) << r.name;
    EXPECT_TRUE(mentions(answer["check"], r.words)) << r.name << ": " << answer.dump();
  }
}

TEST(workbench_tolerance, refuses_a_tolerance_that_is_not_a_number_of_db) {
  workbench bench;
  read(bench, 0, navmat);
  read(bench, 1, "20,0.04\n2000,0.04\n");
  read(bench, 2, "20,0.04\n80,abc\n");
  struct row {
    const char* name;
    std::size_t reference;
    double above_db;
    double below_db;
    const char* words;
  };
  // NaN is refused as the negatives are, and infinity with the same words. The last row has a
  // usable tolerance but a reference that did not read; without a reference there is no line to
  // draw, so the whole answer is refused, not just the check.
  const row rows[] = {
      {"negative_above", 0, -1, 3, "0 or more"},
      {"negative_below", 0, 3, -0.5, "0 or more"},
      {"nan_above", 0, not_a_number, 3, "0 or more"},
      {"nan_below", 0, 3, not_a_number, "0 or more"},
      {"infinite", 0, infinity, 3, "0 or more"},
      {"reference_with_an_error", 2, 3, 3, "profile 3 has an error"},
  };
  for (const row& r : rows) {
    json answer = json::parse(workbench_tolerance(bench, r.reference, 1, r.above_db, r.below_db));
    EXPECT_FALSE(answer["ok"].get<bool>()) << r.name;
    EXPECT_TRUE(mentions(answer, r.words)) << r.name << ": " << answer.dump();
    EXPECT_FALSE(answer.contains("upper")) << r.name;
  }
}

// ---- Scaling --------------------------------------------------------------------

TEST(workbench_scaled, by_decibels_the_table_reads_back_to_the_scaled_levels) {
  struct row {
    const char* name;
    std::string_view text;
    profile_kind kind;
    double db;
    const char* header;
    long double factor;
  };
  // The factors are written out by hand: -6 dB of a power is 10^-0.6, 0.2512, and +6 dB of an
  // amplitude is 10^(6/20), 1.995.
  const row rows[] = {
      {"psd_down_6", navmat, profile_kind::psd, -6, "Frequency (Hz),PSD (G^2/Hz)\n",
       std::pow(10.0L, -0.6L)},
      {"srs_up_6", pyroshock, profile_kind::srs, 6, "Frequency (Hz),SRS (G)\n",
       std::pow(10.0L, 0.3L)},
      {"psd_by_0", navmat, profile_kind::psd, 0, "Frequency (Hz),PSD (G^2/Hz)\n", 1},
  };
  for (const row& r : rows) {
    workbench bench;
    json reading = read(bench, 0, r.text, r.kind);
    json answer = json::parse(workbench_scaled(bench, 0, false, r.db));
    ASSERT_TRUE(answer["ok"].get<bool>()) << r.name << ": " << answer.dump();
    std::string table = answer["table"].get<std::string>();
    // rfind from position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(table.rfind(r.header, 0), 0u) << r.name << ": " << table;
    // The table goes back through the library's own reader with the same kind. The frequencies
    // must come back as equal doubles; the levels are allowed the rounding of the factor and one
    // product.
    tolvamere::table_reading back = tolvamere::read_profile_table(table, r.kind);
    ASSERT_TRUE(back.ok) << r.name << ": " << back.error.text;
    EXPECT_TRUE(back.warnings.empty()) << r.name;
    ASSERT_EQ(back.resolved.breakpoints.size(), reading["levels"].size()) << r.name;
    for (std::size_t i = 0; i < back.resolved.breakpoints.size(); ++i) {
      EXPECT_EQ(back.resolved.breakpoints[i].frequency, reading["frequencies"][i].get<double>())
          << r.name << " " << i;
      long double want = reading["levels"][i].get<double>() * r.factor;
      EXPECT_LE(relative_error(back.resolved.breakpoints[i].amplitude, want), 1e-15)
          << r.name << " " << i;
    }
  }
}

TEST(workbench_scaled, to_a_target_grms_the_table_reads_back_to_the_target) {
  // One target above NAVMAT's G rms, two well below it, and its own value, where the factor is
  // about 1.
  const double targets[] = {14.1, 0.5, 6.064368984899385, 1e-3};
  for (double target : targets) {
    workbench bench;
    read(bench, 0, navmat);
    json answer = json::parse(workbench_scaled(bench, 0, true, target));
    ASSERT_TRUE(answer["ok"].get<bool>()) << target << ": " << answer.dump();
    tolvamere::table_reading back =
        tolvamere::read_profile_table(answer["table"].get<std::string>(), profile_kind::psd);
    ASSERT_TRUE(back.ok) << target << ": " << back.error.text;
    EXPECT_LE(relative_error(tolvamere::summarize(back.resolved).grms, target), 1e-12) << target;
    // Scaling keeps the shape: every level is NAVMAT's times the square of
    // the ratio of the G rms, as G rms is the root of the levels' integral.
    long double ratio = static_cast<long double>(target) / navmat_grms;
    // For 14.1 G the ratio is 2.325 and the PSD factor its square, 5.406, which takes the level at
    // 20 Hz from 0.01005 to 0.0543 G^2/Hz.
    EXPECT_LE(
        relative_error(back.resolved.breakpoints[0].amplitude, navmat_level_20 * ratio * ratio),
        1e-14)
        << target;
  }
}

TEST(workbench_scaled, refusals_say_why) {
  workbench bench;
  read(bench, 0, navmat);
  read(bench, 1, pyroshock, profile_kind::srs);
  read(bench, 2, "20,0.04\n80,abc\n");
  struct row {
    const char* name;
    std::size_t slot;
    bool to_grms;
    // A G rms when to_grms is set, otherwise decibels.
    double value;
    const char* words;
  };
  // 4000 dB is a finite number but a factor of 10^400, past the largest double at about 1.8e308.
  // So it is not enough to judge the typed value; the scaled levels have to be judged too.
  const row rows[] = {
      {"srs_to_grms", 1, true, 10, "an SRS has no G rms"},
      {"grms_nan", 0, true, not_a_number, "target G rms is a number above 0"},
      {"grms_zero", 0, true, 0, "target G rms is a number above 0"},
      {"grms_negative", 0, true, -2, "target G rms is a number above 0"},
      {"grms_infinite", 0, true, infinity, "target G rms is a number above 0"},
      {"db_nan", 0, false, not_a_number, "finite number"},
      {"db_infinite", 0, false, -infinity, "finite number"},
      {"db_beyond_doubles", 0, false, 4000, "leave the range of numbers"},
      {"an_error", 2, false, 3, "profile 3 has an error"},
      {"beyond_the_slots", 5, false, 3, "profile 6 has an error"},
  };
  for (const row& r : rows) {
    json answer = json::parse(workbench_scaled(bench, r.slot, r.to_grms, r.value));
    EXPECT_FALSE(answer["ok"].get<bool>()) << r.name;
    EXPECT_TRUE(mentions(answer, r.words)) << r.name << ": " << answer.dump();
    EXPECT_FALSE(answer.contains("table")) << r.name;
  }
}

// ---- Dense tables ---------------------------------------------------------------

TEST(workbench_dense, every_hertz_of_navmat) {
  workbench bench;
  read(bench, 0, navmat);
  json answer = json::parse(workbench_dense(bench, 0, 1));
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  std::string table = answer["table"].get<std::string>();
  // One header line, then both ends of the band and each hertz between: 2000 - 20 + 1 rows.
  EXPECT_EQ(lines_of(table), 1 + 1981u);
  EXPECT_EQ(table.rfind("Frequency (Hz),PSD (G^2/Hz)\n", 0), 0u);

  tolvamere::table_reading back = tolvamere::read_profile_table(table, profile_kind::psd);
  ASSERT_TRUE(back.ok) << back.error.text;
  ASSERT_EQ(back.resolved.breakpoints.size(), 1981u);
  // Levels on NAVMAT's power laws, one sample per segment and its ends.
  const long double n = navmat_slope();
  struct row {
    std::size_t index;
    long double level;
  };
  // Index i is 20 + i Hz: 13 is 33 Hz on the rise, 60 and 330 are the corners at 80 and 350 Hz,
  // and 980 is 1000 Hz on the fall.
  const row rows[] = {
      {0, navmat_level_20},
      {13, 0.04L * std::pow(33 / 80.0L, n)},
      {60, 0.04L},
      {180, 0.04L},
      {330, 0.04L},
      {980, 0.04L * std::pow(350 / 1000.0L, n)},
      {1980, navmat_level_2000},
  };
  for (const row& r : rows) {
    const tolvamere::spectrum_point& point = back.resolved.breakpoints[r.index];
    // Whole hertz are exact in a double, so the frequencies are compared for equality and the
    // levels within 1e-14.
    EXPECT_EQ(point.frequency, 20.0 + static_cast<double>(r.index));
    EXPECT_LE(relative_error(point.amplitude, r.level), 1e-14) << point.frequency;
  }
}

TEST(workbench_dense, the_row_limit_counts_the_rows) {
  // From 1 Hz to 1000000 Hz in steps of 1 Hz is exactly a million rows; one
  // Hz more is one row too many.
  struct row {
    const char* name;
    std::string_view text;
    bool ok;
  };
  const row rows[] = {
      {"a_million", "1,0.01\n1000000,0.01\n", true},
      {"one_more", "1,0.01\n1000001,0.01\n", false},
  };
  for (const row& r : rows) {
    workbench bench;
    read(bench, 0, r.text);
    json answer = json::parse(workbench_dense(bench, 0, 1));
    ASSERT_EQ(answer["ok"].get<bool>(), r.ok) << r.name << ": " << answer["message"];
    if (r.ok) {
      EXPECT_EQ(lines_of(answer["table"].get<std::string>()), 1 + 1'000'000u) << r.name;
    } else {
      EXPECT_TRUE(mentions(answer, "more than 1000000 rows")) << r.name << ": " << answer.dump();
    }
  }
}

TEST(workbench_dense, refuses_a_step_that_is_no_number_of_hz_or_too_small) {
  workbench bench;
  read(bench, 0, navmat);
  struct row {
    const char* name;
    std::size_t slot;
    double step;
    const char* words;
  };
  // 1980 / 0.00198 is a million steps, and the row at the start makes it 1000001. A step of 1e-300
  // asks for about 2e303 rows, a count beyond the built-in integer types, and has to be refused in
  // the same words.
  const row rows[] = {
      {"zero", 0, 0, "above 0"},
      {"negative", 0, -1, "above 0"},
      {"nan", 0, not_a_number, "above 0"},
      {"infinite", 0, infinity, "above 0"},
      // 1980 Hz in steps of 1.98 mHz would be 1000001 rows.
      {"too_small", 0, 0.00198, "more than 1000000 rows"},
      {"far_too_small", 0, 1e-300, "more than 1000000 rows"},
      {"beyond_the_slots", 3, 1, "profile 4 has an error"},
  };
  for (const row& r : rows) {
    json answer = json::parse(workbench_dense(bench, r.slot, r.step));
    EXPECT_FALSE(answer["ok"].get<bool>()) << r.name;
    EXPECT_TRUE(mentions(answer, r.words)) << r.name << ": " << answer.dump();
    EXPECT_FALSE(answer.contains("table")) << r.name;
  }
}

}  // namespace
