// Straight lines on log-log axes (power laws) and where two of them cross.
// Pure arithmetic on IEEE doubles: no input, no output, no state.
#pragma once

namespace tolvamere {

// One coordinate of a spectrum: frequency in Hz, amplitude in G or G^2/Hz.
struct spectrum_point {
  double frequency;
  double amplitude;
};

// A line on log-log axes through two coordinates, in the order they were typed.
struct log_line {
  spectrum_point first;
  spectrum_point second;
};

// What intersect_log_lines finds. fn and amplitude are 0 when parallel.
struct intersection_result {
  double n1;
  double n2;
  bool parallel;
  double fn;
  double amplitude;
};

// Slopes closer than this count as the same slope.
inline constexpr double slope_tolerance = 0.0001;

// Takes a line; returns ln(a2/a1) / ln(f2/f1), the exponent of its power law.
// Never fails: zero, negative or repeated coordinates give infinities or NaN.
double log_slope(log_line line);

// Takes two lines; returns both slopes and, unless the slopes are within
// slope_tolerance of each other or their difference is NaN, the frequency and
// amplitude where the lines cross (the amplitude taken on line1). Never fails,
// never writes anything; infinities and NaNs in the input flow through.
intersection_result intersect_log_lines(log_line line1, log_line line2);

// What an amplitude measures, for its decibels: an SRS amplitude (G) is an
// amplitude, 20 log10 of a ratio; a PSD (G^2/Hz) is a power, 10 log10.
enum class quantity { amplitude, power };

// Takes a slope n and what the amplitudes measure; returns the change over one
// octave in decibels: 20 log10(2) n (about 6.0206 n) for amplitudes,
// 10 log10(2) n (about 3.0103 n) for powers. Infinities and NaN flow through.
double decibels_per_octave(double slope, quantity measured);

// Takes a line; returns c in a = c * f^n, the power law through both of its
// points, with n = log_slope(line). Computed as e^(ln a1 - n ln f1), so that c
// overflows or underflows only when c itself is out of range. NaN for a line
// that cannot sit on log-log axes: a coordinate that is not positive and
// finite, or two equal frequencies.
double power_law_coefficient(log_line line);

}  // namespace tolvamere
