// Envelopes of profiles and the check of one profile against another's
// band. Both walk the union of the inputs' breakpoints: between two
// neighbouring frequencies of it every input is one power law, a straight
// line in (ln f, ln a), and two lines cross at most once.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "profile_internal.h"
#include "tolvamere/profile.h"

namespace tolvamere {
namespace {

// Levels whose logarithms differ by less than this count as equal: far above
// the rounding of a level worked out on a segment (a few ulps of ln a), far
// below any difference a specification states.
constexpr double log_tolerance = 1e-12;

bool positive_normal(double value) { return value > 0 && std::isnormal(value) && value < HUGE_VAL; }

bool resolved_breakpoints(const profile& p) { return p.breakpoints.size() >= 2; }

// The sorted frequencies of every breakpoint of every profile, each once.
// Each profile's own are sorted already: the runs are merged, not sorted.
std::vector<double> union_of_breakpoints(const std::vector<const profile*>& profiles) {
  std::size_t total = 0;
  for (const profile* p : profiles) {
    total += p->breakpoints.size();
  }
  std::vector<double> grid;
  grid.reserve(total);
  for (const profile* p : profiles) {
    auto middle = static_cast<std::ptrdiff_t>(grid.size());
    for (spectrum_point point : p->breakpoints) {
      grid.push_back(point.frequency);
    }
    std::inplace_merge(grid.begin(), grid.begin() + middle, grid.end());
  }
  grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
  return grid;
}

// Where two segments' power laws cross, by the crossing of two lines, when
// that lies strictly between low and high; otherwise the point a fraction t
// of the way from low to high in logarithms, on the first segment.
spectrum_point crossing_of(spectrum_point a1, spectrum_point a2, spectrum_point b1,
                           spectrum_point b2, double low, double high, double t) {
  intersection_result r = intersect_log_lines({a1, a2}, {b1, b2});
  if (!r.parallel && low < r.fn && r.fn < high && positive_normal(r.amplitude)) {
    return {r.fn, r.amplitude};
  }
  double f = low * std::exp(t * log_ratio(high, low));
  f = std::clamp(f, low, high);
  return {f, level_on(a1, a2, f)};
}

// One input over one interval of the union: the segment it is on there and
// its level's logarithm at both ends, negated for a minimum.
// Inputs and segments are counted in 32 bits: a table holds at most
// table_row_limit rows, and the walk keeps one record a breakpoint.
struct piece {
  std::uint32_t input;
  std::uint32_t segment;
  double y_low;
  double y_high;
};

// A breakpoint of the envelope and who governs the segment that starts at it.
// A level left NaN is worked out from that segment once it is known to stay.
struct envelope_point {
  spectrum_point point;
  bool crossing;
  std::uint32_t input;
  std::uint32_t segment;
};

// The logarithms of every breakpoint of one input, taken once: the walk
// compares levels in logarithms at every frequency of the union.
struct input_logs {
  std::vector<double> frequency;
  std::vector<double> level;
};

input_logs logs_of(const profile& p) {
  input_logs logs;
  for (spectrum_point point : p.breakpoints) {
    logs.frequency.push_back(std::log(point.frequency));
    logs.level.push_back(std::log(point.amplitude));
  }
  return logs;
}

// ln a at a frequency of the union (f, with ln f) on segment s of an input:
// the breakpoint's own at its ends, on the straight line between them inside.
// Only decisions rest on it; the levels of the result come from level_on.
double log_level(const std::vector<spectrum_point>& points, const input_logs& logs, std::size_t s,
                 double f, double ln_f) {
  if (f == points[s].frequency) {
    return logs.level[s];
  }
  if (f == points[s + 1].frequency) {
    return logs.level[s + 1];
  }
  double t = (ln_f - logs.frequency[s]) / (logs.frequency[s + 1] - logs.frequency[s]);
  return logs.level[s] + std::clamp(t, 0.0, 1.0) * (logs.level[s + 1] - logs.level[s]);
}

// Which active piece is highest at the start of the interval: ties go to the
// one that rises more, then to the first input.
std::size_t highest_at_start(const std::vector<piece>& pieces) {
  std::size_t best = 0;
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    double d = pieces[k].y_low - pieces[best].y_low;
    if (d > log_tolerance || (d >= -log_tolerance && pieces[k].y_high > pieces[best].y_high)) {
      best = k;
    }
  }
  return best;
}

}  // namespace

