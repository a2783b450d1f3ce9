// The key wait on the Windows console: the console input in raw mode for the
// length of one key press, read as input records; a console control event
// (Ctrl+C, Ctrl+Break, closing the window) ends it as a key does.
#include <windows.h>

#include <cstdio>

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

// A console control event during the wait. The console runs the handler on a
// thread of its own; the waiting thread owns the console mode and is only
// told, through `interrupted`, to stop waiting. Both events live as long as
// the process, so a late handler never signals a closed handle. Once made,
// they are valid events for good, and setting or waiting on a valid event
// does not fail: those calls go unchecked here and in the wait.
HANDLE interrupted = nullptr;
HANDLE mode_restored = nullptr;

BOOL WINAPI on_control_event(DWORD event) {
  SetEvent(interrupted);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    return TRUE;  // a key like any other: the wait ends and the run goes on to exit 1
  }
  // Close, logoff and shutdown end the process once this returns: first let
  // the waiting thread put the console mode back.
  WaitForSingleObject(mode_restored, INFINITE);
  return TRUE;
}

// Reads one record that is ready; true when it ends the wait, or when the
// console cannot be read, so a broken console never makes the wait spin.
bool take_record(HANDLE console) {
  DWORD pending = 0;
  if (!GetNumberOfConsoleInputEvents(console, &pending)) {
    return true;
  }
  if (pending == 0) {
    return false;  // woken with nothing left to read: wait again
  }
  INPUT_RECORD record;
  DWORD count = 0;
  if (!ReadConsoleInputW(console, &record, 1, &count) || count == 0) {
    return true;
  }
  if (!ends_wait(record)) {
    return false;
  }
  take_rest_of_key(console, record.Event.KeyEvent.wVirtualKeyCode);
  return true;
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
  if (interrupted == nullptr) {
    interrupted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    mode_restored = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  // Without its events, the console's mode or a handler for control events
  // the wait cannot end cleanly: it gives up as if there were no console,
  // before anything about the console has changed.
  if (interrupted == nullptr || mode_restored == nullptr || !ResetEvent(interrupted) ||
      !ResetEvent(mode_restored) || !GetConsoleMode(console, &saved_mode)) {
    CloseHandle(console);
    return;
  }
  // The handler goes in before the mode changes and out after it is back, so
  // no control event finds the console raw without a handler to restore it.
  // Ctrl+Break is always a control event, and so is Ctrl+C where the console
  // turns a terminal's interrupt into one (Wine) whatever the input mode.
  if (!SetConsoleCtrlHandler(on_control_event, TRUE)) {
    CloseHandle(console);
    return;
  }
  // Without processed input Ctrl+C is a key, not a break; without line input
  // and echo one key is a whole answer and does not appear; without virtual
  // terminal input keys arrive as records, not escape sequences. When the
  // console refuses the mode the wait goes on in the mode it has: the records
  // are read the same, the handler makes Ctrl+C end the wait as a key does, and
  // there is nothing to put back.
  DWORD raw_mode = saved_mode & ~DWORD{ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                       ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT};
  bool raw = SetConsoleMode(console, raw_mode) != 0;
  // Keys typed ahead of the prompt do not end the wait; when they cannot be
  // dropped, one of them ends it at once, as a key pressed at once would.
  FlushConsoleInputBuffer(console);

  // The console input is signalled while it holds records, the event once a
  // handler has run. A failed wait ends the wait rather than spin.
  HANDLE wake[] = {console, interrupted};
  while (WaitForMultipleObjects(2, wake, FALSE, INFINITE) == WAIT_OBJECT_0 &&
         !take_record(console)) {
  }
  // Putting back a mode this console took a moment ago fails only when the
  // console itself has gone, and with it the mode there was to restore.
  if (raw) {
    SetConsoleMode(console, saved_mode);
  }
  // Before the handler goes: the console runs handlers under the lock that
  // removing one takes, so a handler still waiting would hold the removal.
  SetEvent(mode_restored);
  // A handler left in place after a failed removal only sets the events
  // again, with the mode already back, and the run ends right after the wait.
  SetConsoleCtrlHandler(on_control_event, FALSE);
  CloseHandle(console);
}

// The C runtime leaves standard output on a console without a buffer: each
// call is a console write of its own, and under Wine each character is. With
// a buffer the dialogue's flushes, before every read and at the end, decide
// when text goes out. A write to a closed pipe only fails here; nothing ends
// the process.
void prepare_standard_output() { std::setvbuf(stdout, nullptr, _IOFBF, 4096); }
