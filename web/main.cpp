// The calculator in a web page: the dialogue reads the lines typed in the
// page's terminal, writes to that terminal, and hands the page its record
// after every step, as one JSON object, for the chart. A second instance of
// the same wasm, whose main never runs, answers the profile workbench through
// the exported workbench_* functions.
#include <emscripten.h>
#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dialogue.h"
#include "page_record.h"
#include "typed_input.h"
#include "workbench_cells.h"
#include "workbench_record.h"

// The bodies of these functions are JavaScript, which clang-format would break.
// clang-format off

// Sleeps until the page has typed text, then copies up to `size` bytes of it
// to `buffer`. Returns how many; 0 is the end of input (Ctrl+D on an empty
// line).
EM_ASYNC_JS(int, await_typed_text, (char* buffer, int size), {
  const text = await tolvamere_page.typed_text(size);
  HEAPU8.set(text, buffer);
  return text.length;
});

EM_JS(void, write_to_page, (const char* data, int size), {
  tolvamere_page.write(HEAPU8.slice(data, data + size));
});

// Hands the page the dialogue's record, as one object (see page_record.h).
EM_JS(void, show_record, (const char* json), {
  tolvamere_page.record(JSON.parse(UTF8ToString(json)));
});

// The workbench's request text, whose size the page gives with the call, and
// its answer, one JSON text.
EM_JS(void, copy_workbench_text, (char* buffer), {
  HEAPU8.set(tolvamere_workbench.text, buffer);
});

// A profile's cells: per row its line and the sizes of its three cells in
// the request text, four numbers a row.
EM_JS(void, copy_workbench_sizes, (unsigned* buffer), {
  HEAPU32.set(tolvamere_workbench.sizes, buffer >> 2);
});

// A profile's breakpoints: its frequencies, then its levels.
EM_JS(void, copy_workbench_numbers, (double* buffer), {
  HEAPF64.set(tolvamere_workbench.numbers, buffer >> 3);
});

EM_JS(void, give_workbench_answer, (const char* json), {
  tolvamere_workbench.answer = UTF8ToString(json);
});

// clang-format on

namespace {

// What the page has typed and the dialogue has not yet taken.
struct typed_text {
  char buffer[256];
  int length;
  int next;
};

int next_typed_char(void* context) {
  typed_text& text = *static_cast<typed_text*>(context);
  if (text.next == text.length) {
    text.length = await_typed_text(text.buffer, static_cast<int>(sizeof text.buffer));
    text.next = 0;
    if (text.length <= 0) {
      text.length = 0;
      return EOF;
    }
  }
  return static_cast<unsigned char>(text.buffer[text.next++]);
}

ssize_t write_page(void* /*cookie*/, const char* data, std::size_t size) {
  write_to_page(data, static_cast<int>(size));
  return static_cast<ssize_t>(size);
}

void forward_record(const dialogue_record& record, dialogue_step step, void* /*context*/) {
  show_record(page_record(record, step).c_str());
}

workbench bench;

workbench_units units_of(int imperial, double sigma) { return {imperial != 0, sigma}; }

tolvamere::profile_kind levels_of(int srs) {
  return srs != 0 ? tolvamere::profile_kind::srs : tolvamere::profile_kind::psd;
}

std::string workbench_text(int text_size) {
  std::string text(static_cast<std::size_t>(text_size), '\0');
  copy_workbench_text(text.data());
  return text;
}

// The rows of cells in `text` from `at` on, their lines and sizes as the
// page gave them: a row's line, then its three cells' sizes.
std::vector<tolvamere::table_cells> cells_of(const std::string& text, std::size_t at,
                                             int row_count) {
  std::vector<unsigned> sizes(4 * static_cast<std::size_t>(row_count));
  copy_workbench_sizes(sizes.data());
  std::vector<tolvamere::table_cells> rows(static_cast<std::size_t>(row_count));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    rows[r].line = sizes[4 * r];
    for (std::size_t c = 0; c < 3; ++c) {
      std::size_t size = std::min<std::size_t>(sizes[4 * r + 1 + c], text.size() - at);
      rows[r].field[c] = text.substr(at, size);
      at += size;
    }
  }
  return rows;
}

}  // namespace