envelope_result envelope(const std::vector<profile>& inputs, envelope_side side) {
  envelope_result result;
  if (inputs.empty()) {
    result.status = envelope_status::no_profiles;
    return result;
  }
  std::vector<const profile*> profiles;
  for (const profile& p : inputs) {
    if (!resolved_breakpoints(p)) {
      result.status = envelope_status::unresolved;
      return result;
    }
    if (p.kind != inputs.front().kind) {
      result.status = envelope_status::mixed_kinds;
      return result;
    }
    profiles.push_back(&p);
  }
  // Now every input has a band and all share one kind.
  double sign = side == envelope_side::maximum ? 1 : -1;
  std::vector<double> grid = union_of_breakpoints(profiles);
  std::vector<input_logs> logs;
  logs.reserve(inputs.size());
  for (const profile& p : inputs) {
    logs.push_back(logs_of(p));
  }
  std::vector<std::size_t> cursor(inputs.size(), 0);
  // Each input's level at the union frequency next_low, when it has one.
  std::vector<std::size_t> next_low(inputs.size(), grid.size());
  std::vector<double> y_next(inputs.size(), 0);
  // Which inputs had a level over the last interval.
  std::vector<bool> was_active(inputs.size(), false);
  // A breakpoint of the union each, and room for some crossings.
  std::vector<envelope_point> points;
  points.reserve(grid.size() + grid.size() / 8 + 16);
  std::vector<piece> pieces;
  double y_left = 0;  // the envelope's log level at the end of the last interval
  double per_decade = inputs.front().kind == profile_kind::psd ? 10 : 20;
  // ln f at both ends of the interval, each taken once.
  double ln_low = 0;
  double ln_high = std::log(grid.front());
  for (std::size_t k = 0; k + 1 < grid.size(); ++k) {
    double low = grid[k];
    double high = grid[k + 1];
    ln_low = ln_high;
    ln_high = std::log(high);
    pieces.clear();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const std::vector<spectrum_point>& bp = inputs[i].breakpoints;
      if (!(bp.front().frequency <= low && high <= bp.back().frequency)) {
        continue;
      }
      while (bp[cursor[i] + 1].frequency <= low) {
        ++cursor[i];
      }
      // A level at a frequency of the union is the same on both segments
      // that meet there, the last interval's upper end being this one's
      // lower, unless the input steps there.
      bool steps_here = cursor[i] > 0 && bp[cursor[i] - 1].frequency == low;
      double y_low = next_low[i] == k && !steps_here
                         ? y_next[i]
                         : sign * log_level(bp, logs[i], cursor[i], low, ln_low);
      double y_high = sign * log_level(bp, logs[i], cursor[i], high, ln_high);
      next_low[i] = k + 1;
      y_next[i] = y_high;
      pieces.push_back(
          {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(cursor[i]), y_low, y_high});
    }
    if (pieces.empty()) {
      result.status = envelope_status::gap;
      result.gap_from = low;
      result.gap_to = high;
      return result;
    }
    std::size_t current = highest_at_start(pieces);
    bool meeting = true;
    for (const piece& p : pieces) {
      meeting = meeting && !was_active[p.input];
    }
    std::fill(was_active.begin(), was_active.end(), false);
    for (const piece& p : pieces) {
      was_active[p.input] = true;
    }
    double jump = k > 0 ? pieces[current].y_low - y_left : 0;
    double start_level = NAN;
    if (std::fabs(jump) > 1e-9) {
      const envelope_point& before = points.back();
      const std::vector<spectrum_point>& left = inputs[before.input].breakpoints;
      double left_level = level_on(left[before.segment], left[before.segment + 1], low);
      double step_db = per_decade * std::fabs(jump) / std::log(10.0);
      if (meeting && step_db > envelope_join_db) {
        // One band ends where another begins, at other levels: which way the
        // envelope should go there is not the program's to choose.
        result.status = envelope_status::step;
        result.gap_from = result.gap_to = low;
        result.step_db = step_db;
        result.step_input = inputs[before.input].breakpoints.back().frequency == low
                                ? before.input
                                : pieces[current].input;
        return result;
      }
      if (meeting && jump < 0) {
        // Bands that meet within envelope_join_db join at the envelope's
        // side of their two levels.
        start_level = left_level;
      } else if (!meeting) {
        // An input steps, or a band begins or ends inside another's: the
        // envelope steps with it, from the level it had to the one it takes.
        points.push_back({{low, left_level}, false, before.input, before.segment});
      }
    }
    const piece& start = pieces[current];
    points.push_back({{low, start_level}, false, start.input, start.segment});
    // Walk the interval: the envelope leaves the current piece for the one
    // that crosses above it first.
    double t_now = 0;
    for (;;) {
      const piece& c = pieces[current];
      std::size_t next = current;
      double t_next = 1;
      double best_rise = 0;
      for (std::size_t j = 0; j < pieces.size(); ++j) {
        double d_low = c.y_low - pieces[j].y_low;
        double d_high = c.y_high - pieces[j].y_high;
        if (j == current || !(d_high < -log_tolerance)) {
          continue;
        }
        double t = std::max(t_now, d_low / (d_low - d_high));
        if (t < t_next || (t == t_next && next != current && d_high < best_rise)) {
          next = j;
          t_next = t;
          best_rise = d_high;
        }
      }
      if (next == current) {
        break;
      }
      const piece& n = pieces[next];
      const std::vector<spectrum_point>& cp = inputs[c.input].breakpoints;
      const std::vector<spectrum_point>& np = inputs[n.input].breakpoints;
      spectrum_point at = crossing_of(cp[c.segment], cp[c.segment + 1], np[n.segment],
                                      np[n.segment + 1], low, high, t_next);
      if (points.back().point.frequency < at.frequency && at.frequency < high) {
        points.push_back({at, true, n.input, n.segment});
      } else {
        // The crossing rounds onto a breakpoint: the new piece governs from there.
        points.back().input = n.input;
        points.back().segment = n.segment;
      }
      current = next;
      t_now = t_next;
    }
    y_left = pieces[current].y_high;
    if (k + 2 == grid.size()) {
      const piece& last = pieces[current];
      points.push_back({{high, NAN}, false, last.input, last.segment});
    }
  }
  // The walk is done: its logarithms and grid make room for the result.
  std::vector<input_logs>().swap(logs);
  std::vector<double>().swap(grid);
  if (points.size() < 2) {
    // All inputs are one frequency wide: no profile has that shape.
    result.status = envelope_status::unresolved;
    return result;
  }
  // Drop breakpoints on a straight run: where one segment of one input
  // governs on both sides, or where the slopes on both sides agree.
  // The levels of breakpoints of the union are worked out only for those that
  // may stay: most lie on a straight run of another input.
  auto settle = [&inputs](envelope_point& p) {
    if (std::isnan(p.point.amplitude)) {
      const std::vector<spectrum_point>& bp = inputs[p.input].breakpoints;
      p.point.amplitude = level_on(bp[p.segment], bp[p.segment + 1], p.point.frequency);
    }
  };
  // The breakpoints that stay are gathered at the front of `points` itself:
  // the k-th kept is never after the i-th looked at.
  std::size_t kept = 1;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    envelope_point& before = points[kept - 1];
    envelope_point& here = points[i];
    // Both breakpoints of a step stay.
    bool step = here.point.frequency == points[i + 1].point.frequency ||
                here.point.frequency == before.point.frequency;
    if (!step && before.input == here.input && before.segment == here.segment) {
      continue;
    }
    settle(before);
    settle(here);
    settle(points[i + 1]);
    if (!step) {
      double left = segment_slope(before.point, here.point);
      double right = segment_slope(here.point, points[i + 1].point);
      if (std::fabs(left - right) <= 1e-12 * std::fmax(1, std::fabs(left))) {
        continue;
      }
    }
    points[kept++] = here;
  }
  points[kept++] = points.back();
  points.resize(kept);
  result.status = envelope_status::enveloped;
  result.enveloped.kind = inputs.front().kind;
  result.enveloped.breakpoints.reserve(kept);
  result.crossing.reserve(kept);
  result.governing.reserve(kept - 1);
  for (std::size_t i = 0; i < kept; ++i) {
    settle(points[i]);
    result.enveloped.breakpoints.push_back(points[i].point);
    result.crossing.push_back(points[i].crossing);
    if (i + 1 < kept) {
      result.governing.push_back(points[i].input);
    }
  }
  return result;
}

