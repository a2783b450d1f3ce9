// The calculator's dialogue, from the banner to the end of the process.
#pragma once

#include <cstdio>

#include "tolvamere/line_crossing.h"
#include "typed_input.h"

// What the run has read and computed so far, for a front end that shows more
// than the text (the web page draws the two lines from it).
struct dialogue_progress {
  // The kind the run goes on with: any answer but 1 is PSD.
  bool srs = false;
  // The coordinates read in full so far, in typed order.
  tolvamere::spectrum_point points[4] = {};
  int point_count = 0;
  // A read converted nothing. Such a read consumes nothing, so every later
  // read stops at the same place and the remaining values stay 0.
  bool stopped = false;
  // The outcome is written; `result` is what it shows.
  bool finished = false;
  tolvamere::intersection_result result = {};
};

// Told of the progress after the kind is read, after each coordinate, and
// after the outcome is written; `context` is passed back as given. A
// default-made observer is told nothing.
struct dialogue_observer {
  void (*notify)(const dialogue_progress& progress, void* context) = nullptr;
  void* context = nullptr;
};

// Writes the banner, reads the kind of spectrum and two lines from `input_source`,
// writes the crossing or the parallel error and the key prompt to `output`,
// flushing `output` before every read and at the end. Returns after the key
// prompt; never waits for a key and never ends the process. The observer sees
// the same values that are written; it changes nothing that is written.
void hold_dialogue(char_source input_source, std::FILE* output, dialogue_observer observer = {});

// The whole run: hold_dialogue on `input` and `output`, then the key wait,
// then exit status 1 whatever the outcome. Never returns.
[[noreturn]] void run_dialogue(char_source input, std::FILE* output,
                               dialogue_observer observer = {});

// The whole run on standard input and output.
[[noreturn]] void run_dialogue();
