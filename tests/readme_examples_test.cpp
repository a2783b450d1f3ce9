// Every example of the README, run as printed from the top folder of the
// source: each "$ build/release/tolvamere-profile ..." line runs the built
// tool with those arguments and must succeed with the output the README
// shows under it (when it shows one), and each "$ cat FILE" must show the
// file as it is.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/command.h"

namespace {

std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// One "$ " line of a code block and the lines printed under it.
struct example {
  std::size_t line = 0;
  std::string command;
  std::string shown;
};

std::vector<example> examples_of(const std::string& readme) {
  std::vector<example> found;
  std::istringstream lines(readme);
  std::string line;
  bool in_code = false;
  // Whether the lines now read are printed by the last "$ " line.
  bool printed = false;
  for (std::size_t number = 1; std::getline(lines, line); ++number) {
    if (line.rfind("```", 0) == 0) {
      in_code = !in_code;
      printed = false;
      continue;
    }
    if (in_code && line.rfind("$ ", 0) == 0) {
      std::string command = line.substr(2);
      // A comment after the command says what it does.
      command = command.substr(0, command.find("  #"));
      while (!command.empty() && command.back() == ' ') {
        command.pop_back();
      }
      found.push_back({number, command, ""});
      printed = true;
    } else if (printed) {
      found.back().shown += line + '\n';
    }
  }
  return found;
}

std::vector<std::string> words_of(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream stream(command);
  std::string word;
  while (stream >> word) {
    words.push_back(word);
  }
  return words;
}

TEST(readme, every_example_runs_as_printed) {
  ASSERT_EQ(chdir(TOLVAMERE_SOURCE_DIR), 0);
  std::vector<example> examples = examples_of(file_text("README.md"));
  const std::string tool = "build/release/tolvamere-profile";
  std::size_t runs = 0;
  for (const example& e : examples) {
    SCOPED_TRACE("README.md:" + std::to_string(e.line) + ": " + e.command);
    std::vector<std::string> words = words_of(e.command);
    if (words.size() == 2 && words[0] == "cat") {
      EXPECT_EQ(file_text(words[1]), e.shown);
      continue;
    }
    if (words.empty() || words[0] != tool) {
      continue;
    }
    words[0] = TOLVAMERE_PROFILE_PATH;
    command_run run = run_command(words, "");
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (!e.shown.empty()) {
      EXPECT_EQ(run.out, e.shown);
    }
    ++runs;
  }
  EXPECT_GE(runs, 7U) << "the README's examples of tolvamere-profile were not found";
}

}  // namespace
