// The workbench's tables as cells (see workbench_cells.h): the library's
// reader splits and reads; this file only writes its answers, as one JSON text
// each.
#include "workbench_cells.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answers.h"
#include "json_value.h"
#include "tolvamere/profile.h"
#include "workbench_record.h"

namespace {

using json = json_value;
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

std::string split_workbench_table(std::string_view text, std::optional<profile_kind> levels) {
  tolvamere::table_split split = tolvamere::split_profile_table(text, options_of(levels));
  json answer = {{"ok", split.ok},
                 {"error", nullptr},
                 {"header_kind", split.header_kind ? kind_name(*split.header_kind) : json(nullptr)},
                 {"kind", kind_name(split.kind)}};
  if (!split.ok) {
    answer["error"] = {{"line", split.error.line}, {"text", split.error.text}};
    answer["rows"] = json::array();
    answer["lines"] = json::array();
    return with_member(answer.dump(), "file", "null");
  }
  // The rows written as they go, three texts each, with no value a row:
  // a million rows are read here.
  std::string rows = "[";
  std::vector<double> lines;
  lines.reserve(split.rows.size());
  for (const tolvamere::table_cells& row : split.rows) {
    rows += rows.size() == 1 ? "[" : ",[";
    rows += json_string(row.field[0]) + ',' + json_string(row.field[1]) + ',' +
            json_string(row.field[2]) + ']';
    lines.push_back(static_cast<double>(row.line));
  }
  rows += ']';
  answer["lines"] = json::numbers(std::move(lines));
  // The verdict on the bytes as they are, before any cell passes through the
  // page's text: a byte that is not UTF-8 is named as the tool names it.
  // The verdict alone: the rows' answers come from their reading into a
  // slot, and a million rows' answer is costly to write.
  std::string file =
      workbench_verdict(tolvamere::read_profile_cells(split.rows, options_of(split.kind)));
  // Whatever a cell held, the answer is written: a byte that is not UTF-8
  // is written as U+FFFD.
  return with_member(with_member(answer.dump(), "rows", rows), "file", file);
}

std::string read_workbench_cells(workbench& bench, std::size_t slot,
                                 const std::vector<tolvamere::table_cells>& rows,
                                 profile_kind levels, workbench_units units) {
  return keep_workbench_reading(bench, slot,
                                tolvamere::read_profile_cells(rows, options_of(levels)), units);
}
