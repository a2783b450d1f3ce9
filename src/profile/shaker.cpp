// Whether a shaker can run a random profile: the demands on each rating, the
// one that governs, the scale that fits, and the lowest start frequency that
// keeps the displacement within the stroke.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "profile_internal.h"
#include "tolvamere/planning.h"

namespace tolvamere {
namespace {

bool positive_finite(double value) { return value > 0 && value < HUGE_VAL; }

bool positive_finite(const std::optional<double>& value) {
  return !value || positive_finite(*value);
}

constexpr double two_pi = 6.283185307179586476925286766559;

// (g / (2 pi)^2)^2: a displacement's square in m^2 from the integral of
// level / f^4 in G^2/Hz Hz^-4.
constexpr double displacement_constant =
    standard_gravity / (two_pi * two_pi) * (standard_gravity / (two_pi * two_pi));

// The displacement rms squared (m^2) of one segment alone, as summarize
// integrates it.
double displacement_square(spectrum_point from, spectrum_point to) {
  if (!(from.frequency < to.frequency)) {
    return 0;
  }
  double rms = summarize({profile_kind::psd, {from, to}}).displacement_rms;
  return rms * rms;
}

// The integral of t^k from e^-l to 1, (1 - e^-((k + 1) l)) / (k + 1), in the
// form that keeps its digits as k + 1 nears 0: l (1 - e^-y) / y.
double power_integral_below_one(double k, double l) {
  double y = (k + 1) * l;
  if (y == 0) {
    return l;
  }
  return l * (-std::expm1(-y) / y);
}

// The roll-off below a start at fs of level level, down to f1, as a power law
// of exponent n: the integral of level (f / fs)^n f^-p from f1 to fs is
// level fs^(1 - p) times the integral of t^(n - p) from f1 / fs to 1.
double rolloff_integral(double level, double fs, double f1, double n, int p) {
  if (!(f1 < fs)) {
    return 0;
  }
  return level * std::pow(fs, 1 - p) * power_integral_below_one(n - p, log_ratio(fs, f1));
}

// The stroke's problem: the profile's breakpoints, the displacement squares
// of its segments from each one to the end, the roll-off's exponent (none: a
// cut) and the multiple of the rms.
struct stroke_problem {
  const std::vector<spectrum_point>& points;
  std::vector<double> from_segment;
  std::optional<double> rolloff_slope;
  double sigma = 3;
};

// The level at fs on segment i (fs within it, at its start the level that
// begins it).
double start_level(const stroke_problem& problem, std::size_t i, double fs) {
  return level_on(problem.points[i], problem.points[i + 1], fs);
}

// The peak-to-peak displacement (m) of the profile started at fs on segment i.
double started_displacement(const stroke_problem& problem, std::size_t i, double fs) {
  const std::vector<spectrum_point>& points = problem.points;
  double level = start_level(problem, i, fs);
  double square = displacement_square({fs, level}, points[i + 1]) + problem.from_segment[i + 1];
  if (problem.rolloff_slope) {
    square += displacement_constant *
              rolloff_integral(level, fs, points.front().frequency, *problem.rolloff_slope, 4);
  }
  return 2 * problem.sigma * std::sqrt(square);
}

// The profile started at fs on segment i; nothing when the roll-off's first
// level leaves the range of positive normal doubles.
std::optional<profile> started_profile(const stroke_problem& problem, std::size_t i, double fs) {
  const std::vector<spectrum_point>& points = problem.points;
  double level = start_level(problem, i, fs);
  profile started{profile_kind::psd, {}};
  double f1 = points.front().frequency;
  if (problem.rolloff_slope && f1 < fs) {
    double first = level * std::exp(-*problem.rolloff_slope * log_ratio(fs, f1));
    if (!(std::isnormal(first) && first > 0)) {
      return std::nullopt;
    }
    started.breakpoints.push_back({f1, first});
  }
  started.breakpoints.push_back({fs, level});
  using difference = std::vector<spectrum_point>::difference_type;
  started.breakpoints.insert(started.breakpoints.end(),
                             points.begin() + static_cast<difference>(i) + 1, points.end());
  return started;
}

// The lowest fs in (a, b] with a displacement within the stroke, given that
// a exceeds it and b does not: bisection to adjacent doubles.
double bisect_start(const stroke_problem& problem, std::size_t i, double a, double b,
                    double stroke) {
  double low = a;
  double high = b;
  for (;;) {
    double middle = low + (high - low) / 2;
    if (middle <= low || middle >= high) {
      return high;
    }
    if (started_displacement(problem, i, middle) <= stroke) {
      high = middle;
    } else {
      low = middle;
    }
  }
}

// Walks the segments upwards. On segment i the started displacement moves
// one way in fs: its square's derivative is (m - n) / fs times the roll-off's
// part (m the segment's slope, n the roll-off's), and without a roll-off
// only the band above fs shrinks. So a segment holds the lowest start either
// at its first frequency or, where it falls, between its ends.
lowest_start find_start(const profile& resolved, const shaker_test& test, double stroke) {
  const std::vector<spectrum_point>& points = resolved.breakpoints;
  stroke_problem problem{points, std::vector<double>(points.size(), 0), std::nullopt, test.sigma};
  for (std::size_t i = points.size() - 1; i-- > 0;) {
    problem.from_segment[i] =
        problem.from_segment[i + 1] + displacement_square(points[i], points[i + 1]);
  }
  if (test.rolloff_db_per_octave) {
    problem.rolloff_slope =
        *test.rolloff_db_per_octave / decibels_per_unit_slope(profile_kind::psd);
  }
  lowest_start none;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    double a = points[i].frequency;
    double b = points[i + 1].frequency;
    if (a == b) {
      continue;  // a vertical step: the next segment starts at its level after
    }
    double fs = NAN;
    if (started_displacement(problem, i, a) <= stroke) {
      fs = a;
    } else {
      bool falls = !problem.rolloff_slope ||
                   segment_slope(points[i], points[i + 1]) < *problem.rolloff_slope;
      if (falls && started_displacement(problem, i, b) <= stroke) {
        fs = bisect_start(problem, i, a, b, stroke);
        // At b itself the next segment decides: its level may be another.
        if (fs == b) {
          continue;
        }
      }
    }
    if (std::isnan(fs)) {
      continue;
    }
    std::optional<profile> started = fs == points.front().frequency
                                         ? std::optional<profile>(resolved)
                                         : started_profile(problem, i, fs);
    if (!started) {
      return none;
    }
    profile_summary summary = summarize(*started, test.sigma);
    return {true, fs, summary.grms, summary.displacement_peak_to_peak, std::move(*started)};
  }
  return none;
}

}  // namespace