// The workbench's calls from the page (see workbench_record.h and
// workbench_cells.h); each leaves its answer with the page.
extern "C" {

// A block pasted or a file's bytes, split into cells for a profile whose
// Levels are `levels` (-1 for a new profile: the header's kind, 0 PSD, 1 SRS).
EMSCRIPTEN_KEEPALIVE void workbench_split(int text_size, int levels) {
  std::string text = workbench_text(text_size);
  std::optional<tolvamere::profile_kind> kind;
  if (levels >= 0) {
    kind = levels_of(levels);
  }
  give_workbench_answer(split_workbench_table(text, kind).c_str());
}

// The `row_count` rows of cells of `slot`, the cells' texts one after another.
EMSCRIPTEN_KEEPALIVE void workbench_read_cells(int slot, int srs, int text_size, int row_count,
                                               int imperial, double sigma) {
  std::string text = workbench_text(text_size);
  give_workbench_answer(read_workbench_cells(bench, static_cast<std::size_t>(slot),
                                             cells_of(text, 0, row_count), levels_of(srs),
                                             units_of(imperial, sigma))
                            .c_str());
}

// A profile's rows of cells as a file to save: the text holds the name's
// `name_size` bytes, then the cells' texts one after another.
EMSCRIPTEN_KEEPALIVE void workbench_file(int srs, int name_size, int text_size, int row_count) {
  std::string text = workbench_text(text_size);
  auto name_end = std::min(static_cast<std::size_t>(name_size), text.size());
  give_workbench_answer(workbench_profile_file(levels_of(srs),
                                               std::string_view(text).substr(0, name_end),
                                               cells_of(text, name_end, row_count))
                            .c_str());
}

// The `count` breakpoints of a PSD read elsewhere, as the profile of `slot`.
EMSCRIPTEN_KEEPALIVE void workbench_take(int slot, int count) {
  std::size_t size = static_cast<std::size_t>(count);
  std::vector<double> numbers(2 * size);
  copy_workbench_numbers(numbers.data());
  tolvamere::profile psd;
  psd.breakpoints.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    psd.breakpoints.push_back({numbers[i], numbers[size + i]});
  }
  keep_workbench_profile(bench, static_cast<std::size_t>(slot), std::move(psd));
}

EMSCRIPTEN_KEEPALIVE void workbench_keep(int count) {
  keep_workbench_profiles(bench, static_cast<std::size_t>(count));
}

// The slots to envelope are the set bits of `slots`.
EMSCRIPTEN_KEEPALIVE void workbench_envelope_of(unsigned slots, int minimum, int imperial,
                                                double sigma, int texts) {
  std::vector<std::size_t> chosen;
  for (std::size_t slot = 0; slot < 32; ++slot) {
    if ((slots >> slot & 1U) != 0) {
      chosen.push_back(slot);
    }
  }
  give_workbench_answer(workbench_envelope(bench, chosen,
                                           minimum != 0 ? tolvamere::envelope_side::minimum
                                                        : tolvamere::envelope_side::maximum,
                                           units_of(imperial, sigma), texts != 0)
                            .c_str());
}

EMSCRIPTEN_KEEPALIVE void workbench_tolerance_of(int reference, int checked, double above_db,
                                                 double below_db) {
  give_workbench_answer(workbench_tolerance(bench, static_cast<std::size_t>(reference),
                                            static_cast<std::size_t>(checked), above_db, below_db)
                            .c_str());
}

EMSCRIPTEN_KEEPALIVE void workbench_scale(int slot, int to_grms, double value) {
  give_workbench_answer(
      workbench_scaled(bench, static_cast<std::size_t>(slot), to_grms != 0, value).c_str());
}

EMSCRIPTEN_KEEPALIVE void workbench_sample(int slot, double step) {
  give_workbench_answer(workbench_dense(bench, static_cast<std::size_t>(slot), step).c_str());
}

// A planning panel's answer for `slot`: `what` 0 the response, 1 the shaker,
// 2 the sine limits and sweep, 3 time compression; its `count` fields as
// typed, in the order of the record's fields, one after another in the
// request text, their sizes in the sizes buffer.
EMSCRIPTEN_KEEPALIVE void workbench_plan(int what, int slot, int text_size, int count, int imperial,
                                         double sigma) {
  std::string text = workbench_text(text_size);
  std::vector<unsigned> sizes(static_cast<std::size_t>(count));
  copy_workbench_sizes(sizes.data());
  std::vector<std::string> typed(8);
  std::size_t at = 0;
  for (std::size_t i = 0; i < sizes.size() && i < typed.size(); ++i) {
    std::size_t size = std::min<std::size_t>(sizes[i], text.size() - at);
    typed[i] = text.substr(at, size);
    at += size;
  }
  std::size_t chosen = static_cast<std::size_t>(slot);
  std::string answer;
  if (what == 0) {
    answer = workbench_response(bench, chosen, {typed[0], typed[1], typed[2], typed[3], typed[4]},
                                units_of(imperial, sigma));
  } else if (what == 1) {
    answer = workbench_shaker(
        bench, chosen, {typed[0], typed[1], typed[2], typed[3], typed[4], typed[5], typed[6]},
        units_of(imperial, sigma));
  } else if (what == 2) {
    answer = workbench_sine(
        {typed[0], typed[1], typed[2], typed[3], typed[4], typed[5], typed[6], typed[7]});
  } else {
    answer = workbench_compress(bench, chosen, {typed[0], typed[1], typed[2]});
  }
  give_workbench_answer(answer.c_str());
}

}  // extern "C"

int main() {
  static typed_text typed{};
  // Fully buffered: the dialogue flushes before every read, so the page gets
  // each prompt whole.
  std::FILE* page =
      fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, write_page, nullptr, nullptr});
  if (page == nullptr) {
    return 1;
  }
  run_dialogue(char_source{next_typed_char, &typed}, page,
               dialogue_observer{forward_record, nullptr});
}
