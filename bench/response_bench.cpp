// The vibration response spectrum, 200 natural frequencies on a PSD of 500
// breakpoints, beside its floor: the same integrals by a rectangle rule on an
// evenly spaced grid of the profile's levels, sampled once beforehand, as
// common toolboxes integrate them. The floor reports, as counters, the worst
// relative error over the 200 fn of its G rms and relative displacement
// against the library's exact result (itself within 1e-14 of MPFR in
// tests/response_reference_test.cpp).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "tolvamere/profile.h"
#include "tolvamere/response.h"

namespace {

using namespace tolvamere;

constexpr double q = 10;

// A PSD of 500 breakpoints from 20 Hz to 2 kHz, spaced about evenly in
// logarithm, levels wandering between 1e-3 and 0.1 G^2/Hz, one segment in
// three flat.
profile generated_psd() {
  const std::size_t count = 500;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> jitter(-0.4, 0.4);
  std::uniform_real_distribution<double> log_level(std::log(1e-3), std::log(0.1));
  const double last = static_cast<double>(count - 1);
  profile made{profile_kind::psd, {}};
  for (std::size_t i = 0; i < count; ++i) {
    const double place = i == 0 || i + 1 == count ? 0 : jitter(random);
    const double frequency = 20 * std::pow(100.0, (static_cast<double>(i) + place) / last);
    const double level =
        i % 3 == 2 ? made.breakpoints.back().amplitude : std::exp(log_level(random));
    made.breakpoints.push_back({frequency, level});
  }
  return made;
}

// 200 fn evenly in logarithm over the band.
std::vector<double> natural_frequencies() {
  std::vector<double> fn;
  for (int k = 0; k < 200; ++k) {
    fn.push_back(20 * std::pow(100.0, k / 199.0));
  }
  return fn;
}

const profile psd = generated_psd();
const std::vector<double> fn = natural_frequencies();
const std::vector<sdof_response> exact = response_spectrum(psd, fn, q);

struct rms_pair {
  double grms = 0;
  double displacement = 0;
};

// The rectangle rule: the levels at f1 + (k + 1/2) step (the grid's cells'
// centres) times the transmissibilities there, times the step.
std::vector<rms_pair> rectangle_rule(const std::vector<double>& frequencies,
                                     const std::vector<double>& levels, double step) {
  std::vector<rms_pair> responses;
  responses.reserve(fn.size());
  const double zeta = 1 / (2 * q);
  const double two_pi = 6.283185307179586;
  for (double natural : fn) {
    double acceleration = 0;
    double displacement = 0;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
      const double r = frequencies[i] / natural;
      const double one_less = 1 - r * r;
      const double damping = 2 * zeta * r;
      const double d = one_less * one_less + damping * damping;
      acceleration += levels[i] * (1 + damping * damping) / d;
      displacement += levels[i] / d;
    }
    const double omega = two_pi * natural;
    responses.push_back({std::sqrt(acceleration * step),
                         standard_gravity / (omega * omega) * std::sqrt(displacement * step)});
  }
  return responses;
}

void report_errors(benchmark::State& state, const std::vector<rms_pair>& responses) {
  double grms = 0;
  double displacement = 0;
  for (std::size_t i = 0; i < fn.size(); ++i) {
    grms = std::max(grms, std::fabs(responses[i].grms / exact[i].grms - 1));
    displacement =
        std::max(displacement,
                 std::fabs(responses[i].displacement / exact[i].relative_displacement_rms - 1));
  }
  state.counters["worst_grms_error"] = grms;
  state.counters["worst_displacement_error"] = displacement;
}

// The library's spectrum, exact (within 1e-14 of MPFR in the reference test).
void response_spectrum_200_fn_500_breakpoints(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<sdof_response> responses = response_spectrum(psd, fn, q);
    benchmark::DoNotOptimize(responses.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(fn.size()));
}

// The floor at a grid step in Hz given by the benchmark's argument (in
// hundredths of a hertz): 2 Hz, as toolboxes use, and finer steps for the
// accuracy they buy.
void response_spectrum_floor(benchmark::State& state) {
  const double step = static_cast<double>(state.range(0)) / 100;
  const double first = psd.breakpoints.front().frequency;
  const double last = psd.breakpoints.back().frequency;
  std::vector<double> frequencies;
  std::vector<double> levels;
  for (double f = first + step / 2; f < last;
       f = first + step * (static_cast<double>(frequencies.size()) + 0.5)) {
    frequencies.push_back(f);
    levels.push_back(*level_at(psd, f));
  }
  std::vector<rms_pair> responses;
  for (auto _ : state) {
    responses = rectangle_rule(frequencies, levels, step);
    benchmark::DoNotOptimize(responses.data());
  }
  report_errors(state, responses);
  state.counters["grid_points"] = static_cast<double>(frequencies.size());
  state.SetItemsProcessed(state.iterations() * static_cast<long>(fn.size()));
}

}  // namespace

BENCHMARK(response_spectrum_200_fn_500_breakpoints)->Unit(benchmark::kMillisecond);
BENCHMARK(response_spectrum_floor)->Arg(200)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
