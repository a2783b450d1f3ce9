// A program of someone else's that uses the installed crossing library: two
// known crossings, checked. Exits 0 when both are right, 1 otherwise.
#include <cmath>
#include <cstdio>

#include <tolvamere/line_crossing.h>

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

}  // namespace

int main() {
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
  return wrong == 0 ? 0 : 1;
}
