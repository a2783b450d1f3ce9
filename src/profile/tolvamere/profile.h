// Breakpoint profiles: a test specification as a table of frequencies and
// levels joined by power laws (straight lines on log-log axes). Reading the
// table, its integrals, levels, scaling, envelopes, band checks and dense
// samples. Plain records and free functions; nothing here writes anything.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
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

// A resolved profile: at least two breakpoints, frequencies increasing,
// every frequency and level positive and finite. Between two neighbours the
// level follows the power law through both. Two neighbours may share a
// frequency, a vertical step from one level to the other; never three, and
// never the first two or the last two.
struct profile {
  profile_kind kind = profile_kind::psd;
  std::vector<spectrum_point> breakpoints;
};

// Takes two neighbouring breakpoints; returns the slope n of the power law
// through them, ln(a2 / a1) / ln(f2 / f1), with each logarithm of a ratio
// taken without rounding the ratio first where the two values are close
// (an infinity for a vertical step).
double segment_slope(spectrum_point from, spectrum_point to);

// ---- Number texts -----------------------------------------------------------

// Takes a double; returns it to four significant digits as people read it,
// the one rule for every text outside the calculator's dialogue: trailing
// zeros dropped, plain from 0.0001 to below 1e6 ("0.0005", "6.064", "12000",
// "999900"), else with an exponent of two digits at least ("1.2e-05",
// "3.4e+07"). Negative zero is "0"; NaN is "nan", infinities "inf", "-inf".
std::string four_digits(double value);

// Takes a double; returns the shortest text that strtod reads back as the same
// double, plain from 1e-6 to below 1e21 ("0.04", "100000") and with an
// exponent beyond ("1e-07", "1.7976931348623157e+308"), as JavaScript writes a
// number. Negative zero is "-0"; NaN and infinities as four_digits writes them.
std::string shortest_text(double value);

// Takes a text; returns the number it holds whole, written as people write
// numbers: a sign (+, - or U+2212) if any, digits with at most one point, an
// exponent if any ("1.5", "-2e3", ".5"), rounded to the nearest double as
// strtod rounds (an infinity beyond the doubles, 0 or a subnormal below them);
// nothing for any other text: blanks, hexadecimal, "inf" and "nan" included,
// and texts longer than a table's line (table_line_limit).
std::optional<double> read_number(std::string_view text);

// Takes a text; returns the length of its longest start that read_number
// reads (0 when it starts with no number): "25.4mm" gives 4, "1e3N" 3, "2em" 1.
std::size_t number_length(std::string_view text);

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
  // resolved.kind is the kind read: the caller's, or the header's.
  profile resolved;
  // Whether a header row named the kind.
  bool kind_from_header = false;
  std::vector<table_row> rows;
  std::vector<table_message> warnings;
  table_message error;
};

// The longest line and the most lines a table may have.
inline constexpr std::size_t table_line_limit = 4096;
inline constexpr std::size_t table_row_limit = 10'000'000;

// How a caller reads a table: the kind of its levels, when the caller states
// one, and the words that stated it, which a message quotes when the table's
// header names the other kind ("--kind psd", "Levels").
struct table_options {
  std::optional<profile_kind> kind;
  std::string stated_by = "the kind given";
  // Runs job(0) .. job(count - 1), perhaps at once on several threads, and
  // returns when all are done; each job touches only what its index names.
  // With one, the plain rows of a long table ("20,0.01") are read on several
  // jobs; the reading is the same, row for row and message for message.
  // Empty: one line after another.
  std::function<void(std::size_t count, const std::function<void(std::size_t)>& job)> jobs;
};

// Takes the text of a profile table and how to read it; returns the resolved
// profile or the first error with its line. One breakpoint per row:
// frequency, level and an optional slope in dB/octave of the segment ending
// at the row ("+3", "-6 dB/oct", "0"), separated by commas, tabs or blanks,
// or by semicolons, and then a comma is a decimal mark; any field may be
// empty and is then worked out from the neighbours. '#' starts a comment;
// blank lines, a UTF-8 byte-order mark and CR LF line ends are taken. A line
// none of whose fields reads as a number is a header, once, before the first
// row; it names the kind when it says SRS or G, or PSD or G^2/Hz, and that
// kind must agree with the caller's. Two rows at one frequency are a vertical
// step. Rows at 0 Hz before the first positive frequency (a measured
// spectrum's first bin) are left out with a warning. A stated slope more than
// 0.1 dB away from the levels it joins gives a warning; the levels are kept.
// Bytes that are not printable text are escaped in every message. Never reads
// past the text and never fails otherwise.
table_reading read_profile_table(std::string_view text, const table_options& options);

// As above, for a caller that states the kind.
table_reading read_profile_table(std::string_view text, profile_kind kind);

