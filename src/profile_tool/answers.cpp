// The answers as text, CSV and JSON (see answers.h). Long tables are written
// in blocks of rows: each block's text is made on its own (perhaps on
// another thread) and written in order, so that memory holds a few blocks,
// never the whole answer. A text table's columns are as wide as their widest
// cell, so its blocks are made twice, once to measure and once to write,
// unless no cell can be wider than its header.
#include "answers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using tolvamere::profile;
using tolvamere::profile_kind;

// The inch is exactly 25.4 mm by definition, so dividing by this adds no conversion error of its
// own beyond rounding.
constexpr double metres_per_inch = 0.0254;

// Rows a block holds; a block's texts are some hundreds of kilobytes.
constexpr std::size_t block_rows = 4096;
// Blocks made at once before they are written: enough to keep every thread
// busy, few enough that memory stays a few megabytes.
constexpr std::size_t blocks_at_once = 30;
// The writer hands its buffer on from this size.
constexpr std::size_t writer_block = std::size_t{1} << 16;

// Rounds up, so a part-filled last block counts: 4096 rows make 1 block, 4097 make 2, and 0 rows
// make none, which leaves the loops over blocks with nothing to do.
std::size_t block_count(std::size_t rows) { return (rows + block_rows - 1) / block_rows; }

// Writes `blocks` blocks of text in order, each made by make(block, text),
// blocks_at_once of them at a time through the job runner.
void write_blocks(answer_writer& out, std::size_t blocks, job_runner jobs,
                  const std::function<void(std::size_t, std::string&)>& make) {
  // One slot for each block of a round, and no more than there are blocks: 3 blocks need 3 slots,
  // 70 blocks need 30. The slots are used again from round to round.
  std::vector<std::string> texts(std::min(blocks, blocks_at_once));
  for (std::size_t first = 0; first < blocks; first += blocks_at_once) {
    // The last round may be short: 70 blocks go as 30, 30 and 10.
    std::size_t count = std::min(blocks_at_once, blocks - first);
    // The runner must have finished every job when it returns: the jobs refer to `first` and
    // `texts`, and the loop after it writes the slots at once. Job i touches slot i and no other,
    // so the jobs need no lock, provided that `make` itself can run for several blocks at a time.
    jobs(count, [&](std::size_t i) {
      // Made in a string of the job's own: strings side by side in `texts`
      // share cache lines, and threads that grew them at once would stall
      // each other.
      std::string text;
      // Takes over the slot's old string for the room it has already grown, and the swap at the
      // end gives it back. From the second round on, a block of similar size then needs few new
      // allocations.
      text.swap(texts[i]);
      // The slot still holds the text of an earlier round, and `make` appends, so without this the
      // earlier block would be written again.
      text.clear();
      make(first + i, text);
      texts[i].swap(text);
    });
    // Written here on the calling thread in slot order, so the output does not depend on which job
    // ended first.
    for (std::size_t i = 0; i < count; ++i) {
      write(out, texts[i]);
    }
  }
}

// ---- Tables for people --------------------------------------------------------

// The most characters four_digits writes for a positive number: four digits,
// a point and an exponent of three ("1.234e-308").
constexpr std::size_t longest_positive_number = 10;

// What a table needs to know of its columns before its rows are made. `alignment` has one letter a
// column: 'l' sets it left, and any other letter, or none because the string is shorter, sets it
// right.
struct table_columns {
  std::vector<std::string> header = {};
  std::string alignment = {};
  // For each column, the most characters a cell of it can hold, or 0 when
  // that is not known. A table whose every header is as wide needs no
  // measuring: its widths are its header's.
  std::vector<std::size_t> longest = {};
};

// Raises each width to the longest of these cells and never lowers one, so it can be called for
// the header and then for row after row. A row with more cells than the rows before it adds
// columns.
void widen(std::vector<std::size_t>& widths, const std::vector<std::string>& cells) {
  widths.resize(std::max(widths.size(), cells.size()));
  for (std::size_t column = 0; column < cells.size(); ++column) {
    widths[column] = std::max(widths[column], cells[column].size());
  }
}

// A row of a table as it is made: measured (the width of each cell kept in
// `widths`) or, when `text` is given, written, each cell padded to the width
// of its column. Each job has a maker of its own, so `carry` may hold a text
// from one row to the next (left for row `carry_to`).
struct table_row {
  // Held by reference: measuring leaves its result here for whoever made the vector, while writing
  // only reads it. Two jobs must not measure into the same vector.
  std::vector<std::size_t>& widths;
  const table_columns& columns;
  // Null chooses measuring, anything else writing. The same row function serves both passes, and
  // so it must give the same cells each time, or the widths would not fit the text.
  std::string* text = nullptr;
  // The next cell's column. `cell` and `number_cell` move it on, and the code that runs the rows
  // sets it back to 0 before each of them.
  std::size_t column = 0;
  std::string carry = {};
  // No row has this index, so a fresh maker matches nothing and the first row of a block makes its
  // text itself.
  std::size_t carry_to = SIZE_MAX;
};

// Adds a cell, and after it `mark` unless that is '\0'.
void cell(table_row& row, std::string_view content, char mark = '\0') {
  // The mark takes a place in the column like any character. A caller whose column has marks
  // passes ' ' for the unmarked cells, so that the digits of marked and unmarked numbers stay in
  // line; '\0' takes no place at all.
  std::size_t size = content.size() + (mark != '\0' ? 1 : 0);
  std::size_t column = row.column++;
  if (row.text == nullptr) {
    // A row may have more cells than the header, or there may be no header; the widths grow to
    // take them.
    if (row.widths.size() <= column) {
      row.widths.resize(column + 1);
    }
    row.widths[column] = std::max(row.widths[column], size);
    return;
  }
  std::string& text = *row.text;
  // A column that was not measured has width 0 and so gets no padding.
  std::size_t width = column < row.widths.size() ? row.widths[column] : 0;
  // The sizes are unsigned: a cell wider than its column must give 0 here, since the plain
  // difference would wrap round to an enormous count.
  std::size_t padding = width > size ? width - size : 0;
  // Two blanks between columns, put before every cell but the first; they are not part of any
  // width.
  if (column > 0) {
    text.append(2, ' ');
  }
  const std::string& alignment = row.columns.alignment;
  bool left = column < alignment.size() && alignment[column] == 'l';
  // Right-aligned cells have their padding in front, so numbers end at the same place;
  // left-aligned ones have it behind. For width 6, "12" becomes four blanks and "12".
  if (!left) {
    text.append(padding, ' ');
  }
  text += content;
  if (mark != '\0') {
    text += mark;
  }
  if (left) {
    text.append(padding, ' ');
  }
}

// Ends a row being written: no trailing blanks, then the line end.
void end_row(table_row& row) {
  // Line ends and trailing blanks have no part in a column's width, so a row that is only measured
  // has nothing to end.
  if (row.text == nullptr) {
    return;
  }
  std::string& text = *row.text;
  // Such blanks come from the padding of a left-aligned last column and from the ' ' that stands
  // for no mark.
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  text += '\n';
}

