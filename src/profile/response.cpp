// The response of a base-driven single-degree-of-freedom system to a PSD
// profile. With r = f / fn both integrands are P(f) times a rational function
// of r over D(r) = (1 - r^2)^2 + (2 zeta r)^2, whose four poles lie on the
// unit circle, a distance asin(zeta) from the real axis in ln r: flat
// segments are integrated in closed form near fn, everything else by
// Gauss-Kronrod quadrature on pieces cut to keep those poles far.
#include "tolvamere/response.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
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
  double inverse_fn = 0;
  double inverse_fn_cube = 0;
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
  c.inverse_fn = 1 / c.fn;
  c.inverse_fn_cube = c.inverse_fn * c.inverse_fn * c.inverse_fn;
  return c;
}

// The two integrals of a piece of the profile, before their constant
// factors: of P(f) (1 + (2 zeta r)^2) / D(r) over r for the acceleration, and
// of P(f) / (fn^4 D(r)) over f for the displacement, which far above fn is
// P(f) / (f^4 D(s)), s = 1 / r, and so stays within the range of doubles
// however soft the system.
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

// Takes a flat segment's level and its ends as r1 < r2 <= 2; returns the
// integrals over r of level N(r) / D(r) (the displacement's wants 1 / fn^3
// more to be over f). Below r = 1 the integrands are x = r's; above it they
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

// The sum over all pieces of |15-point - 7-point result| must be within this
// fraction of the whole integral, for each of the two.
constexpr double tolerance = 1e-12;
// Halvings of a piece before the quadrature gives up (never reached by an
// integrand of this kind; a guard against one that is not a number).
constexpr int deepest = 48;
// Halvings in all for one system, the same guard.
constexpr int most_halvings = 100'000;

// A segment of the profile, in v = ln(f / fn): the level P1 at its start v1,
// its slope n.
struct segment_law {
  double v1 = 0;
  double level1 = 0;
  double slope = 0;
};

// The integrands of both integrals over v at v, r = e^v (dr = r dv, df = f dv):
// P(f) r (1 + 4 zeta^2 r^2) / D(r) and P(f) r / (fn^3 D(r)). Above r = 1 they
// are written in s = 1 / r, as P(f) s (s^2 + 4 zeta^2) / D(s) and
// P(f) / (f^3 D(s)), so that a frequency far above fn neither overflows nor
// loses the integrand to infinity over infinity. 1 - r^2 is -expm1(2v),
// which keeps its digits at resonance.
integral_pair integrands(double v, const segment_law& law, const system_constants& c) {
  double level = law.level1 * std::exp(law.slope * (v - law.v1));
  double w = v <= 0 ? v : -v;
  double e = std::expm1(2 * w);  // -(1 - r^2) or -(1 - s^2)
  double x = std::exp(w);        // r or s; its square from 1 + e would lose digits far from fn
  double x2 = x * x;
  double d = e * e + 4 * c.zeta2 * x2;
  if (v <= 0) {
    return {level * x * (1 + 4 * c.zeta2 * x2) / d, level * x / d * c.inverse_fn_cube};
  }
  double inverse_f = x * c.inverse_fn;
  return {level * x * (x2 + 4 * c.zeta2) / d, level * inverse_f * inverse_f * inverse_f / d};
}

// A piece of a segment over v, with its 15-point results and their
// differences from the 7-point ones.
struct piece {
  double v1 = 0;
  double v2 = 0;
  std::size_t law = 0;
  int depth = 0;
  integral_pair kronrod;
  integral_pair error;
  double weight = 0;  // its error as a fraction of the whole, the larger of the two
};

// Takes a piece's ends, law and depth; returns it with both rules' results.
piece evaluate(double v1, double v2, std::size_t law_index, const segment_law& law, int depth,
               const system_constants& c) {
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
  piece made{v1, v2, law_index, depth, {half * kronrod.acceleration, half * kronrod.displacement},
             {}, 0};
  made.error = {std::fabs(made.kronrod.acceleration - half * gauss.acceleration),
                std::fabs(made.kronrod.displacement - half * gauss.displacement)};
  return made;
}

