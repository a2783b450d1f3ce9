// Breakpoint profiles: a test specification as a table of frequencies and
// levels joined by power laws (straight lines on log-log axes). Reading the
// table, its integrals, levels, scaling, envelopes, band checks and dense
// samples. Plain records and free functions; nothing here writes anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tolvamere/line_crossing.h"

namespace tolvamere {

// What the levels are: an acceleration PSD (G^2/Hz, a power) or an SRS (G, an
// amplitude). It decides the decibels of a slope and whether there is a G rms.
enum class profile_kind { psd, srs };

// Takes a kind; returns what its levels measure: power for a PSD, amplitude
// for an SRS.
quantity measured_quantity(profile_kind kind);

// A resolved profile: at least two breakpoints, frequencies strictly
// increasing, every frequency and level positive and finite. Between two
// neighbours the level follows the power law through both.
struct profile {
  profile_kind kind = profile_kind::psd;
  std::vector<spectrum_point> breakpoints;
};

// Takes two neighbouring breakpoints; returns the slope n of the power law
// through them, ln(a2 / a1) / ln(f2 / f1), with each logarithm of a ratio
// taken without rounding the ratio first where the two values are close.
double segment_slope(spectrum_point from, spectrum_point to);

// ---- Reading a profile table ----------------------------------------------

// One row of the table as the reader resolved it, beside its breakpoint: the
// line it came from, which of its values were typed (the others were worked
// out from the neighbours and slopes), and the slope typed for the segment
// that ends at it (NaN when none was typed).
struct table_row {
  std::size_t line = 0;
  bool frequency_typed = false;
  bool level_typed = false;
  double typed_db_per_octave = 0;
};

// A message about one line of the text, numbered from 1.
struct table_message {
  std::size_t line = 0;
  std::string text;
};

// What read_profile_table gives: when ok, the profile, one row per breakpoint
// and any warnings; otherwise the first error, and an empty profile and rows.
struct table_reading {
  bool ok = false;
  profile resolved;
  std::vector<table_row> rows;
  std::vector<table_message> warnings;
  table_message error;
};

// The longest line and the most lines a table may have.
inline constexpr std::size_t table_line_limit = 4096;
inline constexpr std::size_t table_row_limit = 10'000'000;

// Takes the text of a profile table and the kind of its levels; returns the
// resolved profile or the first error with its line. One breakpoint per row:
// frequency, level and an optional slope in dB/octave of the segment ending
// at the row, separated by commas, tabs or blanks; any field may be empty and
// is then worked out from the neighbours. '#' starts a comment; blank lines, a
// UTF-8 byte-order mark, CR LF line ends and one header row are taken. A
// stated slope more than 0.1 dB away from the levels it joins gives a warning;
// the levels are kept. Never reads past the text and never fails otherwise.
table_reading read_profile_table(std::string_view text, profile_kind kind);

// ---- Summary ----------------------------------------------------------------

// Standard gravity in m/s^2: a level in G^2/Hz is (9.80665 m/s^2)^2 per Hz.
inline constexpr double standard_gravity = 9.80665;

struct segment_summary {
  double from = 0;  // Hz
  double to = 0;    // Hz
  double slope = 0;
  double db_per_octave = 0;
  // A PSD's mean square over the segment (G^2) and its share of the total;
  // NaN for an SRS.
  double mean_square = 0;
  double share = 0;
};

// Everything below is NaN for an SRS, which has no integral, and each is NaN
// for a PSD whose own integral spills the range of doubles (velocity and
// displacement divide by f^2 and f^4, and can spill alone).
struct profile_summary {
  std::vector<segment_summary> segments;
  double grms = 0;                       // G
  double velocity_rms = 0;               // m/s
  double displacement_rms = 0;           // m
  double displacement_peak_to_peak = 0;  // m, 2 sigma_multiple displacement_rms
};

// Takes a resolved profile and the multiple of the displacement rms that its
// peak is taken as (3 unless the caller says otherwise); returns each
// segment's slope, dB/octave and mean square, and for a PSD the overall G rms
// and the rms velocity and displacement, the square roots of the integrals of
// the level, of g^2 level / (2 pi f)^2 and of g^2 level / (2 pi f)^4. Each
// segment's integral keeps its digits where the textbook quotient
// (a2 f2 - a1 f1) / (n + 1) breaks down: at n = -1, 1 and 3, near them, on
// segments a few ulps wide and on steps of 1000 dB/octave.
profile_summary summarize(const profile& resolved, double sigma_multiple = 3);

// ---- Levels, scaling --------------------------------------------------------

// Takes a resolved profile and a frequency; returns the level there on the
// power law of its segment (the breakpoint's own level at a breakpoint), or
// nothing outside the band or for a frequency that is not a number.
std::optional<double> level_at(const profile& resolved, double frequency);

// Takes a resolved profile and decibels; returns it with every level times
// 10^(db / 10) for a PSD or 10^(db / 20) for an SRS, or nothing when a level
// leaves the range of positive normal doubles or db is not finite.
std::optional<profile> scale_by_db(profile resolved, double db);

// Takes a resolved PSD and a target G rms; returns it scaled so that its G rms
// is the target, or nothing for an SRS, a target that is not positive and
// finite, or a level that would leave the range of positive normal doubles.
std::optional<profile> scale_to_grms(profile resolved, double target_grms);

// ---- Envelope ---------------------------------------------------------------

enum class envelope_side { maximum, minimum };

enum class envelope_status {
  enveloped,
  no_profiles,
  // An input with fewer than two breakpoints.
  unresolved,
  mixed_kinds,
  // The bands leave a gap between gap_from and gap_to where no input has a level.
  gap,
  // At gap_from (= gap_to) an input's band begins or ends away from the
  // others' levels: the envelope would need a vertical step there, which no
  // profile can hold.
  step,
};

struct envelope_result {
  envelope_status status = envelope_status::no_profiles;
  profile enveloped;
  // For each segment of enveloped, the index of the input that governs it.
  std::vector<std::size_t> governing;
  // For each breakpoint of enveloped, whether it is a crossing of two inputs
  // rather than a breakpoint of one of them.
  std::vector<bool> crossing;
  double gap_from = 0;
  double gap_to = 0;
  // For a step, the input whose band begins or ends there.
  std::size_t step_input = 0;
};

// Takes resolved profiles of one kind and a side; returns the maximum (or
// minimum) of their levels over the union of their bands, as a profile whose
// breakpoints are the inputs' own and the exact crossings of their segments.
// Breakpoints on a straight run are dropped, and inputs that touch or share a
// segment give no zero-length segment.
envelope_result envelope(const std::vector<profile>& inputs, envelope_side side);

// ---- Band check -------------------------------------------------------------

enum class band_side { above, below };

// A frequency range where the checked profile leaves the band.
struct band_exit {
  double from = 0;
  double to = 0;
  band_side side = band_side::above;
};

enum class band_status {
  checked,
  // A profile with fewer than two breakpoints.
  unresolved,
  mixed_kinds,
  // The bands share no range of frequency.
  no_overlap,
  // A tolerance that is negative or not finite.
  bad_tolerance,
};

struct band_check {
  band_status status = band_status::checked;
  // The range both profiles cover, where the check was made.
  double from = 0;
  double to = 0;
  std::vector<band_exit> exits;
};

// Takes a reference, a profile to check and two tolerances in decibels (not
// negative, finite); returns the ranges of frequency, within both bands,
// where the profile lies above the reference plus above_db or below it minus
// below_db, in increasing frequency, with the exact crossing frequencies as
// their ends. A profile that only touches a tolerance line does not leave.
band_check check_band(const profile& reference, const profile& checked, double above_db,
                      double below_db);

// ---- Dense samples ----------------------------------------------------------

// The most samples either sampler gives.
inline constexpr std::size_t sample_limit = 10'000'000;

// Takes a resolved profile and a step in Hz; returns its levels at the first
// breakpoint's frequency plus whole steps, and at the last breakpoint, in
// strictly rising frequency (a step below an ulp gives fewer samples), or
// nothing when the step is not positive and finite or more than sample_limit
// samples would be needed.
std::optional<std::vector<spectrum_point>> sample_by_step(const profile& resolved, double step);

// As sample_by_step, at per_octave points per octave from the first
// breakpoint: f1 2^(k / per_octave).
std::optional<std::vector<spectrum_point>> sample_per_octave(const profile& resolved,
                                                             double per_octave);

// ---- Two typed lines as a profile -------------------------------------------

// Why two lines make no profile, or that they do.
enum class join_status {
  joined,
  parallel,
  // A coordinate that is not positive and finite, or a crossing that
  // overflows or underflows.
  off_log_axes,
  // The crossing is not strictly between the two ends.
  outside_band,
  // Both lines' typed frequencies have the same geometric mean: which line
  // comes first is ambiguous.
  ambiguous_order,
};

// Two crossing lines joined as a test specification: the line whose typed
// frequencies lie lower (by their geometric mean) runs from its own lowest
// typed point to the crossing, the other from the crossing to its own highest
// typed point.
struct joined_profile {
  join_status status = join_status::parallel;
  intersection_result crossing{};
  // Three breakpoints when joined, none otherwise.
  profile joined;
};

// Takes two typed lines and the kind of their amplitudes; returns their
// crossing and, when it lies strictly between the two ends, the joined
// two-segment profile, or the status that says why there is none.
joined_profile join_lines(log_line line1, log_line line2, profile_kind kind = profile_kind::psd);

}  // namespace tolvamere
