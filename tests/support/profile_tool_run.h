// The real tolvamere-profile, run for a test: TOLVAMERE_PROFILE_PATH with the
// arguments and a standard input, in a session of its own (command.h).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/command.h"

inline command_run tool(std::vector<std::string> arguments, const std::string& input = "") {
  arguments.insert(arguments.begin(), TOLVAMERE_PROFILE_PATH);
  command_run run = run_command(arguments, input);
  EXPECT_FALSE(run.timed_out);
  return run;
}

// Runs the tool, expects it to succeed without a message, and parses its JSON
// (discarded when it is not JSON).
inline nlohmann::json tool_json(std::vector<std::string> arguments, const std::string& input = "") {
  arguments.insert(arguments.end(), {"--format", "json"});
  command_run run = tool(arguments, input);
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return nlohmann::json::parse(run.out, nullptr, false);
}
