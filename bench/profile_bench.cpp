// The profile library on large inputs, each beside a floor: a plain loop of
// the textbook formula over the same data, making as many logarithm, power
// and exponential calls as the library does, so that the figure left over is
// what the library's care costs beyond its libm calls.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "tolvamere/profile.h"

namespace {

using namespace tolvamere;

// A PSD of `count` breakpoints from 10 Hz to 10 kHz, spaced about evenly in
// logarithm, levels wandering between 1e-4 and 1 G^2/Hz: every segment a
// different power law, every profile the same band.
profile generated_psd(std::size_t count, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> jitter(-0.4, 0.4);
  std::uniform_real_distribution<double> log_level(std::log(1e-4), 0.0);
  const double last = static_cast<double>(count - 1);
  profile made{profile_kind::psd, {}};
  for (std::size_t i = 0; i < count; ++i) {
    const double place = i == 0 || i + 1 == count ? 0 : jitter(random);
    const double frequency = 10 * std::pow(1000.0, (static_cast<double>(i) + place) / last);
    made.breakpoints.push_back({frequency, std::exp(log_level(random))});
  }
  return made;
}

// ---- summarize -------------------------------------------------------------

void summarize_500(benchmark::State& state) {
  const profile psd = generated_psd(500, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(summarize(psd));
  }
  state.SetItemsProcessed(state.iterations() * 499);
}

// The library's calls per segment: two logarithms for the slope, then for
// each of the three integrals two logarithms, a power and an exponential.
// The floor makes fourteen too: the slope's two logarithms, and for each
// integral the slope again and the textbook quotient
// (a2 f2^(1-m) - a1 f1^(1-m)) / (n + 1 - m) with its two powers.
void summarize_500_floor(benchmark::State& state) {
  const profile psd = generated_psd(500, 1);
  const std::vector<spectrum_point>& points = psd.breakpoints;
  for (auto _ : state) {
    double totals[3] = {0, 0, 0};
    double slopes = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const double f1 = points[i - 1].frequency;
      const double a1 = points[i - 1].amplitude;
      const double f2 = points[i].frequency;
      const double a2 = points[i].amplitude;
      slopes += std::log(a2 / a1) / std::log(f2 / f1);
      for (int k = 0; k < 3; ++k) {
        const double m = 2.0 * k;
        const double n = std::log(a2 / a1) / std::log(f2 / f1);
        totals[k] += (a2 * std::pow(f2, 1 - m) - a1 * std::pow(f1, 1 - m)) / (n + 1 - m);
      }
    }
    benchmark::DoNotOptimize(slopes);
    benchmark::DoNotOptimize(std::sqrt(totals[0]) + std::sqrt(totals[1]) + std::sqrt(totals[2]));
  }
  state.SetItemsProcessed(state.iterations() * 499);
}

// ---- envelope --------------------------------------------------------------

std::vector<profile> twenty_profiles() {
  std::vector<profile> inputs;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    inputs.push_back(generated_psd(500, seed));
  }
  return inputs;
}

void envelope_20_by_500(benchmark::State& state) {
  const std::vector<profile> inputs = twenty_profiles();
  std::size_t breakpoints = 0;
  for (auto _ : state) {
    envelope_result result = envelope(inputs, envelope_side::maximum);
    breakpoints = result.enveloped.breakpoints.size();
    benchmark::DoNotOptimize(result);
  }
  if (breakpoints == 0) {
    state.SkipWithError("the inputs have no envelope");
  }
  state.counters["breakpoints"] = static_cast<double>(breakpoints);
}

// The library's calls for each input on each interval between neighbouring
// frequencies of the union of breakpoints: the level at both ends (two
// logarithms and an exponential each) and the logarithm of each level. The
// floor makes eight too: at both ends the textbook level a1 (f / f1)^n with n
// from two logarithms, and its logarithm; and keeps the largest.
void envelope_20_by_500_floor(benchmark::State& state) {
  const std::vector<profile> inputs = twenty_profiles();
  std::vector<double> grid;
  for (const profile& input : inputs) {
    for (spectrum_point point : input.breakpoints) {
      grid.push_back(point.frequency);
    }
  }
  std::sort(grid.begin(), grid.end());
  grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
  for (auto _ : state) {
    std::vector<std::size_t> cursor(inputs.size(), 0);
    double sum = 0;
    for (std::size_t k = 0; k + 1 < grid.size(); ++k) {
      double best_low = -HUGE_VAL;
      double best_high = -HUGE_VAL;
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::vector<spectrum_point>& bp = inputs[i].breakpoints;
        while (bp[cursor[i] + 1].frequency <= grid[k]) {
          ++cursor[i];
        }
        const spectrum_point a = bp[cursor[i]];
        const spectrum_point b = bp[cursor[i] + 1];
        for (double f : {grid[k], grid[k + 1]}) {
          const double n =
              std::log(b.amplitude / a.amplitude) / std::log(b.frequency / a.frequency);
          const double level = std::log(a.amplitude * std::pow(f / a.frequency, n));
          (f == grid[k] ? best_low : best_high) =
              std::fmax(f == grid[k] ? best_low : best_high, level);
        }
      }
      sum += best_low + best_high;
    }
    benchmark::DoNotOptimize(sum);
  }
}