shaker_assessment assess_shaker(const profile& resolved, const shaker_test& test) {
  shaker_assessment result;
  if (resolved.kind != profile_kind::psd) {
    result.status = shaker_status::not_psd;
    return result;
  }
  const shaker_ratings& ratings = test.ratings;
  if (!positive_finite(test.moving_mass) || !positive_finite(ratings.force_rms) ||
      !positive_finite(ratings.velocity_peak) || !positive_finite(ratings.stroke_peak_to_peak) ||
      !positive_finite(ratings.acceleration_peak) || !positive_finite(test.sigma) ||
      !positive_finite(test.rolloff_db_per_octave) || resolved.breakpoints.size() < 2) {
    result.status = shaker_status::bad_input;
    return result;
  }
  profile_summary summary = summarize(resolved, test.sigma);
  result.force_rms = test.moving_mass * summary.grms * standard_gravity;
  result.acceleration_peak = test.sigma * summary.grms;
  result.velocity_peak = test.sigma * summary.velocity_rms;
  result.displacement_peak_to_peak = summary.displacement_peak_to_peak;
  if (!(result.force_rms < HUGE_VAL) || !(result.velocity_peak < HUGE_VAL) ||
      !(result.displacement_peak_to_peak < HUGE_VAL)) {
    result.status = shaker_status::no_totals;
    return result;
  }
  // Now every demand is a finite number, and every rating given positive.
  auto add_use = [&](shaker_rating rating, double demand, const std::optional<double>& rated) {
    if (rated) {
      result.uses.push_back({rating, demand, *rated, demand / *rated});
    }
  };
  add_use(shaker_rating::force, result.force_rms, ratings.force_rms);
  add_use(shaker_rating::acceleration, result.acceleration_peak, ratings.acceleration_peak);
  add_use(shaker_rating::velocity, result.velocity_peak, ratings.velocity_peak);
  add_use(shaker_rating::stroke, result.displacement_peak_to_peak, ratings.stroke_peak_to_peak);
  const rating_use& governing =
      *std::max_element(result.uses.begin(), result.uses.end(),
                        [](const rating_use& x, const rating_use& y) { return x.use < y.use; });
  result.governing = governing.rating;
  result.fits = governing.use <= 1;
  result.scale_db = -20 * std::log10(governing.use);
  if (ratings.stroke_peak_to_peak) {
    result.start = find_start(resolved, test, *ratings.stroke_peak_to_peak);
  }
  return result;
}

}  // namespace tolvamere
