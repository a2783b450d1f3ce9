// Breakpoint profiles: integrals, levels, scaling, envelopes, band checks.
#include "tolvamere/profile.h"

#include <cmath>

namespace tolvamere {

quantity measured_quantity(profile_kind kind) {
  return kind == profile_kind::psd ? quantity::power : quantity::amplitude;
}

double segment_slope(spectrum_point, spectrum_point) { return NAN; }
table_reading read_profile_table(std::string_view, profile_kind) { return {}; }
profile_summary summarize(const profile&, double) { return {}; }
std::optional<double> level_at(const profile&, double) { return {}; }
std::optional<profile> scale_by_db(profile, double) { return {}; }
std::optional<profile> scale_to_grms(profile, double) { return {}; }
envelope_result envelope(const std::vector<profile>&, envelope_side) { return {}; }
band_check check_band(const profile&, const profile&, double, double) { return {}; }
std::optional<std::vector<spectrum_point>> sample_by_step(const profile&, double) { return {}; }
std::optional<std::vector<spectrum_point>> sample_per_octave(const profile&, double) { return {}; }
joined_profile join_lines(log_line, log_line, profile_kind) { return {}; }

}  // namespace tolvamere
