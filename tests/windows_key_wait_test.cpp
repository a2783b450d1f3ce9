// The Windows key wait, fed key records written into this process's own
// console input while it waits.
#include <gtest/gtest.h>
#include <windows.h>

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

}  // namespace
