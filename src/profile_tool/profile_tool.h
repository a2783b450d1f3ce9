// tolvamere-profile's commands. Each takes the texts of its input files and
// the settings of the command line, and returns everything the run writes and
// its exit status; main reads the files, writes the texts and exits. Nothing
// here touches a file, a stream or the process.
#pragma once

#include <string>
#include <vector>

#include "tolvamere/profile.h"

// An input: the name its messages give it ("<stdin>" for standard input)
// and its whole text.
struct input_file {
  std::string name;
  std::string text;
};

enum class output_format { text, csv, json };

// The lengths of velocity and displacement in the text: mm/s and mm, or
// in/s and in. CSV and JSON are in SI units whatever this says.
enum class length_units { metric, imperial };

struct tool_settings {
  tolvamere::profile_kind kind = tolvamere::profile_kind::psd;
  length_units units = length_units::metric;
  // The multiple of the displacement rms taken as its peak.
  double sigma = 3;
  output_format format = output_format::text;
};

// What a run writes, and how it ends: status 0, or 1 when the input is bad;
// then `out` is empty, so that a bad input never gives part of an answer.
struct tool_output {
  int status = 0;
  std::string out;
  // Errors and warnings, a line each, as FILE:LINE: message.
  std::string err;
};

// Takes profile tables; returns each as read: breakpoints (the values worked
// out marked), segments and, for a PSD, the totals. CSV takes one file.
tool_output show_profiles(const std::vector<input_file>& files, const tool_settings& settings);

// Takes a profile table and frequencies; returns the level at each, or none
// outside the band.
tool_output show_levels(const input_file& file, const std::vector<double>& frequencies,
                        const tool_settings& settings);

// How much to scale by: decibels, or to a G rms (a PSD only).
struct scale_amount {
  bool to_grms = false;
  double value = 0;
};

// Takes a profile table and an amount; returns the scaled profile as
// show_profiles returns one.
tool_output scale_profile(const input_file& file, scale_amount amount,
                          const tool_settings& settings);

// Takes two or more profile tables; returns their maximum (or minimum) as a
// profile, with the file that governs each segment.
tool_output envelope_profiles(const std::vector<input_file>& files, tolvamere::envelope_side side,
                              const tool_settings& settings);

// Takes a reference, a profile to check and two tolerances in dB (not
// negative, finite); returns where the profile leaves the band around the
// reference within the frequencies both cover.
tool_output check_profile(const input_file& reference, const input_file& checked, double above_db,
                          double below_db, const tool_settings& settings);

// How densely to sample: a step in Hz, or points per octave; positive and
// finite.
struct sample_spacing {
  bool per_octave = false;
  double value = 0;
};

// Takes a profile table and a spacing; returns the levels at evenly spaced
// frequencies across its band.
tool_output sample_profile(const input_file& file, sample_spacing spacing,
                           const tool_settings& settings);