// A source of a table's text in pieces, for tables too big to hold whole:
// `read` fills `buffer` with up to `size` bytes and returns how many, 0 at
// the end (or on a failure, which the source keeps to itself).
struct text_source {
  std::size_t (*read)(void* context, char* buffer, std::size_t size) = nullptr;
  void* context = nullptr;
  // The text's size in bytes when the source knows it (a file's), else 0:
  // room for its rows is then made once, not grown.
  std::size_t size = 0;
};

// As read_profile_table, reading the text from `source` a piece at a time.
table_reading read_profile_table(text_source source, const table_options& options);

// A C stream read a piece at a time (stream_text below): the errno of a read
// that failed stays in `error` until the reading ends; 0 while none has.
struct stream_reading {
  std::FILE* stream = nullptr;
  int error = 0;
};

// Takes a stream_reading (kept alive while the source is read) and the
// text's size when known (else 0); returns a text_source that reads it.
text_source stream_text(stream_reading& reading, std::size_t size = 0);

// ---- A table's cells ---------------------------------------------------------

// One row of a table as typed: the line it is on and its fields' texts
// (frequency, level, slope), trimmed, empty where absent. In a table whose
// fields are separated by semicolons the decimal commas are already points.
struct table_cells {
  std::size_t line = 0;
  std::string field[3];
};

// What split_profile_table gives: when ok, the rows (blank lines, comments
// and the header left out), the kind the header named, if any, and the kind
// read (the caller's, else the header's, else a PSD); otherwise the first
// error with its line.
struct table_split {
  bool ok = false;
  std::vector<table_cells> rows;
  std::optional<profile_kind> header_kind;
  profile_kind kind = profile_kind::psd;
  table_message error;
};

// Takes a table's text and how to read it; returns its rows' fields as
// read_profile_table splits them, with the same errors of splitting (a line
// too long, more than three fields, a kind that disagrees, a line that is
// neither a header nor a row), without resolving the rows: for a page that
// fills its cells from a pasted block or a file.
table_split split_profile_table(std::string_view text, const table_options& options);

// Takes rows of fields (as split_profile_table gives them, or as typed into a
// page's cells, a field a cell) and how to read them; returns what
// read_profile_table returns for a table of those rows on those lines. Each
// field is read on its own: a comma in it is named as a comma.
table_reading read_profile_cells(const std::vector<table_cells>& rows,
                                 const table_options& options);

// ---- Summary ----------------------------------------------------------------

// Standard gravity in m/s^2: a level in G^2/Hz is (9.80665 m/s^2)^2 per Hz.
inline constexpr double standard_gravity = 9.80665;

struct segment_summary {
  double from = 0;  // Hz
  double to = 0;    // Hz
  double slope = 0;
  double db_per_octave = 0;
  // A vertical step (from == to): slope and db_per_octave are infinities of
  // the step's sign, and its mean square 0.
  bool step = false;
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
// power law of its segment (the breakpoint's own level at a breakpoint, the
// higher side's at a vertical step), or nothing outside the band or for a
// frequency that is not a number.
std::optional<double> level_at(const profile& resolved, double frequency);

// Takes a resolved profile and `count` frequencies; writes level_at's level
// at each into `levels` (the same doubles; NaN where level_at gives nothing),
// with each segment's logarithms taken once rather than once a frequency
// when there are at least as many frequencies as segments. Reads and writes
// nothing else; `levels` may not overlap `frequencies`.
void levels_at(const profile& resolved, const double* frequencies, double* levels,
               std::size_t count);

// The two levels of a vertical step: approached from below its frequency and
// from above.
struct step_levels {
  double before = 0;
  double after = 0;
};

// Takes a resolved profile and a frequency; returns both sides when the
// profile steps there, nothing otherwise.
std::optional<step_levels> step_at(const profile& resolved, double frequency);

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
  // At gap_from (= gap_to) one input's band ends where another's begins,
  // with levels more than envelope_join_db apart (step_db): which way the
  // envelope goes there is the user's call, not the program's.
  step,
};

// Bands that meet at one frequency with levels this close (in dB) join there,
// at the envelope's side of the two levels.
inline constexpr double envelope_join_db = 0.01;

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
  // For a step, the input whose band begins or ends there, and the size of
  // the step in dB (positive).
  std::size_t step_input = 0;
  double step_db = 0;
};

// Takes resolved profiles of one kind and a side; returns the maximum (or
// minimum) of their levels over the union of their bands, as a profile whose
// breakpoints are the inputs' own and the exact crossings of their segments.
// Where an input steps, or its band begins or ends inside another's, the
// envelope steps with it. Breakpoints on a straight run are dropped, and
// inputs that touch or share a segment give no zero-length segment.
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
// breakpoint's frequency plus whole steps, and every breakpoint of the
// profile, in rising frequency (a step below an ulp gives fewer samples), so
// that the samples are the same profile; or nothing when the step is not
// positive and finite or more than sample_limit samples would be needed.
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
