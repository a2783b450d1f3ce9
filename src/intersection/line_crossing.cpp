// Slopes and crossing of two power laws, a = c * f^n, given by two points each.
// The crossing is computed in logarithms: the powers of a steep line's
// frequencies overflow long before the crossing leaves the range of doubles.
#include "tolvamere/line_crossing.h"

#include <cmath>

namespace tolvamere {
namespace {

bool positive_finite(spectrum_point point) {
  return point.frequency > 0 && point.frequency < HUGE_VAL && point.amplitude > 0 &&
         point.amplitude < HUGE_VAL;
}

// A ratio behind a slope that the double arithmetic formed without spilling:
// positive, finite and not subnormal.
bool normal_ratio(double ratio) { return ratio > 0 && std::isnormal(ratio); }

bool normal_ratios(log_line line) {
  return normal_ratio(line.second.amplitude / line.first.amplitude) &&
         normal_ratio(line.second.frequency / line.first.frequency);
}

// Whether the logarithmic form can take this input: all eight coordinates
// positive and finite, both slopes finite, and the four ratios behind the
// slopes normal doubles. A ratio that overflowed or fell to a subnormal gave
// the parallel test a slope far from the one the logarithms, in their wider
// range, would use; such input keeps the written power form, so that the
// answer is never a mix of the two.
bool logarithms_can_take(log_line line1, log_line line2, intersection_result slopes) {
  return positive_finite(line1.first) && positive_finite(line1.second) &&
         positive_finite(line2.first) && positive_finite(line2.second) &&
         std::isfinite(slopes.n1) && std::isfinite(slopes.n2) && normal_ratios(line1) &&
         normal_ratios(line2);
}

// The crossing as written, from the slopes the parallel test saw and the
// lines' first points: c1 = a1 / P1 and c2 = a3 / f3^n2; R = c1 / c2;
// fn = R^(1/d). Its infinities and NaNs are what input outside the
// logarithms' reach gives.
void cross_in_powers(log_line line1, log_line line2, double d, intersection_result& result) {
  double f1 = line1.first.frequency;
  double a1 = line1.first.amplitude;
  double f3 = line2.first.frequency;
  double a3 = line2.first.amplitude;
  double p1 = std::pow(f1, result.n1);
  double r = (std::pow(f3, result.n2) / p1) * (a1 / a3);
  result.fn = std::pow(r, 1.0 / d);
  result.amplitude = std::pow(result.fn, result.n1) * (a1 / p1);
}

// Extended precision for the crossing alone (64-bit significands on x86, with
// GCC, Clang and MinGW): where the slopes nearly cancel, x = ln(fn / f1)
// amplifies their rounding by |x| / (n2 - n1), and double slopes then lose
// several digits of fn. Where long double is double, this is the double form.
// In WebAssembly long double is a software binary128 whose logl and expl are
// the double functions, so it gains nothing there (the crossing prints the
// same four digits with double on 200000 generated pairs) and its software
// arithmetic would be a twentieth of the page's wasm: double it is.
#if defined(__wasm__)
using wide = double;
#else
using wide = long double;
#endif

// ln(p / q) for positive finite p and q; the ratio comes first, as for the
// slopes, and cannot spill in the wider exponent range.
wide log_ratio(double p, double q) { return std::log(wide{p} / wide{q}); }

wide wide_slope(log_line line) {
  return log_ratio(line.second.amplitude, line.first.amplitude) /
         log_ratio(line.second.frequency, line.first.frequency);
}

// The crossing measured from line 1's first point in logarithms:
// x = ln(fn / f1) = (ln(a1 / a3) + n2 ln(f3 / f1)) / (n2 - n1). Powers of a
// steep line's frequencies overflow long before the crossing leaves the range
// of doubles; x stays small, and e^x cannot overflow before fn does.
void cross_in_logarithms(log_line line1, log_line line2, intersection_result& result) {
  double f1 = line1.first.frequency;
  double a1 = line1.first.amplitude;
  wide n1 = wide_slope(line1);
  wide n2 = wide_slope(line2);
  wide x = (log_ratio(a1, line2.first.amplitude) + n2 * log_ratio(line2.first.frequency, f1)) /
           (n2 - n1);
  result.fn = static_cast<double>(wide{f1} * std::exp(x));
  result.amplitude = static_cast<double>(wide{a1} * std::exp(n1 * x));
}

}  // namespace

double log_slope(log_line line) {
  // The ratios come before the logarithms, so a line only needs positive
  // ratios: two negative amplitudes still give a finite slope.
  double amplitude_ratio = line.second.amplitude / line.first.amplitude;
  double frequency_ratio = line.second.frequency / line.first.frequency;
  return std::log(amplitude_ratio) / std::log(frequency_ratio);
}

intersection_result intersect_log_lines(log_line line1, log_line line2) {
  intersection_result result{};
  result.n1 = log_slope(line1);
  result.n2 = log_slope(line2);

  double d = result.n2 - result.n1;
  // Written as a negated >= so that a NaN difference (an undefined slope, or
  // two equal infinite slopes) counts as parallel rather than crossing.
  if (!(std::fabs(d) >= slope_tolerance)) {
    result.parallel = true;
    return result;
  }
  // Now d is a number, possibly infinite, at least slope_tolerance from 0.

  if (!logarithms_can_take(line1, line2, result)) {
    // Zero, negative or non-finite input, an infinite slope, or a ratio that
    // spilled.
    cross_in_powers(line1, line2, d, result);
    return result;
  }
  // Now every coordinate is positive and finite, both slopes are finite and
  // every ratio behind them is a normal double.

  cross_in_logarithms(line1, line2, result);
  return result;
}

// 10 log10(2) and 20 log10(2): the decibels of one octave's ratio.
constexpr double power_octave_db = 3.0102999566398120;
constexpr double amplitude_octave_db = 6.0205999132796240;

double decibels_per_octave(double slope, quantity measured) {
  return slope * (measured == quantity::power ? power_octave_db : amplitude_octave_db);
}

double power_law_coefficient(log_line line) {
  double n = log_slope(line);
  if (!positive_finite(line.first) || !positive_finite(line.second) || !std::isfinite(n)) {
    return NAN;
  }
  // Now ln a1 and ln f1 are finite, and so is n.
  return std::exp(std::log(line.first.amplitude) - n * std::log(line.first.frequency));
}

}  // namespace tolvamere
