// run_command on Windows: CreateProcess with three pipes and no console, as a
// program started from a script without one.
#include "command.h"

#include <windows.h>

#include "windows_call.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::wstring widen(const std::string& text) {
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// An argument as the C runtime splits the command line back: in quotes, a
// quote escaped by a backslash, and backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

// Appends what is waiting on a pipe; false once it is closed.
bool drain(HANDLE pipe, std::string& text) {
  DWORD ready = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &ready, nullptr)) {
    return false;
  }
  if (ready > 0) {
    char buffer[65536];
    DWORD n = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer < ready ? sizeof buffer : ready, &n, nullptr)) {
      return false;
    }
    text.append(buffer, n);
  }
  return true;
}

// Standard output and error are in text mode: each line break is written as
// CR LF. The tests compare them with the LF of the other platforms.
std::string without_cr(std::string text) {
  std::string::size_type at = 0;
  while ((at = text.find("\r\n", at)) != std::string::npos) {
    text.erase(at, 1);
  }
  return text;
}

}  // namespace

command_run run_command(const std::vector<std::string>& argv, const std::string& input,
                        std::chrono::milliseconds limit) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE child_input = nullptr;
  HANDLE input_pipe = nullptr;
  HANDLE out_pipe = nullptr;
  HANDLE child_out = nullptr;
  HANDLE err_pipe = nullptr;
  HANDLE child_err = nullptr;
  if (!CreatePipe(&child_input, &input_pipe, &inherited, 1 << 20) ||
      !CreatePipe(&out_pipe, &child_out, &inherited, 1 << 16) ||
      !CreatePipe(&err_pipe, &child_err, &inherited, 1 << 16)) {
    windows_call_failed("CreatePipe");
  }
  SetHandleInformation(input_pipe, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_pipe, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_pipe, HANDLE_FLAG_INHERIT, 0);

  std::wstring program = widen(argv.at(0));
  for (wchar_t& c : program) {
    c = c == L'/' ? L'\\' : c;
  }
  std::wstring command = quoted(program);
  for (std::size_t i = 1; i < argv.size(); ++i) {
    command += L" " + quoted(widen(argv[i]));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_input;
  startup.hStdOutput = child_out;
  startup.hStdError = child_err;
  PROCESS_INFORMATION process{};
  // DETACHED_PROCESS: no console at all, as for a program run from a pipe.
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                      nullptr, nullptr, &startup, &process)) {
    windows_call_failed("CreateProcessW");
  }
  CloseHandle(process.hThread);
  CloseHandle(child_input);
  CloseHandle(child_out);
  CloseHandle(child_err);

  // The inputs are far smaller than the pipe's buffer: the write cannot block.
  DWORD written = 0;
  WriteFile(input_pipe, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  CloseHandle(input_pipe);

  command_run run;
  auto deadline = clock_type::now() + limit;
  bool out_open = true;
  bool err_open = true;
  while (out_open || err_open) {
    if (clock_type::now() >= deadline) {
      run.timed_out = true;
      break;
    }
    out_open = out_open && drain(out_pipe, run.out);
    err_open = err_open && drain(err_pipe, run.err);
    Sleep(5);
  }
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
  if (WaitForSingleObject(process.hProcess, left.count() > 0 ? static_cast<DWORD>(left.count())
                                                             : 0) != WAIT_OBJECT_0) {
    run.timed_out = true;
    TerminateProcess(process.hProcess, 255);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  CloseHandle(out_pipe);
  CloseHandle(err_pipe);
  run.exit_status = run.timed_out ? -1 : static_cast<int>(exit_code);
  run.out = without_cr(run.out);
  run.err = without_cr(run.err);
  return run;
}
