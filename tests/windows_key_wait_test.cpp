// The Windows key wait, fed key records written into this process's own
// console input while it waits, and console control events raised while it
// waits.
#include <windows.h>

#include <cstdint>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "wait_for_key.h"

namespace {

INPUT_RECORD key(WORD virtual_key, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar =
      virtual_key >= 'A' && virtual_key <= 'Z' ? static_cast<WCHAR>(virtual_key) : 0;
  return record;
}

INPUT_RECORD focus() {
  INPUT_RECORD record{};
  record.EventType = FOCUS_EVENT;
  record.Event.FocusEvent.bSetFocus = TRUE;
  return record;
}

// Writes, once the wait has begun and flushed what was typed ahead: records
// that must not end it, the key that must, and one more key that must be
// left alone.
DWORD WINAPI press_keys(void* console) {
  Sleep(1000);
  const INPUT_RECORD records[] = {
      key(VK_SHIFT, true),   key(VK_SHIFT, false), key('Q', false), focus(),
      key(VK_CAPITAL, true), key('X', true),       key('X', false), key('Y', true)};
  DWORD written = 0;
  WriteConsoleInputW(static_cast<HANDLE>(console), records, sizeof records / sizeof records[0],
                     &written);
  return 0;
}

TEST(windows_key_wait, ends_on_a_real_key_and_takes_only_that_key) {
  HANDLE console =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode_before = 0;
  // Without a console there is nothing to test: run this on a terminal.
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(GetConsoleMode(console, &mode_before));
  // Typed ahead of the wait: flushed, so it must not end it.
  INPUT_RECORD ahead = key('Z', true);
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputW(console, &ahead, 1, &written));
  DWORD started = GetTickCount();

  HANDLE writer = CreateThread(nullptr, 0, press_keys, console, 0, nullptr);
  ASSERT_NE(writer, nullptr);
  wait_for_key();
  // The wait must last until the writer's keys, a second after it began.
  EXPECT_GE(GetTickCount() - started, 900u);
  EXPECT_EQ(WaitForSingleObject(writer, 10000), WAIT_OBJECT_0);
  CloseHandle(writer);

  DWORD mode_after = 0;
  ASSERT_TRUE(GetConsoleMode(console, &mode_after));
  EXPECT_EQ(mode_after, mode_before);

  // Only the key after the one that ended the wait is left.
  INPUT_RECORD left[8];
  DWORD count = 0;
  ASSERT_TRUE(PeekConsoleInputW(console, left, 8, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(left[0].EventType, KEY_EVENT);
  EXPECT_EQ(left[0].Event.KeyEvent.wVirtualKeyCode, 'Y');
  FlushConsoleInputBuffer(console);
  CloseHandle(console);
}

// How a row of the table raises its control event.
struct control_case {
  const char* name;
  DWORD event;
  // True: through the console, as a key typed at it does. False: on a thread
  // at kernelbase's CtrlRoutine, as the console delivers an event; Wine's
  // console raises only Ctrl+C itself.
  bool through_console;
  // The process ends once the handlers return: hold the waiting thread
  // meanwhile, to see that they wait for it to restore the mode.
  bool ends_process;
};

void PrintTo(const control_case& c, std::ostream* out) { *out << c.name; }

struct raising {
  control_case how;
  HANDLE console;
  HANDLE waiter;  // the thread in the wait
  bool returned_while_held;
  DWORD mode_once_handled;  // the console mode once the handlers have returned
};

DWORD WINAPI raise_control_event(void* context) {
  raising& r = *static_cast<raising*>(context);
  Sleep(1000);
  if (r.how.through_console) {
    return GenerateConsoleCtrlEvent(r.how.event, 0) ? 0 : 1;
  }
  auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (routine == nullptr) {
    return 1;
  }
  if (r.how.ends_process) {
    SuspendThread(r.waiter);
  }
  HANDLE handling = CreateThread(nullptr, 0, routine,
                                 reinterpret_cast<void*>(std::uintptr_t{r.how.event}), 0, nullptr);
  if (handling == nullptr) {
    ResumeThread(r.waiter);
    return 1;
  }
  if (r.how.ends_process) {
    r.returned_while_held = WaitForSingleObject(handling, 300) == WAIT_OBJECT_0;
    ResumeThread(r.waiter);
  }
  WaitForSingleObject(handling, 10000);
  GetConsoleMode(r.console, &r.mode_once_handled);
  CloseHandle(handling);
  return 0;
}

class control_event : public testing::TestWithParam<control_case> {};

const control_case control_cases[] = {
    {"ctrl_c", CTRL_C_EVENT, true, false},          {"ctrl_break", CTRL_BREAK_EVENT, false, false},
    {"close", CTRL_CLOSE_EVENT, false, true},       {"logoff", CTRL_LOGOFF_EVENT, false, true},
    {"shutdown", CTRL_SHUTDOWN_EVENT, false, true},
};

// Without a handler of the wait's own, the default one would end this
// process here (with status 0 under Wine: the test's runner looks for gtest's
// summary, not only the status).
TEST_P(control_event, ends_the_wait_as_a_key_does) {
  HANDLE console =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(console, INVALID_HANDLE_VALUE);
  DWORD mode_before = 0;
  ASSERT_TRUE(GetConsoleMode(console, &mode_before));
  HANDLE waiter = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetCurrentThreadId());
  ASSERT_NE(waiter, nullptr);
  raising r{GetParam(), console, waiter, false, 0};
  DWORD started = GetTickCount();

  HANDLE raiser = CreateThread(nullptr, 0, raise_control_event, &r, 0, nullptr);
  ASSERT_NE(raiser, nullptr);
  wait_for_key();
  EXPECT_GE(GetTickCount() - started, 900u);
  ASSERT_EQ(WaitForSingleObject(raiser, 10000), WAIT_OBJECT_0);
  DWORD raised = 1;
  GetExitCodeThread(raiser, &raised);
  CloseHandle(raiser);
  CloseHandle(waiter);
  EXPECT_EQ(raised, 0u) << "the event could not be raised";

  DWORD mode_after = 0;
  ASSERT_TRUE(GetConsoleMode(console, &mode_after));
  EXPECT_EQ(mode_after, mode_before);
  if (r.how.ends_process) {
    EXPECT_FALSE(r.returned_while_held) << "the handler let the process end in raw mode";
    EXPECT_EQ(r.mode_once_handled, mode_before);
  }
  CloseHandle(console);
}

INSTANTIATE_TEST_SUITE_P(windows_key_wait, control_event, testing::ValuesIn(control_cases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
