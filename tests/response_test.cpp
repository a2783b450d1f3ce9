// The response of a single-degree-of-freedom system: what it refuses and
// why, Miles' equation outside the band, steps, the spectrum's records, the
// frequencies per octave and the peak factor's limits. The integrals
// against a high-precision reference are in response_reference_test.cpp.
#include "tolvamere/response.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace tolvamere;

// Each test hands small hand-built inputs to one function of the response library and checks the
// returned record: its ok flag, its message, and the numbers that come with them. Refusals are
// tables in which a row breaks one rule. The accepted cases are checked by identities and limits,
// such as areas that add up, rather than by stored results. The tests share only the constants
// below and can run in any order.
constexpr double inf = std::numeric_limits<double>::infinity();
// NaN compares false with everything, so a range check written as value <= 0 would let it through.
// The refusal tables therefore give it rows of its own.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Level 0.04 over the whole band from 20 to 2000 Hz, an area of 0.04 * 1980 = 79.2. Tests that
// move the natural frequency change only its place relative to the band, not the level it meets.
const profile flat{profile_kind::psd, {{20, 0.04}, {2000, 0.04}}};

TEST(respond, refusals) {
  struct row {
    const char* name;
    profile input;
    oscillator system;
    const char* message;
  };
  // Each row has a single fault and is otherwise valid, so the expected message does not depend on
  // the order in which respond checks its input. Q = 0.5 is critical damping, since the damping
  // ratio is 1 / (2Q) = 1, and the limit itself is refused.
  const row rows[] = {
      {"srs",
       {profile_kind::srs, {{100, 10}, {1000, 100}}},
       {200, 10},
       "an SRS has no response rms: the response is worked out from a PSD"},
      {"one_breakpoint",
       {profile_kind::psd, {{100, 0.01}}},
       {200, 10},
       "the profile has fewer than two breakpoints"},
      {"fn_zero", flat, {0, 10}, "the natural frequency must be positive and finite, not 0 Hz"},
      {"fn_negative",
       flat,
       {-100, 10},
       "the natural frequency must be positive and finite, not -100 Hz"},
      {"fn_infinite",
       flat,
       {inf, 10},
       "the natural frequency must be positive and finite, not inf Hz"},
      {"fn_nan", flat, {nan, 10}, "the natural frequency must be positive and finite, not nan Hz"},
      {"q_half",
       flat,
       {100, 0.5},
       "Q must be finite and above 0.5 (an under-damped system), not 0.5"},
      {"q_negative",
       flat,
       {100, -10},
       "Q must be finite and above 0.5 (an under-damped system), not -10"},
      {"q_infinite",
       flat,
       {100, inf},
       "Q must be finite and above 0.5 (an under-damped system), not inf"},
      {"q_nan",
       flat,
       {100, nan},
       "Q must be finite and above 0.5 (an under-damped system), not nan"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const sdof_response response = respond(r.input, r.system);
    EXPECT_FALSE(response.ok);
    EXPECT_EQ(response.message, r.message);
    // A refused record carries exact zeros, so no half-finished number can be taken for a result.
    EXPECT_EQ(response.grms, 0);
    EXPECT_EQ(response.relative_displacement_rms, 0);
    EXPECT_FALSE(response.miles);
  }
}

// Outside the band Miles' equation has no level to take: it is undefined,
// not 0, while the exact response is small but there.
TEST(respond, miles_outside_the_band) {
  // Two frequencies lie 0.01 Hz beyond the band's ends, to catch a loose comparison there, and two
  // lie decades away, where the exact response must still come out above zero.
  for (double fn : {19.99, 2000.01, 1e-3, 1e5}) {
    SCOPED_TRACE(fn);
    const sdof_response response = respond(flat, {fn, 10});
    ASSERT_TRUE(response.ok) << response.message;
    EXPECT_FALSE(response.miles);
    EXPECT_EQ(response.miles_grms, 0);
    EXPECT_EQ(response.miles_relative_displacement_rms, 0);
    EXPECT_GT(response.grms, 0);
    EXPECT_GT(response.relative_displacement_rms, 0);
  }
  // At the band's ends it is defined.
  EXPECT_TRUE(respond(flat, {20, 10}).miles);
  EXPECT_TRUE(respond(flat, {2000, 10}).miles);
}

// A vertical step adds no area: the profile with a step at 500 Hz answers as
// the two halves joined, and Miles takes the higher side at the step.
TEST(respond, vertical_step) {
  // The natural frequency sits on the step itself, where two levels compete. With Q = 20, Miles
  // gives sqrt(pi/2 * 500 * 20 * 0.04), about 25.07, from the upper level and half that, about
  // 12.53, from 0.01.
  const profile stepped{profile_kind::psd, {{20, 0.04}, {500, 0.04}, {500, 0.01}, {2000, 0.01}}};
  const profile low{profile_kind::psd, {{20, 0.04}, {500, 0.04}}};
  const profile high{profile_kind::psd, {{500, 0.01}, {2000, 0.01}}};
  const sdof_response whole = respond(stepped, {500, 20});
  const sdof_response below = respond(low, {500, 20});
  const sdof_response above = respond(high, {500, 20});
  ASSERT_TRUE(whole.ok && below.ok && above.ok);
  // The rms values are square roots of areas, so it is their squares that add over the two halves.
  EXPECT_NEAR(whole.grms * whole.grms, below.grms * below.grms + above.grms * above.grms,
              1e-13 * whole.grms * whole.grms);
  EXPECT_NEAR(whole.miles_grms, below.miles_grms, 1e-15 * below.miles_grms);
}

// A system just above critical damping and one of great Q still answer
// finite, positive numbers.
TEST(respond, extreme_damping) {
  // The first value is the next double above 0.5, the smallest Q that is not refused. There 1 -
  // 1/(4Q^2) is only about 4e-16, so a formula dividing by it or its root is near breakdown. At Q
  // = 1e4 the resonance is about fn / Q = 0.01 Hz wide.
  for (double q : {0.5000000000000001, 0.50001, 1e4}) {
    SCOPED_TRACE(q);
    const sdof_response response = respond(flat, {100, q});
    ASSERT_TRUE(response.ok) << response.message;
    EXPECT_TRUE(std::isfinite(response.grms) && response.grms > 0);
    EXPECT_TRUE(std::isfinite(response.relative_displacement_rms) &&
                response.relative_displacement_rms > 0);
  }
}

// A refused frequency in the middle must not stop the ones after it or shift their places. Its
// record still carries the fn and Q it was asked for, so a caller can tell which one failed.
TEST(response_spectrum, each_record_its_own) {
  const std::vector<sdof_response> responses = response_spectrum(flat, {100, -5, 1e5}, 10);
  ASSERT_EQ(responses.size(), 3u);
  EXPECT_TRUE(responses[0].ok);
  EXPECT_EQ(responses[0].fn, 100);
  EXPECT_FALSE(responses[1].ok);
  EXPECT_EQ(responses[1].fn, -5);
  EXPECT_TRUE(responses[2].ok);
  EXPECT_FALSE(responses[2].miles);
  for (const sdof_response& response : responses) {
    EXPECT_EQ(response.q, 10);
  }
}

TEST(octave_frequencies, grids) {
  struct row {
    const char* name;
    double from;
    double to;
    double per_octave;
    std::vector<double> expected;
  };
  // Entry i is from * 2^(i / per_octave), as long as it does not pass the end. From 20 to 2560 is
  // 2^7, hence eight entries with the end included. In thirds from 100 the sixth would be about
  // 317.5, past 300, so the list stops short and 300 is not added. Half a frequency per octave
  // means steps of four: 10, 40, and 160 is too high.
  const row rows[] = {
      {"octaves_reaching_the_end", 20, 2560, 1, {20, 40, 80, 160, 320, 640, 1280, 2560}},
      {"thirds_short_of_the_end",
       100,
       300,
       3,
       {100, 100 * std::exp2(1 / 3.0), 100 * std::exp2(2 / 3.0), 200, 100 * std::exp2(4 / 3.0)}},
      {"one_frequency", 100, 100, 12, {100}},
      {"half_per_octave", 10, 100, 0.5, {10, 40}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const frequency_list list = octave_frequencies(r.from, r.to, r.per_octave);
    ASSERT_TRUE(list.ok) << list.message;
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(list.frequencies.size(), r.expected.size());
    for (std::size_t i = 0; i < r.expected.size(); ++i) {
      EXPECT_NEAR(list.frequencies[i], r.expected[i], 1e-13 * r.expected[i]) << i;
    }
  }
}

TEST(octave_frequencies, refusals) {
  struct row {
    double from;
    double to;
    double per_octave;
    const char* message;
  };
  // The last row spans about 1993 octaves, which at 100 per octave makes some 199000 frequencies,
  // above the limit of 100000. Its ratio of 1e600 is also beyond the range of a double.
  const row rows[] = {
      {0, 100, 3, "the frequencies must be positive and finite"},
      {10, inf, 3, "the frequencies must be positive and finite"},
      {10, nan, 3, "the frequencies must be positive and finite"},
      {200, 100, 3, "the last frequency, 100 Hz, is below the first, 200 Hz"},
      {10, 100, 0, "the frequencies per octave must be positive and finite, not 0"},
      {10, 100, nan, "the frequencies per octave must be positive and finite, not nan"},
      {1e-300, 1e300, 100, "more than 100000 frequencies from 1e-300 to 1e+300 Hz"},
  };
  for (const row& r : rows) {
    const frequency_list list = octave_frequencies(r.from, r.to, r.per_octave);
    EXPECT_FALSE(list.ok);
    EXPECT_TRUE(list.frequencies.empty());
    EXPECT_EQ(list.message, r.message);
  }
}

// fn T at or below 1 has no real factor; just above it the most probable
// factor is near 0, while Davenport's grows without bound.
TEST(peak_factor, limits) {
  for (peak_rule rule : {peak_rule::most_probable, peak_rule::davenport}) {
    // 100 * 0.01 gives exactly 1 in doubles, so this is the limit itself, which both rules refuse.
    EXPECT_FALSE(peak_factor(100, 0.01, rule).ok);
    EXPECT_FALSE(peak_factor(100, 0, rule).ok);
    EXPECT_FALSE(peak_factor(100, -1, rule).ok);
    EXPECT_FALSE(peak_factor(100, inf, rule).ok);
    EXPECT_FALSE(peak_factor(nan, 10, rule).ok);
  }
  EXPECT_EQ(peak_factor(100, 0.01, peak_rule::davenport).message,
            "fn T = 1 peaks: a peak factor needs fn T finite and above 1");
  // fn T = 1.01 gives sqrt(2 ln 1.01), about 0.141. Davenport adds 0.5772 divided by that root,
  // about 4.09, and so reaches about 4.23.
  const peak_estimate most_probable = peak_factor(100, 0.0101, peak_rule::most_probable);
  ASSERT_TRUE(most_probable.ok);
  EXPECT_LT(most_probable.factor, 0.15);
  EXPECT_GT(peak_factor(100, 0.0101, peak_rule::davenport).factor, 4);
  // 2.5, 3 and 7.5 are exact in binary, so the product can be compared without a tolerance.
  EXPECT_EQ(sigma_value(2.5, 3), 7.5);
}

}  // namespace
