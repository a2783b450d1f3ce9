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

// Input whose crossing the logarithmic form computes: all eight coordinates
// positive and finite, both slopes finite, and the four ratios behind the
// slopes normal doubles. A ratio that overflowed or fell to a subnormal gave
// the parallel test a slope far from the one the logarithms, in their wider
// range, would use; such input keeps the written power form, so that the
// answer is never a mix of the two.
bool is_proper(log_line line1, log_line line2, intersection_result slopes) {
  return positive_finite(line1.first) && positive_finite(line1.second) &&
         positive_finite(line2.first) && positive_finite(line2.second) &&
         std::isfinite(slopes.n1) && std::isfinite(slopes.n2) && normal_ratios(line1) &&
         normal_ratios(line2);
}

// Extended precision for the crossing alone (64-bit significands on x86, with
// GCC, Clang and MinGW): where the slopes nearly cancel, x = ln(fn / f1)
// amplifies their rounding by |x| / (n2 - n1), and double slopes then lose
// several digits of fn. Where long double is double, this is the double form.
// In WebAssembly long double is a software binary128 whose logl and expl are
// the double functions: the crossing prints as with double there (the same
// four digits on 200000 generated pairs), and printf's own long double
// arithmetic already pays for the software format, so one form serves all.
using wide = long double;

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

  if (is_proper(line1, line2, result)) {
    cross_in_logarithms(line1, line2, result);
    return result;
  }

  // Zero, negative or non-finite input, an infinite slope, or a ratio that
  // spilled: the plain power form, whose infinities and NaNs are what such
  // input gives.
  double f1 = line1.first.frequency;
  double a1 = line1.first.amplitude;
  double f3 = line2.first.frequency;
  double a3 = line2.first.amplitude;
  // c1 = a1 / P1 and c2 = a3 / f3^n2; R = c1 / c2; fn = R^(1/d).
  double p1 = std::pow(f1, result.n1);
  double r = (std::pow(f3, result.n2) / p1) * (a1 / a3);
  result.fn = std::pow(r, 1.0 / d);
  result.amplitude = std::pow(result.fn, result.n1) * (a1 / p1);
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

double power_law_area(spectrum_point start, double slope, double end_frequency) {
  if (!positive_finite(start) || !(end_frequency > 0 && end_frequency < HUGE_VAL) ||
      !std::isfinite(slope)) {
    return NAN;
  }
  // Now every logarithm below is finite. With L = ln(f2 / f1) and x = (n + 1) L,
  // the area is a1 f1 (e^x - 1) / (n + 1) = a1 f1 L (e^x - 1) / x. The factor
  // (e^x - 1) / x tends to 1 as x does; expm1 keeps its digits there, where
  // a2 f2 - a1 f1 would cancel, and an error in x barely moves it.
  double l = std::log(end_frequency / start.frequency);
  double x = (slope + 1) * l;
  double growth = x == 0 ? 1 : std::expm1(x) / x;
  return start.amplitude * start.frequency * l * growth;
}

namespace {

// The amplitude at `frequency` of the power law through `point` with `slope`,
// in logarithms, as for the crossing.
double amplitude_at(spectrum_point point, double slope, double frequency) {
  return point.amplitude * std::exp(slope * std::log(frequency / point.frequency));
}

}  // namespace

joined_profile join_lines(log_line line1, log_line line2, intersection_result crossing) {
  joined_profile profile{};
  if (crossing.parallel) {
    profile.status = join_status::parallel;
    return profile;
  }
  spectrum_point at{crossing.fn, crossing.amplitude};
  if (!positive_finite(line1.first) || !positive_finite(line1.second) ||
      !positive_finite(line2.first) || !positive_finite(line2.second) || !positive_finite(at) ||
      !std::isfinite(crossing.n1) || !std::isfinite(crossing.n2)) {
    profile.status = join_status::off_log_axes;
    return profile;
  }
  // Now every value is positive and finite, and the slopes differ.
  double low = std::fmin(std::fmin(line1.first.frequency, line1.second.frequency),
                         std::fmin(line2.first.frequency, line2.second.frequency));
  double high = std::fmax(std::fmax(line1.first.frequency, line1.second.frequency),
                          std::fmax(line2.first.frequency, line2.second.frequency));
  if (!(low < at.frequency && at.frequency < high)) {
    profile.status = join_status::outside_band;
    return profile;
  }
  // Below the crossing the steeper line is the lower one, above it the
  // shallower.
  double below = std::fmax(crossing.n1, crossing.n2);
  double above = std::fmin(crossing.n1, crossing.n2);
  profile.status = join_status::joined;
  profile.breakpoints[0] = {low, amplitude_at(at, below, low)};
  profile.breakpoints[1] = at;
  profile.breakpoints[2] = {high, amplitude_at(at, above, high)};
  profile.slopes[0] = below;
  profile.slopes[1] = above;
  return profile;
}

double overall_grms(joined_profile profile) {
  if (profile.status != join_status::joined) {
    return NAN;
  }
  double area =
      power_law_area(profile.breakpoints[0], profile.slopes[0], profile.breakpoints[1].frequency) +
      power_law_area(profile.breakpoints[1], profile.slopes[1], profile.breakpoints[2].frequency);
  return std::sqrt(area);
}

}  // namespace tolvamere
