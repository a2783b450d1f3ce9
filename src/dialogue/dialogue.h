// The calculator's dialogue, from the banner to the end of the process.
#pragma once

#include <cstdint>
#include <cstdio>

#include "tolvamere/line_crossing.h"
#include "typed_input.h"

enum class spectrum_kind { srs, psd };

// The kind a kind number selects: 1 is SRS, every other number PSD (an
// unread number stays 0, so PSD).
spectrum_kind kind_of(int32_t kind_number);

// Which values of one coordinate were read. The amplitude is read only when
// the frequency was.
struct coordinate_read {
  bool frequency = false;
  bool amplitude = false;
  // Where reading stopped when a value was not read: the number of characters
  // taken from the input before the first one the read could not convert, or
  // before the end of the input. -1 when both values were read.
  long stopped_at = -1;
  // The number of characters taken once the coordinate's reads are done,
  // whether they converted or not: where the text after it begins.
  long ended_at = 0;
};

struct line_read {
  coordinate_read first;
  coordinate_read second;
};

// Everything the run reads and computes. Every number starts at 0, and a read
// that converts nothing leaves its 0; the flags say which reads converted a
// value. A failed read consumes nothing, but a later read may still succeed
// there: a whole number fails at ".5", which the next decimal read takes.
struct dialogue_record {
  int32_t kind_number = 0;
  bool kind_read = false;
  // As coordinate_read::stopped_at, for the kind.
  long kind_stopped_at = -1;
  tolvamere::log_line line1 = {};
  tolvamere::log_line line2 = {};
  line_read line1_read;
  line_read line2_read;
  // Set once the crossing is computed; `result` is what the outcome shows.
  bool computed = false;
  tolvamere::intersection_result result = {};
};

// The step of the dialogue just done when the observer is told.
enum class dialogue_step { kind, line1_first, line1_second, line2_first, line2_second, outcome };

// Told the record after the kind is read, after each coordinate, and after
// the outcome is written; `context` is passed back as given. A default-made
// observer is told nothing.
struct dialogue_observer {
  void (*notify)(const dialogue_record& record, dialogue_step step, void* context) = nullptr;
  void* context = nullptr;
};

// Writes the banner, reads the kind of spectrum and two lines from `input_source`,
// writes the crossing or the parallel error and the key prompt to `output`,
// flushing `output` before every read and at the end. Returns after the key
// prompt; never waits for a key and never ends the process. The observer sees
// the record the run writes from; it changes nothing that is written.
void hold_dialogue(char_source input_source, std::FILE* output, dialogue_observer observer = {});

// The whole run: hold_dialogue on `input` and `output`, then the key wait,
// then exit status 1 whatever the outcome. Never returns.
[[noreturn]] void run_dialogue(char_source input, std::FILE* output,
                               dialogue_observer observer = {});

// The whole run on standard input and output.
[[noreturn]] void run_dialogue();
