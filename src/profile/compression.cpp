// Equal-damage time compression: the factor on a PSD that gives, in a
// shorter (or longer) time, the fatigue damage of the original.
#include <cmath>

#include "profile_internal.h"
#include "tolvamere/planning.h"

namespace tolvamere {
namespace {

bool positive_finite(double value) { return value > 0 && value < HUGE_VAL; }

bool positive_normal(double value) { return value > 0 && std::isnormal(value) && value < HUGE_VAL; }

}  // namespace

std::optional<time_compression> compress_time(double from_time, double to_time, double exponent) {
  if (!positive_finite(from_time) || !positive_finite(to_time) || !positive_finite(exponent)) {
    return std::nullopt;
  }
  // Now both times and b are positive and finite. N S^b = constant with the
  // rms stress S proportional to the G rms: equal damage in T2 cycles-time
  // asks S2 / S1 = (T1 / T2)^(1 / b). In logarithms, so that a ratio of
  // times far apart does not spill before the factor does.
  double log_span = log_ratio(from_time, to_time);
  time_compression compression;
  compression.grms_factor = std::exp(log_span / exponent);
  compression.psd_factor = std::exp(2 * log_span / exponent);
  compression.db = 20 / std::log(10.0) * (log_span / exponent);
  if (!positive_normal(compression.psd_factor) || !positive_normal(compression.grms_factor)) {
    return std::nullopt;
  }
  return compression;
}

}  // namespace tolvamere
