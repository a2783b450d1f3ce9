// Test planning: a shaker's demands and uses, the lowest start within its
// stroke, sine limits and their crossovers, sweeps, time compression, and
// quantities read with their units. Expected values are worked out by hand
// from the closed forms of flat profiles and straight lines; the lowest start
// on sloped and stepped profiles is checked against MPFR in
// planning_reference_test.cpp.
#include "tolvamere/planning.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "answers.h"

namespace {

using namespace tolvamere;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// Metres per second squared in one G. Profile and sine levels are in G while velocities and
// displacements are in metres, so the closed forms multiply by this going to metres and divide by
// it coming back.
constexpr double g = 9.80665;
const double pi = std::acos(-1.0);

// The tolerance is a fraction of the expected value, so an expected zero would demand an exact
// match; comparisons with zero here use EXPECT_EQ or EXPECT_NEAR instead. A NaN result makes the
// comparison false and so fails.
testing::AssertionResult within(double actual, double expected, double relative) {
  if (std::fabs(actual - expected) <= relative * std::fabs(expected)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << actual << " where " << expected << " was expected";
}

// 0.01 G^2/Hz from 10 to 2510 Hz: a mean square of 25 G^2, 5 G rms.
const profile flat{profile_kind::psd, {{10, 0.01}, {2510, 0.01}}};

// The rms velocity and displacement of a flat PSD of level p from f1 to f2:
// g^2 p / (2 pi)^2 (1/f1 - 1/f2) and g^2 p / (2 pi)^4 (1/f1^3 - 1/f2^3) / 3.
double flat_velocity_rms(double p, double f1, double f2) {
  // Dividing acceleration by 2 pi f gives velocity, so the PSD is divided by (2 pi f)^2 before it
  // is integrated. For the flat profile, 0.01 from 10 to 2510 Hz, this comes to about 0.0493 m/s
  // rms.
  return g / (2 * pi) * std::sqrt(p * (1 / f1 - 1 / f2));
}

// Two divisions by 2 pi f put f^4 under the level, so the lower frequency decides nearly
// everything: for 10 to 2510 Hz the upper term is about 6e-8 of the lower one. The flat profile
// gives about 0.454 mm rms.
double flat_displacement_rms(double p, double f1, double f2) {
  return g / (4 * pi * pi) * std::sqrt(p * (1 / (f1 * f1 * f1) - 1 / (f2 * f2 * f2)) / 3);
}

// ---- Shaker ---------------------------------------------------------------------

shaker_test test_of(double force, std::optional<double> velocity = std::nullopt,
                    std::optional<double> stroke = std::nullopt,
                    std::optional<double> acceleration = std::nullopt) {
  // A moving mass of 100 kg, peaks at 3 sigma and no roll-off, so a profile with a later start is
  // cut there. A rating left empty yields no entry among the uses, and without a stroke no lowest
  // start is sought. Tests that need another mass, sigma or roll-off change the returned value.
  return {100, {force, velocity, stroke, acceleration}, 3, std::nullopt};
}

TEST(assess_shaker, demands_and_uses_of_each_rating) {
  // 100 kg at 5 G rms: 4903.325 N rms; 15 G peak at 3 sigma.
  double velocity_peak = 3 * flat_velocity_rms(0.01, 10, 2510);
  // Peak to peak is 3 sigma to either side, hence 6 times the rms, about 2.72 mm here; the
  // velocity peak counts one side only and takes 3.
  double stroke = 6 * flat_displacement_rms(0.01, 10, 2510);
  // The ratings are set as multiples of the demands so that the uses are known in advance: the
  // force rating is twice its demand (0.5), the velocity four times (0.25), the stroke 1.25 times
  // (1 / 1.25 = 0.8), and 15 G against 60 G is 0.25.
  shaker_assessment result =
      assess_shaker(flat, test_of(2 * 4903.325, 4 * velocity_peak, 1.25 * stroke, 60));
  ASSERT_EQ(result.status, shaker_status::assessed);
  EXPECT_TRUE(within(result.force_rms, 4903.325, 1e-14));
  EXPECT_TRUE(within(result.acceleration_peak, 15, 1e-14));
  EXPECT_TRUE(within(result.velocity_peak, velocity_peak, 1e-13));
  EXPECT_TRUE(within(result.displacement_peak_to_peak, stroke, 1e-13));
  ASSERT_EQ(result.uses.size(), 4U);
  // The uses come in this fixed order, which is neither that of the arguments to test_of nor that
  // of their size.
  const shaker_rating order[] = {shaker_rating::force, shaker_rating::acceleration,
                                 shaker_rating::velocity, shaker_rating::stroke};
  const double uses[] = {0.5, 0.25, 0.25, 0.8};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(result.uses[i].rating, order[i]);
    EXPECT_TRUE(within(result.uses[i].use, uses[i], 1e-13)) << i;
  }
  // The governing rating is the one with the largest use, 0.8, although it comes last in the list.
  EXPECT_EQ(result.governing, shaker_rating::stroke);
  EXPECT_TRUE(result.fits);
  // 0.8 of the stroke: every rms may rise 1.25 times, 20 log10 1.25 dB.
  EXPECT_TRUE(within(result.scale_db, 1.9382002601611283, 1e-12));
}

TEST(assess_shaker, a_profile_that_does_not_fit_is_scaled_down_to_fit) {
  // The force governs at 1.5 times its rating; scaled by -3.52 dB the PSD's
  // G rms falls by 1.5 and the force is the rating exactly.
  shaker_assessment result = assess_shaker(flat, test_of(4903.325 / 1.5));
  ASSERT_EQ(result.status, shaker_status::assessed);
  // Only the force was rated, so it is the only use, and it governs without competition.
  ASSERT_EQ(result.uses.size(), 1U);
  EXPECT_EQ(result.governing, shaker_rating::force);
  EXPECT_FALSE(result.fits);
  // A use of 1.5 gives -20 log10 1.5. The same expression is positive when the profile fits, so
  // the sign tells headroom from excess.
  EXPECT_TRUE(within(result.scale_db, -3.5218251811136247, 1e-12));
  EXPECT_FALSE(result.start.has_value());
  // Feeds the result back through the scaling to show that both take decibels alike: -3.52 dB
  // divides the PSD level by 2.25, and so its G rms by 1.5.
  std::optional<profile> fitted = scale_by_db(flat, result.scale_db);
  ASSERT_TRUE(fitted);
  EXPECT_TRUE(within(summarize(*fitted).grms, 5 / 1.5, 1e-12));
  // At its rating exactly, it fits.
  shaker_assessment exact = assess_shaker(flat, test_of(result.force_rms));
  // The rating is the demand just computed, bit for bit, so the use is exactly 1 and its logarithm
  // exactly 0. This pins the boundary: a demand equal to the rating fits, and no tolerance is
  // needed.
  EXPECT_TRUE(exact.fits);
  EXPECT_EQ(exact.scale_db, 0);
}

TEST(assess_shaker, refusals) {
  const profile srs{profile_kind::srs, {{100, 10}, {1000, 100}}};
  // The mass and the force rating are acceptable here, so the kind of profile is the sole reason
  // for the refusal.
  EXPECT_EQ(assess_shaker(srs, test_of(1e6)).status, shaker_status::not_psd);
  struct row {
    const char* name;
    // Changes one field of an otherwise good test. The lambdas capture nothing, which is what lets
    // them convert to a plain function pointer.
    void (*spoil)(shaker_test& test);
  };
  const row rows[] = {
      {"mass_zero", [](shaker_test& t) { t.moving_mass = 0; }},
      {"mass_negative", [](shaker_test& t) { t.moving_mass = -1; }},
      {"mass_nan", [](shaker_test& t) { t.moving_mass = nan; }},
      {"mass_infinite", [](shaker_test& t) { t.moving_mass = inf; }},
      {"force_zero", [](shaker_test& t) { t.ratings.force_rms = 0; }},
      {"force_nan", [](shaker_test& t) { t.ratings.force_rms = nan; }},
      {"velocity_negative", [](shaker_test& t) { t.ratings.velocity_peak = -1; }},
      {"stroke_zero", [](shaker_test& t) { t.ratings.stroke_peak_to_peak = 0; }},
      {"acceleration_infinite", [](shaker_test& t) { t.ratings.acceleration_peak = inf; }},
      {"sigma_zero", [](shaker_test& t) { t.sigma = 0; }},
      {"sigma_nan", [](shaker_test& t) { t.sigma = nan; }},
      {"rolloff_zero", [](shaker_test& t) { t.rolloff_db_per_octave = 0; }},
      {"rolloff_negative", [](shaker_test& t) { t.rolloff_db_per_octave = -24; }},
  };
  // The unspoiled test must be assessed first; otherwise the bad_input results below could come
  // from something other than the spoiled field. All the optional ratings are set, so a refused
  // rating is one that was changed, not one that was absent.
  ASSERT_EQ(assess_shaker(flat, test_of(1e4, 1.0, 0.05, 50)).status, shaker_status::assessed);
  for (const row& r : rows) {
    // Built anew for each row, so that one row's damage does not carry over into the next.
    shaker_test test = test_of(1e4, 1.0, 0.05, 50);
    r.spoil(test);
    EXPECT_EQ(assess_shaker(flat, test).status, shaker_status::bad_input) << r.name;
  }
}

TEST(assess_shaker, lowest_start_of_a_flat_profile_cut_there) {
  // Started at fs, the flat profile's displacement is 6 g/(2 pi)^2
  // sqrt(p (fs^-3 - f2^-3) / 3): fs^-3 = 3 (S / (6 g / (2 pi)^2))^2 / p + f2^-3.
  const double stroke = 0.5 * 6 * flat_displacement_rms(0.01, 10, 2510);
  // The stroke is half of what the full profile needs, and a force rating of 1e6 N keeps the force
  // from mattering.
  shaker_assessment result = assess_shaker(flat, test_of(1e6, std::nullopt, stroke));
  ASSERT_TRUE(result.start);
  const lowest_start& start = *result.start;
  ASSERT_TRUE(start.found);
  double ratio = stroke / (6 * g / (4 * pi * pi));
  // Halving the displacement quarters fs^-3, the 2510 Hz term being negligible, so the start is
  // near 10 times the cube root of 4, about 15.87 Hz.
  double expected = std::cbrt(1 / (3 * ratio * ratio / 0.01 + 1 / std::pow(2510.0, 3)));
  EXPECT_TRUE(within(start.frequency, expected, 1e-13));
  // Cutting the band below the start costs little acceleration: 0.01 over about 2494 Hz is 4.994 G
  // rms against the full 5.
  EXPECT_TRUE(within(start.grms, std::sqrt(0.01 * (2510 - expected)), 1e-13));
  EXPECT_TRUE(within(start.displacement_peak_to_peak, stroke, 1e-13));
  // A cut replaces the 10 Hz breakpoint with one at the start, at the level the profile has there,
  // so there are still two points and the last is unchanged.
  ASSERT_EQ(start.started.breakpoints.size(), 2U);
  EXPECT_EQ(start.started.breakpoints[0].frequency, start.frequency);
  EXPECT_EQ(start.started.breakpoints[0].amplitude, 0.01);
  EXPECT_EQ(start.started.breakpoints[1].frequency, 2510);
}

TEST(assess_shaker, a_profile_within_the_stroke_starts_at_its_first_frequency) {
  // One metre is far above the 2.72 mm needed, so the whole profile fits. The start then stops at
  // the profile's own first frequency and goes no lower, and the started profile keeps the full 5
  // G rms.
  shaker_assessment result = assess_shaker(flat, test_of(1e6, std::nullopt, 1.0));
  ASSERT_TRUE(result.start && result.start->found);
  EXPECT_EQ(result.start->frequency, 10);
  EXPECT_EQ(result.start->started.breakpoints.size(), 2U);
  EXPECT_TRUE(within(result.start->grms, 5, 1e-14));
}

TEST(assess_shaker, a_roll_off_too_large_for_the_stroke_finds_no_start) {
  // With a roll-off, the profile started at its last frequency still has a
  // whole roll-off below it; a stroke of a nanometre fits no start.
  shaker_test test = test_of(1e6, std::nullopt, 1e-9);
  test.rolloff_db_per_octave = 24;
  shaker_assessment result = assess_shaker(flat, test);
  ASSERT_TRUE(result.start);
  // The start itself is present because a stroke was rated; found is what says that no frequency
  // met it. Callers must check both before using the frequency.
  EXPECT_FALSE(result.start->found);
  // Cut instead, the band above the start shrinks to nothing: a start is
  // found just below the last frequency.
  shaker_assessment cut = assess_shaker(flat, test_of(1e6, std::nullopt, 1e-9));
  ASSERT_TRUE(cut.start && cut.start->found);
  // By the closed form the start lies only about 0.002 Hz below 2510 Hz, a difference that the
  // steep f^-3 terms leave few digits for. Hence the loose bounds on the frequency.
  EXPECT_LT(cut.start->frequency, 2510);
  EXPECT_GT(cut.start->frequency, 2000);
  // Whatever rounding does to the start, it must fall on the side that fits: the displacement may
  // not exceed the stroke even slightly.
  EXPECT_LE(cut.start->displacement_peak_to_peak, 1e-9);
}

TEST(assess_shaker, a_roll_off_begins_at_the_first_frequency) {
  // Rolled off at 24 dB/octave from the start down to 10 Hz: the started
  // profile's first level is 0.01 (10 / fs)^(24 / 3.0103).
  shaker_test test = test_of(1e6, std::nullopt, 0.5 * 6 * flat_displacement_rms(0.01, 10, 2510));
  test.rolloff_db_per_octave = 24;
  shaker_assessment result = assess_shaker(flat, test);
  ASSERT_TRUE(result.start && result.start->found);
  const profile& started = result.start->started;
  // A roll-off adds a segment instead of cutting: the 10 Hz point stays at a lowered level, the
  // start follows it, and the last breakpoint remains.
  ASSERT_EQ(started.breakpoints.size(), 3U);
  double fs = result.start->frequency;
  EXPECT_EQ(started.breakpoints[0].frequency, 10);
  EXPECT_EQ(started.breakpoints[1].frequency, fs);
  EXPECT_TRUE(within(summarize(started).segments[0].db_per_octave, 24, 1e-12));
  // A PSD doubling is 10 log10 2 = 3.0103 dB, so 24 dB per octave is a slope of about 7.97 on
  // logarithmic axes. Using 20 log10 here would halve the exponent.
  EXPECT_TRUE(within(started.breakpoints[0].amplitude,
                     0.01 * std::pow(10 / fs, 24 / (10 * std::log10(2.0))), 1e-12));
  // The roll-off's own displacement puts the start above the cut's.
  shaker_assessment cut =
      assess_shaker(flat, test_of(1e6, std::nullopt, *test.ratings.stroke_peak_to_peak));
  EXPECT_GT(fs, cut.start->frequency);
}

// ---- Sine ---------------------------------------------------------------------

TEST(solve_sine, crossovers_and_bands) {
  // A = 10 G, V = 0.5 m/s, D = 25.4 mm peak to peak (x = 12.7 mm): the
  // crossings of (2 pi f)^2 x = 2 pi f V = A g.
  const double ag = 10 * g;
  // The displacement amplitude, half of the 25.4 mm peak to peak, because the sine relations work
  // with zero-to-peak values.
  const double x = 0.0127;
  // The three crossings come to dv = 6.27 Hz, da = 13.99 Hz and va = 31.22 Hz. Since da is the
  // geometric mean of the other two, it lies between them whatever the limits are.
  const double dv = 0.5 / (2 * pi * x);
  const double va = ag / (2 * pi * 0.5);
  const double da = std::sqrt(ag / x) / (2 * pi);
  struct row {
    const char* name;
    sine_limits limits;
    // Two entries per crossover: first the limit that is the lower line below the crossing, then
    // the one that is lower above it.
    std::vector<sine_limit> between;  // pairs, in order
    std::vector<double> frequencies;
    // Whether the crossing lies on the lowest of the lines. At da = 13.99 Hz the velocity line
    // allows only about 4.48 G, below the 10 G where displacement and acceleration meet, so in the
    // all_three row that crossing is off the level.
    std::vector<bool> on_level;
    std::vector<sine_limit> bands;
    bool velocity_never_governs;
  };
  using L = sine_limit;
  // Crossovers keep a fixed order of pairs and are not sorted by frequency. With 5 m/s they are
  // 62.7, 13.99 and 3.12 Hz, falling, and only the middle one is on the level; the velocity then
  // gets no band and the flag is set.
  const row rows[] = {
      {"acceleration_alone", {10, {}, {}}, {}, {}, {}, {L::acceleration}, false},
      {"acceleration_and_displacement_peak_to_peak",
       {10, {}, displacement_limit{0.0254, displacement_measure::peak_to_peak}},
       {L::displacement, L::acceleration},
       {da},
       {true},
       {L::displacement, L::acceleration},
       false},
      // The same number as zero to peak: twice the displacement, the
      // crossover 1/sqrt(2) as high.
      {"acceleration_and_displacement_zero_to_peak",
       {10, {}, displacement_limit{0.0254, displacement_measure::zero_to_peak}},
       {L::displacement, L::acceleration},
       {da / std::sqrt(2.0)},
       {true},
       {L::displacement, L::acceleration},
       false},
      {"acceleration_and_velocity",
       {10, 0.5, {}},
       {L::velocity, L::acceleration},
       {va},
       {true},
       {L::velocity, L::acceleration},
       false},
      {"all_three",
       {10, 0.5, displacement_limit{0.0254, displacement_measure::peak_to_peak}},
       {L::displacement, L::velocity, L::displacement, L::acceleration, L::velocity,
        L::acceleration},
       {dv, da, va},
       {true, false, true},
       {L::displacement, L::velocity, L::acceleration},
       false},
      // 5 m/s: the velocity line lies above the others everywhere.
      {"all_three_velocity_never_governs",
       {10, 5.0, displacement_limit{0.0254, displacement_measure::peak_to_peak}},
       {L::displacement, L::velocity, L::displacement, L::acceleration, L::velocity,
        L::acceleration},
       {5 / (2 * pi * x), da, ag / (2 * pi * 5)},
       {false, true, false},
       {L::displacement, L::acceleration},
       true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    sine_solution solution = solve_sine(r.limits);
    ASSERT_EQ(solution.status, sine_status::solved);
    // Has to stop the test on a mismatch, since the loop indexes the crossovers by the row's
    // count; the check on the bands below does the same for front, back and the second loop.
    ASSERT_EQ(solution.crossovers.size(), r.frequencies.size());
    for (std::size_t i = 0; i < r.frequencies.size(); ++i) {
      EXPECT_EQ(solution.crossovers[i].lower, r.between[2 * i]);
      EXPECT_EQ(solution.crossovers[i].upper, r.between[2 * i + 1]);
      EXPECT_TRUE(within(solution.crossovers[i].frequency, r.frequencies[i], 1e-14)) << i;
      EXPECT_EQ(solution.crossovers[i].on_level, r.on_level[i]) << i;
    }
    ASSERT_EQ(solution.bands.size(), r.bands.size());
    // The bands cover the frequencies from 0 to infinity without gap or overlap. Neighbours must
    // share the very same double at their edge, hence the exact comparison further down.
    EXPECT_EQ(solution.bands.front().from, 0);
    EXPECT_EQ(solution.bands.back().to, inf);
    for (std::size_t i = 0; i < r.bands.size(); ++i) {
      EXPECT_EQ(solution.bands[i].limit, r.bands[i]) << i;
      if (i > 0) {
        EXPECT_EQ(solution.bands[i].from, solution.bands[i - 1].to);
      }
    }
    EXPECT_EQ(solution.velocity_never_governs, r.velocity_never_governs);
  }
}

TEST(solve_sine, refusals) {
  const displacement_limit d{0.0254, displacement_measure::peak_to_peak};
  // A zero velocity or displacement is refused, not taken as an absent limit; an empty optional is
  // how a limit is left out. In the later rows one bad limit spoils the whole set although the
  // others are good.
  const sine_limits bad[] = {
      {0, {}, {}},
      {-10, {}, {}},
      {inf, {}, {}},
      {nan, {}, {}},
      {10, 0.0, {}},
      {10, -0.5, {}},
      {10, nan, d},
      {10, {}, displacement_limit{0, displacement_measure::zero_to_peak}},
      {10, 0.5, displacement_limit{inf, displacement_measure::peak_to_peak}},
  };
  // Both entry points must refuse the same limits. 100 Hz is itself acceptable, so the empty level
  // can only come from the limits.
  for (const sine_limits& limits : bad) {
    EXPECT_EQ(solve_sine(limits).status, sine_status::bad_input);
    EXPECT_FALSE(sine_level_at(limits, 100));
  }
}

TEST(sine_level_at, the_lowest_limit_at_each_frequency) {
  const sine_limits limits{10, 0.5, displacement_limit{0.0254, displacement_measure::peak_to_peak}};
  struct row {
    double frequency;
    double level;
    sine_limit limit;
  };
  // The bands change at 6.27 and 31.22 Hz, so these frequencies fall one in each. The displacement
  // allows about 0.2045 G at 2 Hz, the velocity about 3.20 G at 10 Hz, and at 100 Hz the
  // acceleration limit applies as given.
  const row rows[] = {
      {2, std::pow(2 * pi * 2, 2) * 0.0127 / g, sine_limit::displacement},
      {10, 2 * pi * 10 * 0.5 / g, sine_limit::velocity},
      {100, 10, sine_limit::acceleration},
  };
  for (const row& r : rows) {
    std::optional<sine_level> level = sine_level_at(limits, r.frequency);
    ASSERT_TRUE(level) << r.frequency;
    EXPECT_TRUE(within(level->acceleration_peak, r.level, 1e-14)) << r.frequency;
    EXPECT_EQ(level->limit, r.limit) << r.frequency;
  }
  // The limits are good here and the frequency is at fault. Zero and infinity are refused as
  // levels to ask for, even though they are the outer edges of the bands from solve_sine.
  for (double frequency : {0.0, -1.0, nan, inf}) {
    EXPECT_FALSE(sine_level_at(limits, frequency)) << frequency;
  }
}

// ---- Sweeps -----------------------------------------------------------------------

TEST(time_sweep, logarithmic_and_linear) {
  struct row {
    const char* name;
    sweep run;
    double octaves;
    double minutes;
    double cycles;
  };
  // A logarithmic sweep f1 2^(t/T) passes (f2 - f1) T / ln 2 cycles, and one in decades has ln 10
  // instead. T is the seconds per octave or decade, so half an octave a minute gives the 120 in
  // its row.
  const double ln2 = std::log(2.0);
  const double ln10 = std::log(10.0);
  // Linear sweeps report octaves too, from the ends alone: 10 to 110 Hz is log2 11 whatever the
  // rate. The two linear rows state one rate in different units and must agree.
  const row rows[] = {
      // One octave at one an minute: 60 s, the integral of 10 * 2^(t / 60 s).
      {"octave", {10, 20, 1, sweep_rate_unit::octaves_per_minute}, 1, 1, 600 / ln2},
      {"two_decades",
       {10, 1000, 1, sweep_rate_unit::decades_per_minute},
       std::log2(100.0),
       2,
       60 * 990 / ln10},
      {"half_an_octave_a_minute",
       {5, 2000, 0.5, sweep_rate_unit::octaves_per_minute},
       std::log2(400.0),
       2 * std::log2(400.0),
       120 * 1995 / ln2},
      // 100 Hz at 1 Hz/s: 100 s at a mean of 60 Hz.
      {"linear_per_second",
       {10, 110, 1, sweep_rate_unit::hz_per_second},
       std::log2(11.0),
       100.0 / 60,
       6000},
      {"linear_per_minute",
       {10, 110, 60, sweep_rate_unit::hz_per_minute},
       std::log2(11.0),
       100.0 / 60,
       6000},
      // Close ends: the octaves from a logarithm that keeps its digits (the
      // double nearest 1000.01 is 0.00999999999999 above 1000).
      {"one_hundredth_of_a_hertz",
       {1000, 1000.01, 1, sweep_rate_unit::octaves_per_minute},
       std::log1p((1000.01 - 1000) / 1000) / ln2,
       std::log1p((1000.01 - 1000) / 1000) / ln2,
       60 * (1000.01 - 1000) / ln2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::optional<sweep_time> time = time_sweep(r.run);
    ASSERT_TRUE(time);
    EXPECT_TRUE(within(time->octaves, r.octaves, 1e-13));
    EXPECT_TRUE(within(time->minutes, r.minutes, 1e-13));
    EXPECT_TRUE(within(time->cycles, r.cycles, 1e-11));
    // Doubling a double is exact, so the figures for up and down can be compared without
    // tolerance.
    EXPECT_EQ(time->up_and_down_minutes, 2 * time->minutes);
    EXPECT_EQ(time->up_and_down_cycles, 2 * time->cycles);
  }
}

TEST(time_sweep, refusals) {
  // A sweep must rise: falling and equal ends are both refused. A start at 0 Hz is refused even
  // for a linear rate, where the time would be finite but the octaves would not. In the last row
  // 1e300 / 1e-300 overflows to infinity, which counts as a failure and is not returned.
  const sweep bad[] = {
      {20, 10, 1, sweep_rate_unit::octaves_per_minute},
      {10, 10, 1, sweep_rate_unit::octaves_per_minute},
      {0, 10, 1, sweep_rate_unit::hz_per_second},
      {-5, 10, 1, sweep_rate_unit::hz_per_second},
      {5, inf, 1, sweep_rate_unit::hz_per_second},
      {nan, 10, 1, sweep_rate_unit::decades_per_minute},
      {5, 10, 0, sweep_rate_unit::octaves_per_minute},
      {5, 10, -1, sweep_rate_unit::hz_per_minute},
      {5, 10, nan, sweep_rate_unit::hz_per_minute},
      {5, 10, inf, sweep_rate_unit::hz_per_second},
      // A time beyond the range of doubles.
      {1, 1e300, 1e-300, sweep_rate_unit::hz_per_second},
  };
  for (const sweep& run : bad) {
    EXPECT_FALSE(time_sweep(run)) << run.from << " to " << run.to << " at " << run.rate;
  }
}

// ---- Time compression ----------------------------------------------------------------

TEST(compress_time, factors_and_decibels) {
  struct row {
    double from_time;
    double to_time;
    double exponent;
    double grms_factor;
  };
  // Only the ratio of the times matters, so any unit will do if both share it. Four to one at
  // exponent 8 gives 4^(1/8) = 1.189 in G rms and its square, 1.414, in PSD; equal times give
  // exactly 1.
  const row rows[] = {
      {4, 1, 8, std::pow(4.0, 1.0 / 8)},   // four hours into one: 4^(1/8)
      {1, 4, 8, std::pow(4.0, -1.0 / 8)},  // longer: lower
      {3600, 3600, 5, 1},
      {7200, 1800, 4, std::sqrt(2.0)},
  };
  for (const row& r : rows) {
    std::optional<time_compression> c = compress_time(r.from_time, r.to_time, r.exponent);
    ASSERT_TRUE(c) << r.from_time;
    EXPECT_TRUE(within(c->grms_factor, r.grms_factor, 1e-15)) << r.from_time;
    EXPECT_TRUE(within(c->psd_factor, r.grms_factor * r.grms_factor, 1e-15)) << r.from_time;
    double db = 20 * std::log10(r.grms_factor);
    // An absolute tolerance, because the row of equal times expects 0 dB and a relative one would
    // allow no error at all there.
    EXPECT_NEAR(c->db, db, 1e-14) << r.from_time;
  }
  // The exponent's meaning depends on whether it applies to stress or to the PSD, so the
  // convention text shown with results must state the N*S^b form.
  EXPECT_NE(std::string(fatigue_exponent_convention).find("N*S^b"), std::string::npos);
}

TEST(compress_time, refusals) {
  // In the last row the exponent 1 / 0.001 raises 1e300 to the 1000th power, which overflows, so
  // arguments that are each finite and positive can still be refused.
  const double bad[][3] = {{0, 1, 8},
                           {1, 0, 8},
                           {-1, 1, 8},
                           {1, -1, 8},
                           {nan, 1, 8},
                           {1, inf, 8},
                           {1, 1, 0},
                           {1, 1, -8},
                           {1, 1, nan},
                           {1, 1, inf},
                           // A factor beyond the range of doubles.
                           {1e300, 1, 0.001}};
  for (const auto& row : bad) {
    EXPECT_FALSE(compress_time(row[0], row[1], row[2])) << row[0] << ' ' << row[1] << ' ' << row[2];
  }
}

// ---- Quantities with units -------------------------------------------------------------

TEST(read_quantity, units_of_each_dimension) {
  struct row {
    const char* text;
    quantity_dimension dimension;
    // The value in the unit the planner works in. That is SI except for acceleration, which is
    // read in G: 20G is 20 and 9.80665m/s^2 is 1.
    double si;
  };
  using d = quantity_dimension;
  // A bare number is taken in the dimension's base unit, so 2 is two metres. Case matters: g is
  // grams and G an acceleration. The literal before 2.5 is split because a hex escape takes in the
  // hex digits that follow it; joined up, the 2 would become part of the last escape.
  const row rows[] = {
      {"25.4mm", d::length, 0.0254},
      {"1in", d::length, 0.0254},
      {"2", d::length, 2},
      {"50kg", d::mass, 50},
      {"110lb", d::mass, 49.8951607},
      {"500g", d::mass, 0.5},
      {"5000N", d::force, 5000},
      {"1125lbf", d::force, 5004.24931716806},
      {"5kN", d::force, 5000},
      {"1.5m/s", d::velocity, 1.5},
      {"60in/s", d::velocity, 1.524},
      {"100mm/s", d::velocity, 0.1},
      {"20G", d::acceleration, 20},
      {"9.80665m/s^2", d::acceleration, 1},
      {"2h", d::time, 7200},
      {"30min", d::time, 1800},
      {"1.5kHz", d::frequency, 1500},
      {"1e-3", d::length, 0.001},
      {".5m", d::length, 0.5},
      {"\xE2\x88\x92"
       "2.5",
       d::length, -2.5},
      {"1E3N", d::force, 1000},
      {"2min", d::time, 120},
  };
  for (const row& r : rows) {
    std::string error;
    std::optional<double> value = read_quantity(r.text, r.dimension, error);
    ASSERT_TRUE(value) << r.text << ": " << error;
    EXPECT_TRUE(within(*value, r.si, 1e-9)) << r.text;
    // A successful reading leaves the error text empty.
    EXPECT_EQ(error, "");
  }
}

TEST(read_quantity, errors_name_the_text_and_the_units_taken) {
  struct row {
    const char* text;
    quantity_dimension dimension;
    const char* phrase;
  };
  using d = quantity_dimension;
  // Three kinds of failure: no finite number at the front, a unit nobody knows, and a known unit
  // of another dimension. The number ends where it stops making sense, so 0x10 is 0 with unit x10,
  // 2em is 2 with unit em, and the space in 5 mm belongs to the unit. A leading space, inf, nan
  // and the overflowing 1e400 count as no number.
  const row rows[] = {
      {"25.4mx", d::length, "unknown unit \"mx\" for a length (m, mm, cm, in or ft)"},
      {"50N", d::mass, "N measures a force (kg, g or lb)"},
      {"1in", d::velocity, "in measures a length"},
      {"5g", d::acceleration, "g measures a mass"},
      {"abc", d::force, "abc is not a force"},
      {"", d::force, " is not a force"},
      {"inf", d::length, "inf is not a length"},
      {"1e400mm", d::length, "is not a length"},
      {" 5mm", d::length, "is not a length"},
      {"5 mm", d::length, "unknown unit \" mm\""},
      {"0x10", d::length, "unknown unit \"x10\""},
      {"2em", d::length, "unknown unit \"em\""},
      {"nan", d::length, "nan is not a length"},
      {".mm", d::length, ".mm is not a length"},
  };
  for (const row& r : rows) {
    std::string error;
    EXPECT_FALSE(read_quantity(r.text, r.dimension, error)) << r.text;
    // Searches for a part of the message, so its wording around the phrase may change without
    // breaking the test. For the empty text the phrase starts with a space, which is where the
    // quoted text would have ended.
    EXPECT_NE(error.find(r.phrase), std::string::npos) << r.text << ": " << error;
  }
}

}  // namespace