// Adds a number's cell. A column no number can widen past its header is
// not measured: there the number is not even written.
void number_cell(table_row& row, double value) {
  std::size_t column = row.column;
  const table_columns& columns = row.columns;
  // Skipped only while measuring, and only where `longest` is known and fits the header: "Mean
  // square (G^2)" has 17 characters and a number of 0 or more at most 10. A 0 in `longest` means
  // unknown, so such a column is still measured.
  if (row.text == nullptr && column < columns.longest.size() && columns.longest[column] != 0 &&
      columns.longest[column] <= columns.header[column].size()) {
    // The column must still be counted, or the next cell's width would be kept under this one.
    ++row.column;
    return;
  }
  cell(row, people_number(value));
}

// Writes one row of ready-made cells, used for headers and for tables held whole in memory. The
// widths must be complete beforehand, since nothing is measured here.
void append_row(std::string& text, const std::vector<std::string>& cells,
                std::vector<std::size_t>& widths, const table_columns& columns) {
  table_row row{widths, columns, &text};
  for (const std::string& content : cells) {
    cell(row, content);
  }
  end_row(row);
}

// Adds the cells of row `row` to `maker`.
using row_cells = std::function<void(std::size_t row, table_row& maker)>;

// Whether no cell of the table can be wider than its header.
bool header_is_widest(const table_columns& columns) {
  // Decides whether the measuring pass can be left out. One column of unknown length, or one that
  // may outgrow its header, is enough to need it: "PSD (G^2/Hz)" has 12 characters and holds an
  // 11-character cell, but "SRS (G)" has 7, so an SRS table of the same shape is measured.
  for (std::size_t column = 0; column < columns.header.size(); ++column) {
    std::size_t longest = column < columns.longest.size() ? columns.longest[column] : 0;
    if (longest == 0 || longest > columns.header[column].size()) {
      return false;
    }
  }
  return true;
}

// Writes a table of `rows` rows under its header, every column as wide as
// its widest cell.
void write_table(answer_writer& out, const table_columns& columns, std::size_t rows,
                 const row_cells& cells_of, job_runner jobs) {
  std::size_t blocks = block_count(rows);
  // One past the block's last row, cut at the end of the table: with 5000 rows, block 0 ends at
  // 4096 and block 1 at 5000.
  auto block_end = [rows](std::size_t block) { return std::min(rows, (block + 1) * block_rows); };
  std::vector<std::size_t> widths;
  // The header's widths are the least widths, and the final ones when the measuring pass is
  // skipped.
  widen(widths, columns.header);
  if (!header_is_widest(columns)) {
    // One result for each block, so the jobs share no vector that they change; the widths are
    // merged after the runner returns.
    std::vector<std::vector<std::size_t>> block_widths(blocks);
    jobs(blocks, [&](std::size_t block) {
      // Measured in a vector of the job's own: see write_blocks.
      std::vector<std::size_t> widest;
      // Made without a text, so the row function below measures.
      table_row maker{widest, columns};
      for (std::size_t row = block * block_rows; row < block_end(block); ++row) {
        maker.column = 0;
        cells_of(row, maker);
      }
      block_widths[block] = std::move(widest);
    });
    // The widest cell over all blocks decides, whatever block it is in: widths of 8 in one block
    // and 11 in another give 11. Until this is done no row can be written, since the first row's
    // padding may depend on the last row.
    for (const std::vector<std::size_t>& block : block_widths) {
      widths.resize(std::max(widths.size(), block.size()));
      for (std::size_t column = 0; column < block.size(); ++column) {
        widths[column] = std::max(widths[column], block[column]);
      }
    }
  }
  std::string header;
  if (!columns.header.empty()) {
    append_row(header, columns.header, widths, columns);
  }
  write(out, header);
  write_blocks(out, blocks, jobs, [&](std::size_t block, std::string& text) {
    // A copy for this job, as a row maker takes widths it could change. While writing they are
    // only read, so the blocks all pad to the same widths.
    std::vector<std::size_t> own = widths;
    table_row maker{own, columns, &text};
    for (std::size_t row = block * block_rows; row < block_end(block); ++row) {
      maker.column = 0;
      cells_of(row, maker);
      end_row(maker);
    }
  });
}

// ---- A profile's segments, a block at a time ------------------------------------

// Breakpoints first .. last of a profile (last included) as a profile of
// their own: its segments are the profile's segments first .. last - 1.
profile part_of(const profile& resolved, std::size_t first, std::size_t last) {
  // Neighbouring parts share the breakpoint between them, so no segment is lost or counted twice.
  // Block 0 takes points 0 to 4096 and block 1 starts again at 4096: 4097 points for 4096
  // segments. The end iterator is one past `last`, hence the + 1.
  const auto& points = resolved.breakpoints;
  using difference = std::vector<tolvamere::spectrum_point>::difference_type;
  return {resolved.kind,
          {points.begin() + static_cast<difference>(first),
           points.begin() + static_cast<difference>(last) + 1}};
}

// A segment joins two neighbouring breakpoints, so n points have n - 1. The empty profile is asked
// for first because 0 - 1 would wrap round in an unsigned count.
std::size_t segment_count(const profile& resolved) {
  return resolved.breakpoints.empty() ? 0 : resolved.breakpoints.size() - 1;
}

// The summary of segment block `block` (block_rows segments from
// block * block_rows) with the whole profile's sigma multiple.
tolvamere::profile_summary block_summary(const profile& resolved, std::size_t block, double sigma) {
  // Segment numbers, which are also the numbers of the breakpoints where the segments start.
  // `last` is therefore the closing breakpoint of the block's last segment, as part_of expects.
  std::size_t first = block * block_rows;
  std::size_t last = std::min(segment_count(resolved), first + block_rows);
  return tolvamere::summarize(part_of(resolved, first, last), sigma);
}

// ---- JSON pieces ------------------------------------------------------------

void add_escape(std::string& text, unsigned char byte) {
  static const char hex[] = "0123456789abcdef";
  text += "\\u00";
  text += hex[byte >> 4];
  text += hex[byte & 15];
}

// The length of the UTF-8 sequence at text[i], or 0 when it is not one.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  // Read as unsigned: where char is signed, bytes from 0x80 up would be negative and fail every
  // range test below.
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  unsigned char lead = byte(i);
  std::size_t length = 0;
  // The range allowed for the second byte. Most lead bytes allow any continuation byte, and the
  // special cases below narrow it.
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead < 0x80) {
    return 1;
  }
  // 0xc0 and 0xc1 are left out because they could only begin overlong two-byte forms of ASCII
  // characters.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    low = lead == 0xe0 ? 0xa0 : 0x80;   // no overlong forms
    high = lead == 0xed ? 0x9f : 0xbf;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    low = lead == 0xf0 ? 0x90 : 0x80;
    high = lead == 0xf4 ? 0x8f : 0xbf;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // The length is tested first, so a sequence cut off by the end of the text gives 0 and byte(i +
  // 1) is not read past it.
  if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) {
    return 0;
  }
  for (std::size_t k = 2; k < length; ++k) {
    // The bytes after the second need only be continuation bytes, with 10 as their top two bits:
    // 0x82 and 0xac after 0xe2 pass, and the length is 3.
    if ((byte(i + k) & 0xc0) != 0x80) {
      return 0;
    }
  }
  return length;
}