namespace {

enum class band_state { inside, above, below };

struct band_piece {
  double from;
  double to;
  band_state state;
};

void append_piece(std::vector<band_piece>& pieces, double from, double to, band_state state) {
  if (!(from < to)) {
    return;
  }
  if (!pieces.empty() && pieces.back().state == state) {
    pieces.back().to = to;
    return;
  }
  pieces.push_back({from, to, state});
}

}  // namespace

band_check check_band(const profile& reference, const profile& checked, double above_db,
                      double below_db) {
  band_check result;
  if (!resolved_breakpoints(reference) || !resolved_breakpoints(checked)) {
    result.status = band_status::unresolved;
    return result;
  }
  if (reference.kind != checked.kind) {
    result.status = band_status::mixed_kinds;
    return result;
  }
  if (!(above_db >= 0 && above_db < HUGE_VAL && below_db >= 0 && below_db < HUGE_VAL)) {
    result.status = band_status::bad_tolerance;
    return result;
  }
  const std::vector<spectrum_point>& rp = reference.breakpoints;
  const std::vector<spectrum_point>& cp = checked.breakpoints;
  result.from = std::fmax(rp.front().frequency, cp.front().frequency);
  result.to = std::fmin(rp.back().frequency, cp.back().frequency);
  if (!(result.from < result.to)) {
    result.status = band_status::no_overlap;
    return result;
  }
  // Now both profiles have levels over [from, to].
  double per_decade = reference.kind == profile_kind::psd ? 10 : 20;
  double upper_factor = std::pow(10.0, above_db / per_decade);
  double lower_factor = std::pow(10.0, -below_db / per_decade);
  double up = std::log(upper_factor);
  double down = std::log(lower_factor);
  std::vector<double> grid = union_of_breakpoints({&reference, &checked});
  std::vector<band_piece> pieces;
  std::size_t ri = 0;
  std::size_t ci = 0;
  for (std::size_t k = 0; k + 1 < grid.size(); ++k) {
    double low = grid[k];
    double high = grid[k + 1];
    if (low < result.from || high > result.to) {
      continue;
    }
    while (rp[ri + 1].frequency <= low) {
      ++ri;
    }
    while (cp[ci + 1].frequency <= low) {
      ++ci;
    }
    // d is ln(checked / reference), a straight line in ln f over the interval.
    double d_low = log_ratio(level_on(cp[ci], cp[ci + 1], low), level_on(rp[ri], rp[ri + 1], low));
    double d_high =
        log_ratio(level_on(cp[ci], cp[ci + 1], high), level_on(rp[ri], rp[ri + 1], high));
    // Where the checked profile crosses each tolerance line inside the interval.
    // At most the two ends and one cut a line: no room to make a million times.
    double cuts[4] = {low};
    std::size_t cut_count = 1;
    for (auto [offset, factor] : {std::pair{up, upper_factor}, std::pair{down, lower_factor}}) {
      double e_low = d_low - offset;
      double e_high = d_high - offset;
      if ((e_low < 0) == (e_high < 0) || e_low == 0 || e_high == 0) {
        continue;
      }
      double t = e_low / (e_low - e_high);
      spectrum_point r1{rp[ri].frequency, rp[ri].amplitude * factor};
      spectrum_point r2{rp[ri + 1].frequency, rp[ri + 1].amplitude * factor};
      cuts[cut_count++] = crossing_of(cp[ci], cp[ci + 1], r1, r2, low, high, t).frequency;
    }
    cuts[cut_count++] = high;
    std::sort(cuts, cuts + cut_count);
    double span = log_ratio(high, low);
    for (std::size_t c = 0; c + 1 < cut_count; ++c) {
      // The side of each piece is read at its middle, in logarithms.
      double t = (log_ratio(cuts[c], low) + log_ratio(cuts[c + 1], low)) / (2 * span);
      double d = d_low + t * (d_high - d_low);
      band_state state = d - up > log_tolerance      ? band_state::above
                         : d - down < -log_tolerance ? band_state::below
                                                     : band_state::inside;
      append_piece(pieces, cuts[c], cuts[c + 1], state);
    }
  }
  for (const band_piece& p : pieces) {
    if (p.state != band_state::inside) {
      result.exits.push_back(
          {p.from, p.to, p.state == band_state::above ? band_side::above : band_side::below});
    }
  }
  result.status = band_status::checked;
  return result;
}

}  // namespace tolvamere
