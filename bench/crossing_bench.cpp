// intersect_log_lines on a varied set of line pairs, beside a baseline that
// makes only the libm calls the computation needs, on the same data.
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "tolvamere/line_crossing.h"

namespace {

using namespace tolvamere;

struct line_pair {
  log_line line1;
  log_line line2;
};

// Steep and gentle lines, frequencies 0.1 Hz to 100 kHz, all proper input.
const std::vector<line_pair>& pairs() {
  static const std::vector<line_pair> set = [] {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> log_frequency(std::log(0.1), std::log(1e5));
    std::uniform_real_distribution<double> log_amplitude(std::log(1e-6), std::log(1e6));
    auto point = [&] {
      return spectrum_point{std::exp(log_frequency(random)), std::exp(log_amplitude(random))};
    };
    std::vector<line_pair> made(4096);
    for (line_pair& pair : made) {
      pair = {{point(), point()}, {point(), point()}};
    }
    return made;
  }();
  return set;
}

void intersect(benchmark::State& state) {
  const std::vector<line_pair>& set = pairs();
  std::size_t i = 0;
  for (auto _ : state) {
    const line_pair& pair = set[i++ & (set.size() - 1)];
    benchmark::DoNotOptimize(intersect_log_lines(pair.line1, pair.line2));
  }
}

// The calls a proper pair costs: four double logarithms for the two slopes,
// six long double logarithms and two exponentials for the crossing.
void libm_calls_only(benchmark::State& state) {
  const std::vector<line_pair>& set = pairs();
  std::size_t i = 0;
  for (auto _ : state) {
    const line_pair& pair = set[i++ & (set.size() - 1)];
    double f1 = pair.line1.first.frequency;
    double a1 = pair.line1.first.amplitude;
    double f2 = pair.line1.second.frequency;
    double a2 = pair.line1.second.amplitude;
    double f3 = pair.line2.first.frequency;
    double a3 = pair.line2.first.amplitude;
    double f4 = pair.line2.second.frequency;
    double a4 = pair.line2.second.amplitude;
    benchmark::DoNotOptimize(std::log(a2) + std::log(f2) + std::log(a4) + std::log(f4));
    long double sum =
        std::log(static_cast<long double>(a1)) + std::log(static_cast<long double>(f1)) +
        std::log(static_cast<long double>(a2)) + std::log(static_cast<long double>(f2)) +
        std::log(static_cast<long double>(a3)) + std::log(static_cast<long double>(f3));
    benchmark::DoNotOptimize(std::exp(sum * 1e-3L) + std::exp(sum * -1e-3L));
  }
}

BENCHMARK(intersect);
BENCHMARK(libm_calls_only);

}  // namespace

BENCHMARK_MAIN();
