// The key wait on a real terminal: the program runs as a job on a
// pseudo-terminal, under a tiny shell of the test's own, and the terminal's
// mode and contents are checked from the outside.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;
using clock_type = std::chrono::steady_clock;

constexpr milliseconds patience{10000};
const std::string answers = "1 10 1 100 100 20 25 200 25\n";
// The terminal shows each line break as CR LF.
const std::string key_prompt = "\r\n\r\n Press any key to exit.\r\n";

// What the shim reports on the program it runs.
struct job_event {
  char kind;  // 'P' started (value: pid), 'S' stopped, 'X' exited, 'K' killed, 0 nothing
  int value;  // pid, stop signal, exit status or killing signal
};

void report(int fd, char kind, int value) {
  job_event event{kind, value};
  if (write(fd, &event, sizeof event) != sizeof event) {
    _exit(2);
  }
}

// The pseudo-terminal's session leader, doing what a shell does with a job:
// a process group of its own, in the foreground or not, waited for with
// WUNTRACED. A job under a parent in its own session is not orphaned, so a
// stop signal really stops it. Never returns.
// With `ignore_hangup`, the job starts with SIGHUP ignored, as under nohup.
[[noreturn]] void run_shim(int reports, bool foreground, bool ignore_hangup) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s) {
    signal(s, SIG_DFL);
  }
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  signal(SIGTTOU, SIG_IGN);  // so that the shim may hand the terminal over
  signal(SIGHUP, SIG_IGN);   // so that it outlives a hang-up and reports it

  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (foreground) {
      tcsetpgrp(STDIN_FILENO, getpid());
    } else {
      // A background job reading the terminal would be stopped by SIGTTIN.
      int nothing = open("/dev/null", O_RDONLY);
      dup2(nothing, STDIN_FILENO);
    }
    signal(SIGTTOU, SIG_DFL);
    signal(SIGHUP, ignore_hangup ? SIG_IGN : SIG_DFL);
    execl(TOLVAMERE_PATH, TOLVAMERE_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(pid, pid);
  if (foreground) {
    tcsetpgrp(STDIN_FILENO, pid);
  }
  report(reports, 'P', pid);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WUNTRACED) < 0) {
      if (errno == EINTR) {
        continue;
      }
      _exit(1);
    }
    if (WIFSTOPPED(status)) {
      report(reports, 'S', WSTOPSIG(status));
    } else if (WIFEXITED(status)) {
      report(reports, 'X', WEXITSTATUS(status));
      _exit(0);
    } else if (WIFSIGNALED(status)) {
      report(reports, 'K', WTERMSIG(status));
      _exit(0);
    }
  }
}

// One run of the program on a fresh pseudo-terminal.
class terminal_job : public testing::Test {
 protected:
  int master = -1;
  int slave = -1;  // the test's own hold on the terminal, as a shell keeps one
  int reports = -1;
  pid_t shim = -1;
  pid_t program = -1;
  termios initial{};
  std::string output;

  void start(bool foreground = true, bool ignore_hangup = false) {
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    shim = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(shim, 0);
    if (shim == 0) {
      run_shim(pipe_fds[1], foreground, ignore_hangup);
    }
    close(pipe_fds[1]);
    reports = pipe_fds[0];
    fcntl(master, F_SETFL, O_NONBLOCK);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(tcgetattr(master, &initial), 0);
    job_event started = next_event(patience);
    ASSERT_EQ(started.kind, 'P');
    program = started.value;
  }

  void TearDown() override {
    if (program > 0) {
      kill(-program, SIGKILL);
    }
    if (shim > 0) {
      kill(shim, SIGKILL);
      waitpid(shim, nullptr, 0);
    }
    for (int fd : {master, slave, reports}) {
      if (fd >= 0) {
        close(fd);
      }
    }
  }

  // The next report of the shim, or kind 0 when none comes within `limit`.
  job_event next_event(milliseconds limit) {
    pollfd ready{reports, POLLIN, 0};
    job_event event{0, 0};
    if (poll(&ready, 1, static_cast<int>(limit.count())) == 1 &&
        read(reports, &event, sizeof event) != sizeof event) {
      event = {0, 0};
    }
    return event;
  }