// A whole segment's 15 nodes, which lie where they lie whatever fn is: their
// frequencies and levels, worked out once for a whole response spectrum.
// Nodes 0..7 are centre - offset, from the end inwards, then 8..14 centre +
// offset.
struct prepared_segment {
  double frequency[15] = {};
  double inverse_cube[15] = {};  // 1 / f^3
  double level[15] = {};
  double slope = 0;
};

prepared_segment prepare(spectrum_point from, spectrum_point to) {
  prepared_segment made;
  double half = log_ratio(to.frequency, from.frequency) / 2;
  double slope = segment_slope(from, to);
  made.slope = slope;
  for (int i = 0; i < 15; ++i) {
    double x = i < 8 ? -kronrod_nodes[i] : kronrod_nodes[i - 8];
    double t = half * (1 + x);  // ln(f / f1)
    made.frequency[i] = from.frequency * std::exp(t);
    made.level[i] = from.amplitude * std::exp(slope * t);
    double inverse = 1 / made.frequency[i];
    made.inverse_cube[i] = inverse * inverse * inverse;
  }
  return made;
}

// As evaluate, for a piece that is a whole segment with no cut inside it,
// from its prepared nodes: r = f / fn (or s = fn / f above fn) and 1 - r^2 as
// (1 - r)(1 + r) are then a few roundings off, which costs at most a few
// ulps of the integrand times Q, no cut being nearer fn than phi.
piece evaluate_prepared(double v1, double v2, std::size_t law_index, const prepared_segment& nodes,
                        const system_constants& c) {
  double half = (v2 - v1) / 2;
  integral_pair values[15];
  for (int i = 0; i < 15; ++i) {
    double f = nodes.frequency[i];
    bool below = f <= c.fn;
    double x = below ? f / c.fn : c.fn / f;
    double x2 = x * x;
    double e = (x - 1) * (x + 1);
    double d = e * e + 4 * c.zeta2 * x2;
    double scaled = nodes.level[i] * x / d;
    values[i] = below ? integral_pair{scaled * (1 + 4 * c.zeta2 * x2), scaled * c.inverse_fn_cube}
                      : integral_pair{scaled * (x2 + 4 * c.zeta2),
                                      nodes.level[i] * nodes.inverse_cube[i] / d};
  }
  integral_pair kronrod;
  integral_pair gauss;
  for (int i = 0; i < 8; ++i) {
    integral_pair sum = values[i];
    if (i < 7) {
      sum.acceleration += values[8 + i].acceleration;
      sum.displacement += values[8 + i].displacement;
    }
    kronrod.acceleration += kronrod_weights[i] * sum.acceleration;
    kronrod.displacement += kronrod_weights[i] * sum.displacement;
    if (i % 2 == 1) {
      gauss.acceleration += gauss_weights[i / 2] * sum.acceleration;
      gauss.displacement += gauss_weights[i / 2] * sum.displacement;
    }
  }
  piece made{v1, v2, law_index, 0, {half * kronrod.acceleration, half * kronrod.displacement},
             {}, 0};
  made.error = {std::fabs(made.kronrod.acceleration - half * gauss.acceleration),
                std::fabs(made.kronrod.displacement - half * gauss.displacement)};
  return made;
}