std::string json_bool(bool value) { return value ? "true" : "false"; }

// Any kind but psd counts as an SRS, as in level_unit and level_heading.
const char* kind_name(profile_kind kind) { return kind == profile_kind::psd ? "psd" : "srs"; }

// One block of the array's elements, without its brackets, so that the blocks can be made apart
// and simply joined.
std::string points_json_block(const std::vector<tolvamere::spectrum_point>& points,
                              std::size_t block) {
  std::string text;
  for (std::size_t i = block * block_rows; i < std::min(points.size(), (block + 1) * block_rows);
       ++i) {
    // Tested on the index in the whole array, not in the block: the first element of a later block
    // then brings the comma that parts it from the block before.
    text += i > 0 ? ",{" : "{";
    add_member(text, "frequency", json_number(points[i].frequency));
    add_member(text, "level", json_number(points[i].amplitude));
    text += '}';
  }
  return text;
}

// ---- Text printer -----------------------------------------------------------

// The marks beside a breakpoint's values: '*' worked out, '+' a crossing.
struct point_marks {
  bool frequency_column = false;
  bool level_column = false;
  bool worked_out = false;
  bool crossings = false;
};

// Settles for the whole table which columns have a place for a mark and which footnotes are
// needed, so that a table without marks has neither.
point_marks marks_of(const profile_answer& answer) {
  point_marks marks;
  for (const tolvamere::table_row& row : answer.rows) {
    marks.frequency_column = marks.frequency_column || !row.frequency_typed;
    marks.level_column = marks.level_column || !row.level_typed;
  }
  // Taken before the crossings are added to `frequency_column`; otherwise a crossing alone would
  // print the footnote for '*'.
  marks.worked_out = marks.frequency_column || marks.level_column;
  marks.crossings =
      std::find(answer.crossing.begin(), answer.crossing.end(), true) != answer.crossing.end();
  // The '+' of a crossing stands in the frequency column, so that column needs room for marks even
  // when every frequency was typed.
  marks.frequency_column = marks.frequency_column || marks.crossings;
  return marks;
}

void write_breakpoints_text(answer_writer& out, const profile_answer& answer,
                            const answer_settings& settings) {
  point_marks marks = marks_of(answer);
  const auto& points = answer.resolved.breakpoints;
  // Each cell a positive number and perhaps a mark.
  table_columns columns{{"Frequency (Hz)", level_heading(answer.resolved.kind)},
                        {},
                        {longest_positive_number + 1, longest_positive_number + 1}};
  write_table(
      out, columns, points.size(),
      [&](std::size_t i, table_row& row) {
        // `rows` and `crossing` may be shorter than the breakpoints, or empty. A point without an
        // entry counts as typed and as no crossing, and gets no mark.
        bool typed_frequency = i >= answer.rows.size() || answer.rows[i].frequency_typed;
        bool typed_level = i >= answer.rows.size() || answer.rows[i].level_typed;
        bool crossing = i < answer.crossing.size() && answer.crossing[i];
        // A crossing's '+' goes before the '*' of a worked-out frequency, as there is room for one
        // mark.
        char frequency_mark = crossing ? '+' : typed_frequency ? ' ' : '*';
        cell(row, people_number(points[i].frequency),
             marks.frequency_column ? frequency_mark : '\0');
        cell(row, people_number(points[i].amplitude),
             marks.level_column ? (typed_level ? ' ' : '*') : '\0');
      },
      settings.jobs);
  if (marks.worked_out) {
    write(out, "* worked out from the slopes\n");
  }
  if (marks.crossings) {
    write(out, "+ where two inputs cross\n");
  }
}

// Writes one row for each segment. The totals must be worked out beforehand, since each share is
// taken of the whole profile's mean square and not of the block's.
void write_segments_text(answer_writer& out, const profile_answer& answer,
                         const profile_totals& totals, const answer_settings& settings) {
  const profile& resolved = answer.resolved;
  bool psd = resolved.kind == profile_kind::psd;
  table_columns columns{{"From (Hz)", "To (Hz)", "n", "dB/octave"}, {}};
  if (psd) {
    columns.header.insert(columns.header.end(), {"Mean square (G^2)", "Share (%)"});
    // A mean square is positive or 0.
    columns.longest = {0, 0, 0, 0, longest_positive_number};
  }
  if (!answer.governing.empty()) {
    // Numbers stay on the right, names go on the left. The letters are assigned before the "Input"
    // heading is added, so the count matches the columns already there and the 'l' falls on the
    // new one.
    columns.alignment.assign(columns.header.size(), 'r');
    columns.alignment += 'l';
    columns.header.emplace_back("Input");
  }
  // Each block's summary, made once for the block's rows: the cells of one
  // row come from the summary of its block.
  std::size_t segments = segment_count(resolved);
  // One place for each block. A block's rows are all made by one job, which fills and clears that
  // place alone, so no lock is needed.
  std::vector<tolvamere::profile_summary> summaries(block_count(segments));
  auto summary_of = [&](std::size_t segment) -> const tolvamere::segment_summary& {
    std::size_t block = segment / block_rows;
    // An empty summary means not made yet: a block that has a row has at least one segment. For
    // segment 5000 this is block 1, and the row is its segment 904.
    if (summaries[block].segments.empty()) {
      summaries[block] = block_summary(resolved, block, settings.sigma);
    }
    return summaries[block].segments[segment % block_rows];
  };
  write_table(
      out, columns, segments,
      [&](std::size_t i, table_row& row) {
        const tolvamere::segment_summary& segment = summary_of(i);
        // A segment begins where the one before it ends: its text is the
        // row before's, when this job made that row.
        std::string from = row.carry_to == i ? std::move(row.carry) : people_number(segment.from);
        // Kept for the next row, which starts with the same number; this saves writing out half of
        // the frequencies a second time.
        row.carry = people_number(segment.to);
        row.carry_to = i + 1;
        cell(row, from);
        cell(row, row.carry);
        // A vertical step has no finite slope, so the word stands in both slope columns.
        if (segment.step) {
          cell(row, "step");
          cell(row, "step");
        } else {
          number_cell(row, segment.slope);
          number_cell(row, segment.db_per_octave);
        }
        if (psd) {
          number_cell(row, segment.mean_square);
          // The fraction as a percentage: 2 G^2 of a total of 8 G^2 gives 25.
          number_cell(row, 100 * segment.mean_square / totals.mean_square);
        }
        if (i < answer.governing.size()) {
          // `governing` holds for each segment the index of its input in `inputs`, and the name is
          // shown for it.
          cell(row, answer.inputs[answer.governing[i]]);
        }
        // The last row of a block leaves its summary for the next pass.
        if (i % block_rows == block_rows - 1 || i + 1 == segments) {
          // This must stay the last thing done for the row, because `segment` refers into the
          // summary. Clearing it keeps memory down to the blocks being worked on; the writing pass
          // finds it empty and makes it again.
          summaries[i / block_rows] = {};
        }
      },
      settings.jobs);
}

