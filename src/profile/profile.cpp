// Breakpoint profiles: slopes, integrals, levels, scaling, samples, envelopes
// and band checks. Every power law is handled in logarithms of ratios, so
// that neighbouring breakpoints a few ulps apart keep their digits and steep
// steps do not overflow powers of frequencies.
#include "tolvamere/profile.h"

#include <algorithm>
#include <cmath>

#include "profile_internal.h"

namespace tolvamere {

quantity measured_quantity(profile_kind kind) {
  return kind == profile_kind::psd ? quantity::power : quantity::amplitude;
}

double log_ratio(double p, double q) {
  // Within a factor of two p - q is exact (Sterbenz), and log1p of the
  // relative difference keeps the digits that rounding p / q to a double
  // near 1 would lose.
  if (q / 2 <= p && p <= 2 * q) {
    return std::log1p((p - q) / q);
  }
  double ratio = p / q;
  if (std::isnormal(ratio)) {
    return std::log(ratio);
  }
  // The ratio spilled the range of doubles; the logarithms do not.
  return std::log(p) - std::log(q);
}

double segment_slope(spectrum_point from, spectrum_point to) {
  return log_ratio(to.amplitude, from.amplitude) / log_ratio(to.frequency, from.frequency);
}

double decibels_per_unit_slope(profile_kind kind) {
  return decibels_per_octave(1, measured_quantity(kind));
}

double level_on(spectrum_point from, spectrum_point to, double frequency) {
  if (frequency == from.frequency) {
    return from.amplitude;
  }
  if (frequency == to.frequency) {
    return to.amplitude;
  }
  // t is where the frequency lies between the ends, in logarithms; the level
  // lies as far between theirs.
  double t = log_ratio(frequency, from.frequency) / log_ratio(to.frequency, from.frequency);
  return from.amplitude * std::exp(t * log_ratio(to.amplitude, from.amplitude));
}

namespace {

bool positive_normal(double value) { return value > 0 && std::isnormal(value) && value < HUGE_VAL; }

// Neumaier's compensated sum: the totals of long profiles keep their last
// digits, whatever the order of the segments' sizes.
struct compensated_sum {
  double sum = 0;
  double compensation = 0;
};

void add(compensated_sum& total, double value) {
  double t = total.sum + value;
  if (std::fabs(total.sum) >= std::fabs(value)) {
    total.compensation += (total.sum - t) + value;
  } else {
    total.compensation += (value - t) + total.sum;
  }
  total.sum = t;
}

double value(compensated_sum total) { return total.sum + total.compensation; }

// The integral of a(f) f^-m from f1 to f2, a being the power law through
// both ends, given L = ln(f2 / f1) and la = ln(a2 / a1): with
// x = la + (1 - m) L it is a1 f1^(1-m) L (e^x - 1) / x. The textbook
// quotient divides by n + 1 - m, which is 0 at n = m - 1; (e^x - 1) / x
// tends to 1 there, and expm1 keeps its digits. For x > 0 the same integral
// is written from the upper end, a2 f2^(1-m) L (1 - e^-x) / x, so that a
// steep rise never overflows e^x before the area does. power_m is f^(1-m)
// at both ends.
double segment_integral(spectrum_point from, spectrum_point to, double l, double la, int m,
                        double power_from, double power_to) {
  double x = la + (1 - m) * l;
  if (x == 0) {
    return from.amplitude * power_from * l;
  }
  if (x < 0) {
    return from.amplitude * power_from * l * (std::expm1(x) / x);
  }
  return to.amplitude * power_to * l * (-std::expm1(-x) / x);
}

constexpr double two_pi = 6.283185307179586476925286766559;

}  // namespace

profile_summary summarize(const profile& resolved, double sigma_multiple) {
  profile_summary summary;
  const std::vector<spectrum_point>& points = resolved.breakpoints;
  bool psd = resolved.kind == profile_kind::psd;
  compensated_sum acceleration;
  compensated_sum velocity;
  compensated_sum displacement;
  for (std::size_t i = 1; i < points.size(); ++i) {
    segment_summary segment;
    segment.from = points[i - 1].frequency;
    segment.to = points[i].frequency;
    spectrum_point from = points[i - 1];
    spectrum_point to = points[i];
    segment.mean_square = NAN;
    segment.share = NAN;
    if (segment.from == segment.to) {
      // A vertical step: no width, so no area.
      segment.step = true;
      segment.slope = segment.db_per_octave = to.amplitude < from.amplitude ? -HUGE_VAL : HUGE_VAL;
      if (psd) {
        segment.mean_square = 0;
      }
      summary.segments.push_back(segment);
      continue;
    }
    double l = log_ratio(to.frequency, from.frequency);
    double la = log_ratio(to.amplitude, from.amplitude);
    segment.slope = la / l;
    segment.db_per_octave = segment.slope * decibels_per_unit_slope(resolved.kind);
    if (psd) {
      // The level, and the level over f^2 and f^4, for velocity and
      // displacement.
      double inverse_from = 1 / from.frequency;
      double inverse_to = 1 / to.frequency;
      double cube_from = inverse_from * inverse_from * inverse_from;
      double cube_to = inverse_to * inverse_to * inverse_to;
      segment.mean_square = segment_integral(from, to, l, la, 0, from.frequency, to.frequency);
      add(acceleration, segment.mean_square);
      add(velocity, segment_integral(from, to, l, la, 2, inverse_from, inverse_to));
      add(displacement, segment_integral(from, to, l, la, 4, cube_from, cube_to));
    }
    summary.segments.push_back(segment);
  }
  double total = value(acceleration);
  summary.grms = summary.velocity_rms = summary.displacement_rms = NAN;
  summary.displacement_peak_to_peak = NAN;
  if (!psd || points.size() < 2 || !(total < HUGE_VAL)) {
    return summary;
  }
  // Now the mean square is finite. Velocity and displacement divide by f^2
  // and f^4, which can spill where the level's integral does not: each is
  // given only where its own integral is finite.
  for (segment_summary& segment : summary.segments) {
    segment.share = segment.mean_square / total;
  }
  summary.grms = std::sqrt(total);
  if (value(velocity) < HUGE_VAL) {
    summary.velocity_rms = standard_gravity / two_pi * std::sqrt(value(velocity));
  }
  if (value(displacement) < HUGE_VAL) {
    summary.displacement_rms =
        standard_gravity / (two_pi * two_pi) * std::sqrt(value(displacement));
    summary.displacement_peak_to_peak = 2 * sigma_multiple * summary.displacement_rms;
  }
  return summary;
}

std::size_t segment_index(const std::vector<spectrum_point>& points, double frequency) {
  // The first breakpoint above the frequency ends its segment; the last
  // breakpoint belongs to the last segment.
  auto above =
      std::upper_bound(points.begin(), points.end(), frequency,
                       [](double f, const spectrum_point& point) { return f < point.frequency; });
  auto end = static_cast<std::size_t>(above - points.begin());
  return std::clamp<std::size_t>(end, 1, points.size() - 1) - 1;
}

std::optional<step_levels> step_at(const profile& resolved, double frequency) {
  const std::vector<spectrum_point>& points = resolved.breakpoints;
  auto at =
      std::lower_bound(points.begin(), points.end(), frequency,
                       [](const spectrum_point& point, double f) { return point.frequency < f; });
  if (at == points.end() || at + 1 == points.end() || at->frequency != frequency ||
      (at + 1)->frequency != frequency) {
    return std::nullopt;
  }
  return step_levels{at->amplitude, (at + 1)->amplitude};
}

std::optional<double> level_at(const profile& resolved, double frequency) {
  const std::vector<spectrum_point>& points = resolved.breakpoints;
  if (points.size() < 2 || !(points.front().frequency <= frequency) ||
      !(frequency <= points.back().frequency)) {
    return std::nullopt;
  }
  // Now the frequency is a number inside the band.
  if (std::optional<step_levels> step = step_at(resolved, frequency)) {
    return std::fmax(step->before, step->after);
  }
  std::size_t i = segment_index(points, frequency);
  return level_on(points[i], points[i + 1], frequency);
}

void levels_at(const profile& resolved, const double* frequencies, double* levels,
               std::size_t count) {
  const std::vector<spectrum_point>& points = resolved.breakpoints;
  if (points.size() < 2 || count < points.size() - 1) {
    for (std::size_t i = 0; i < count; ++i) {
      levels[i] = level_at(resolved, frequencies[i]).value_or(NAN);
    }
    return;
  }
  // Each segment's logarithms of its frequency ratio and of its level ratio,
  // as level_on takes them.
  std::vector<double> logs(2 * (points.size() - 1));
  for (std::size_t s = 0; s + 1 < points.size(); ++s) {
    logs[2 * s] = log_ratio(points[s + 1].frequency, points[s].frequency);
    logs[2 * s + 1] = log_ratio(points[s + 1].amplitude, points[s].amplitude);
  }
  for (std::size_t i = 0; i < count; ++i) {
    double frequency = frequencies[i];
    if (!(points.front().frequency <= frequency) || !(frequency <= points.back().frequency)) {
      levels[i] = NAN;
      continue;
    }
    // Now the frequency is a number inside the band; the breakpoints at or
    // below it end at `end`.
    auto above =
        std::upper_bound(points.begin(), points.end(), frequency,
                         [](double f, const spectrum_point& point) { return f < point.frequency; });
    auto end = static_cast<std::size_t>(above - points.begin());
    const spectrum_point& from = points[end - 1];
    if (from.frequency == frequency) {
      // A breakpoint's own level, or the higher side of a step there.
      bool step = end >= 2 && points[end - 2].frequency == frequency;
      levels[i] = step ? std::fmax(points[end - 2].amplitude, from.amplitude) : from.amplitude;
      continue;
    }
    double t = log_ratio(frequency, from.frequency) / logs[2 * (end - 1)];
    levels[i] = from.amplitude * std::exp(t * logs[2 * (end - 1) + 1]);
  }
}

namespace {

std::optional<profile> scale_levels(profile resolved, double factor) {
  if (!positive_normal(factor)) {
    return std::nullopt;
  }
  for (spectrum_point& point : resolved.breakpoints) {
    point.amplitude *= factor;
    if (!positive_normal(point.amplitude)) {
      return std::nullopt;
    }
  }
  return resolved;
}

}  // namespace

std::optional<profile> scale_by_db(profile resolved, double db) {
  if (!std::isfinite(db)) {
    return std::nullopt;
  }
  double per_decade = resolved.kind == profile_kind::psd ? 10 : 20;
  return scale_levels(std::move(resolved), std::pow(10.0, db / per_decade));
}

std::optional<profile> scale_to_grms(profile resolved, double target_grms) {
  if (resolved.kind != profile_kind::psd || !positive_normal(target_grms)) {
    return std::nullopt;
  }
  double grms = summarize(resolved).grms;
  if (!positive_normal(grms)) {
    return std::nullopt;
  }
  // Mean square goes with the level: the ratio of G rms, squared. Formed as
  // a product of two ratios so that neither square spills.
  double ratio = target_grms / grms;
  return scale_levels(std::move(resolved), ratio * ratio);
}

namespace {

// The profile's breakpoints and its levels at a rising run of frequencies
// from its first to its last, merged in one walk: a frequency of the run
// that is a breakpoint's is the breakpoint, so that steps stay whole.
std::optional<std::vector<spectrum_point>> levels_along(const profile& resolved,
                                                        const std::vector<double>& frequencies) {
  const std::vector<spectrum_point>& points = resolved.breakpoints;
  std::vector<spectrum_point> samples;
  samples.reserve(frequencies.size() + points.size());
  std::size_t i = 0;
  for (double f : frequencies) {
    while (i < points.size() && points[i].frequency <= f) {
      samples.push_back(points[i++]);
    }
    if (samples.back().frequency == f) {
      continue;
    }
    // Now f lies strictly inside the segment from breakpoint i - 1 to i.
    samples.push_back({f, level_on(points[i - 1], points[i], f)});
  }
  while (i < points.size()) {
    samples.push_back(points[i++]);
  }
  if (samples.size() > sample_limit) {
    return std::nullopt;
  }
  return samples;
}

}  // namespace

namespace {

// The frequencies nth(0), nth(1), ... below last, and last, in strictly
// rising order: each is computed from k, not by a running sum, so that the
// error does not grow along the table, and a step below the frequencies' ulp,
// which rounds two samples onto one, gives that frequency once.
template <typename nth_frequency>
std::vector<double> frequencies_to(double last, std::size_t expected, nth_frequency nth) {
  std::vector<double> frequencies;
  frequencies.reserve(expected);
  for (std::size_t k = 0;; ++k) {
    double f = nth(static_cast<double>(k));
    if (!(f < last)) {
      break;
    }
    if (frequencies.empty() || frequencies.back() < f) {
      frequencies.push_back(f);
    }
  }
  frequencies.push_back(last);
  return frequencies;
}

}  // namespace

std::optional<std::vector<spectrum_point>> sample_by_step(const profile& resolved, double step) {
  const std::vector<spectrum_point>& points = resolved.breakpoints;
  if (points.size() < 2 || !positive_normal(step)) {
    return std::nullopt;
  }
  double first = points.front().frequency;
  double last = points.back().frequency;
  double steps = (last - first) / step;
  if (!(steps < static_cast<double>(sample_limit - 1))) {
    return std::nullopt;
  }
  // Now the count of the grid fits.
  return levels_along(resolved, frequencies_to(last, static_cast<std::size_t>(steps) + 2,
                                               [=](double k) { return first + k * step; }));
}

std::optional<std::vector<spectrum_point>> sample_per_octave(const profile& resolved,
                                                             double per_octave) {
  const std::vector<spectrum_point>& points = resolved.breakpoints;
  if (points.size() < 2 || !positive_normal(per_octave)) {
    return std::nullopt;
  }
  double first = points.front().frequency;
  double last = points.back().frequency;
  double octaves = std::log2(last / first);
  if (!(octaves * per_octave < static_cast<double>(sample_limit - 1))) {
    return std::nullopt;
  }
  return levels_along(resolved,
                      frequencies_to(last, static_cast<std::size_t>(octaves * per_octave) + 2,
                                     [=](double k) { return first * std::exp2(k / per_octave); }));
}

namespace {

bool on_log_axes(spectrum_point point) {
  return positive_normal(point.frequency) && positive_normal(point.amplitude);
}

// Whether f1 f2 < f3 f4, compared exactly: the geometric means of two
// lines' frequencies. Each product is its rounded value plus the error fma
// recovers; where a product leaves the normal range, logarithms decide.
int compare_products(double f1, double f2, double f3, double f4) {
  double p = f1 * f2;
  double q = f3 * f4;
  if (!positive_normal(p) || !positive_normal(q)) {
    double lp = std::log(f1) + std::log(f2);
    double lq = std::log(f3) + std::log(f4);
    return lp < lq ? -1 : lp > lq ? 1 : 0;
  }
  if (p != q) {
    return p < q ? -1 : 1;
  }
  double ep = std::fma(f1, f2, -p);
  double eq = std::fma(f3, f4, -q);
  return ep < eq ? -1 : ep > eq ? 1 : 0;
}

spectrum_point lower_point(log_line line) {
  return line.first.frequency < line.second.frequency ? line.first : line.second;
}

spectrum_point upper_point(log_line line) {
  return line.first.frequency < line.second.frequency ? line.second : line.first;
}

}  // namespace

joined_profile join_lines(log_line line1, log_line line2, profile_kind kind) {
  joined_profile result;
  result.joined.kind = kind;
  result.crossing = intersect_log_lines(line1, line2);
  // Values that cannot stand on log axes (a value not read is 0) say so
  // first: their NaN slopes would otherwise read as parallel lines.
  if (!on_log_axes(line1.first) || !on_log_axes(line1.second) || !on_log_axes(line2.first) ||
      !on_log_axes(line2.second) || line1.first.frequency == line1.second.frequency ||
      line2.first.frequency == line2.second.frequency) {
    result.status = join_status::off_log_axes;
    return result;
  }
  if (result.crossing.parallel) {
    result.status = join_status::parallel;
    return result;
  }
  spectrum_point at{result.crossing.fn, result.crossing.amplitude};
  if (!on_log_axes(at)) {
    result.status = join_status::off_log_axes;
    return result;
  }
  // Now every typed value and the crossing are positive normal doubles, and
  // each line spans a band of its own.
  int order = compare_products(line1.first.frequency, line1.second.frequency, line2.first.frequency,
                               line2.second.frequency);
  if (order == 0) {
    result.status = join_status::ambiguous_order;
    return result;
  }
  log_line lower = order < 0 ? line1 : line2;
  log_line upper = order < 0 ? line2 : line1;
  spectrum_point low = lower_point(lower);
  spectrum_point high = upper_point(upper);
  if (!(low.frequency < at.frequency && at.frequency < high.frequency)) {
    result.status = join_status::outside_band;
    return result;
  }
  result.status = join_status::joined;
  result.joined.breakpoints = {low, at, high};
  return result;
}

}  // namespace tolvamere
