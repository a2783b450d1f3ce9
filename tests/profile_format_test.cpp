// Numbers as tolvamere-profile writes them for people and for files.
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "format.h"

namespace {

TEST(people_number, four_digits_written_out_up_to_a_million) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.010047545726038321, "0.01005"},
      {6.064368984899364, "6.064"},
      {2000, "2000"},
      {10000, "10000"},   // %.4g would write 1e+04
      {12345, "12340"},   // still four digits, rounded as %.4g rounds
      {99999, "100000"},  // rounds up to the next power of ten
      {1e6, "1e+06"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {-0.9965784284662087, "-0.9966"},
      {-0.0, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "n/a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(people_number(c.value), c.text) << c.value;
  }
}

TEST(exact_number, reads_back_as_the_same_double) {
  for (double value :
       {0.1, 0.010047545726038321, 1e-300, 4.9e-324, 1.7976931348623157e308, 2000.0, 1.0 / 3}) {
    std::string text = exact_number(value);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
  EXPECT_EQ(exact_number(0.04), "0.04");
}

TEST(render, aligns_right_under_the_header_and_keeps_no_trailing_blanks) {
  text_table table{
      {"Frequency (Hz)", "SRS (G)", "Input"}, {{"100", "20", "a"}, {"10000", "200", "bb"}}, "rrl"};
  EXPECT_EQ(render(table),
            "Frequency (Hz)  SRS (G)  Input\n"
            "           100       20  a\n"
            "         10000      200  bb\n");
}

}  // namespace