void write_totals_text(answer_writer& out, const profile_totals& totals,
                       const answer_settings& settings) {
  // The totals are in metres and metres per second; `per_metre` turns both into the chosen unit,
  // as the second is the same in each.
  length_unit length = length_unit_of(settings.units);
  struct total {
    std::string label;
    std::string value;
    std::string unit;
  };
  const total lines[] = {
      {"G rms", people_number(totals.grms), "G"},
      {"Velocity rms", people_number(totals.velocity_rms * length.per_metre), length.velocity},
      {"Displacement rms", people_number(totals.displacement_rms * length.per_metre),
       length.displacement},
      {"Displacement peak-to-peak",
       people_number(totals.displacement_peak_to_peak * length.per_metre),
       std::string(length.displacement) + " (" + people_number(settings.sigma) + " sigma)"},
  };
  // Labels, then the numbers aligned on their last digit, each followed by
  // its unit.
  std::size_t width = 0;
  for (const total& line : lines) {
    // The longest label and value together, with 2 blanks between them at the least. "Displacement
    // peak-to-peak" has 25 characters, so with a value of 5 the width is 32, and "G rms" with
    // "7.5" then gets 24 blanks.
    width = std::max(width, line.label.size() + 2 + line.value.size());
  }
  std::string text;
  for (const total& line : lines) {
    std::string padding(width - line.label.size() - line.value.size(), ' ');
    text += line.label + padding + line.value + ' ' + line.unit + '\n';
  }
  write(out, text);
}

// What a time compression did, and the exponent's convention.
std::string compression_text(const compression_answer& compression) {
  // All numbers here are rounded for people; json_profiles gives the same factors with
  // exact_number's digits.
  return "Compressed from " + people_number(compression.from_time) + " s to " +
         people_number(compression.to_time) + " s for equal damage: PSD times " +
         people_number(compression.factors.psd_factor) + ", G rms times " +
         people_number(compression.factors.grms_factor) + "\nFatigue exponent " +
         people_number(compression.exponent) + ": " + tolvamere::fatigue_exponent_convention + "\n";
}

void text_profiles(answer_writer& out, const std::vector<profile_answer>& answers,
                   const answer_settings& settings) {
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const profile_answer& answer = answers[i];
    if (answers.size() > 1) {
      // Several tables for people: each under its file's name, a blank line apart.
      write(out, (i > 0 ? "\n" : "") + answer.file + ":\n");
    }
    if (answer.scaled_db) {
      // A negative number brings its own sign and 0 needs none, so only a rise gets one added: "+3
      // dB", "-3 dB", "0 dB".
      std::string sign = *answer.scaled_db > 0 ? "+" : "";
      write(out, answer.file + " scaled by " + sign + people_number(*answer.scaled_db) + " dB:\n");
    }
    if (answer.compression) {
      write(out, compression_text(*answer.compression));
    }
    // Only an envelope has inputs. Their names are listed in the order that the indices in
    // `governing` refer to.
    if (!answer.inputs.empty()) {
      std::string names;
      for (const std::string& name : answer.inputs) {
        names += (names.empty() ? "" : ", ") + name;
      }
      write(out, (answer.minimum ? "Minimum of " : "Maximum of ") + names + ":\n");
    }
    // Worked out once and before the tables, since the segments' shares and the closing lines both
    // draw on it.
    profile_totals totals = totals_of(answer.resolved, settings.sigma, settings.jobs);
    write_breakpoints_text(out, answer, settings);
    write(out, "\n");
    write_segments_text(out, answer, totals, settings);
    // The totals are rms values of a PSD, so an SRS ends with its segments.
    if (answer.resolved.kind == profile_kind::psd) {
      write(out, "\n");
      write_totals_text(out, totals, settings);
    }
  }
}

// `levels` and `steps` run beside `frequencies` and are read by the same index without a test, so
// each must be at least as long.
void text_levels(answer_writer& out, const levels_answer& answer, const answer_settings& settings) {
  // Looked up before the table is made, because the marks column depends on `steps`, and so that
  // each footnote appears only when its sign does.
  bool outside =
      std::find(answer.levels.begin(), answer.levels.end(), std::nullopt) != answer.levels.end();
  bool steps = std::any_of(answer.steps.begin(), answer.steps.end(),
                           [](const auto& step) { return step.has_value(); });
  // Frequencies of any sign; levels positive, perhaps with a mark.
  table_columns columns{{"Frequency (Hz)", level_heading(answer.kind)},
                        {},
                        {longest_positive_number + 1, longest_positive_number + 1}};
  write_table(
      out, columns, answer.frequencies.size(),
      [&](std::size_t i, table_row& row) {
        cell(row, people_number(answer.frequencies[i]));
        // A frequency outside the band has no level and shows "-". When the table has any step,
        // each other row gets a blank in the mark's place to keep the digits in line.
        cell(row, answer.levels[i] ? people_number(*answer.levels[i]) : "-",
             steps ? (answer.steps[i] ? '^' : ' ') : '\0');
      },
      settings.jobs);
  if (steps) {
    write(out, "^ at a vertical step: the higher of its two levels\n");
  }
  if (outside) {
    write(out, "- outside the band, " + answer.band + '\n');
  }
}

const char* side_name(tolvamere::band_side side) {
  return side == tolvamere::band_side::above ? "above" : "below";
}

// States the band and the range checked first, and then either that the profile stays within it or
// a table of the stretches where it does not. The names come from the answer as they are.
void text_check(answer_writer& out, const check_answer& answer, const answer_settings& settings) {
  const tolvamere::band_check& check = answer.check;
  write(out, "Band: " + answer.reference + " +" + people_number(answer.above_db) + " dB / -" +
                 people_number(answer.below_db) + " dB, checked from " + people_number(check.from) +
                 " to " + people_number(check.to) + " Hz\n");
  if (check.exits.empty()) {
    write(out, answer.file + " stays within the band\n");
    return;
  }
  write(out, answer.file + " leaves it:\n");
  // No longest cells are given, so this table is measured; its headings are short enough for a
  // number to outgrow them.
  write_table(
      out, {{"From (Hz)", "To (Hz)", "Side"}, {}}, check.exits.size(),
      [&](std::size_t i, table_row& row) {
        const tolvamere::band_exit& exit = check.exits[i];
        cell(row, people_number(exit.from));
        cell(row, people_number(exit.to));
        cell(row, side_name(exit.side));
      },
      settings.jobs);
}

