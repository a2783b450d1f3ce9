// Planning a vibration test: whether a shaker can run a random profile, the
// limits of a sine specification and where they cross, the time and cycles
// of a sweep, and equal-damage time compression. Units are SI throughout
// (kg, N, m/s, m, s, Hz) with accelerations in G (9.80665 m/s^2). Plain
// records and free functions; nothing here writes anything.
#pragma once

#include <optional>
#include <vector>

#include "tolvamere/profile.h"

namespace tolvamere {

// ---- Shaker feasibility of a random test -------------------------------------

// What the shaker is rated for. The force rating is needed; the others are
// checked when given.
struct shaker_ratings {
  double force_rms = 0;                       // N, random force rms
  std::optional<double> velocity_peak;        // m/s
  std::optional<double> stroke_peak_to_peak;  // m
  std::optional<double> acceleration_peak;    // G
};

// A random test on a shaker: the moving mass (armature, fixture and payload,
// kg), its ratings, the multiple of each rms taken as its peak, and, for the
// lowest start within the stroke, a roll-off in dB/octave of the PSD below
// the start down to the profile's first frequency (without one, the profile
// is cut at the start).
struct shaker_test {
  double moving_mass = 0;
  shaker_ratings ratings;
  double sigma = 3;
  std::optional<double> rolloff_db_per_octave;
};

enum class shaker_rating { force, acceleration, velocity, stroke };

// One rating's use: what the test demands of it, the rating, and their ratio.
struct rating_use {
  shaker_rating rating = shaker_rating::force;
  double demand = 0;
  double rated = 0;
  double use = 0;
};

// The lowest frequency from which the profile, started there, fits the
// stroke, and that profile: cut at the start (its first breakpoint the level
// there on the original's power law, the level after a vertical step at a
// step), or with the roll-off below the start down to the original's first
// frequency. Not found when no start below the last frequency fits.
struct lowest_start {
  bool found = false;
  double frequency = 0;                  // Hz
  double grms = 0;                       // G, of the profile started there
  double displacement_peak_to_peak = 0;  // m, of the profile started there
  profile started;
};

enum class shaker_status {
  assessed,
  // The profile is an SRS: only a PSD makes a random test.
  not_psd,
  // A mass, rating, sigma or roll-off that is not positive and finite.
  bad_input,
  // The profile's G rms, velocity or displacement spills the range of doubles.
  no_totals,
};

// What a shaker gives a random test. The demands: force rms = mass G rms g;
// acceleration peak = sigma G rms; velocity peak = sigma velocity rms;
// displacement peak to peak = 2 sigma displacement rms. Each rating given has
// its use (demand / rating) in `uses`, force first, then acceleration,
// velocity and stroke; the largest governs. A PSD scaled by s dB has every
// rms, and so every demand, times 10^(s / 20): scale_db = -20 log10(the
// governing use) makes the profile fit exactly, negative when it does not fit
// (scale_by_db with it gives the profile that fits), positive headroom when
// it does.
struct shaker_assessment {
  shaker_status status = shaker_status::assessed;
  double force_rms = 0;                  // N
  double acceleration_peak = 0;          // G
  double velocity_peak = 0;              // m/s
  double displacement_peak_to_peak = 0;  // m
  std::vector<rating_use> uses;
  shaker_rating governing = shaker_rating::force;
  bool fits = false;
  double scale_db = 0;
  // Only with a stroke rating.
  std::optional<lowest_start> start;
};

// Takes a resolved PSD and the test; returns its demands on the shaker, each
// rating's use, the one that governs, the fitting scale and, with a stroke
// rating, the lowest start within the stroke, solved exactly: the started
// profile's displacement is monotone in the start on each segment, so each
// segment is bisected to adjacent doubles where its ends straddle the stroke.
shaker_assessment assess_shaker(const profile& resolved, const shaker_test& test);

// ---- Sine specifications -------------------------------------------------------

// How a displacement limit is stated: peak to peak (double amplitude, the
// usual "DA") or zero to peak. Nothing guesses which.
enum class displacement_measure { peak_to_peak, zero_to_peak };

struct displacement_limit {
  double value = 0;  // m
  displacement_measure measure = displacement_measure::peak_to_peak;
};

// A sine specification's limits: the acceleration peak (G), and perhaps a
// velocity peak (m/s) and a displacement (m). In acceleration peak, at
// frequency f, the displacement limit is (2 pi f)^2 x / g (x zero to peak),
// the velocity limit 2 pi f v / g and the acceleration limit a: lines of
// slope 2, 1 and 0 on log-log axes. The level at f is the lowest of them.
struct sine_limits {
  double acceleration_peak = 0;
  std::optional<double> velocity_peak;
  std::optional<displacement_limit> displacement;
};

enum class sine_limit { displacement, velocity, acceleration };

// Where two limit lines cross, and whether the level changes from one to
// the other there (false where a third line lies lower).
struct sine_crossover {
  sine_limit lower = sine_limit::displacement;  // the one that governs below
  sine_limit upper = sine_limit::acceleration;  // the one that governs above
  double frequency = 0;                         // Hz
  bool on_level = false;
};

// A band of frequency over which one limit governs: from 0 or a crossover to
// a crossover or infinity.
struct sine_band {
  sine_limit limit = sine_limit::acceleration;
  double from = 0;
  double to = 0;
};

enum class sine_status {
  solved,
  // A limit that is not positive and finite.
  bad_input,
  // A crossing outside the range of doubles.
  out_of_range,
};

// The crossovers of every two limits given (displacement-velocity,
// displacement-acceleration, velocity-acceleration, in that order, those
// given), and the bands, in rising frequency. With all three limits the
// velocity's band is empty when its line never lies lowest (the
// displacement-velocity crossover at or above the velocity-acceleration
// one); velocity_never_governs then says so, and the bands skip it.
struct sine_solution {
  sine_status status = sine_status::solved;
  std::vector<sine_crossover> crossovers;
  std::vector<sine_band> bands;
  bool velocity_never_governs = false;
};

// Takes a sine specification; returns its crossovers, each the crossing of
// two limit lines by intersect_log_lines (through two points on each line),
// and the band each limit governs.
sine_solution solve_sine(const sine_limits& limits);

// The level (acceleration peak, G) of a sine specification at a frequency and
// the limit that gives it (at a crossover, the one below).
struct sine_level {
  double acceleration_peak = 0;
  sine_limit limit = sine_limit::acceleration;
};

// Takes a sine specification and a frequency; returns the lowest of its
// limit lines there, or nothing for bad limits or a frequency that is not
// positive and finite.
std::optional<sine_level> sine_level_at(const sine_limits& limits, double frequency);

// ---- Sweeps -------------------------------------------------------------------

enum class sweep_rate_unit { octaves_per_minute, decades_per_minute, hz_per_second, hz_per_minute };

// A sweep from f1 to f2 (0 < f1 < f2, finite) at a rate (positive, finite):
// logarithmic in octaves or decades a minute, linear in Hz a second or a
// minute.
struct sweep {
  double from = 0;
  double to = 0;
  double rate = 0;
  sweep_rate_unit unit = sweep_rate_unit::octaves_per_minute;
};

// A sweep's octaves, log2(f2 / f1), its time in minutes and its cycles,
// the integral of the frequency over the time: for a logarithmic sweep
// (f2 - f1) T / ln(f2 / f1), for a linear one (f1 + f2) / 2 T, T in seconds.
// The up-and-down values are twice the one-way ones.
struct sweep_time {
  double octaves = 0;
  double minutes = 0;
  double cycles = 0;
  double up_and_down_minutes = 0;
  double up_and_down_cycles = 0;
};

// Takes a sweep; returns its octaves, time and cycles, or nothing when the
// frequencies or the rate are out of order, not positive or not finite.
std::optional<sweep_time> time_sweep(const sweep& run);

// ---- Equal-damage time compression ---------------------------------------------

// The convention of the fatigue exponent b, which every answer names: the
// exponent of the S-N curve N S^b = constant, applied to the rms stress.
inline constexpr char fatigue_exponent_convention[] =
    "b of the S-N curve N*S^b = constant, applied to the rms stress";

// A test shortened (or lengthened) from T1 to T2 for equal fatigue damage:
// the PSD times (T1 / T2)^(2 / b), the G rms times (T1 / T2)^(1 / b), in
// decibels 10 log10 of the PSD's factor.
struct time_compression {
  double psd_factor = 0;
  double grms_factor = 0;
  double db = 0;
};

// Takes both durations (s, or any one unit) and the exponent b, each positive
// and finite; returns the factors, or nothing for other input or a factor
// outside the range of positive normal doubles.
std::optional<time_compression> compress_time(double from_time, double to_time, double exponent);

}  // namespace tolvamere
