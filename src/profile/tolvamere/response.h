// The response of a single-degree-of-freedom system, driven at its base, to a
// PSD profile: its absolute acceleration and relative displacement rms, exact
// and by Miles' equation, over one natural frequency or a list of them (the
// vibration response spectrum), and the peak response over a duration.
// Plain records and free functions; nothing here writes anything.
#pragma once

#include <string>
#include <vector>

#include "tolvamere/profile.h"

namespace tolvamere {

// A base-driven single-degree-of-freedom system: natural frequency fn in Hz
// and amplification Q = 1 / (2 zeta), zeta the fraction of critical damping.
// fn must be positive and finite, Q finite and above 0.5 (under-damped).
struct oscillator {
  double fn = 0;
  double q = 0;
};

// What respond gives. When ok, with r = f / fn and zeta = 1 / (2 Q), over the
// profile's band (P in G^2/Hz, a vertical step adding nothing):
//   grms = sqrt(integral of P(f) (1 + (2 zeta r)^2) / ((1 - r^2)^2 + (2 zeta r)^2) df)
//   relative_displacement_rms
//        = sqrt(integral of P(f) g^2 / ((2 pi fn)^4 ((1 - r^2)^2 + (2 zeta r)^2)) df)
// with g = standard_gravity, in G and m, each to 1e-10 of itself. Miles'
// equation beside them: miles_grms = sqrt(pi / 2 fn Q P(fn)), P(fn) as
// level_at gives it (the higher side at a vertical step), and
// miles_relative_displacement_rms = miles_grms g / (2 pi fn)^2; both only when
// fn lies within the band (miles is then true), else 0 and miles false: the
// equation is then undefined, not small. When not ok, `message` says why
// (the profile is an SRS, fn or Q is out of range, an integral spills the
// range of doubles) and every number is 0.
struct sdof_response {
  bool ok = false;
  std::string message;
  double fn = 0;
  double q = 0;
  double grms = 0;
  double relative_displacement_rms = 0;
  bool miles = false;
  double miles_grms = 0;
  double miles_relative_displacement_rms = 0;
};

// Takes a resolved PSD and a system; returns its response as above. On flat
// segments the integrals are in closed form (the antiderivatives of the two
// rational functions, by partial fractions) up to 2 fn; above 2 fn and on
// sloped segments they are by adaptive Gauss-Kronrod quadrature (7 and 15
// points) in ln f, on pieces cut at the breakpoints, at fn and at
// fn e^(+-phi 2^k), phi = asin(zeta) being the distance of the integrand's
// poles from the real axis in ln f; a piece is halved until its 7- and
// 15-point results agree to 1e-12 of themselves, so the 15-point result is
// exact well within 1e-10.
sdof_response respond(const profile& psd, oscillator system);

// Takes a resolved PSD, natural frequencies and Q; returns the response at each
// fn in turn, as respond gives it (the vibration response spectrum). Each
// record's ok and message are its own.
std::vector<sdof_response> response_spectrum(const profile& psd, const std::vector<double>& fn,
                                             double q);

// What octave_frequencies gives: when ok, the frequencies; otherwise why not.
struct frequency_list {
  bool ok = false;
  std::string message;
  std::vector<double> frequencies;
};

// The most frequencies octave_frequencies gives.
inline constexpr std::size_t octave_frequency_limit = 100'000;

// Takes a first and last frequency in Hz (positive, finite, from <= to) and
// a number of frequencies per octave (positive, finite); returns
// from 2^(k / per_octave) for k = 0, 1, ... up to `to` (taken as reached within
// 1e-9 of itself, so that 20 to 2560 Hz at 1 per octave ends at 2560), each
// computed from k; or why not, also when more than octave_frequency_limit
// would be needed.
frequency_list octave_frequencies(double from, double to, double per_octave);

// ---- Peak response over a duration ------------------------------------------

// How the largest peak of a narrow-band Gaussian response over a duration T
// is estimated from its rms, with N = nu T peaks, nu the response's rate of
// zero crossings (upward), taken here as fn, which it is for a lightly damped
// system:
//   most_probable: sqrt(2 ln N), the mode of the largest of N Rayleigh peaks;
//   davenport: c + gamma / c, c = sqrt(2 ln N), gamma = 0.5772156649...
//              (Euler's constant): Davenport's expected largest peak.
enum class peak_rule { most_probable, davenport };

// What peak_factor gives: when ok, the factor; otherwise why not.
struct peak_estimate {
  bool ok = false;
  std::string message;
  double factor = 0;
};

// Takes fn in Hz, a duration T in seconds and a rule; returns the peak factor,
// or why not: fn T must be finite and above 1 (below, no peak is expected
// and the logarithm has no real root).
peak_estimate peak_factor(double fn, double duration, peak_rule rule);

// Takes an rms value and a multiple k; returns the k-sigma value k rms (3 rms
// for the common 3-sigma peak). Never fails: NaN in, NaN out.
double sigma_value(double rms, double k);

}  // namespace tolvamere