// Both columns are at most 10 wide, without marks. A PSD table is therefore written without
// measuring, while the 7 characters of "SRS (G)" make an SRS table be measured first.
void text_samples(answer_writer& out, const samples_answer& answer,
                  const answer_settings& settings) {
  write_table(
      out,
      {{"Frequency (Hz)", level_heading(answer.kind)},
       {},
       {longest_positive_number, longest_positive_number}},
      answer.samples.size(),
      [&](std::size_t i, table_row& row) {
        cell(row, people_number(answer.samples[i].frequency));
        cell(row, people_number(answer.samples[i].amplitude));
      },
      settings.jobs);
}

// ---- CSV printer ------------------------------------------------------------

void csv_profiles(answer_writer& out, const std::vector<profile_answer>& answers,
                  const answer_settings& settings) {
  // Several profiles follow one another, each under a heading line of its own, with nothing else
  // between them.
  for (const profile_answer& answer : answers) {
    write_profile_file(out, answer.resolved.kind, answer.resolved.breakpoints, settings.jobs);
  }
}

void csv_levels(answer_writer& out, const levels_answer& answer, const answer_settings& settings) {
  write(out, "Frequency (Hz)," + level_heading(answer.kind) + '\n');
  write_blocks(out, block_count(answer.frequencies.size()), settings.jobs,
               [&](std::size_t block, std::string& text) {
                 std::size_t end = std::min(answer.frequencies.size(), (block + 1) * block_rows);
                 for (std::size_t i = block * block_rows; i < end; ++i) {
                   text += exact_number(answer.frequencies[i]) + ',';
                   // Outside the band the second cell is left empty but its comma stays, so every
                   // line has two cells: "5000,".
                   if (answer.levels[i]) {
                     text += exact_number(*answer.levels[i]);
                   }
                   text += '\n';
                 }
               });
}

void csv_check(answer_writer& out, const check_answer& answer, const answer_settings&) {
  // With no exits the answer is the heading line alone. The text is made in one piece, without
  // blocks.
  std::string text = "From (Hz),To (Hz),Side\n";
  for (const tolvamere::band_exit& exit : answer.check.exits) {
    text +=
        exact_number(exit.from) + ',' + exact_number(exit.to) + ',' + side_name(exit.side) + '\n';
  }
  write(out, text);
}

void csv_samples(answer_writer& out, const samples_answer& answer,
                 const answer_settings& settings) {
  // Samples are frequency and level pairs like breakpoints, so they come out in the form of a
  // profile file.
  write_profile_file(out, answer.kind, answer.samples, settings.jobs);
}

// ---- JSON printer -----------------------------------------------------------

void write_breakpoints_json(answer_writer& out, const profile_answer& answer, job_runner jobs) {
  // Writes one member of an object that is already open: it starts with a comma, so something must
  // stand before it, and it leaves the object open for the next.
  const auto& points = answer.resolved.breakpoints;
  write(out, ",\"breakpoints\":[");
  write_blocks(out, block_count(points.size()), jobs, [&](std::size_t block, std::string& text) {
    for (std::size_t i = block * block_rows; i < std::min(points.size(), (block + 1) * block_rows);
         ++i) {
      text += i > 0 ? ",{" : "{";
      add_member(text, "frequency", json_number(points[i].frequency));
      add_member(text, "level", json_number(points[i].amplitude));
      // These members are present only when the answer has an entry for the point. A reader must
      // take a missing one as not known, not as false.
      if (i < answer.rows.size()) {
        add_member(text, "frequency_typed", json_bool(answer.rows[i].frequency_typed));
        add_member(text, "level_typed", json_bool(answer.rows[i].level_typed));
      }
      if (i < answer.crossing.size()) {
        add_member(text, "crossing", json_bool(answer.crossing[i]));
      }
      text += '}';
    }
  });
  write(out, "]");
}

void write_segments_json(answer_writer& out, const profile_answer& answer,
                         const profile_totals& totals, const answer_settings& settings) {
  const profile& resolved = answer.resolved;
  bool psd = resolved.kind == profile_kind::psd;
  write(out, ",\"segments\":[");
  write_blocks(
      out, block_count(segment_count(resolved)), settings.jobs,
      [&](std::size_t block, std::string& text) {
        tolvamere::profile_summary summary = block_summary(resolved, block, settings.sigma);
        // Holds the text of the last segment's end. It belongs to this block's job, so the first
        // segment of a block writes its own start.
        std::string to;
        for (std::size_t k = 0; k < summary.segments.size(); ++k) {
          const tolvamere::segment_summary& segment = summary.segments[k];
          // False only for the first segment of block 0; the first one of a later block brings the
          // comma between the blocks.
          text += block + k > 0 ? ",{" : "{";
          // A segment begins where the one before it ends.
          add_member(text, "from", k > 0 ? to : json_number(segment.from));
          // Must come after `from` is added, which still needs the previous segment's end.
          to = json_number(segment.to);
          add_member(text, "to", to);
          // A step has no slope: null rather than an infinity.
          add_member(text, "n", segment.step ? "null" : json_number(segment.slope));
          add_member(text, "db_per_octave",
                     segment.step ? "null" : json_number(segment.db_per_octave));
          add_member(text, "step", json_bool(segment.step));
          if (psd) {
            add_member(text, "mean_square", json_number(segment.mean_square));
            // A fraction here, where the text table shows a percentage: 0.25 against 25. The units
            // object says so.
            add_member(text, "share", json_number(segment.mean_square / totals.mean_square));
          }
          text += '}';
        }
      });
  write(out, "]");
}

