// Sine specifications and sweeps: the displacement, velocity and
// acceleration limits as lines on log-log axes, where they cross, which one
// governs each band; a sweep's time and cycles.
#include <cmath>
#include <vector>

#include "profile_internal.h"
#include "tolvamere/planning.h"

namespace tolvamere {
namespace {

constexpr double two_pi = 6.283185307179586476925286766559;

bool positive_finite(double value) { return value > 0 && value < HUGE_VAL; }

// One limit as a power law in acceleration peak (G): c f^n.
struct limit_line {
  sine_limit limit;
  double c;
  int n;
};

// The limits given, steepest first: displacement (2 pi f)^2 x / g, velocity
// 2 pi f v / g, acceleration a.
std::vector<limit_line> lines_of(const sine_limits& limits) {
  std::vector<limit_line> lines;
  if (limits.displacement) {
    double zero_to_peak = limits.displacement->measure == displacement_measure::peak_to_peak
                              ? limits.displacement->value / 2
                              : limits.displacement->value;
    lines.push_back(
        {sine_limit::displacement, two_pi * two_pi * zero_to_peak / standard_gravity, 2});
  }
  if (limits.velocity_peak) {
    lines.push_back({sine_limit::velocity, two_pi * *limits.velocity_peak / standard_gravity, 1});
  }
  lines.push_back({sine_limit::acceleration, limits.acceleration_peak, 0});
  return lines;
}

bool limits_valid(const sine_limits& limits) {
  return positive_finite(limits.acceleration_peak) &&
         (!limits.velocity_peak || positive_finite(*limits.velocity_peak)) &&
         (!limits.displacement || positive_finite(limits.displacement->value));
}

// The line's level at f, c f^n, formed as a product so that it spills only
// where the level does.
double level_on_line(const limit_line& line, double f) {
  double level = line.c;
  for (int k = 0; k < line.n; ++k) {
    level *= f;
  }
  return level;
}

// Two points of the line, at 1 and 2 Hz: a doubling, so that the slopes the
// crossing works out are the lines' own exponents to the last bit.
log_line two_points(const limit_line& line) {
  return {{1, level_on_line(line, 1)}, {2, level_on_line(line, 2)}};
}

}  // namespace

sine_solution solve_sine(const sine_limits& limits) {
  sine_solution solution;
  if (!limits_valid(limits)) {
    solution.status = sine_status::bad_input;
    return solution;
  }
  std::vector<limit_line> lines = lines_of(limits);
  for (const limit_line& line : lines) {
    if (!std::isnormal(level_on_line(line, 2)) || !std::isnormal(line.c)) {
      solution.status = sine_status::out_of_range;
      return solution;
    }
  }
  // Now every line has two points on log axes; steeper lines come first and
  // lie lower below their crossings.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      intersection_result crossing =
          intersect_log_lines(two_points(lines[i]), two_points(lines[j]));
      if (!positive_finite(crossing.fn) || !std::isnormal(crossing.fn)) {
        solution.status = sine_status::out_of_range;
        solution.crossovers.clear();
        return solution;
      }
      solution.crossovers.push_back({lines[i].limit, lines[j].limit, crossing.fn, false});
    }
  }
  // The bands: the steepest line governs from 0 up to its first crossing on
  // the level, and so on. With three lines the velocity governs between its
  // two crossings only when the displacement-velocity one lies lower.
  std::vector<sine_crossover>& crossovers = solution.crossovers;
  std::vector<sine_crossover*> on_level;
  if (lines.size() == 3) {
    sine_crossover& dv = crossovers[0];
    sine_crossover& da = crossovers[1];
    sine_crossover& va = crossovers[2];
    if (dv.frequency < va.frequency) {
      on_level = {&dv, &va};
    } else {
      solution.velocity_never_governs = true;
      on_level = {&da};
    }
  } else if (lines.size() == 2) {
    on_level = {&crossovers[0]};
  }
  double from = 0;
  for (sine_crossover* crossover : on_level) {
    crossover->on_level = true;
    solution.bands.push_back({crossover->lower, from, crossover->frequency});
    from = crossover->frequency;
  }
  solution.bands.push_back({sine_limit::acceleration, from, HUGE_VAL});
  return solution;
}

std::optional<sine_level> sine_level_at(const sine_limits& limits, double frequency) {
  if (!limits_valid(limits) || !positive_finite(frequency)) {
    return std::nullopt;
  }
  // Now every line has a positive finite coefficient. Ties go to the
  // steeper line, the one below the crossover.
  std::optional<sine_level> lowest;
  for (const limit_line& line : lines_of(limits)) {
    double level = level_on_line(line, frequency);
    if (!lowest || level < lowest->acceleration_peak) {
      lowest = sine_level{level, line.limit};
    }
  }
  return lowest;
}

std::optional<sweep_time> time_sweep(const sweep& run) {
  if (!positive_finite(run.from) || !positive_finite(run.to) || !(run.from < run.to) ||
      !positive_finite(run.rate)) {
    return std::nullopt;
  }
  // Now 0 < f1 < f2 and the rate are finite. The octaves from the logarithm
  // of the ratio, which keeps its digits for close frequencies.
  double log_span = log_ratio(run.to, run.from);
  sweep_time time;
  time.octaves = log_span / std::log(2.0);
  double seconds = 0;
  double width = run.to - run.from;
  switch (run.unit) {
    case sweep_rate_unit::octaves_per_minute:
    case sweep_rate_unit::decades_per_minute: {
      // f = f1 e^(k t) with k = rate ln(2 or 10) / 60 s: T = ln(f2 / f1) / k
      // and the cycles, the integral of f, (f2 - f1) / k.
      double per_unit =
          run.unit == sweep_rate_unit::octaves_per_minute ? std::log(2.0) : std::log(10.0);
      double k = run.rate * per_unit / 60;
      seconds = log_span / k;
      time.cycles = width / k;
      break;
    }
    case sweep_rate_unit::hz_per_second:
    case sweep_rate_unit::hz_per_minute: {
      double per_second = run.unit == sweep_rate_unit::hz_per_second ? run.rate : run.rate / 60;
      seconds = width / per_second;
      time.cycles = (run.from / 2 + run.to / 2) * seconds;
      break;
    }
  }
  time.minutes = seconds / 60;
  time.up_and_down_minutes = 2 * time.minutes;
  time.up_and_down_cycles = 2 * time.cycles;
  if (!(time.cycles < HUGE_VAL) || !(time.minutes < HUGE_VAL)) {
    return std::nullopt;
  }
  return time;
}

}  // namespace tolvamere
