// The calculator in a web page: the dialogue reads the lines typed in the
// page's terminal, writes to that terminal, and hands the page its record
// after every step, as one JSON object, for the chart.
#include <emscripten.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>

#include "dialogue.h"
#include "page_record.h"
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

// Hands the page the dialogue's record, as one object (see page_record.h).
EM_JS(void, show_record, (const char* json), {
  tolvamere_page.record(JSON.parse(UTF8ToString(json)));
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
               dialogue_observer{forward_record, nullptr});
}