// Writes one object a line for each profile, not an array of them. The object is sent in pieces,
// head, breakpoints, segments and tail, so that the long arrays need not be held in memory.
void json_profiles(answer_writer& out, const std::vector<profile_answer>& answers,
                   const answer_settings& settings) {
  length_unit length = json_length_unit_of(settings.units);
  for (const profile_answer& answer : answers) {
    const profile& resolved = answer.resolved;
    bool psd = resolved.kind == profile_kind::psd;
    // Gathers the units of just those quantities that this object will hold, so each condition
    // here matches one further down. A new quantity has to be added in both places.
    std::vector<std::pair<const char*, std::string>> units = {{"frequency", "Hz"},
                                                              {"level", level_unit(resolved.kind)},
                                                              {"from", "Hz"},
                                                              {"to", "Hz"},
                                                              {"db_per_octave", "dB/octave"}};
    if (psd) {
      units.insert(units.end(), {{"mean_square", "G^2"},
                                 {"share", "fraction of the mean square"},
                                 {"grms", "G"},
                                 {"velocity_rms", length.velocity},
                                 {"displacement_rms", length.displacement},
                                 {"displacement_peak_to_peak", length.displacement}});
    }
    if (answer.scaled_db) {
      units.emplace_back("scaled_db", "dB");
    }
    if (answer.compression) {
      units.insert(units.end(), {{"from_time", "s"}, {"to_time", "s"}, {"db", "dB"}});
    }
    // Stays open: the arrays written next begin with a comma, and the closing brace comes with the
    // tail.
    std::string head = "{";
    if (!answer.file.empty()) {
      add_member(head, "file", json_string(answer.file));
    }
    add_member(head, "kind", json_string(kind_name(resolved.kind)));
    add_member(head, "units", units_json(units));
    if (answer.scaled_db) {
      add_member(head, "scaled_db", json_number(*answer.scaled_db));
    }
    if (answer.compression) {
      const compression_answer& compression = *answer.compression;
      add_member(head, "from_time", json_number(compression.from_time));
      add_member(head, "to_time", json_number(compression.to_time));
      add_member(head, "exponent", json_number(compression.exponent));
      add_member(head, "convention", json_string(tolvamere::fatigue_exponent_convention));
      add_member(head, "psd_factor", json_number(compression.factors.psd_factor));
      add_member(head, "grms_factor", json_number(compression.factors.grms_factor));
      add_member(head, "db", json_number(compression.factors.db));
    }
    if (!answer.inputs.empty()) {
      std::string inputs = "[";
      for (const std::string& name : answer.inputs) {
        // Longer than its opening bracket means that a name is already in, so a comma is due.
        if (inputs.size() > 1) {
          inputs += ',';
        }
        inputs += json_string(name);
      }
      add_member(head, "inputs", inputs + ']');
      add_member(head, "side", answer.minimum ? "\"minimum\"" : "\"maximum\"");
    }
    write(out, head);
    profile_totals totals = totals_of(resolved, settings.sigma, settings.jobs);
    write_breakpoints_json(out, answer, settings.jobs);
    write_segments_json(out, answer, totals, settings);
    // The brace is there for add_member, which leaves out the comma after one. It is not meant to
    // be written.
    std::string tail = "{";
    if (psd) {
      add_member(tail, "grms", json_number(totals.grms));
      add_member(tail, "velocity_rms", json_number(totals.velocity_rms * length.per_metre));
      add_member(tail, "displacement_rms", json_number(totals.displacement_rms * length.per_metre));
      add_member(tail, "displacement_peak_to_peak",
                 json_number(totals.displacement_peak_to_peak * length.per_metre));
      add_member(tail, "sigma", json_number(settings.sigma));
    }
    // Indices into "inputs", counted from 0, one for each segment in order.
    if (!answer.governing.empty()) {
      std::string governing = "[";
      for (std::size_t input : answer.governing) {
        if (governing.size() > 1) {
          governing += ',';
        }
        governing += std::to_string(input);
      }
      add_member(tail, "governing", governing + ']');
    }
    add_member(tail, "warnings", warnings_json(answer.warnings));
    // The tail's members follow the arrays: its opening brace becomes a comma.
    tail[0] = ',';
    write(out, tail + "}\n");
  }
}

// One object on one line. `levels` and `steps` are read by the index of `frequencies`, as in
// text_levels, and must be as long.
void json_levels(answer_writer& out, const levels_answer& answer, const answer_settings& settings) {
  std::string head = "{";
  add_member(head, "file", json_string(answer.file));
  add_member(head, "kind", json_string(kind_name(answer.kind)));
  add_member(head, "units",
             units_json({{"frequency", "Hz"},
                         {"level", level_unit(answer.kind)},
                         {"before", level_unit(answer.kind)},
                         {"after", level_unit(answer.kind)}}));
  write(out, head + ",\"levels\":[");
  write_blocks(out, block_count(answer.frequencies.size()), settings.jobs,
               [&](std::size_t block, std::string& text) {
                 std::size_t end = std::min(answer.frequencies.size(), (block + 1) * block_rows);
                 for (std::size_t i = block * block_rows; i < end; ++i) {
                   text += i > 0 ? ",{" : "{";
                   add_member(text, "frequency", json_number(answer.frequencies[i]));
                   // null says that the frequency lies outside the band; a 0 could be taken for a
                   // level.
                   add_member(text, "level",
                              answer.levels[i] ? json_number(*answer.levels[i]) : "null");
                   // Only a frequency at a vertical step has the levels on its two sides, so these
                   // two members are absent elsewhere.
                   if (answer.steps[i]) {
                     add_member(text, "before", json_number(answer.steps[i]->before));
                     add_member(text, "after", json_number(answer.steps[i]->after));
                   }
                   text += '}';
                 }
               });
  write(out, "],\"warnings\":" + warnings_json(answer.warnings) + "}\n");
}

// Made as one string, since the exits are not split into blocks. An empty list still gives
// "exits":[], so a reader can tell staying within the band by the empty array.
void json_check(answer_writer& out, const check_answer& answer, const answer_settings&) {
  std::string text = "{";
  add_member(text, "reference", json_string(answer.reference));
  add_member(text, "file", json_string(answer.file));
  add_member(text, "kind", json_string(kind_name(answer.kind)));
  add_member(text, "units",
             units_json({{"above_db", "dB"}, {"below_db", "dB"}, {"from", "Hz"}, {"to", "Hz"}}));
  add_member(text, "above_db", json_number(answer.above_db));
  add_member(text, "below_db", json_number(answer.below_db));
  add_member(text, "from", json_number(answer.check.from));
  add_member(text, "to", json_number(answer.check.to));
  std::string exits = "[";
  for (const tolvamere::band_exit& exit : answer.check.exits) {
    exits += exits.size() > 1 ? ",{" : "{";
    add_member(exits, "from", json_number(exit.from));
    add_member(exits, "to", json_number(exit.to));
    add_member(exits, "side", json_string(side_name(exit.side)));
    exits += '}';
  }
  add_member(text, "exits", exits + ']');
  add_member(text, "warnings", warnings_json(answer.warnings));
  write(out, text + "}\n");
}

// Head, samples and warnings go out in turn, and the blocks supply what stands between the
// brackets.
void json_samples(answer_writer& out, const samples_answer& answer,
                  const answer_settings& settings) {
  std::string head = "{";
  add_member(head, "file", json_string(answer.file));
  add_member(head, "kind", json_string(kind_name(answer.kind)));
  add_member(head, "units", units_json({{"frequency", "Hz"}, {"level", level_unit(answer.kind)}}));
  write(out, head + ",\"samples\":[");
  write_blocks(out, block_count(answer.samples.size()), settings.jobs,
               [&](std::size_t block, std::string& text) {
                 text += points_json_block(answer.samples, block);
               });
  write(out, "],\"warnings\":" + warnings_json(answer.warnings) + "}\n");
}

// The sink behind string_sink. `context` must be the address of a std::string, and it reports
// success whenever it returns.
bool append_to_string(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
  return true;
}

}  // namespace

// ---- Numbers, units, messages ---------------------------------------------

std::string people_number(double value) { return tolvamere::four_digits(value); }

// For files and JSON, where a reader is to take the number up again; people_number is for tables
// and messages.
std::string exact_number(double value) { return tolvamere::shortest_text(value); }

// Gives the names for velocity and displacement with the factor from metres: 0.001 m is 1 mm, or
// 0.001 / 0.0254 = 0.03937 in.
length_unit length_unit_of(length_units units) {
  if (units == length_units::imperial) {
    return {"in/s", "in", 1 / metres_per_inch};
  }
  return {"mm/s", "mm", 1000};
}

