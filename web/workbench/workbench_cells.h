// The workbench's tables as cells: a block pasted or a file opened, split by
// the library's reader into rows of three cells, and a profile read from its
// cells, one field a cell. The page splits and judges no table itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tolvamere/profile.h"
#include "workbench_record.h"

// The control whose kind a message quotes when a table's header names the
// other kind.
inline constexpr const char* levels_control = "Levels";

// Takes a table's text (a block pasted, or a file's bytes as they are) and the
// Levels of the profile it goes into, or nothing for a new profile, which
// takes the header's kind; returns {ok, error: {line, text} | null,
// header_kind: "psd" | "srs" | null, kind: the kind read ("psd" | "srs"),
// rows: [[frequency, level, slope]] (texts), lines: [the line of each row], file: null | the
// verdict {ok, error, warnings} of read_workbench_cells for those rows on their lines}: `file` is
// the verdict on the text as tolvamere-profile gives it, read from the bytes themselves. Never
// fails.
std::string split_workbench_table(std::string_view text,
                                  std::optional<tolvamere::profile_kind> levels);

// Reads `rows` (each its cells as typed and the line a message names: the
// row's number for typed cells, the file's line for a file) as the profile of
// `slot`, whose Levels are `levels`, and keeps the reading; returns
// read_workbench_profile's answer. A comma in a cell is named as a comma.
std::string read_workbench_cells(workbench& bench, std::size_t slot,
                                 const std::vector<tolvamere::table_cells>& rows,
                                 tolvamere::profile_kind levels, workbench_units units);
