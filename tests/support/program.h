// Runs the real tolvamere executable for whole-program tests, in a session of
// its own so that it can never reach the developer's terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct program_run {
  std::string output;
  int exit_status;  // -1 when it did not exit normally
  int signal;       // the signal that ended it, or 0
  bool timed_out;   // killed after the time limit
};

// The process and its pipes are the platform's own handles or numbers.
struct running_program {
  std::intptr_t process;
  std::intptr_t input;
  std::intptr_t output_pipe;
  std::string output;  // what has been read from it so far
};

// Starts the program with pipes for standard input and output.
running_program start_program();

// Reads output until it contains `text` (compared as comparable_output) or `limit` passes; returns
// whether the text arrived.
bool read_until(running_program& program, const std::string& text, std::chrono::milliseconds limit);

// Writes `text` to the program's standard input; false if it could not.
bool write_input(running_program& program, const std::string& text);

// Closes the test's end of the program's output, as a reader that goes away
// does: the program's later writes fail.
void close_output(running_program& program);

// Writes `input`, closes standard input, collects the rest of the output and
// the exit; kills the program's group if it has not ended within `limit`.
program_run finish_program(running_program& program, const std::string& input,
                           std::chrono::milliseconds limit = std::chrono::seconds(20));

// start_program and finish_program in one.
program_run run_program(const std::string& input);

// The output with the platform C runtime's spellings of numbers made
// alike (a NaN's sign, which some runtimes leave out), for comparing.
std::string comparable_output(std::string output);
