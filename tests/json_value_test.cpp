// The page's JSON values: what each builds, as text, against JSON written by
// hand, and read back by nlohmann/json where the text is a number's.
#include "json_value.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = json_value;

TEST(json_value, builds_what_it_is_written_as) {
  json member_then_array = {{"ok", true}, {"list", json::array({1, "a", nullptr})}};
  json edited = json::object();
  edited["b"] = 2;
  edited["a"] = {{"x", false}};
  edited["b"] = "again";
  json grown;
  grown.push_back(json::numbers({0.1, 1e-7, 100000, -0.0}));
  grown.push_back(json::texts({"G\u00b2/Hz", "\"q\"\n"}));
  struct row {
    json value;
    const char* text;
  };
  const row rows[] = {
      {json(), "null"},
      {json(nullptr), "null"},
      {json(false), "false"},
      {json(3), "3"},
      {json(std::numeric_limits<double>::quiet_NaN()), "null"},
      {json(HUGE_VAL), "null"},
      {json("text"), "\"text\""},
      {json(std::string("a\xff"
                        "b")),
       "\"a\xEF\xBF\xBD"
       "b\""},
      {json::array(), "[]"},
      {json::object(), "{}"},
      // Pairs whose first item is a text make an object; anything else an
      // array.
      {json{{"a", 1}, {"b", 2}}, "{\"a\":1,\"b\":2}"},
      {json{{"a", 1}, {2, 2}}, "[[\"a\",1],[2,2]]"},
      {json{"a", "b", "c"}, "[\"a\",\"b\",\"c\"]"},
      {json::array({json{{"a", 1}}}), "[{\"a\":1}]"},
      {member_then_array, "{\"ok\":true,\"list\":[1,\"a\",null]}"},
      // A member set twice keeps its place, with its new value.
      {edited, "{\"b\":\"again\",\"a\":{\"x\":false}}"},
      {grown, "[[0.1,1e-07,100000,-0.0],[\"G\u00b2/Hz\",\"\\\"q\\\"\\n\"]]"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(r.value.dump(), r.text);
  }
}

TEST(json_value, numbers_read_back_as_the_same_doubles) {
  const std::vector<double> values = {0.04,
                                      6.0642,
                                      0.1 + 0.2,
                                      5e-324,
                                      2.2250738585072014e-308,
                                      1.7976931348623157e308,
                                      123456789012345680000.0,
                                      -2.5e-5,
                                      1.0 / 3.0};
  nlohmann::json read = nlohmann::json::parse(json::numbers(values).dump());
  ASSERT_EQ(read.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(read[i].get<double>(), values[i]) << i;
  }
}

}  // namespace
