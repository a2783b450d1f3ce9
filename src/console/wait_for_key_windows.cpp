// The key wait on the Windows console: the console input in raw mode for the
// length of one key press, read as input records.
#include <windows.h>

#include "wait_for_key.h"

namespace {

// Keys that only change what another key means; pressed alone they do not
// end the wait.
bool is_modifier_or_lock(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// Key releases, mouse, focus, menu and resize records do not end the wait.
bool ends_wait(const INPUT_RECORD& record) {
  return record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
         !is_modifier_or_lock(record.Event.KeyEvent.wVirtualKeyCode);
}

// Takes the rest of the key that ended the wait (its release, the further
// records of a key that sends several) and nothing after it.
void take_rest_of_key(HANDLE console, WORD key) {
  for (;;) {
    INPUT_RECORD next;
    DWORD count = 0;
    if (!PeekConsoleInputW(console, &next, 1, &count) || count == 0 ||
        next.EventType != KEY_EVENT || next.Event.KeyEvent.wVirtualKeyCode != key) {
      return;
    }
    if (!ReadConsoleInputW(console, &next, 1, &count) || count == 0) {
      return;
    }
  }
}

}  // namespace

void wait_for_key() {
  // The console itself, whatever standard input is. Not _getch: it leaves the
  // second code of an extended key for the next reader.
  HANDLE console =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) {
    return;  // no console: nobody to press a key
  }
  DWORD saved_mode = 0;
  if (!GetConsoleMode(console, &saved_mode)) {
    CloseHandle(console);
    return;
  }
  // Without processed input Ctrl+C is a key, not a break; without line input
  // and echo one key is a whole answer and does not appear; without virtual
  // terminal input keys arrive as records, not escape sequences.
  DWORD raw_mode = saved_mode & ~DWORD{ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                       ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT};
  SetConsoleMode(console, raw_mode);
  // Keys typed ahead of the prompt do not end the wait.
  FlushConsoleInputBuffer(console);

  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    // A failed read, or one that returns nothing, ends the wait rather than
    // spin.
    if (!ReadConsoleInputW(console, &record, 1, &count) || count == 0) {
      break;
    }
    if (ends_wait(record)) {
      take_rest_of_key(console, record.Event.KeyEvent.wVirtualKeyCode);
      break;
    }
  }
  SetConsoleMode(console, saved_mode);
  CloseHandle(console);
}

// A write to a closed pipe only fails here; nothing ends the process.
void prepare_standard_output() {}
