// Whole-program runs on Windows: CreateProcess with pipes and no console, so
// that the key wait finds none and returns at once.
#include "program.h"

#include <windows.h>

#include "windows_call.h"

namespace {

using clock_type = std::chrono::steady_clock;

HANDLE handle_of(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

std::intptr_t value_of(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// Appends what is waiting on the output pipe; false once it is closed.
bool drain(running_program& program) {
  DWORD ready = 0;
  if (!PeekNamedPipe(handle_of(program.output_pipe), nullptr, 0, nullptr, &ready, nullptr)) {
    return false;
  }
  if (ready > 0) {
    char buffer[65536];
    DWORD n = 0;
    if (!ReadFile(handle_of(program.output_pipe), buffer,
                  sizeof buffer < ready ? sizeof buffer : ready, &n, nullptr)) {
      return false;
    }
    program.output.append(buffer, n);
  }
  return true;
}

void close_input(running_program& program) {
  if (program.input != 0) {
    CloseHandle(handle_of(program.input));
    program.input = 0;
  }
}

}  // namespace

running_program start_program() {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE child_input = nullptr;
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  HANDLE child_output = nullptr;
  if (!CreatePipe(&child_input, &input, &inherited, 1 << 16) ||
      !CreatePipe(&output, &child_output, &inherited, 1 << 16)) {
    windows_call_failed("CreatePipe");
  }
  SetHandleInformation(input, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_input;
  startup.hStdOutput = child_output;
  startup.hStdError = child_output;
  PROCESS_INFORMATION process{};
  wchar_t command[] = L"\"" TOLVAMERE_PATH_W L"\"";
  // DETACHED_PROCESS: no console at all, as for a program run from a pipe.
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                      &startup, &process)) {
    windows_call_failed("CreateProcessW");
  }
  CloseHandle(process.hThread);
  CloseHandle(child_input);
  CloseHandle(child_output);
  return running_program{value_of(process.hProcess), value_of(input), value_of(output), {}};
}

bool read_until(running_program& program, const std::string& text,
                std::chrono::milliseconds limit) {
  auto deadline = clock_type::now() + limit;
  auto arrived = [&] { return comparable_output(program.output).find(text) != std::string::npos; };
  while (!arrived() && clock_type::now() < deadline) {
    if (!drain(program)) {
      break;
    }
    Sleep(5);
  }
  return arrived();
}

bool write_input(running_program& program, const std::string& text) {
  DWORD written = 0;
  return WriteFile(handle_of(program.input), text.data(), static_cast<DWORD>(text.size()), &written,
                   nullptr) &&
         written == text.size();
}

program_run finish_program(running_program& program, const std::string& input,
                           std::chrono::milliseconds limit) {
  auto deadline = clock_type::now() + limit;
  // The inputs are far smaller than the pipe's buffer: the write cannot block.
  write_input(program, input);
  close_input(program);
  bool timed_out = true;
  while (clock_type::now() < deadline) {
    if (!drain(program)) {
      timed_out = false;  // output closed: the program has ended or is ending
      break;
    }
    Sleep(5);
  }
  HANDLE process = handle_of(program.process);
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
  if (WaitForSingleObject(process, left.count() > 0 ? static_cast<DWORD>(left.count()) : 0) !=
      WAIT_OBJECT_0) {
    timed_out = true;
    TerminateProcess(process, 255);
    WaitForSingleObject(process, INFINITE);
  }
  DWORD exit_code = 0;
  GetExitCodeProcess(process, &exit_code);
  CloseHandle(process);
  close_output(program);
  return program_run{program.output, timed_out ? -1 : static_cast<int>(exit_code), 0, timed_out};
}

void close_output(running_program& program) {
  if (program.output_pipe != 0) {
    CloseHandle(handle_of(program.output_pipe));
    program.output_pipe = 0;
  }
}

program_run run_program(const std::string& input) {
  running_program program = start_program();
  return finish_program(program, input);
}

std::string comparable_output(std::string output) {
  // Standard output is in text mode: each line break is written as CR LF.
  std::string::size_type at = 0;
  while ((at = output.find("\r\n", at)) != std::string::npos) {
    output.erase(at, 1);
  }
  // "%8.4g" pads a NaN to the same width either way: " nan" and "-nan".
  for (at = output.find("-nan"); at != std::string::npos; at = output.find("-nan", at)) {
    output[at] = ' ';
  }
  return output;
}
