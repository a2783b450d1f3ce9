// The dialogue, step by step as the user sees it: banner, kind of spectrum,
// two lines of two coordinates each, the outcome, the key prompt, exit 1.
#include "dialogue.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tolvamere/line_crossing.h"
#include "typed_input.h"
#include "wait_for_key.h"

namespace {

using tolvamere::intersection_result;
using tolvamere::spectrum_point;

// The observer gets the live record by const reference, not a copy: fields that later steps fill
// still hold their defaults at this point.
void tell(dialogue_observer observer, const dialogue_record& record, dialogue_step step) {
  if (observer.notify != nullptr) {
    observer.notify(record, step, observer.context);
  }
}

// Writes a prompt and makes sure it is out before the read that follows it.
void prompt(std::FILE* output, const char* text) {
  std::fputs(text, output);
  std::fflush(output);
}

// A frequency, then an amplitude; the amplitude is not read when the
// frequency fails, as a "%lf %lf" read stops at its first failure.
coordinate_read read_coordinate(typed_input& input, spectrum_point& point) {
  coordinate_read read;
  read.frequency = read_decimal(input, point.frequency);
  read.amplitude = read.frequency && read_decimal(input, point.amplitude);
  // A false amplitude covers both failures, since it can only be true when the frequency was read.
  // If the input starts with "20 x", 20 converts, the space is skipped and x is given back, so
  // stopped_at and ended_at are both 3.
  if (!read.amplitude) {
    read.stopped_at = characters_taken(input);
  }
  read.ended_at = characters_taken(input);
  return read;
}

// The parallel case comes first because fn and amplitude are still 0 there. The format keeps four
// significant digits and pads to eight places, so 1234.56 shows as 1235 after four spaces.
void write_outcome(std::FILE* output, spectrum_kind kind, intersection_result result) {
  if (result.parallel) {
    std::fputs("\n Error:  slopes must not be the same value. \n", output);
    std::fprintf(output, "\n n1=%8.4g  n2=%8.4g \n", result.n1, result.n2);
  } else if (kind == spectrum_kind::srs) {
    std::fprintf(output, "\n Intersection at: %8.4g Hz  %8.4g G  \n", result.fn, result.amplitude);
  } else {
    std::fprintf(output, "\n Intersection at: %8.4g Hz  %8.4g G^2/Hz \n", result.fn,
                 result.amplitude);
  }
}

}  // namespace

spectrum_kind kind_of(int32_t kind_number) {
  return kind_number == 1 ? spectrum_kind::srs : spectrum_kind::psd;
}

// A failed read does not stop the dialogue. With "abc" typed for the first coordinate, every later
// read stops at the same "a", all coordinates stay 0, the slopes become NaN and the outcome is the
// parallel error.
void hold_dialogue(char_source input_source, std::FILE* output, dialogue_observer observer) {
  const char* first_prompt = "\n\n Enter the first coordinate: \n";
  const char* second_prompt = "\n\n Enter the second coordinate: \n";
  dialogue_record record;
  // One input serves every read: it holds the characters given back, such as the newline that
  // ended a number, and its count runs on from the kind to the last coordinate.
  typed_input input{input_source};

  std::fputs("\n\n\n\n tolvamere, ver 1.0,  November 28, 2007 ", output);
  std::fputs("\n\n by Ostrevane ", output);
  std::fputs("\n Email: ostrevane@example.com \n", output);
  prompt(output, "\n Select function:  1=SRS  2=PSD \n");
  record.kind_read = read_whole_number(input, record.kind_number);
  record.kind_stopped_at = record.kind_read ? -1 : characters_taken(input);
  tell(observer, record, dialogue_step::kind);
  // The kind picks only the heading and the unit; the crossing is computed without it.
  spectrum_kind kind = kind_of(record.kind_number);

  std::fputs(kind == spectrum_kind::srs ? "\n  fn(Hz) SRS(G)  \n" : "\n  freq(Hz) PSD(G^2/Hz)  \n",
             output);
  std::fputs("\n (use tab or space between the entries)\n", output);
  std::fputs("\n *** line 1 *** ", output);
  prompt(output, first_prompt);
  record.line1_read.first = read_coordinate(input, record.line1.first);
  tell(observer, record, dialogue_step::line1_first);
  // "10 1 100 2" typed at the first prompt also answers this one, which is still written.
  prompt(output, second_prompt);
  record.line1_read.second = read_coordinate(input, record.line1.second);
  tell(observer, record, dialogue_step::line1_second);

  std::fputs("\n\n *** line 2 *** ", output);
  prompt(output, first_prompt);
  record.line2_read.first = read_coordinate(input, record.line2.first);
  tell(observer, record, dialogue_step::line2_first);
  prompt(output, second_prompt);
  record.line2_read.second = read_coordinate(input, record.line2.second);
  tell(observer, record, dialogue_step::line2_second);

  record.result = tolvamere::intersect_log_lines(record.line1, record.line2);
  record.computed = true;
  write_outcome(output, kind, record.result);
  // The outcome may still be in the stream's buffer here; the key prompt's flush sends it out.
  tell(observer, record, dialogue_step::outcome);
  prompt(output, "\n\n Press any key to exit.\n");
}

// The buffer must be set before anything is written to standard output, and the key wait must
// follow the last flush so that its prompt is visible.
void run_dialogue(char_source input, std::FILE* output, dialogue_observer observer) {
  prepare_standard_output();
  hold_dialogue(input, output, observer);
  wait_for_key();
  // exit flushes every stream before the process ends.
  std::exit(1);
}

void run_dialogue() { run_dialogue(file_source(stdin), stdout); }
