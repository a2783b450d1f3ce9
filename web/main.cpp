// The calculator in a web page: the dialogue reads the lines typed in the
// page's terminal, writes to that terminal, and tells the page what it has
// read and computed, for the chart. The page's side is web/page.js.
#include <emscripten.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "dialogue.h"
#include "typed_input.h"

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

// Hands the page what the dialogue has read: the coordinates as pairs, the
// result as n1, n2, fn, amplitude, and the result's "%8.4g" texts in the same
// order, as the terminal shows them.
EM_JS(void, show_progress, (int srs, const double* coordinates, int point_count, int stopped,
                            int finished, const double* result, int parallel, const char* texts), {
  const points = [];
  for (let i = 0; i < point_count; ++i) {
    points.push({frequency: HEAPF64[(coordinates >> 3) + 2 * i],
                 amplitude: HEAPF64[(coordinates >> 3) + 2 * i + 1]});
  }
  let outcome = null;
  if (finished) {
    const value = (i) => HEAPF64[(result >> 3) + i];
    const text = (i) => UTF8ToString(texts + 32 * i).trim();
    outcome = {n1: value(0), n2: value(1), parallel: parallel != 0, fn: value(2),
               amplitude: value(3),
               text: {n1: text(0), n2: text(1), fn: text(2), amplitude: text(3)}};
  }
  tolvamere_page.progress({kind: srs ? 'srs' : 'psd', points, stopped: stopped != 0,
                           result: outcome});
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

void forward_progress(const dialogue_progress& progress, void* /*context*/) {
  double coordinates[8] = {};
  for (int i = 0; i < progress.point_count; ++i) {
    coordinates[2 * i] = progress.points[i].frequency;
    coordinates[2 * i + 1] = progress.points[i].amplitude;
  }
  const tolvamere::intersection_result& r = progress.result;
  const double result[4] = {r.n1, r.n2, r.fn, r.amplitude};
  // The same conversion as the terminal's; 32 bytes hold any "%8.4g".
  char texts[4][32];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(texts[i], sizeof texts[i], "%8.4g", result[i]);
  }
  show_progress(progress.srs ? 1 : 0, coordinates, progress.point_count, progress.stopped ? 1 : 0,
                progress.finished ? 1 : 0, result, r.parallel ? 1 : 0, texts[0]);
}

}  // namespace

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
               dialogue_observer{forward_progress, nullptr});
}
