/*
 * Builds a tree of JSON values and writes it out as one text. A value's kind decides which field
 * holds its data: number for booleans and numbers, text, items for arrays and objects, or one of
 * the flat vectors. Indexing or appending turns a null into a container, so a default value can be
 * filled step by step. dump() then walks the tree recursively, appending to a single string.
 */
#include "json_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include <nlohmann/detail/conversions/to_chars.hpp>

#include "answers.h"

json_value::json_value(std::initializer_list<json_value> list) {
  bool members = std::all_of(list.begin(), list.end(), [](const json_value& item) {
    return item.kind == type::array && item.items.size() == 2 && item.items[0].kind == type::text;
  });
  // all_of holds for an empty list, so the size test makes that an array. Pairs led by a text that
  // are meant as an array must go through array(): {{"a", 1}} becomes {"a":1} here but [["a",1]]
  // there.
  kind = members && list.size() > 0 ? type::object : type::array;
  items.assign(list.begin(), list.end());
}

json_value json_value::array(std::initializer_list<json_value> list) {
  json_value value;
  value.kind = type::array;
  value.items.assign(list.begin(), list.end());
  return value;
}

json_value json_value::object() {
  json_value value;
  value.kind = type::object;
  return value;
}

json_value json_value::numbers(std::vector<double> values) {
  json_value value;
  value.kind = type::numbers;
  value.flat_numbers = std::move(values);
  return value;
}

json_value json_value::texts(std::vector<std::string> values) {
  json_value value;
  value.kind = type::texts;
  value.flat_texts = std::move(values);
  return value;
}

// The returned reference points into items, so adding another member may move the storage and
// leave it dangling.
json_value& json_value::operator[](std::string_view key) {
  if (kind == type::null) {
    kind = type::object;
  }
  for (json_value& member : items) {
    if (member.items[0].text == key) {
      return member.items[1];
    }
  }
  items.push_back(json_value::array({std::string(key), nullptr}));
  return items.back().items[1];
}

void json_value::push_back(json_value item) {
  if (kind == type::null) {
    kind = type::array;
  }
  items.push_back(std::move(item));
}

namespace {

// The numbers of the page's arrays, which only the page's script reads
// (JSON.parse gives back the same double): Grisu2's round trip, some ten
// times faster than the shortest text in WebAssembly, where that takes a
// printf a number.
void write_number(double value, std::string& out) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[32];
  // Whole numbers (line numbers, indices) as integers; -0 keeps its sign.
  if (value == std::trunc(value) && std::fabs(value) < 0x1p53 && !std::signbit(value)) {
    // Below 2^53 the cast loses nothing and gives at most 16 digits, which the buffer holds; 3.0
    // is written as 3.
    out.append(buffer,
               std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value)).ptr);
    return;
  }
  // Negative whole numbers come here too, turned away by the sign test: -3 is written -3.0, which
  // reads back the same.
  out.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value));
}

void write(const json_value& value, std::string& out) {
  using type = json_value::type;
  switch (value.kind) {
    case type::null:
      out += "null";
      return;
    case type::boolean:
      out += value.number != 0 ? "true" : "false";
      return;
    case type::number:
      write_number(value.number, out);
      return;
    case type::text:
      out += json_string(value.text);
      return;
    case type::array:
    case type::object: {
      bool object = value.kind == type::object;
      out += object ? '{' : '[';
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        out += i == 0 ? "" : ",";
        if (object) {
          // The pair is taken apart here, since writing the item itself would give an array of key
          // and value.
          out += json_string(value.items[i].items[0].text);
          out += ':';
          write(value.items[i].items[1], out);
        } else {
          write(value.items[i], out);
        }
      }
      out += object ? '}' : ']';
      return;
    }
    case type::numbers:
      out += '[';
      for (std::size_t i = 0; i < value.flat_numbers.size(); ++i) {
        out += i == 0 ? "" : ",";
        // A NaN among the numbers becomes null and so keeps its place, leaving later indices
        // unchanged.
        write_number(value.flat_numbers[i], out);
      }
      out += ']';
      return;
    case type::texts:
      out += '[';
      for (std::size_t i = 0; i < value.flat_texts.size(); ++i) {
        out += i == 0 ? "" : ",";
        out += json_string(value.flat_texts[i]);
      }
      out += ']';
      return;
  }
}

}  // namespace

std::string json_value::dump() const {
  std::string out;
  write(*this, out);
  return out;
}
