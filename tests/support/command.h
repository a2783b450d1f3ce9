// Runs a program with arguments and a standard input, in a session of its
// own so that it can never reach the developer's terminal (on Windows,
// without a console), and collects what it writes on standard output and
// standard error, and how it ended. Windows' CR LF line breaks come back as
// LF, so that one test serves both.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct command_run {
  std::string out;
  std::string err;
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the signal that ended it, or 0
  bool timed_out = false;
};

// Starts argv[0] with the rest of argv as its arguments, writes `input` to it
// and closes its standard input; kills its process group if it has not ended
// within `limit`.
command_run run_command(const std::vector<std::string>& argv, const std::string& input,
                        std::chrono::milliseconds limit = std::chrono::seconds(20));
