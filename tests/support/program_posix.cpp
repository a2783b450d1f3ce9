// Whole-program runs on POSIX: posix_spawn with a new session and pipes.
#include "program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Splits a program run into steps that share a running_program: start it, optionally exchange text
// with it, then finish it. Output accumulates in that struct across the steps, so the final result
// includes what earlier reads took. A descriptor of -1 marks an end already closed, which lets a
// test close the output early and still finish the run. Finishing is what reaps the process, so
// each start needs one finish.
extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// Never negative, since poll would then wait without limit.
int remaining_ms(clock_type::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Appends what is ready on the output pipe; false once it is closed.
bool drain(running_program& program) {
  char buffer[65536];
  ssize_t n = read(static_cast<int>(program.output_pipe), buffer, sizeof buffer);
  if (n > 0) {
    program.output.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

running_program start_program() {
  int to_child[2];
  int from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
    std::abort();
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Just input and output are redirected; standard error stays the one the test itself has.
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A new session has no controlling terminal: the key wait finds none.
  // SIGPIPE at its default, as a shell starts a program, whatever the test's
  // own setting.
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);

  // A writable array, as argv takes pointers to non-const char.
  char path[] = TOLVAMERE_PATH;
  char* argv[] = {path, nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, path, &actions, &attributes, argv, environ) != 0) {
    std::abort();
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(to_child[0]);
  close(from_child[1]);
  // A program that stops reading early must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  // Without this, a write larger than the pipe's free room would block, and the program could
  // meanwhile be stuck on its own full output.
  fcntl(to_child[1], F_SETFL, O_NONBLOCK);
  // The caller now owns both descriptors and the child process.
  return running_program{pid, to_child[1], from_child[0], {}};
}

// Searches everything gathered so far and removes nothing, so a text that arrived earlier matches
// at once, even if a second occurrence was meant.
bool read_until(running_program& program, const std::string& text,
                std::chrono::milliseconds limit) {
  auto deadline = clock_type::now() + limit;
  while (program.output.find(text) == std::string::npos) {
    pollfd ready{static_cast<int>(program.output_pipe), POLLIN, 0};
    // Once the limit is used up the timeout is 0, and poll still accepts data that is already
    // waiting.
    if (poll(&ready, 1, remaining_ms(deadline)) <= 0 || !drain(program)) {
      return program.output.find(text) != std::string::npos;
    }
  }
  return true;
}

// Call it once for each started program: the process number stays in the struct after the process
// has been reaped.
program_run finish_program(running_program& program, const std::string& input,
                           std::chrono::milliseconds limit) {
  auto deadline = clock_type::now() + limit;
  std::size_t written = 0;
  // False after close_output; the loop then just delivers the input.
  bool output_open = program.output_pipe >= 0;
  bool timed_out = false;
  while (output_open || program.input >= 0) {
    if (program.input >= 0 && written == input.size()) {
      close(static_cast<int>(program.input));
      program.input = -1;
      // Back to the loop condition: if the output is closed as well, there is nothing left to
      // poll.
      continue;
    }
    pollfd fds[2] = {
        {static_cast<int>(program.output_pipe), output_open ? short{POLLIN} : short{0}, 0},
        {static_cast<int>(program.input), POLLOUT, 0}};
    int left = remaining_ms(deadline);
    // With the input closed, its entry is left out by passing a count of 1. A left of 0 counts as
    // a timeout even if data is ready.
    if (left == 0 || poll(fds, program.input >= 0 ? 2 : 1, left) == 0) {
      timed_out = true;
      break;
    }
    // Any event counts, as a hang-up without data must reach drain too.
    if (fds[0].revents != 0) {
      output_open = drain(program);
    }
    if (program.input >= 0 && fds[1].revents != 0) {
      ssize_t n =
          write(static_cast<int>(program.input), input.data() + written, input.size() - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        written = input.size();  // the program closed its input: stop writing
      }
    }
  }
  if (program.input >= 0) {
    close(static_cast<int>(program.input));
  }
  close_output(program);
  // The output may close before the program ends: wait for the exit, too,
  // within the same limit.
  int status = 0;
  // WNOHANG makes waitpid return 0 while the program still runs; any other result ends the loop.
  while (!timed_out && waitpid(static_cast<pid_t>(program.process), &status, WNOHANG) == 0) {
    if (remaining_ms(deadline) == 0) {
      timed_out = true;
      break;
    }
    usleep(1000);
  }
  if (timed_out) {
    // The program leads its own session, so its number is also that of the group to kill. The
    // blocking wait after it collects the status, normally SIGKILL.
    kill(-static_cast<pid_t>(program.process), SIGKILL);
    waitpid(static_cast<pid_t>(program.process), &status, 0);
  }
  program_run run{program.output, -1, 0, timed_out};
  if (WIFEXITED(status)) {
    run.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  return run;
}

bool write_input(running_program& program, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    pollfd ready{static_cast<int>(program.input), POLLOUT, 0};
    // The wait merely avoids spinning; the write's own result decides. A full pipe gives EAGAIN
    // and another round, and a partial write goes on from where it stopped.
    poll(&ready, 1, 1000);
    ssize_t n =
        write(static_cast<int>(program.input), text.data() + written, text.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    }
  }
  return true;
}

void close_output(running_program& program) {
  if (program.output_pipe >= 0) {
    close(static_cast<int>(program.output_pipe));
    // Makes a second call harmless, such as the one in finish_program after a test has closed the
    // output itself.
    program.output_pipe = -1;
  }
}

// Returned unchanged here, which is why read_until can search the raw output.
std::string comparable_output(std::string output) { return output; }

program_run run_program(const std::string& input) {
  running_program program = start_program();
  return finish_program(program, input);
}
