// Slopes and crossing of two power laws, a = c * f^n, given by two points each.
#include "line_crossing.h"

#include <cmath>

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
