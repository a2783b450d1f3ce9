// run_command on POSIX: posix_spawn in a new session, three pipes, poll.
#include "command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// Starts the child with its three standard streams on pipes, then one poll loop feeds the input
// and gathers both outputs side by side, so that neither process blocks for good on a full pipe.
// When both outputs have closed, the exit is awaited under the same deadline. A timeout in either
// stage leads to killing the group and reaping the child before its status is decoded.
extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as no limit. Fractions are dropped: 0.9 ms
// left gives 0, which callers treat as expired.
int remaining_ms(clock_type::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Appends what is ready on a pipe; false once it is closed.
bool drain(int fd, std::string& text) {
  char buffer[65536];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  // An interrupted or empty read leaves the pipe open; a read of 0 bytes is the end of the stream.
  return n < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

command_run run_command(const std::vector<std::string>& argv, const std::string& input,
                        std::chrono::milliseconds limit) {
  int to_child[2];
  int from_child[2];
  int errors_from_child[2];
  // Close-on-exec keeps the original descriptors out of the child; the dup2 copies on 0, 1 and 2
  // lack that flag. Were the child to inherit to_child[1], it would never see its own input end.
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0 ||
      pipe2(errors_from_child, O_CLOEXEC) != 0) {
    std::abort();
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errors_from_child[1], 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // SIGPIPE at its default, as a shell starts a program, whatever the test's
  // own setting.
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);

  // posix_spawn wants mutable char pointers. They point into this copy, which must stay unchanged
  // until the spawn.
  std::vector<std::string> arguments = argv;
  std::vector<char*> pointers;
  for (std::string& argument : arguments) {
    pointers.push_back(argument.data());
  }
  pointers.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, pointers[0], &actions, &attributes, pointers.data(), environ) != 0) {
    std::abort();
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // As long as the test held these write ends, the outputs would never report their end.
  close(to_child[0]);
  close(from_child[1]);
  close(errors_from_child[1]);
  // A program that stops reading early must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  fcntl(to_child[1], F_SETFL, O_NONBLOCK);

  command_run run;
  auto deadline = clock_type::now() + limit;
  int input_fd = to_child[1];
  std::size_t written = 0;
  bool out_open = true;
  bool err_open = true;
  while (out_open || err_open) {
    // Closing is what tells the child its input is complete; with an empty input this happens on
    // the first pass.
    if (input_fd >= 0 && written == input.size()) {
      close(input_fd);
      input_fd = -1;
    }
    // poll skips negative descriptors and sets their revents to 0, so a finished stream keeps its
    // slot.
    pollfd fds[3] = {{out_open ? from_child[0] : -1, POLLIN, 0},
                     {err_open ? errors_from_child[0] : -1, POLLIN, 0},
                     {input_fd, POLLOUT, 0}};
    int left = remaining_ms(deadline);
    if (left == 0 || poll(fds, 3, left) == 0) {
      run.timed_out = true;
      break;
    }
    // Tests for any event, not just POLLIN: a closed pipe may report POLLHUP alone, and drain has
    // to run to notice the end.
    if (fds[0].revents != 0) {
      out_open = drain(from_child[0], run.out);
    }
    if (fds[1].revents != 0) {
      err_open = drain(errors_from_child[0], run.err);
    }
    if (input_fd >= 0 && fds[2].revents != 0) {
      ssize_t n = write(input_fd, input.data() + written, input.size() - written);
      if (n > 0) {
        written += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
        written = input.size();  // the program closed its input: stop writing
      }
    }
  }
  if (input_fd >= 0) {
    close(input_fd);
  }
  close(from_child[0]);
  close(errors_from_child[0]);
  // The pipes may close before the program ends: wait for the exit, too,
  // within the same limit.
  int status = 0;
  while (!run.timed_out && waitpid(pid, &status, WNOHANG) == 0) {
    if (remaining_ms(deadline) == 0) {
      run.timed_out = true;
      break;
    }
    usleep(1000);
  }
  if (run.timed_out) {
    // The new session made pid the group's number too, so the negative value also reaches children
    // that stayed in the group.
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // An exit with 3 gives exit_status 3 and signal 0; a child killed by SIGKILL gives -1 and 9.
  if (WIFEXITED(status)) {
    run.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  return run;
}