  void type(const std::string& text) {
    ASSERT_EQ(write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // Collects what the terminal shows until `text` is among it or `limit`
  // passes; an empty `text` collects for the whole of `limit`.
  bool read_until(const std::string& text, milliseconds limit) {
    auto arrived = [&] { return !text.empty() && output.find(text) != std::string::npos; };
    auto deadline = clock_type::now() + limit;
    while (!arrived() && clock_type::now() < deadline) {
      pollfd ready{master, POLLIN, 0};
      if (poll(&ready, 1, 20) == 1) {
        char buffer[4096];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
          output.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
          break;  // EIO: nobody holds the terminal any more
        }
      }
    }
    return arrived();
  }

  // What the terminal shows from now on, within `limit`.
  std::string shown_within(milliseconds limit) {
    output.clear();
    read_until("", limit);
    return output;
  }

  // Waits until the program has put the terminal in raw mode for its key.
  bool reached_raw_mode() {
    auto deadline = clock_type::now() + patience;
    termios now{};
    while (tcgetattr(master, &now) == 0 && clock_type::now() < deadline) {
      if ((now.c_lflag & ICANON) == 0) {
        return true;
      }
      usleep(1000);
    }
    return false;
  }

  // Answers the dialogue and waits until the program waits for its key.
  void reach_key_wait(const std::string& typed = answers) {
    type(typed);
    ASSERT_TRUE(read_until(key_prompt, patience)) << output;
    ASSERT_TRUE(reached_raw_mode());
    output.clear();
  }

  void expect_mode_restored() {
    termios now{};
    ASSERT_EQ(tcgetattr(master, &now), 0);
    EXPECT_EQ(now.c_iflag, initial.c_iflag);
    EXPECT_EQ(now.c_oflag, initial.c_oflag);
    EXPECT_EQ(now.c_cflag, initial.c_cflag);
    EXPECT_EQ(now.c_lflag, initial.c_lflag);
    EXPECT_EQ(std::memcmp(now.c_cc, initial.c_cc, sizeof now.c_cc), 0);
    EXPECT_EQ(cfgetispeed(&now), cfgetispeed(&initial));
    EXPECT_EQ(cfgetospeed(&now), cfgetospeed(&initial));
  }

  // Nothing of the key is echoed, and nothing is left for the next reader of
  // the terminal: after a newline typed now, it reads that newline alone.
  void expect_terminal_clean() {
    EXPECT_EQ(shown_within(milliseconds(100)), "");
    type("\n");
    std::string left;
    auto deadline = clock_type::now() + milliseconds(500);
    while (left.find('\n') == std::string::npos && clock_type::now() < deadline) {
      char buffer[256];
      ssize_t n = read(slave, buffer, sizeof buffer);
      if (n > 0) {
        left.append(buffer, static_cast<std::size_t>(n));
      } else {
        usleep(5000);
      }
    }
    EXPECT_EQ(left, "\n");
  }
};

// How the wait is ended in a row of the table.
enum class ending {
  key,
  key_in_parts,
  signal,
  stop_and_continue,
  resize,
  spare_line,
  hang_up,
  hang_up_under_nohup
};

struct wait_case {
  const char* name;
  ending how;
  std::string key;  // the bytes of the key pressed at the end
  int signal;       // the signal sent, for ending::signal
  int killed_by;    // the signal expected to end it, or 0 for exit status 1
};

void PrintTo(const wait_case& c, std::ostream* out) { *out << c.name; }

class key_wait : public terminal_job, public testing::WithParamInterface<wait_case> {};

const wait_case wait_cases[] = {
    {"letter", ending::key, "q", 0, 0},
    {"ctrl_c", ending::key, "\x03", 0, 0},
    {"ctrl_z", ending::key, "\x1a", 0, 0},
    {"ctrl_backslash", ending::key, "\x1c", 0, 0},
    {"ctrl_s", ending::key, "\x13", 0, 0},
    {"enter", ending::key, "\r", 0, 0},
    // The tail of the key arrives a little after its first byte, as over ssh.
    {"up_arrow", ending::key_in_parts, "\x1b[A", 0, 0},
    {"f5", ending::key_in_parts, "\x1b[15~", 0, 0},
    {"euro_sign_utf8", ending::key_in_parts, "\xe2\x82\xac", 0, 0},
    {"lone_escape", ending::key, "\x1b", 0, 0},
    {"sigterm", ending::signal, "", SIGTERM, SIGTERM},
    {"sighup", ending::signal, "", SIGHUP, SIGHUP},
    {"sigint", ending::signal, "", SIGINT, SIGINT},
    {"sigquit", ending::signal, "", SIGQUIT, SIGQUIT},
    // Signals the program has no use for end it all the same, terminal first.
    {"sigusr1", ending::signal, "", SIGUSR1, SIGUSR1},
    {"sigusr2", ending::signal, "", SIGUSR2, SIGUSR2},
    {"sigalrm", ending::signal, "", SIGALRM, SIGALRM},
    {"sigabrt", ending::signal, "", SIGABRT, SIGABRT},
    {"sigpwr", ending::signal, "", SIGPWR, SIGPWR},
    {"sigvtalrm", ending::signal, "", SIGVTALRM, SIGVTALRM},
    {"sigprof", ending::signal, "", SIGPROF, SIGPROF},
    {"sigxcpu", ending::signal, "", SIGXCPU, SIGXCPU},
    {"sigxfsz", ending::signal, "", SIGXFSZ, SIGXFSZ},
    {"sigrtmin", ending::signal, "", SIGRTMIN, SIGRTMIN},
    // The faults, sent from outside as if one had fired during the wait.
    {"sigsegv", ending::signal, "", SIGSEGV, SIGSEGV},
    {"sigbus", ending::signal, "", SIGBUS, SIGBUS},
    {"sigfpe", ending::signal, "", SIGFPE, SIGFPE},
    {"sigill", ending::signal, "", SIGILL, SIGILL},
    {"sigtrap", ending::signal, "", SIGTRAP, SIGTRAP},
    {"sigsys", ending::signal, "", SIGSYS, SIGSYS},
    {"stop_then_continue", ending::stop_and_continue, "k", 0, 0},
    {"window_resize", ending::resize, "k", 0, 0},
    {"spare_line_typed_ahead", ending::spare_line, "k", 0, 0},
    {"hang_up", ending::hang_up, "", 0, -1},
    // SIGHUP stays ignored, from kill or from the hang-up: the read that
    // finds the terminal gone ends the wait.
    {"hang_up_under_nohup", ending::hang_up_under_nohup, "", 0, 0},
};

TEST_P(key_wait, ends_cleanly) {
  const wait_case& c = GetParam();
  start(true, c.how == ending::hang_up_under_nohup);
  if (c.how == ending::spare_line) {
    reach_key_wait(answers + "a spare line\n");
  } else {
    reach_key_wait();
  }

  switch (c.how) {
    case ending::key:
      type(c.key);
      break;
    case ending::key_in_parts:
      type(c.key.substr(0, 1));
      usleep(15000);
      type(c.key.substr(1));
      break;
    case ending::signal:
      kill(program, c.signal);
      break;
    case ending::stop_and_continue: {
      kill(program, SIGTSTP);
      job_event stopped = next_event(patience);
      ASSERT_EQ(stopped.kind, 'S');
      EXPECT_EQ(stopped.value, SIGTSTP);
      expect_mode_restored();
      kill(program, SIGCONT);
      ASSERT_TRUE(reached_raw_mode());
      type(c.key);
      break;
    }
    case ending::resize: {
      winsize size{30, 100, 0, 0};
      ioctl(master, TIOCSWINSZ, &size);
      EXPECT_EQ(next_event(milliseconds(300)).kind, 0) << "the resize ended the wait";
      type(c.key);
      break;
    }
    case ending::spare_line:
      EXPECT_EQ(next_event(milliseconds(300)).kind, 0) << "the typed-ahead line ended the wait";
      type(c.key);
      break;
    case ending::hang_up_under_nohup:
      kill(program, SIGHUP);
      EXPECT_EQ(next_event(milliseconds(300)).kind, 0) << "an ignored SIGHUP ended the wait";
      [[fallthrough]];
    case ending::hang_up:
      close(slave);
      slave = -1;
      close(master);
      master = -1;
      break;
  }

  job_event end = next_event(patience);
  if (c.killed_by > 0) {
    EXPECT_EQ(end.kind, 'K');
    EXPECT_EQ(end.value, c.killed_by);
  } else if (c.killed_by == 0) {
    EXPECT_EQ(end.kind, 'X');
    EXPECT_EQ(end.value, 1);
  } else {
    EXPECT_TRUE(end.kind == 'X' || end.kind == 'K') << "still running after a hang-up";
  }
  if (c.how == ending::hang_up || c.how == ending::hang_up_under_nohup) {
    return;  // no terminal left to look at
  }
  expect_mode_restored();
  if (c.how != ending::signal) {
    expect_terminal_clean();
  }
}

INSTANTIATE_TEST_SUITE_P(table, key_wait, testing::ValuesIn(wait_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// A flood of SIGCONT while the key ends the wait: one handled between the
// restore and the giving back of the handlers would switch raw mode on again.
// The window is narrow, so the run is repeated. The flood stops by itself
// soon after the key. The leak check that a sanitizer build runs at exit is
// off for this program: it stops the process's threads with signals and can
// hang for good when a SIGCONT lands in it.
class continue_flood : public terminal_job, public testing::WithParamInterface<int> {};

TEST_P(continue_flood, leaves_the_terminal_as_it_found_it) {
  // Read once, at the program's start; the test's own process keeps its own.
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  start();
  unsetenv("ASAN_OPTIONS");
  reach_key_wait();
  pid_t flooder = fork();
  ASSERT_GE(flooder, 0);
  if (flooder == 0) {
    auto until = clock_type::now() + milliseconds(300);
    while (clock_type::now() < until && kill(program, SIGCONT) == 0) {
    }
    _exit(0);
  }
  type("k");
  job_event end = next_event(patience);
  kill(flooder, SIGKILL);
  waitpid(flooder, nullptr, 0);
  EXPECT_EQ(end.kind, 'X');
  EXPECT_EQ(end.value, 1);
  expect_mode_restored();
}

INSTANTIATE_TEST_SUITE_P(repeated, continue_flood, testing::Range(0, 30));

TEST_F(terminal_job, background_job_returns_at_once) {
  start(false);
  job_event end = next_event(patience);
  EXPECT_EQ(end.kind, 'X') << "stopped or hung instead of returning";
  EXPECT_EQ(end.value, 1);
  expect_mode_restored();
}

// A whole run as a person types it: each prompt is on the screen before its
// answer, and text after the last amplitude does not end the key wait.
TEST_F(terminal_job, whole_run_typed_at_the_prompts) {
  start();
  const char* prompts[] = {"2=PSD \r\n", "first coordinate: \r\n", "second coordinate: \r\n",
                           "first coordinate: \r\n", "second coordinate: \r\n"};
  const char* typed[] = {"1\n", "10 1\n", "100 100\n", "20 25\n", "200 25 and some words\n"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(read_until(prompts[i], patience)) << "prompt " << i << ": " << output;
    output.clear();
    type(typed[i]);
  }
  ASSERT_TRUE(read_until(" Intersection at:       50 Hz        25 G  \r\n", patience)) << output;
  ASSERT_TRUE(read_until("Press any key to exit.\r\n", patience));
  ASSERT_TRUE(reached_raw_mode());
  EXPECT_EQ(next_event(milliseconds(300)).kind, 0) << "the rest of the line ended the wait";
  type("k");
  job_event end = next_event(patience);
  EXPECT_EQ(end.kind, 'X');
  EXPECT_EQ(end.value, 1);
  expect_mode_restored();
}

}  // namespace
