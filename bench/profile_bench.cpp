// The profile library on large inputs, each beside a floor: a plain loop of
// the textbook formula over the same data, making as many logarithm, power
// and exponential calls as the library does, so that the figure left over is
// what the library's care costs beyond its libm calls.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>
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

// The library's calls per segment: two logarithms (of the frequency and
// level ratios) and an exponential for each of the three integrals. The
// floor makes five too, the textbook way: the slope n from two logarithms,
// and each integral a1 f1^(1-m) ((f2 / f1)^(n+1-m) - 1) / (n + 1 - m) with
// one power.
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
      const double n = std::log(a2 / a1) / std::log(f2 / f1);
      slopes += n;
      const double inverse = 1 / f1;
      const double f1_powers[3] = {f1, inverse, inverse * inverse * inverse};
      for (int k = 0; k < 3; ++k) {
        const double c = n + 1 - 2 * k;
        totals[k] += a1 * f1_powers[k] * (std::pow(f2 / f1, c) - 1) / c;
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

// The library's calls: the logarithm of every input's frequencies and levels
// and of every frequency of the union of their breakpoints, once each, and a
// few for each breakpoint of the envelope. The floor takes the same
// logarithms, interpolates each input's log level at each union frequency,
// the textbook power law in logarithms, keeps the largest and raises e to it:
// one exponential for each union frequency, about as many calls in all.
void envelope_20_by_500_floor(benchmark::State& state) {
  const std::vector<profile> inputs = twenty_profiles();
  for (auto _ : state) {
    std::vector<double> grid;
    for (const profile& input : inputs) {
      for (spectrum_point point : input.breakpoints) {
        grid.push_back(point.frequency);
      }
    }
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    std::vector<std::vector<spectrum_point>> logs;
    for (const profile& input : inputs) {
      std::vector<spectrum_point> input_logs;
      input_logs.reserve(input.breakpoints.size());
      for (spectrum_point point : input.breakpoints) {
        input_logs.push_back({std::log(point.frequency), std::log(point.amplitude)});
      }
      logs.push_back(std::move(input_logs));
    }
    std::vector<std::size_t> cursor(inputs.size(), 0);
    std::vector<spectrum_point> enveloped;
    enveloped.reserve(grid.size());
    for (double f : grid) {
      const double x = std::log(f);
      double best = -HUGE_VAL;
      for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::vector<spectrum_point>& bp = logs[i];
        while (cursor[i] + 2 < bp.size() && bp[cursor[i] + 1].frequency < x) {
          ++cursor[i];
        }
        const spectrum_point a = bp[cursor[i]];
        const spectrum_point b = bp[cursor[i] + 1];
        const double n = (b.amplitude - a.amplitude) / (b.frequency - a.frequency);
        best = std::fmax(best, a.amplitude + n * (x - a.frequency));
      }
      enveloped.push_back({f, std::exp(best)});
    }
    benchmark::DoNotOptimize(enveloped);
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

// ---- reading a table ---------------------------------------------------------

// A measured PSD's table as a controller exports it: a million rows of
// "frequency,level" from 10 Hz, every frequency and level a different number
// of about six digits.
const std::string& million_row_table() {
  static const std::string text = [] {
    std::string made = "Frequency (Hz),PSD (G^2/Hz)\n";
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> log_level(std::log(1e-4), 0.0);
    char line[64];
    for (std::size_t i = 0; i < 1'000'000; ++i) {
      int length = std::snprintf(line, sizeof line, "%.6g,%.5g\n",
                                 10 + 0.002 * static_cast<double>(i), std::exp(log_level(random)));
      made.append(line, static_cast<std::size_t>(length));
    }
    return made;
  }();
  return text;
}

void read_million_rows(benchmark::State& state) {
  const std::string& text = million_row_table();
  for (auto _ : state) {
    table_reading reading = read_profile_table(text, table_options{});
    benchmark::DoNotOptimize(reading.resolved.breakpoints.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// As above, with the tool's way of reading a file: its plain rows read on
// two threads, the machines CI runs on having two processors.
void read_million_rows_two_threads(benchmark::State& state) {
  const std::string& text = million_row_table();
  table_options options;
  options.jobs = [](std::size_t count, const std::function<void(std::size_t)>& job) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      for (std::size_t i = next++; i < count; i = next++) {
        job(i);
      }
    };
    std::thread other(work);
    work();
    other.join();
  };
  for (auto _ : state) {
    table_reading reading = read_profile_table(text, options);
    benchmark::DoNotOptimize(reading.resolved.breakpoints.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// What no reader of the rows can skip: finding each line and field and
// converting its two numbers with from_chars into one array.
void read_million_rows_floor(benchmark::State& state) {
  const std::string& text = million_row_table();
  for (auto _ : state) {
    std::vector<spectrum_point> points;
    points.reserve(1'000'001);
    const char* p = text.data() + text.find('\n') + 1;
    const char* end = text.data() + text.size();
    while (p < end) {
      spectrum_point point{};
      p = std::from_chars(p, end, point.frequency).ptr + 1;
      p = std::from_chars(p, end, point.amplitude).ptr + 1;
      points.push_back(point);
    }
    benchmark::DoNotOptimize(points.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(read_million_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(read_million_rows_two_threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(read_million_rows_floor)->Unit(benchmark::kMillisecond);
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
