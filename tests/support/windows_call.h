// A Windows call a test cannot go on without: when it fails, the test
// program says which call and Windows' error code before it aborts, so that a
// failure under Wine is not a silent end.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void windows_call_failed(const char* call) {
  std::fprintf(stderr, "%s failed: Windows error %lu\n", call, GetLastError());
  std::fflush(stderr);
  std::abort();
}
