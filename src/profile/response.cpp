// The response of a base-driven single-degree-of-freedom system to a PSD
// profile. With r = f / fn both integrands are P(f) times a rational function
// of r over D(r) = (1 - r^2)^2 + (2 zeta r)^2, whose four poles lie on the
// unit circle, a distance asin(zeta) from the real axis in ln r: flat
// segments are integrated in closed form near fn, everything else by
// Gauss-Kronrod quadrature on pieces cut to keep those poles far.
#include "tolvamere/response.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "profile_internal.h"

namespace tolvamere {

namespace {

constexpr double pi = 3.141592653589793238462643383279503;
constexpr double euler_gamma = 0.5772156649015328606065120900824024;

// The constants of a system, each worked out once.
struct system_constants {
  double fn = 0;
  double zeta = 0;
  double zeta2 = 0;   // zeta^2
  double half_a = 0;  // sqrt(1 - zeta^2): D(r) = (r^2 + 2 h r + 1)(r^2 - 2 h r + 1)
  double phi = 0;     // asin(zeta)
};

system_constants constants_of(oscillator system) {
  system_constants c;
  c.fn = system.fn;
  c.zeta = 1 / (2 * system.q);
  c.zeta2 = c.zeta * c.zeta;
  // 1 - zeta^2 = (2Q - 1)(2Q + 1) / (2Q)^2, whose factor 2Q - 1 is exact
  // near Q = 0.5, where 1 - zeta^2 itself would lose its digits.
  double two_q = 2 * system.q;
  c.half_a = std::sqrt((two_q - 1) * (two_q + 1)) / two_q;
  c.phi = std::atan2(c.zeta, c.half_a);
  return c;
}

// The two integrals of a piece of the profile, before their constant
// factors: of P(f) N(r) / D(r) over r, N being 1 + (2 zeta r)^2 for the
// acceleration and 1 for the displacement.
struct integral_pair {
  double acceleration = 0;
  double displacement = 0;
};

// ---- Closed form on flat segments -------------------------------------------

// Takes 0 < x1 < x2 <= 1; returns the integral of (alpha + beta x^2) / D(x)
// from x1 to x2. With D = (x^2 + 2hx + 1)(x^2 - 2hx + 1) = ((x + h)^2 + z^2)
// ((x - h)^2 + z^2), h = sqrt(1 - z^2), z = zeta, the partial fractions are
// (A x + B) / (x^2 + 2hx + 1) + (-A x + B) / (x^2 - 2hx + 1) with
// B = alpha / 2, A = (alpha - beta) / (4h), and an antiderivative is
//   A / 2 ln((x^2 + 2hx + 1) / (x^2 - 2hx + 1))
//   + C / z (atan((x + h) / z) + atan((x - h) / z)),  C = (alpha + beta) / 4.
// Its differences are taken whole, so that a narrow segment keeps its digits:
// the logarithms' as one ratio, whose numerator less its denominator is
// 4h (x2 - x1)(1 - x1 x2), and each arctangent's as the angle between two
// directions, atan2((x2 - x1) z, z^2 + (x1 +- h)(x2 +- h)).
double flat_integral(double alpha, double beta, double x1, double x2, const system_constants& c) {
  double h = c.half_a;
  double z = c.zeta;
  auto plus = [&](double x) { return (x + h) * (x + h) + c.zeta2; };
  auto minus = [&](double x) { return (x - h) * (x - h) + c.zeta2; };
  double numerator = plus(x2) * minus(x1);
  double denominator = plus(x1) * minus(x2);
  double difference = 4 * h * (x2 - x1) * (1 - x1 * x2);
  double log_difference = std::fabs(difference) <= denominator / 2
                              ? std::log1p(difference / denominator)
                              : std::log(numerator / denominator);
  double width = (x2 - x1) * z;
  double angles = std::atan2(width, c.zeta2 + (x1 + h) * (x2 + h)) +
                  std::atan2(width, c.zeta2 + (x1 - h) * (x2 - h));
  double a = (alpha - beta) / (4 * h);
  double cc = (alpha + beta) / 4;
  return a / 2 * log_difference + cc / z * angles;
}

// Takes a flat segment's level and its ends as r1 < r2 <= 2; returns both
// integrals over r. Below r = 1 the integrands are x = r's; above it they
// are written in s = 1 / r, where D(1 / s) = D(s) / s^4 turns
// (1 + 4 zeta^2 r^2) / D(r) dr into (4 zeta^2 + s^2) / D(s) ds and
// 1 / D(r) dr into s^2 / D(s) ds, so that both run over 0 < x <= 1.
integral_pair flat_segment(double level, double r1, double r2, const system_constants& c) {
  integral_pair result;
  if (r1 < 1) {
    double top = std::fmin(r2, 1.0);
    result.acceleration += flat_integral(1, 4 * c.zeta2, r1, top, c);
    result.displacement += flat_integral(1, 0, r1, top, c);
  }
  if (r2 > 1) {
    double s1 = 1 / r2;
    double s2 = r1 > 1 ? 1 / r1 : 1.0;
    result.acceleration += flat_integral(4 * c.zeta2, 1, s1, s2, c);
    result.displacement += flat_integral(0, 1, s1, s2, c);
  }
  result.acceleration *= level;
  result.displacement *= level;
  return result;
}

// ---- Quadrature --------------------------------------------------------------

// The 15-point Kronrod rule and its embedded 7-point Gauss rule on [-1, 1]:
// nodes from the ends inwards (the odd ones are Gauss's), the centre last.
constexpr double kronrod_nodes[8] = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.0};
constexpr double kronrod_weights[8] = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
constexpr double gauss_weights[4] = {
    0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
    0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

// The 7- and 15-point results must agree to this fraction of the 15-point one.
constexpr double tolerance = 1e-12;
// Halvings of a piece before the quadrature gives up (never reached by an
// integrand of this kind; a guard against one that is not a number).
constexpr int deepest = 48;

// A segment of the profile, in v = ln(f / fn): the level P1 at its start v1,
// its slope n.
struct segment_law {
  double v1 = 0;
  double level1 = 0;
  double slope = 0;
};

// The integrands of both integrals over v at v, r = e^v: P(f) r N(r) / D(r)
// (dr = r dv). Above r = 1 they are written in s = 1 / r (r N / D =
// s (s^2 + 4 zeta^2) / D(s) and s^3 / D(s)), so that a frequency far above fn
// neither overflows nor loses the integrand to infinity over infinity. 1 - r^2
// is -expm1(2v), which keeps its digits at resonance.
integral_pair integrands(double v, const segment_law& law, const system_constants& c) {
  double level = law.level1 * std::exp(law.slope * (v - law.v1));
  double w = v <= 0 ? v : -v;
  double e = std::expm1(2 * w);  // -(1 - r^2) or -(1 - s^2)
  double x = std::exp(w);        // r or s; its square from 1 + e would lose digits far from fn
  double x2 = x * x;
  double d = e * e + 4 * c.zeta2 * x2;
  if (v <= 0) {
    return {level * x * (1 + 4 * c.zeta2 * x2) / d, level * x / d};
  }
  return {level * x * (x2 + 4 * c.zeta2) / d, level * x * x2 / d};
}

// What the quadrature has done for one system: whether every piece met the
// tolerance, and how many pieces it may still integrate.
struct quadrature_state {
  bool converged = true;
  long budget = 1'000'000;
};

// Integrates both integrands over v from v1 to v2, halving the piece until
// the 7- and 15-point results of each agree to `tolerance`.
integral_pair integrate_piece(double v1, double v2, const segment_law& law,
                              const system_constants& c, quadrature_state& state, int depth = 0) {
  double centre = (v1 + v2) / 2;
  double half = (v2 - v1) / 2;
  integral_pair kronrod;
  integral_pair gauss;
  for (int i = 0; i < 8; ++i) {
    double offset = half * kronrod_nodes[i];
    integral_pair sum = integrands(centre - offset, law, c);
    if (i < 7) {
      integral_pair other = integrands(centre + offset, law, c);
      sum.acceleration += other.acceleration;
      sum.displacement += other.displacement;
    }
    kronrod.acceleration += kronrod_weights[i] * sum.acceleration;
    kronrod.displacement += kronrod_weights[i] * sum.displacement;
    if (i % 2 == 1) {
      gauss.acceleration += gauss_weights[i / 2] * sum.acceleration;
      gauss.displacement += gauss_weights[i / 2] * sum.displacement;
    }
  }
  kronrod.acceleration *= half;
  kronrod.displacement *= half;
  gauss.acceleration *= half;
  gauss.displacement *= half;
  bool agree =
      std::fabs(kronrod.acceleration - gauss.acceleration) <= tolerance * kronrod.acceleration &&
      std::fabs(kronrod.displacement - gauss.displacement) <= tolerance * kronrod.displacement;
  if (agree) {
    return kronrod;
  }
  if (depth >= deepest || !(half > 0) || --state.budget < 0) {
    state.converged = false;
    return kronrod;
  }
  integral_pair low = integrate_piece(v1, centre, law, c, state, depth + 1);
  integral_pair high = integrate_piece(centre, v2, law, c, state, depth + 1);
  return {low.acceleration + high.acceleration, low.displacement + high.displacement};
}

// Integrates from v1 to v2 on pieces cut at 0 and at +-phi 2^k, k = 0, 1, ...:
// a piece [d, 2d] sees the poles at +-i phi (phi <= d) through a Bernstein
// ellipse of parameter at least 3 + sqrt(8), the piece [0, phi] through one of
// 4.6, so that a halving or two brings each to the tolerance.
integral_pair integrate_span(double v1, double v2, const segment_law& law,
                             const system_constants& c, quadrature_state& state) {
  std::vector<double> cuts = {v1};
  auto cut = [&](double v) {
    if (cuts.back() < v && v < v2) {
      cuts.push_back(v);
    }
  };
  // The negative cuts from the farthest in, then 0, then the positive ones.
  double reach = std::fmax(std::fabs(v1), std::fabs(v2));
  int levels = 0;
  while (std::ldexp(c.phi, levels) < reach && levels < 2100) {
    ++levels;
  }
  for (int k = levels; k >= 0; --k) {
    cut(-std::ldexp(c.phi, k));
  }
  cut(0);
  for (int k = 0; k <= levels; ++k) {
    cut(std::ldexp(c.phi, k));
  }
  cuts.push_back(v2);
  integral_pair total;
  for (std::size_t i = 1; i < cuts.size(); ++i) {
    integral_pair piece = integrate_piece(cuts[i - 1], cuts[i], law, c, state);
    total.acceleration += piece.acceleration;
    total.displacement += piece.displacement;
  }
  return total;
}

std::string text(double value) { return four_digits(value); }

// Why a system cannot be answered, or empty when it can.
std::string refusal(const profile& psd, oscillator system) {
  if (psd.kind != profile_kind::psd) {
    return "an SRS has no response rms: the response is worked out from a PSD";
  }
  if (psd.breakpoints.size() < 2) {
    return "the profile has fewer than two breakpoints";
  }
  if (!(system.fn > 0) || !std::isfinite(system.fn)) {
    return "the natural frequency must be positive and finite, not " + text(system.fn) + " Hz";
  }
  if (!(system.q > 0.5) || !std::isfinite(system.q)) {
    return "Q must be finite and above 0.5 (an under-damped system), not " + text(system.q);
  }
  return {};
}

}  // namespace

sdof_response respond(const profile& psd, oscillator system) {
  sdof_response response;
  response.fn = system.fn;
  response.q = system.q;
  response.message = refusal(psd, system);
  if (!response.message.empty()) {
    return response;
  }
  // Now a PSD of at least two breakpoints, fn positive and finite, Q > 0.5.
  const system_constants c = constants_of(system);
  const std::vector<spectrum_point>& points = psd.breakpoints;
  quadrature_state state;
  integral_pair total;
  const double closed_form_top = std::log(2.0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    spectrum_point from = points[i - 1];
    spectrum_point to = points[i];
    if (from.frequency == to.frequency) {
      continue;  // a vertical step has no width
    }
    double v1 = log_ratio(from.frequency, c.fn);
    double v2 = log_ratio(to.frequency, c.fn);
    segment_law law{v1, from.amplitude, segment_slope(from, to)};
    integral_pair part;
    if (from.amplitude == to.amplitude) {
      // Flat: closed form up to 2 fn. Above, where 1 / D falls as s^4 and
      // the antiderivative's terms would cancel, the quadrature takes over.
      if (v1 < closed_form_top) {
        double r2 = v2 < closed_form_top ? std::exp(v2) : 2.0;
        part = flat_segment(from.amplitude, std::exp(v1), r2, c);
      }
      if (v2 > closed_form_top) {
        integral_pair above = integrate_span(std::fmax(v1, closed_form_top), v2, law, c, state);
        part.acceleration += above.acceleration;
        part.displacement += above.displacement;
      }
    } else {
      part = integrate_span(v1, v2, law, c, state);
    }
    total.acceleration += part.acceleration;
    total.displacement += part.displacement;
  }
  // Both integrals are over r: df = fn dr.
  double mean_square = c.fn * total.acceleration;
  double omega = 2 * pi * c.fn;
  double displacement_square = c.fn * total.displacement;
  double displacement_scale = standard_gravity / (omega * omega);
  if (!state.converged) {
    response.message = "the response integral did not converge";
    return response;
  }
  if (!(mean_square < HUGE_VAL) || !(displacement_square < HUGE_VAL)) {
    response.message = "the response integral leaves the range of numbers";
    return response;
  }
  response.ok = true;
  response.grms = std::sqrt(mean_square);
  response.relative_displacement_rms = displacement_scale * std::sqrt(displacement_square);
  if (std::optional<double> level = level_at(psd, c.fn)) {
    response.miles = true;
    response.miles_grms = std::sqrt(pi / 2 * c.fn * system.q * *level);
    response.miles_relative_displacement_rms = displacement_scale * response.miles_grms;
  }
  return response;
}

std::vector<sdof_response> response_spectrum(const profile& psd, const std::vector<double>& fn,
                                             double q) {
  std::vector<sdof_response> responses;
  responses.reserve(fn.size());
  for (double frequency : fn) {
    responses.push_back(respond(psd, {frequency, q}));
  }
  return responses;
}

frequency_list octave_frequencies(double from, double to, double per_octave) {
  frequency_list list;
  if (!(from > 0) || !std::isfinite(from) || !(to > 0) || !std::isfinite(to)) {
    list.message = "the frequencies must be positive and finite";
    return list;
  }
  if (to < from) {
    list.message =
        "the last frequency, " + text(to) + " Hz, is below the first, " + text(from) + " Hz";
    return list;
  }
  if (!(per_octave > 0) || !std::isfinite(per_octave)) {
    list.message =
        "the frequencies per octave must be positive and finite, not " + text(per_octave);
    return list;
  }
  // Now 0 < from <= to, both finite, and a positive finite density.
  double steps = std::log2(to / from) * per_octave;
  if (!(steps < static_cast<double>(octave_frequency_limit))) {
    list.message = "more than " + std::to_string(octave_frequency_limit) + " frequencies from " +
                   text(from) + " to " + text(to) + " Hz";
    return list;
  }
  double last = to * (1 + 1e-9);
  for (std::size_t k = 0;; ++k) {
    double f = from * std::exp2(static_cast<double>(k) / per_octave);
    if (f > last) {
      break;
    }
    list.frequencies.push_back(f);
  }
  list.ok = true;
  return list;
}

peak_estimate peak_factor(double fn, double duration, peak_rule rule) {
  peak_estimate estimate;
  double peaks = fn * duration;
  if (!(peaks > 1) || !std::isfinite(peaks)) {
    estimate.message =
        "fn T = " + text(peaks) + " peaks: a peak factor needs fn T finite and above 1";
    return estimate;
  }
  // Now ln(fn T) > 0.
  double c = std::sqrt(2 * std::log(peaks));
  estimate.ok = true;
  estimate.factor = rule == peak_rule::davenport ? c + euler_gamma / c : c;
  return estimate;
}

double sigma_value(double rms, double k) { return k * rms; }

}  // namespace tolvamere