// Metric JSON stays in metres, with factor 1, where the text shows millimetres. The units object
// names the unit, so the two cannot be mixed up.
length_unit json_length_unit_of(length_units units) {
  if (units == length_units::imperial) {
    return length_unit_of(units);
  }
  return {"m/s", "m", 1};
}

const char* level_unit(profile_kind kind) { return kind == profile_kind::psd ? "G^2/Hz" : "G"; }

std::string level_heading(profile_kind kind) {
  return kind == profile_kind::psd ? "PSD (G^2/Hz)" : "SRS (G)";
}

// The profile must have at least one breakpoint, as front and back of an empty vector are
// undefined. The first and last are taken as the band's ends, which needs the points in order of
// frequency.
std::string band_text(const profile& resolved) {
  return people_number(resolved.breakpoints.front().frequency) + " to " +
         people_number(resolved.breakpoints.back().frequency) + " Hz";
}

std::string gap_message(double from, double to, const std::string& inputs) {
  return "no " + inputs + " has a level from " + people_number(from) + " to " + people_number(to) +
         " Hz: the envelope has a gap";
}

// `ends` chooses the word: true for a band that stops at `at` while others go on, false for one
// that starts there.
std::string step_message(const std::string& name, bool ends, double at, double step_db) {
  return "the band of " + name + (ends ? " ends" : " begins") + " at " + people_number(at) +
         " Hz, " + people_number(step_db) +
         " dB away from the others' levels: the envelope would need a vertical step there";
}

std::string no_overlap_message(const std::string& first, const std::string& second) {
  return first + " and " + second + " have no frequencies in common";
}

std::string mixed_kinds_message(const std::string& inputs) {
  return "the " + inputs + " mix PSD and SRS levels";
}

std::string scale_db_message(double db) {
  return "scaled by " + people_number(db) + " dB, a level would leave the range of numbers";
}

std::string scale_grms_message(double grms) {
  return "cannot be scaled to " + people_number(grms) +
         " G rms: its own G rms or a scaled level would leave the range of numbers";
}

std::string srs_grms_message() { return "an SRS has no G rms to scale to"; }

// ---- Where an answer goes ---------------------------------------------------

void write(answer_writer& out, std::string_view text) {
  if (out.failed) {
    return;
  }
  // A block of rows goes to the sink as it is, without a copy.
  if (text.size() >= writer_block) {
    // What is already in the buffer came earlier and must reach the sink first, or the pieces
    // would change places.
    finish(out);
    out.failed = !out.sink.write(out.sink.context, text.data(), text.size());
    return;
  }
  out.buffer += text;
  // Short pieces are gathered until 65536 bytes are there, so the sink is not called for each
  // line. What remains below that size waits for `finish`, which a caller must therefore call at
  // the end.
  if (out.buffer.size() >= writer_block) {
    finish(out);
  }
}

bool finish(answer_writer& out) {
  // An empty buffer is not handed on, so calling this twice in a row writes nothing the second
  // time.
  if (!out.failed && !out.buffer.empty()) {
    out.failed = !out.sink.write(out.sink.context, out.buffer.data(), out.buffer.size());
  }
  out.buffer.clear();
  return !out.failed;
}

// The sink keeps the address of `text`, which must therefore outlive every writer that uses it and
// must not be moved meanwhile.
answer_sink string_sink(std::string& text) { return {append_to_string, &text}; }

// The job runner without threads: it runs the jobs one after another in order, and has finished
// them when it returns.
void run_in_turn(std::size_t count, const std::function<void(std::size_t)>& job) {
  for (std::size_t i = 0; i < count; ++i) {
    job(i);
  }
}

// ---- A profile's totals -----------------------------------------------------

profile_totals totals_of(const profile& resolved, double sigma, job_runner jobs) {
  std::size_t blocks = block_count(segment_count(resolved));
  auto totals_from = [](const tolvamere::profile_summary& summary) {
    // The mean square is taken back from the rms by squaring, since the parts are added as
    // squares.
    return profile_totals{summary.grms * summary.grms, summary.grms, summary.velocity_rms,
                          summary.displacement_rms, summary.displacement_peak_to_peak};
  };
  // Up to 4096 segments, or none, one summary of the whole profile is enough and needs no adding
  // up.
  if (blocks <= 1) {
    return totals_from(tolvamere::summarize(resolved, sigma));
  }
  // Now several blocks. Each block's squares are its integrals (times a
  // constant for velocity and displacement): their sum is the profile's.
  std::vector<profile_totals> parts(blocks);
  // Each job fills its own place. The sum is made afterwards in block order, so its rounding does
  // not depend on the order in which the jobs end.
  jobs(blocks, [&](std::size_t block) {
    parts[block] = totals_from(block_summary(resolved, block, sigma));
  });
  double mean_square = 0;
  double velocity = 0;
  double displacement = 0;
  for (const profile_totals& part : parts) {
    // Rms values do not add, their squares do: parts of 3 and 4 G rms give 9 + 16 = 25 G^2, so 5 G
    // rms and not 7.
    mean_square += part.mean_square;
    velocity += part.velocity_rms * part.velocity_rms;
    displacement += part.displacement_rms * part.displacement_rms;
  }
  // NaN stands for a total that could not be worked out, and json_number turns it into null.
  profile_totals totals{NAN, NAN, NAN, NAN, NAN};
  // As summarize: nothing when the mean square spills, and velocity and
  // displacement only where their own integrals stay finite.
  if (!(mean_square < HUGE_VAL)) {
    return totals;
  }
  totals.mean_square = mean_square;
  totals.grms = std::sqrt(mean_square);
  if (velocity < HUGE_VAL) {
    totals.velocity_rms = std::sqrt(velocity);
  }
  if (displacement < HUGE_VAL) {
    totals.displacement_rms = std::sqrt(displacement);
    // Not added from the parts but made from the whole rms, sigma to either side: 0.001 m rms at 3
    // sigma gives 0.006 m.
    totals.displacement_peak_to_peak = 2 * sigma * totals.displacement_rms;
  }
  return totals;
}

// ---- The answers ------------------------------------------------------------

const answer_printer& printer_of(output_format format) {
  // Static, as the reference handed back must outlive the call. The functions are matched by
  // position, so all three lists must keep the same order.
  static const answer_printer text{text_profiles, text_levels, text_check, text_samples,
                                   text_responses};
  static const answer_printer csv{csv_profiles, csv_levels, csv_check, csv_samples, csv_responses};
  static const answer_printer json{json_profiles, json_levels, json_check, json_samples,
                                   json_responses};
  return printer_for(format, text, csv, json);
}

void write_profile_file(answer_writer& out, profile_kind kind,
                        const std::vector<tolvamere::spectrum_point>& points, job_runner jobs) {
  write(out, "Frequency (Hz)," + level_heading(kind) + '\n');
  // The lines are made with exact_number and not with rounded digits, because the file is what a
  // profile is kept in.
  write_blocks(out, block_count(points.size()), jobs, [&](std::size_t block, std::string& text) {
    for (std::size_t i = block * block_rows; i < std::min(points.size(), (block + 1) * block_rows);
         ++i) {
      text += exact_number(points[i].frequency);
      text += ',';
      text += exact_number(points[i].amplitude);
      text += '\n';
    }
  });
}