// ---- dense samples ---------------------------------------------------------

// 20 to 2000 Hz in about 100,000 samples.
const profile& sampled_psd() {
  static const profile psd{profile_kind::psd, {{20, 0.01}, {80, 0.04}, {350, 0.04}, {2000, 0.007}}};
  return psd;
}
constexpr double samples_per_octave = 100'000 / 6.643856189774724;  // log2(2000 / 20)
constexpr double sample_step = 1980.0 / 100'000;

void sample_per_octave_100k(benchmark::State& state) {
  std::size_t count = 0;
  for (auto _ : state) {
    auto samples = sample_per_octave(sampled_psd(), samples_per_octave);
    count = samples->size();
    benchmark::DoNotOptimize(samples);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void sample_by_step_100k(benchmark::State& state) {
  std::size_t count = 0;
  for (auto _ : state) {
    auto samples = sample_by_step(sampled_psd(), sample_step);
    count = samples->size();
    benchmark::DoNotOptimize(samples);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

// The textbook level at f = f1 2^(k / per_octave), a1 (f / f1)^n with n from
// two logarithms: four calls a sample, as the library's exp2 and level.
void sample_per_octave_100k_floor(benchmark::State& state) {
  const std::vector<spectrum_point>& points = sampled_psd().breakpoints;
  std::size_t count = 0;
  for (auto _ : state) {
    std::vector<spectrum_point> samples;
    samples.reserve(100'002);
    std::size_t i = 0;
    for (std::size_t k = 0;; ++k) {
      const double f =
          points.front().frequency * std::exp2(static_cast<double>(k) / samples_per_octave);
      if (!(f < points.back().frequency)) {
        break;
      }
      while (i + 2 < points.size() && points[i + 1].frequency < f) {
        ++i;
      }
      const spectrum_point a = points[i];
      const spectrum_point b = points[i + 1];
      const double n = std::log(b.amplitude / a.amplitude) / std::log(b.frequency / a.frequency);
      samples.push_back({f, a.amplitude * std::pow(f / a.frequency, n)});
    }
    count = samples.size();
    benchmark::DoNotOptimize(samples);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

// As above at f = f1 + k step: three calls a sample, as the library's level.
void sample_by_step_100k_floor(benchmark::State& state) {
  const std::vector<spectrum_point>& points = sampled_psd().breakpoints;
  std::size_t count = 0;
  for (auto _ : state) {
    std::vector<spectrum_point> samples;
    samples.reserve(100'002);
    std::size_t i = 0;
    for (std::size_t k = 0;; ++k) {
      const double f = points.front().frequency + static_cast<double>(k) * sample_step;
      if (!(f < points.back().frequency)) {
        break;
      }
      while (i + 2 < points.size() && points[i + 1].frequency < f) {
        ++i;
      }
      const spectrum_point a = points[i];
      const spectrum_point b = points[i + 1];
      const double n = std::log(b.amplitude / a.amplitude) / std::log(b.frequency / a.frequency);
      samples.push_back({f, a.amplitude * std::pow(f / a.frequency, n)});
    }
    count = samples.size();
    benchmark::DoNotOptimize(samples);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

BENCHMARK(summarize_500);
BENCHMARK(summarize_500_floor);
BENCHMARK(envelope_20_by_500)->Unit(benchmark::kMillisecond);
BENCHMARK(envelope_20_by_500_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(sample_per_octave_100k)->Unit(benchmark::kMillisecond);
BENCHMARK(sample_per_octave_100k_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(sample_by_step_100k)->Unit(benchmark::kMillisecond);
BENCHMARK(sample_by_step_100k_floor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
