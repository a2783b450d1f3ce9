// The workbench's tables as cells (see workbench_cells.h): the library's
// reader splits and reads; this file only writes its answers, as one JSON text
// each (nlohmann/json built without exceptions).
#include "workbench_cells.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tolvamere/profile.h"
#include "workbench_record.h"

namespace {

using json = nlohmann::ordered_json;
using tolvamere::profile_kind;

json kind_name(profile_kind kind) { return kind == profile_kind::srs ? "srs" : "psd"; }

tolvamere::table_options options_of(std::optional<profile_kind> levels) {
  tolvamere::table_options options;
  options.kind = levels;
  options.stated_by = levels_control;
  return options;
}

// `object`, a JSON object's text, with one more member whose value is the
// JSON text `value`: an answer that holds another answer as it was written.
std::string with_member(std::string object, std::string_view name, std::string_view value) {
  object.pop_back();
  object += ",\"";
  object += name;
  object += "\":";
  object += value;
  object += '}';
  return object;
}

}  // namespace

std::string split_workbench_table(std::string_view text, std::optional<profile_kind> levels,
                                  workbench_units units) {
  tolvamere::table_split split = tolvamere::split_profile_table(text, options_of(levels));
  json answer = {{"ok", split.ok},
                 {"error", nullptr},
                 {"header_kind", split.header_kind ? kind_name(*split.header_kind) : json(nullptr)},
                 {"kind", kind_name(split.kind)},
                 {"rows", json::array()},
                 {"lines", json::array()}};
  if (!split.ok) {
    answer["error"] = {{"line", split.error.line}, {"text", split.error.text}};
    return with_member(answer.dump(), "file", "null");
  }
  for (const tolvamere::table_cells& row : split.rows) {
    answer["rows"].push_back({row.field[0], row.field[1], row.field[2]});
    answer["lines"].push_back(row.line);
  }
  // The verdict on the bytes as they are, before any cell passes through the
  // page's text: a byte that is not UTF-8 is named as the tool names it.
  workbench scratch;
  std::string file = keep_workbench_reading(
      scratch, 0, tolvamere::read_profile_cells(split.rows, options_of(split.kind)), units);
  // The rows' cells read as numbers, so they are ASCII; whatever a cell
  // held, the answer is written, never the program stopped.
  return with_member(answer.dump(-1, ' ', false, json::error_handler_t::replace), "file", file);
}

std::string read_workbench_cells(workbench& bench, std::size_t slot,
                                 const std::vector<tolvamere::table_cells>& rows,
                                 profile_kind levels, workbench_units units) {
  return keep_workbench_reading(bench, slot,
                                tolvamere::read_profile_cells(rows, options_of(levels)), units);
}