// Cuts v1 .. v2 into pieces at 0 and at +-phi 2^k, k = 0, 1, ...: a piece
// [d, 2d] sees the poles at +-i phi (phi <= d) through a Bernstein ellipse of
// parameter at least 3 + sqrt(8), the piece [0, phi] through one of 4.6, so
// that few need halving.
// A segment given whole with its prepared nodes and cut nowhere is
// evaluated from them.
void cut_span(double v1, double v2, std::size_t law_index, const segment_law& law,
              const system_constants& c, const prepared_segment* whole,
              std::vector<piece>& pieces) {
  double from = v1;
  auto cut = [&](double v) {
    pieces.push_back(evaluate(from, v, law_index, law, 0, c));
    from = v;
  };
  // The cuts inside, in rising order: -phi 2^k from the farthest in, 0, then
  // phi 2^k. Doubling and halving phi are exact.
  if (v1 < 0) {
    double k = c.phi;
    while (2 * k < -v1) {
      k *= 2;
    }
    while (k >= c.phi && -k < v2) {
      if (v1 < -k) {
        cut(-k);
      }
      k /= 2;
    }
  }
  if (v1 < 0 && 0 < v2) {
    cut(0);
  }
  if (v2 > 0) {
    double k = c.phi;
    while (k <= from) {
      k *= 2;
    }
    while (k < v2) {
      cut(k);
      k *= 2;
    }
  }
  if (whole != nullptr && from == v1) {
    pieces.push_back(evaluate_prepared(v1, v2, law_index, *whole, c));
    return;
  }
  pieces.push_back(evaluate(from, v2, law_index, law, 0, c));
}

