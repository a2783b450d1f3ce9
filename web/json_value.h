// A JSON value as the page's records build it: nulls, booleans, numbers,
// texts, arrays and objects (members kept in the order written), with arrays
// of numbers and of texts held flat, since a profile's arrays may have a
// million items. Written out by dump(), with texts as the answer layer writes
// them (json_string) and numbers in a text that reads back as the same double
// (null when not finite). Texts to show are texts here: the page never
// formats a number itself.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

struct json_value {
  enum class type { null, boolean, number, text, array, object, numbers, texts };

  json_value() = default;
  json_value(std::nullptr_t) {}
  json_value(bool flag) : kind(type::boolean), number(flag ? 1 : 0) {}
  template <typename T,
            std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, int> = 0>
  json_value(T value) : kind(type::number), number(static_cast<double>(value)) {}
  json_value(const char* chars) : kind(type::text), text(chars) {}
  json_value(std::string chars) : kind(type::text), text(std::move(chars)) {}
  // An object when every item is a two-item array whose first item is a
  // text ({{"ok", true}, {"message", ""}}), else an array.
  json_value(std::initializer_list<json_value> list);

  static json_value array(std::initializer_list<json_value> list = {});
  static json_value object();
  static json_value numbers(std::vector<double> values);
  static json_value texts(std::vector<std::string> values);

  // The member named `key`, added as null when there is none; a null becomes
  // an empty object first.
  json_value& operator[](std::string_view key);
  // Appends an item; a null becomes an empty array first.
  void push_back(json_value item);

  std::string dump() const;

  type kind = type::null;
  double number = 0;
  std::string text;
  // An array's items; an object's members, each a two-item array of its key
  // and its value.
  std::vector<json_value> items;
  std::vector<double> flat_numbers;
  std::vector<std::string> flat_texts;
};
