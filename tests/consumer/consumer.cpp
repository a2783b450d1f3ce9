// A program of someone else's that uses the installed libraries: two known
// crossings, the G rms of a two-breakpoint PSD, a response on white noise and
// a sweep's time, checked. Exits 0 when all are right, 1 otherwise.
#include <cmath>
#include <cstdio>
#include <optional>

#include <tolvamere/line_crossing.h>
#include <tolvamere/planning.h>
#include <tolvamere/profile.h>
#include <tolvamere/response.h>

namespace {

struct known_crossing {
  const char* name;
  tolvamere::log_line line1;
  tolvamere::log_line line2;
  double fn;
  double amplitude;
};

bool close_to(double actual, double expected) {
  return std::fabs(actual - expected) <= 1e-12 * std::fabs(expected);
}

int check_crossings() {
  // The steep line rises tenfold over 1 %, slope ln 10 / ln 1.01, and meets
  // 5 G at 100 Hz times 1.01^(log10 5).
  const known_crossing crossings[] = {
      {"SRS example", {{10, 1}, {100, 100}}, {{20, 25}, {200, 25}}, 50, 25},
      {"steep line",
       {{100, 1}, {101, 10}},
       {{10, 5}, {1000, 5}},
       100 * std::pow(1.01, std::log10(5.0)),
       5},
  };
  int wrong = 0;
  for (const known_crossing& known : crossings) {
    tolvamere::intersection_result result =
        tolvamere::intersect_log_lines(known.line1, known.line2);
    bool right = !result.parallel && close_to(result.fn, known.fn) &&
                 close_to(result.amplitude, known.amplitude);
    std::printf("%s: %.4g Hz %.4g G (slopes %.4g, %.4g)%s\n", known.name, result.fn,
                result.amplitude, result.n1, result.n2, right ? "" : "  WRONG");
    if (!right) {
      std::printf("  expected %.17g Hz %.17g G\n", known.fn, known.amplitude);
      ++wrong;
    }
  }
  return wrong;
}

// 0.01 G^2/Hz at 20 Hz rising to 0.04 at 80 Hz is a = f / 2000: its mean
// square is (80^2 - 20^2) / 4000 = 1.5 G^2.
int check_profile() {
  const tolvamere::profile psd{tolvamere::profile_kind::psd, {{20, 0.01}, {80, 0.04}}};
  const double grms = tolvamere::summarize(psd).grms;
  const bool right = close_to(grms, std::sqrt(1.5));
  std::printf("PSD 20-80 Hz, +3 dB/octave: %.6g G rms%s\n", grms, right ? "" : "  WRONG");
  if (!right) {
    std::printf("  expected %.17g G rms\n", std::sqrt(1.5));
  }
  return right ? 0 : 1;
}

// White noise over a band far wider than the resonance: the exact G rms of
// the response is Miles' times sqrt(1 + 1/Q^2).
int check_response() {
  const tolvamere::profile psd{tolvamere::profile_kind::psd, {{1e-12, 0.02}, {1e16, 0.02}}};
  const tolvamere::sdof_response response = tolvamere::respond(psd, {100, 10});
  const bool right = response.ok && response.miles &&
                     close_to(response.grms / response.miles_grms, std::sqrt(1.01));
  std::printf("SDOF fn 100 Hz Q 10 on white noise: %.6g G rms, Miles %.6g%s\n", response.grms,
              response.miles_grms, right ? "" : "  WRONG");
  return right ? 0 : 1;
}

// One octave at one octave a minute takes a minute.
int check_planning() {
  const std::optional<tolvamere::sweep_time> time =
      tolvamere::time_sweep({10, 20, 1, tolvamere::sweep_rate_unit::octaves_per_minute});
  const bool right = time && close_to(time->minutes, 1);
  std::printf("sweep 10-20 Hz at 1 octave/min: %.6g min%s\n", time ? time->minutes : 0.0,
              right ? "" : "  WRONG");
  return right ? 0 : 1;
}

}  // namespace

int main() {
  const int wrong = check_crossings() + check_profile() + check_response() + check_planning();
  return wrong == 0 ? 0 : 1;
}