std::string profile_file_text(profile_kind kind,
                              const std::vector<tolvamere::spectrum_point>& points) {
  std::string text;
  answer_writer out{string_sink(text), {}, false};
  // Runs the blocks on the calling thread, so a caller needs no job runner of its own.
  write_profile_file(out, kind, points, run_in_turn);
  // Without this a file below 65536 bytes would stay in the writer's buffer and the text would
  // come back empty.
  finish(out);
  return text;
}

typed_profile_file write_typed_profile_file(profile_kind kind, std::string_view name,
                                            const std::vector<tolvamere::table_cells>& rows) {
  static const char* const cell_names[] = {"frequency", "level", "slope"};
  typed_profile_file file;
  // The name is one comment line: each run of line breaks in it a blank.
  file.text = "# ";
  for (std::size_t i = 0; i < name.size(); ++i) {
    bool line_break = name[i] == '\n' || name[i] == '\r';
    if (!line_break) {
      // Only the last break of a run writes the blank, as each earlier one sees another break
      // after it: "a\r\n\nb" becomes "a b". Left in, a break would end the comment, and the rest
      // of the name would stand as a line of data.
      file.text += name[i];
    } else if (i + 1 == name.size() || (name[i + 1] != '\n' && name[i + 1] != '\r')) {
      file.text += ' ';
    }
  }
  file.text += "\nFrequency (Hz)," + level_heading(kind) + ",Slope (dB/octave)\n";
  // Each cell as the reader takes it, without its outer blanks.
  auto trimmed = [](std::string_view cell) {
    std::size_t first = cell.find_first_not_of(" \t");
    // A cell of blanks alone has no first character to start from and becomes empty. Otherwise the
    // length counts both ends: in " 20\t" the first is at 1 and the last at 2, so 2 characters are
    // kept.
    return first == std::string_view::npos
               ? std::string_view()
               : cell.substr(first, cell.find_last_not_of(" \t") - first + 1);
  };
  for (const tolvamere::table_cells& typed : rows) {
    std::string_view cells[] = {trimmed(typed.field[0]), trimmed(typed.field[1]),
                                trimmed(typed.field[2])};
    // A row with nothing in it leaves no line in the file.
    if (cells[0].empty() && cells[1].empty() && cells[2].empty()) {
      continue;
    }
    for (std::size_t c = 0; c < 3; ++c) {
      std::string_view cell = cells[c];
      // Each of these characters would change how the line is read: the first two could part the
      // cell in two, '#' could start a comment and a break would end the line.
      std::size_t at = cell.find_first_of(",;#\r\n");
      if (at != std::string::npos) {
        const char* what = cell[at] == ','   ? "a comma"
                           : cell[at] == ';' ? "a semicolon"
                           : cell[at] == '#' ? "a '#'"
                                             : "a line break";
        // `typed.line` is the number the row is known by, which need not be its place in `rows`.
        // The first bad cell ends the search, so one problem is told at a time.
        file.problem = "row " + std::to_string(typed.line) + ": the " + cell_names[c] + " holds " +
                       what +
                       ", which a line of a profile file cannot: take it out to save the profile";
        // No half-made text goes back with a problem, so a caller cannot save the rows before it
        // by mistake.
        file.text.clear();
        return file;
      }
    }
    file.text += cells[0];
    file.text += ',';
    file.text += cells[1];
    // An empty slope leaves out its comma too, giving "20,0.01". An empty level keeps its place,
    // so a row with a frequency and a slope is "20,,3".
    if (!cells[2].empty()) {
      file.text += ',';
      file.text += cells[2];
    }
    file.text += '\n';
  }
  // Reached only when every row has been written; the return for a problem above leaves it unset.
  file.ok = true;
  return file;
}

// ---- Tables for people ------------------------------------------------------

std::string render(const text_table& table) {
  // All rows are at hand here, so the widths come from one pass over them and the text from a
  // second, without blocks or jobs.
  std::vector<std::size_t> widths;
  widen(widths, table.header);
  for (const auto& row : table.rows) {
    widen(widths, row);
  }
  table_columns columns{table.header, table.alignment};
  std::string text;
  if (!table.header.empty()) {
    append_row(text, table.header, widths, columns);
  }
  for (const auto& row : table.rows) {
    append_row(text, row, widths, columns);
  }
  return text;
}

// ---- JSON pieces ------------------------------------------------------------

std::string json_string(std::string_view text) {
  std::string quoted = "\"";
  // The loop has no step of its own: each turn moves on by the length of the sequence it read, or
  // by one byte where there was none.
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = utf8_length(text, i);
    if (length == 0) {
      quoted += "\xef\xbf\xbd";  // U+FFFD, the replacement character
      // Only the one bad byte is passed over, and reading starts afresh at the next. A lead byte
      // cut off before a letter thus costs one U+FFFD and the letter is kept.
      ++i;
      continue;
    }
    if (byte == '"' || byte == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(byte);
    } else if (byte == '\n') {
      quoted += "\\n";
    } else if (byte == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20) {
      add_escape(quoted, byte);
    } else {
      // Copies a whole sequence as it is, so characters beyond ASCII stay readable and are not
      // escaped.
      quoted.append(text.substr(i, length));
    }
    i += length;
  }
  return quoted + '"';
}

std::string json_number(double value) {
  // JSON has no way to write NaN or an infinity, so a total that could not be worked out becomes
  // null and the object stays valid.
  return std::isfinite(value) ? exact_number(value) : "null";
}

// "key":value, after a comma unless it opens its object.
void add_member(std::string& text, std::string_view key, std::string_view value) {
  // `text` must not be empty, as it is asked for its last character. An open brace there means
  // that this is the object's first member.
  if (text.back() != '{') {
    text += ',';
  }
  text += '"';
  text += key;
  text += "\":";
  // Put in as it stands, so the value must already be JSON: strings go through json_string first,
  // while numbers, true, false and null go as they are. The key is not escaped either.
  text += value;
}

// The units object: each key a quantity the record holds, each value its
// unit.
std::string units_json(const std::vector<std::pair<const char*, std::string>>& units) {
  std::string text = "{";
  for (const auto& [quantity, unit] : units) {
    add_member(text, quantity, json_string(unit));
  }
  return text + '}';
}

std::string warnings_json(const std::vector<file_warning>& warnings) {
  // Without warnings this gives "[]", so the member is present in every object that calls for it
  // and a reader need not test for it.
  std::string text = "[";
  for (const file_warning& warning : warnings) {
    text += text.size() > 1 ? ",{" : "{";
    add_member(text, "file", json_string(warning.file));
    add_member(text, "line", std::to_string(warning.message.line));
    add_member(text, "message", json_string(warning.message.text));
    text += '}';
  }
  return text + ']';
}
