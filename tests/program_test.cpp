// The whole program on piped input: exact output, exit status 1.
#include "support/program.h"

#include <string>

#include <gtest/gtest.h>

namespace {

const std::string srs_heading = "\n  fn(Hz) SRS(G)  \n";
const std::string psd_heading = "\n  freq(Hz) PSD(G^2/Hz)  \n";

// Everything the program writes, given the heading and the outcome lines.
std::string transcript(const std::string& heading, const std::string& outcome) {
  const std::string coordinates =
      "\n\n Enter the first coordinate: \n"
      "\n\n Enter the second coordinate: \n";
  return "\n\n\n\n tolvamere, ver 1.0,  November 28, 2007 "
         "\n\n by Ostrevane "
         "\n Email: ostrevane@example.com \n"
         "\n Select function:  1=SRS  2=PSD \n" +
         heading + "\n (use tab or space between the entries)\n" + "\n *** line 1 *** " +
         coordinates + "\n\n *** line 2 *** " + coordinates + outcome +
         "\n\n Press any key to exit.\n";
}

const std::string srs_crossing = "\n Intersection at:       50 Hz        25 G  \n";
const std::string psd_crossing = "\n Intersection at:       80 Hz      0.04 G^2/Hz \n";
const std::string parallel_error = "\n Error:  slopes must not be the same value. \n";

struct run_case {
  const char* name;
  std::string input;
  std::string output;
};

const run_case run_cases[] = {
    {"srs_one_number_a_line", "1\n10\n1\n100\n100\n20\n25\n200\n25\n",
     transcript(srs_heading, srs_crossing)},
    {"srs_coordinates_a_line", "1\n10 1\n100\t100\n20 25\n200 25\n",
     transcript(srs_heading, srs_crossing)},
    {"srs_typed_ahead_on_one_line", "1 10 1 100 100 20 25 200 25\n",
     transcript(srs_heading, srs_crossing)},
    {"srs_crlf_and_tabs", "1\r\n10\t1\r\n100\t100\r\n20\t25\r\n200\t25\r\n",
     transcript(srs_heading, srs_crossing)},
    {"psd", "2\n20 0.01\n80 0.04\n150 0.04\n200 0.04\n", transcript(psd_heading, psd_crossing)},
    {"kind_0_is_psd", "0\n20 0.01\n80 0.04\n150 0.04\n200 0.04\n",
     transcript(psd_heading, psd_crossing)},
    {"kind_3_is_psd", "3\n20 0.01\n80 0.04\n150 0.04\n200 0.04\n",
     transcript(psd_heading, psd_crossing)},
    {"kind_minus_1_is_psd", "-1\n20 0.01\n80 0.04\n150 0.04\n200 0.04\n",
     transcript(psd_heading, psd_crossing)},
    {"kind_that_wraps_to_1_is_psd", "4294967297\n20 0.01\n80 0.04\n150 0.04\n200 0.04\n",
     transcript(psd_heading, psd_crossing)},
    // A steep line, whose powers of frequency overflow on the way.
    {"steep_line", "1\n100 1\n101 10\n20 5\n200 5\n",
     transcript(srs_heading, "\n Intersection at:    100.7 Hz         5 G  \n")},
    {"parallel", "1\n10 1\n100 10\n20 5\n200 50\n",
     transcript(srs_heading, parallel_error + "\n n1=       1  n2=       1 \n")},
    // Nothing converts: every field stays 0 and both slopes are 0/0.
    {"letters_at_the_kind_prompt", "abc\n10 1\n100 100\n20 25\n200 25\n",
     transcript(psd_heading, parallel_error + "\n n1=    -nan  n2=    -nan \n")},
    {"no_input", "", transcript(psd_heading, parallel_error + "\n n1=    -nan  n2=    -nan \n")},
    // Line 2 never arrives: its zeros give n2 = ln(nan)/ln(nan).
    {"input_ends_after_line_1", "1\n10 1\n100 100\n",
     transcript(srs_heading, parallel_error + "\n n1=       2  n2=    -nan \n")},
    // Reading stops at the comma: f1 = 10 and nothing after it is read.
    {"comma_as_separator", "1\n10,1\n100,100\n20,25\n200,25\n",
     transcript(srs_heading, parallel_error + "\n n1=    -nan  n2=    -nan \n")},
};

void PrintTo(const run_case& c, std::ostream* out) { *out << c.name; }

class whole_run : public testing::TestWithParam<run_case> {};

TEST_P(whole_run, writes_every_text_and_exits_1) {
  const run_case& c = GetParam();
  program_run run = run_program(c.input);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(comparable_output(run.output), comparable_output(c.output));
  EXPECT_EQ(run.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(table, whole_run, testing::ValuesIn(run_cases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(whole_run_interactive, banner_and_kind_prompt_come_before_any_input) {
  running_program program = start_program();
  EXPECT_TRUE(
      read_until(program, "\n Select function:  1=SRS  2=PSD \n", std::chrono::seconds(10)));
  program_run run = finish_program(program, "1 10 1 100 100 20 25 200 25\n");
  EXPECT_EQ(comparable_output(run.output), transcript(srs_heading, srs_crossing));
  EXPECT_EQ(run.exit_status, 1);
}

// Each prompt must be out, and be the last thing written, before its answer
// is typed: a prompt left in a buffer would make this time out.
TEST(whole_run_interactive, each_prompt_comes_before_its_answer) {
  const char* prompts[] = {"2=PSD \n", "first coordinate: \n", "second coordinate: \n",
                           "first coordinate: \n", "second coordinate: \n"};
  const std::string answers[] = {"1\n", "10 1\n", "100 100\n", "20 25\n"};
  running_program program = start_program();
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(read_until(program, prompts[i], std::chrono::seconds(10))) << "prompt " << i;
    EXPECT_TRUE(comparable_output(program.output).ends_with(prompts[i])) << "prompt " << i;
    program.output.clear();
    ASSERT_TRUE(write_input(program, answers[i]));
  }
  ASSERT_TRUE(read_until(program, prompts[4], std::chrono::seconds(10)));
  EXPECT_TRUE(comparable_output(program.output).ends_with(prompts[4]));
  program_run run = finish_program(program, "200 25\n");
  EXPECT_TRUE(
      comparable_output(run.output).ends_with(srs_crossing + "\n\n Press any key to exit.\n"));
  EXPECT_EQ(run.exit_status, 1);
}

// A reader that goes away early, as `| head -c 10` does: the run still goes on
// to its end and exits with status 1, not by a signal.
TEST(whole_run_interactive, exits_1_when_its_output_is_closed) {
  running_program program = start_program();
  ASSERT_TRUE(read_until(program, "2=PSD \n", std::chrono::seconds(10)));
  close_output(program);
  program_run run = finish_program(program, "1 10 1 100 100 20 25 200 25\n");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_status, 1);
}

}  // namespace
