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
using tolvamere::log_line;
using tolvamere::spectrum_point;

enum class spectrum_kind { srs, psd };

// Everything the run reads and computes; a read that fails leaves its zero.
struct dialogue_record {
  int32_t kind_number;
  log_line line1;
  log_line line2;
  intersection_result result;
};

// The observer and what it has been told so far.
struct progress_report {
  dialogue_observer observer;
  dialogue_progress progress;
};

void tell(const progress_report& report) {
  if (report.observer.notify != nullptr) {
    report.observer.notify(report.progress, report.observer.context);
  }
}

// Counts a coordinate read in full, or notes that reading stopped.
void tell_coordinate(progress_report& report, bool read_in_full, spectrum_point point) {
  if (read_in_full && !report.progress.stopped) {
    report.progress.points[report.progress.point_count++] = point;
  } else {
    report.progress.stopped = true;
  }
  tell(report);
}

// Writes a prompt and makes sure it is out before the read that follows it.
void prompt(std::FILE* output, const char* text) {
  std::fputs(text, output);
  std::fflush(output);
}

// A frequency, then an amplitude; the amplitude is not read when the
// frequency fails, as a "%lf %lf" read stops at its first failure. Returns
// whether both were read.
bool read_coordinate(typed_input& input, spectrum_point& point) {
  return read_decimal(input, point.frequency) && read_decimal(input, point.amplitude);
}

void read_line(typed_input& input, std::FILE* output, log_line& line, progress_report& report) {
  prompt(output, "\n\n Enter the first coordinate: \n");
  tell_coordinate(report, read_coordinate(input, line.first), line.first);
  prompt(output, "\n\n Enter the second coordinate: \n");
  tell_coordinate(report, read_coordinate(input, line.second), line.second);
}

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

void hold_dialogue(char_source input_source, std::FILE* output, dialogue_observer observer) {
  dialogue_record record{};
  typed_input input{input_source};
  progress_report report{observer, {}};

  std::fputs("\n\n\n\n tolvamere, ver 1.0,  November 28, 2007 ", output);
  std::fputs("\n\n by Ostrevane ", output);
  std::fputs("\n Email: ostrevane@example.com \n", output);
  prompt(output, "\n Select function:  1=SRS  2=PSD \n");
  report.progress.stopped = !read_whole_number(input, record.kind_number);
  spectrum_kind kind = record.kind_number == 1 ? spectrum_kind::srs : spectrum_kind::psd;
  report.progress.srs = kind == spectrum_kind::srs;
  tell(report);

  std::fputs(kind == spectrum_kind::srs ? "\n  fn(Hz) SRS(G)  \n" : "\n  freq(Hz) PSD(G^2/Hz)  \n",
             output);
  std::fputs("\n (use tab or space between the entries)\n", output);
  std::fputs("\n *** line 1 *** ", output);
  read_line(input, output, record.line1, report);
  std::fputs("\n\n *** line 2 *** ", output);
  read_line(input, output, record.line2, report);

  record.result = tolvamere::intersect_log_lines(record.line1, record.line2);
  write_outcome(output, kind, record.result);
  report.progress.finished = true;
  report.progress.result = record.result;
  tell(report);
  prompt(output, "\n\n Press any key to exit.\n");
}

void run_dialogue(char_source input, std::FILE* output, dialogue_observer observer) {
  prepare_standard_output();
  hold_dialogue(input, output, observer);
  wait_for_key();
  // exit flushes every stream before the process ends.
  std::exit(1);
}

void run_dialogue() { run_dialogue(file_source(stdin), stdout); }