// Takes the pieces and the closed-form part of the integrals; halves the
// piece of largest error, again and again, until the errors add up to
// `tolerance` of each integral, and returns the integrals, or nothing when
// a piece would be halved more than `deepest` times.
std::optional<integral_pair> refine(std::vector<piece>& pieces, integral_pair closed,
                                    const std::vector<segment_law>& laws,
                                    const system_constants& c) {
  integral_pair total = closed;
  integral_pair error;
  for (const piece& p : pieces) {
    total.acceleration += p.kronrod.acceleration;
    total.displacement += p.kronrod.displacement;
    error.acceleration += p.error.acceleration;
    error.displacement += p.error.displacement;
  }
  // Each piece's weight against the first totals: what a halving can gain.
  const integral_pair scale = total;
  // An integral that underflowed to 0 has nothing left to gain.
  auto fraction = [](double part, double whole) { return whole > 0 ? part / whole : 0; };
  auto weigh = [&](piece& p) {
    p.weight = std::fmax(fraction(p.error.acceleration, scale.acceleration),
                         fraction(p.error.displacement, scale.displacement));
  };
  auto lighter = [](const piece& a, const piece& b) { return a.weight < b.weight; };
  for (piece& p : pieces) {
    weigh(p);
  }
  std::make_heap(pieces.begin(), pieces.end(), lighter);
  for (int halvings = 0; error.acceleration > tolerance * total.acceleration ||
                         error.displacement > tolerance * total.displacement;
       ++halvings) {
    std::pop_heap(pieces.begin(), pieces.end(), lighter);
    piece worst = pieces.back();
    pieces.pop_back();
    if (worst.depth >= deepest || halvings >= most_halvings || !(worst.weight >= 0)) {
      return std::nullopt;
    }
    double centre = (worst.v1 + worst.v2) / 2;
    const segment_law& law = laws[worst.law];
    piece halves[2] = {evaluate(worst.v1, centre, worst.law, law, worst.depth + 1, c),
                       evaluate(centre, worst.v2, worst.law, law, worst.depth + 1, c)};
    total.acceleration -= worst.kronrod.acceleration;
    total.displacement -= worst.kronrod.displacement;
    error.acceleration -= worst.error.acceleration;
    error.displacement -= worst.error.displacement;
    for (piece& half : halves) {
      total.acceleration += half.kronrod.acceleration;
      total.displacement += half.kronrod.displacement;
      error.acceleration += half.error.acceleration;
      error.displacement += half.error.displacement;
      weigh(half);
      pieces.push_back(half);
      std::push_heap(pieces.begin(), pieces.end(), lighter);
    }
  }
  // The running sums took and gave back; the last ones are added afresh.
  total = closed;
  for (const piece& p : pieces) {
    total.acceleration += p.kronrod.acceleration;
    total.displacement += p.kronrod.displacement;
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

namespace {

// respond, with the whole segments' nodes prepared (one a segment, or none).
sdof_response respond_with(const profile& psd, oscillator system,
                           const std::vector<prepared_segment>& prepared) {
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
  // The flat segments' closed forms, and the pieces left to the quadrature.
  integral_pair closed;
  std::vector<segment_law> laws;
  std::vector<piece> pieces;
  const double closed_form_top = std::log(2.0);
  // ln(f / fn) at the start of the next segment: where the last one ended,
  // or a step's frequency, which is the same.
  double next_v1 = log_ratio(points.front().frequency, c.fn);
  for (std::size_t i = 1; i < points.size(); ++i) {
    spectrum_point from = points[i - 1];
    spectrum_point to = points[i];
    if (from.frequency == to.frequency) {
      continue;  // a vertical step has no width
    }
    double v1 = next_v1;
    double v2 = log_ratio(to.frequency, c.fn);
    next_v1 = v2;
    double slope = prepared.empty() ? segment_slope(from, to) : prepared[i - 1].slope;
    laws.push_back({v1, from.amplitude, slope});
    double quadrature_from = v1;
    if (from.amplitude == to.amplitude) {
      // Flat: closed form up to 2 fn. Above, where 1 / D falls as s^4 and
      // the antiderivative's terms would cancel, the quadrature takes over.
      if (v1 < closed_form_top) {
        double r2 = v2 < closed_form_top ? std::exp(v2) : 2.0;
        integral_pair part = flat_segment(from.amplitude, std::exp(v1), r2, c);
        closed.acceleration += part.acceleration;
        closed.displacement += part.displacement * c.inverse_fn_cube;
      }
      quadrature_from = std::fmax(v1, closed_form_top);
    }
    if (quadrature_from < v2) {
      const prepared_segment* whole =
          quadrature_from == v1 && !prepared.empty() ? &prepared[i - 1] : nullptr;
      cut_span(quadrature_from, v2, laws.size() - 1, laws.back(), c, whole, pieces);
    }
  }
  std::optional<integral_pair> integrals = refine(pieces, closed, laws, c);
  if (!integrals) {
    response.message = "the response integral did not converge";
    return response;
  }
  const integral_pair total = *integrals;
  // The acceleration's integral is over r: df = fn dr. Neither integral
  // can be 0: that, or an infinity, is one that left the range of doubles.
  double mean_square = c.fn * total.acceleration;
  double displacement_square = total.displacement;
  double omega = 2 * pi * c.fn;
  double displacement_scale = standard_gravity / (omega * omega);
  if (!(mean_square > 0 && mean_square < HUGE_VAL) ||
      !(displacement_square > 0 && displacement_square < HUGE_VAL)) {
    response.message = "the response at " + text(c.fn) + " Hz leaves the range of numbers";
    return response;
  }
  response.ok = true;
  response.grms = std::sqrt(mean_square);
  response.relative_displacement_rms =
      standard_gravity / (4 * pi * pi) * std::sqrt(displacement_square);
  if (std::optional<double> level = level_at(psd, c.fn)) {
    response.miles = true;
    response.miles_grms = std::sqrt(pi / 2 * c.fn * system.q * *level);
    response.miles_relative_displacement_rms = displacement_scale * response.miles_grms;
  }
  return response;
}

}  // namespace

sdof_response respond(const profile& psd, oscillator system) {
  return respond_with(psd, system, {});
}

std::vector<sdof_response> response_spectrum(const profile& psd, const std::vector<double>& fn,
                                             double q) {
  // The nodes of whole segments are the same for every fn: worked out once.
  std::vector<prepared_segment> prepared;
  if (fn.size() > 1 && psd.kind == profile_kind::psd) {
    const std::vector<spectrum_point>& points = psd.breakpoints;
    prepared.reserve(points.size());
    for (std::size_t i = 1; i < points.size(); ++i) {
      prepared.push_back(points[i - 1].frequency < points[i].frequency
                             ? prepare(points[i - 1], points[i])
                             : prepared_segment{});
    }
  }
  std::vector<sdof_response> responses;
  responses.reserve(fn.size());
  for (double frequency : fn) {
    responses.push_back(respond_with(psd, {frequency, q}, prepared));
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
