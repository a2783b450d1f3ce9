// What the profile module's own files share: the logarithm of a ratio and
// the level on a segment, in the forms that keep their digits.
#pragma once

#include <cstddef>
#include <vector>

#include "tolvamere/profile.h"

namespace tolvamere {

// Takes positive finite p and q; returns ln(p / q) without rounding the ratio
// first where p and q are close, and without spilling where it is huge.
double log_ratio(double p, double q);

// Takes a kind; returns the decibels per octave of a slope of 1.
double decibels_per_unit_slope(profile_kind kind);

// Takes a segment's ends and a frequency; returns the level there on the
// power law through both ends (an end's own level at an end).
double level_on(spectrum_point from, spectrum_point to, double frequency);

// Takes at least two breakpoints and a frequency inside their band; returns
// the index of the breakpoint that starts the segment holding it.
std::size_t segment_index(const std::vector<spectrum_point>& points, double frequency);

}  // namespace tolvamere
