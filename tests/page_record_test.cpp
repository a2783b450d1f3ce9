// The page's record and its number texts: the formatters' tables, and one
// record for every way a run can end, read back as JSON.
#include "page_record.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "dialogue.h"
#include "tolvamere/profile.h"

namespace {

using nlohmann::json;
using tolvamere::four_digits;
using tolvamere::shortest_text;

TEST(four_digits, plain_from_a_ten_thousandth_to_below_a_million_by_the_rounded_value) {
  struct row {
    double value;
    const char* text;
  };
  const row rows[] = {
      {10000, "10000"},
      {0.004, "0.004"},
      {20, "20"},
      {123456, "123500"},
      {99999.6, "100000"},
      // Rounded to four digits these reach the next decade, and its notation.
      {999999.6, "1e+06"},
      {0.00099996, "0.001"},
      {0.00099949, "0.0009995"},
      {0.0005, "0.0005"},
      {0.000099996, "0.0001"},
      {0.000099949, "9.995e-05"},
      {1.0625, "1.062"},
      {-0.5, "-0.5"},
      {1234567, "1.235e+06"},
      {0, "0"},
      {-0.0, "0"},
      {DBL_MAX, "1.798e+308"},
      {5e-324, "4.941e-324"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
      {NAN, "nan"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(four_digits(r.value), r.text) << r.value;
  }
}

TEST(four_digits_of_log10, numbers_beyond_the_range_of_doubles_keep_their_digits) {
  struct row {
    double log10_value;
    const char* text;
  };
  const row rows[] = {
      // c of a tenfold rise over 1 % from 100 Hz: 10^(-2 / log10(1.01)).
      {-462.8157851175222, "1.528e-463"},
      {400.5, "3.162e+400"},
      {2, "100"},
      {-3, "0.001"},
      // The mantissa rounds up to 10: the exponent takes the carry.
      {-400.0000000043, "1e-400"},
      {NAN, "nan"},
      {INFINITY, "inf"},
      {-INFINITY, "0"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(four_digits_of_log10(r.log10_value), r.text) << r.log10_value;
  }
}

TEST(shortest_text, reads_back_as_the_same_double_in_the_fewest_digits) {
  struct row {
    double value;
    const char* text;
  };
  const row rows[] = {
      {0.04, "0.04"},
      {10000, "10000"},
      {100000, "100000"},
      {1e-6, "0.000001"},
      {1e-7, "1e-07"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},
      {123456789, "123456789"},
      {-2.5, "-2.5"},
      {5e-324, "5e-324"},
      {DBL_MAX, "1.7976931348623157e+308"},
      {0, "0"},
      {INFINITY, "inf"},
      {NAN, "nan"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(shortest_text(r.value), r.text) << r.value;
    if (std::isfinite(r.value)) {
      EXPECT_EQ(std::strtod(shortest_text(r.value).c_str(), nullptr), r.value) << r.value;
    }
  }
}

// A record at the outcome with the kind and eight values, of which the first
// `read` were read (the rest keep their 0, and reading stopped at `stop`).
dialogue_record outcome_record(int kind, std::vector<double> values, int read = 8, long stop = 0) {
  dialogue_record record;
  record.kind_number = kind;
  record.kind_read = true;
  values.resize(8, 0);
  tolvamere::spectrum_point* points[4] = {&record.line1.first, &record.line1.second,
                                          &record.line2.first, &record.line2.second};
  coordinate_read* reads[4] = {&record.line1_read.first, &record.line1_read.second,
                               &record.line2_read.first, &record.line2_read.second};
  for (int i = 0; i < 4; ++i) {
    const auto at = static_cast<std::size_t>(2 * i);
    *points[i] = {values[at], values[at + 1]};
    reads[i]->frequency = 2 * i < read;
    reads[i]->amplitude = 2 * i + 1 < read;
    reads[i]->stopped_at = reads[i]->amplitude ? -1 : stop;
  }
  record.result = tolvamere::intersect_log_lines(record.line1, record.line2);
  record.computed = true;
  return record;
}

// The joined profile as the file the page saves: the tool's, every digit.
TEST(page_record, a_joined_profile_carries_its_file) {
  json joined = json::parse(page_record(
      outcome_record(2, {20, 0.01, 80, 0.04, 80, 0.04, 350, 0.04}), dialogue_step::outcome));
  EXPECT_EQ(joined["profile"]["table"],
            "Frequency (Hz),PSD (G^2/Hz)\n20,0.01\n80,0.04\n350,0.04\n");
  json parallel = json::parse(
      page_record(outcome_record(1, {10, 1, 100, 10, 20, 5, 200, 50}), dialogue_step::outcome));
  EXPECT_EQ(parallel["profile"]["table"], nullptr);
}

// One record for every way a run ends: what the profile and the laws say.
TEST(page_record, every_status_of_the_joined_profile) {
  struct row {
    const char* name;
    dialogue_record record;
    const char* status;
    // The breakpoints' texts as "f a" pairs, and the G rms text or "".
    std::vector<std::string> breakpoints;
    const char* grms;
    // Line 1's law: n and c, or "" for none.
    const char* n1;
    const char* c1;
  };
  const row rows[] = {
      {"a PSD ramp into a plateau",
       outcome_record(2, {20, 0.01, 80, 0.04, 80, 0.04, 350, 0.04}),
       "joined",
       {"20 0.01", "80 0.04", "350 0.04"},
       "3.507",
       "1",
       "0.0005"},
      {"an SRS has no G rms",
       outcome_record(1, {10, 1, 100, 100, 20, 25, 200, 25}),
       "joined",
       {"10 1", "50 25", "200 25"},
       "",
       "2",
       "0.01"},
      {"parallel",
       outcome_record(1, {10, 1, 100, 10, 20, 5, 200, 50}),
       "parallel",
       {},
       "",
       "1",
       "0.1"},
      {"crossing beyond both lines",
       outcome_record(1, {10, 1, 100, 10, 200, 5000, 400, 5000}),
       "outside_band",
       {},
       "",
       "1",
       "0.1"},
      {"an amplitude of 0",
       outcome_record(1, {10, 1, 100, 100, 20, 25, 200, 0}),
       "off_log_axes",
       {},
       "",
       "2",
       "0.01"},
      {"the same middle frequency",
       outcome_record(1, {10, 1, 100, 10, 10, 5, 100, 5}),
       "ambiguous_order",
       {},
       "",
       "1",
       "0.1"},
      {"a steep line, whose c no double holds",
       outcome_record(1, {100, 1, 101, 10, 20, 5, 200, 5}),
       "joined",
       {"20 5", "100.7 5", "101 10"},
       "",
       "231.4",
       "1.528e-463"},
      // Values not read are 0, which no log axis holds: not parallel lines.
      {"values not read", outcome_record(1, {10, 1, 100}, 3, 9), "off_log_axes", {}, "", "", ""},
  };
  for (const row& r : rows) {
    json page = json::parse(page_record(r.record, dialogue_step::outcome));
    const json& profile = page["profile"];
    EXPECT_EQ(profile["status"], r.status) << r.name;
    std::vector<std::string> breakpoints;
    for (const json& point : profile["breakpoints"]) {
      breakpoints.push_back(point["frequency"]["text"].get<std::string>() + " " +
                            point["amplitude"]["text"].get<std::string>());
      // The exact text reads back as the value drawn.
      for (const char* name : {"frequency", "amplitude"}) {
        EXPECT_EQ(std::strtod(point[name]["exact"].get<std::string>().c_str(), nullptr),
                  point[name]["value"].get<double>())
            << r.name;
      }
    }
    EXPECT_EQ(breakpoints, r.breakpoints) << r.name;
    EXPECT_EQ(profile["grms"].is_null() ? "" : profile["grms"]["text"].get<std::string>(), r.grms)
        << r.name;
    const json& law = page["laws"][0];
    EXPECT_EQ(law.is_null() ? "" : law["n"].get<std::string>(), r.n1) << r.name;
    EXPECT_EQ(law.is_null() ? "" : law["coefficient"].get<std::string>(), r.c1) << r.name;
  }
}

TEST(page_record, typed_values_their_texts_and_where_reading_stopped) {
  dialogue_record record = outcome_record(1, {10, 1e-7, 0.1}, 3, 9);
  record.line1_read.first.ended_at = 6;
  json page = json::parse(page_record(record, dialogue_step::outcome));
  const json& first = page["lines"][0][0];
  EXPECT_EQ(first["amplitude"], json({{"read", true}, {"value", 1e-7}, {"text", "1e-07"}}));
  EXPECT_EQ(first["stopped_at"], nullptr);
  EXPECT_EQ(first["ended_at"], 6);
  const json& second = page["lines"][0][1];
  EXPECT_EQ(second["amplitude"], json({{"read", false}, {"value", 0}, {"text", nullptr}}));
  EXPECT_EQ(second["stopped_at"], 9);
  EXPECT_EQ(page["laws"][0], nullptr);
  // The crossing as the terminal printed it; values JSON cannot hold by name.
  EXPECT_EQ(page["result"]["text"]["n1"], "     inf");
  EXPECT_EQ(page["result"]["n1"], "Infinity");
}

TEST(page_record, steps_and_the_record_before_the_outcome) {
  dialogue_record record;
  json kind = json::parse(page_record(record, dialogue_step::kind));
  EXPECT_EQ(kind["step"], "kind");
  EXPECT_FALSE(kind.contains("coordinate"));
  EXPECT_EQ(kind["kind"],
            json({{"read", false}, {"number", 0}, {"stopped_at", nullptr}, {"srs", false}}));
  EXPECT_EQ(kind["result"], nullptr);
  EXPECT_EQ(kind["profile"], nullptr);
  json third = json::parse(page_record(record, dialogue_step::line2_first));
  EXPECT_EQ(third["step"], "coordinate");
  EXPECT_EQ(third["coordinate"], 2);
}

}  // namespace
