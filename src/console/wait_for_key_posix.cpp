// The key wait on a POSIX terminal: the controlling terminal in raw mode for
// the length of one key press, with its mode put back however the wait ends.
#include "wait_for_key.h"

#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

// What the signal handlers need. Set before any handler is installed and not
// changed while one is.
int terminal = -1;
termios saved_mode;
termios raw_mode;

// Signals whose default action ends the process. Each puts the terminal back
// and then ends the process by that same signal, so the parent sees the cause.
// The faults (SIGSEGV and its kind) are here too: should one fire during the
// wait, the shell must still get its terminal back. The real-time signals end
// the process as well and are taken with these.
constexpr int ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

// How long the rest of a key may take to arrive after its first byte.
constexpr suseconds_t key_tail_window_us = 50'000;
// At most this many windows in a row: a held key repeats, and would otherwise
// keep the swallowing going for as long as it is held.
constexpr int max_tail_windows = 20;

// The actions in force before the wait, by signal number.
struct saved_handlers {
  struct sigaction by_signal[NSIG];
};

// tcsetattr, again when a signal interrupts it. Safe in a signal handler.
bool set_mode(const termios& mode, int when) {
  for (;;) {
    if (tcsetattr(terminal, when, &mode) == 0) {
      return true;
    }
    if (errno != EINTR) {
      return false;
    }
  }
}

// TCSAFLUSH: what was typed during the wait is not left for the shell.
void put_terminal_back() { set_mode(saved_mode, TCSAFLUSH); }

// Delivers `signal_number` to this process with its default action: the
// process ends, or stops until SIGCONT.
void raise_with_default_action(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigaction(signal_number, &default_action, nullptr);
  // The signal is blocked while its handler runs: raise it, then unblock it.
  raise(signal_number);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
}

void on_ending_signal(int signal_number) {
  int saved_errno = errno;
  put_terminal_back();
  raise_with_default_action(signal_number);
  errno = saved_errno;
}

// Back from a stop: raw mode again, but only in the foreground, since a
// background process that sets the terminal's mode is stopped for it.
void on_resume_signal(int /*signal_number*/) {
  int saved_errno = errno;
  if (tcgetpgrp(terminal) == getpgrp()) {
    set_mode(raw_mode, TCSANOW);
  }
  errno = saved_errno;
}

// SIGTSTP from another process (Ctrl+Z itself is a key here): stop with the
// terminal as it was, as a stopped job must leave it for the shell.
void on_stop_signal(int signal_number) {
  int saved_errno = errno;
  put_terminal_back();
  struct sigaction ours {};
  sigaction(signal_number, nullptr, &ours);
  raise_with_default_action(signal_number);  // stopped here until SIGCONT
  sigaction(signal_number, &ours, nullptr);
  // The kernel drops the stop for an orphaned process group, and then no
  // SIGCONT follows: raw mode goes back on here either way.
  on_resume_signal(SIGCONT);
  errno = saved_errno;
}

// Installs `handler` for `signal_number` unless the parent had it ignored
// (nohup, for one); keeps the previous action in `previous`.
void take_signal(int signal_number, void (*handler)(int), struct sigaction& previous) {
  sigaction(signal_number, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Calls `visit` with each signal that ends the process by default, once.
template <typename visitor>
void for_each_ending_signal(visitor visit) {
  for (int signal_number : ending_signals) {
    visit(signal_number);
  }
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    visit(signal_number);
  }
}

void take_signals(saved_handlers& previous) {
  for_each_ending_signal([&](int signal_number) {
    take_signal(signal_number, on_ending_signal, previous.by_signal[signal_number]);
  });
  take_signal(SIGTSTP, on_stop_signal, previous.by_signal[SIGTSTP]);
  take_signal(SIGCONT, on_resume_signal, previous.by_signal[SIGCONT]);
}

void give_signals_back(const saved_handlers& previous) {
  for_each_ending_signal([&](int signal_number) {
    sigaction(signal_number, &previous.by_signal[signal_number], nullptr);
  });
  sigaction(SIGTSTP, &previous.by_signal[SIGTSTP], nullptr);
  sigaction(SIGCONT, &previous.by_signal[SIGCONT], nullptr);
}

// Puts the terminal back and the previous handlers with it, with the
// job-control signals held off meanwhile: a SIGCONT handled between the two
// would switch raw mode on again after the restore, and a stop there would
// leave the terminal to a handler that is about to go. Held signals arrive
// after, under the previous handlers. With SIGTTOU held, the restore goes
// through even if the job has been sent to the background.
void end_wait(const saved_handlers& previous) {
  sigset_t job_control;
  sigset_t before;
  sigemptyset(&job_control);
  for (int signal_number : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) {
    sigaddset(&job_control, signal_number);
  }
  sigprocmask(SIG_BLOCK, &job_control, &before);
  put_terminal_back();
  give_signals_back(previous);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

termios make_raw(termios mode) {
  // No line editing, so one byte is a whole answer; no echo, so the key does
  // not appear; no signal keys, so Ctrl+C, Ctrl+Z and Ctrl+\ are keys; no
  // Ctrl+V or Ctrl+O handling.
  mode.c_lflag &= ~tcflag_t{ICANON | ECHO | ISIG | IEXTEN};
  // No flow control, so Ctrl+S is a key and Ctrl+Q does not vanish; no CR or
  // NL translation; a break is a byte, not SIGINT.
  mode.c_iflag &= ~tcflag_t{IXON | IXOFF | ICRNL | INLCR | IGNCR | BRKINT};
  // Each read returns as soon as one byte is there, however long that takes.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// Blocks for one byte. False when the terminal has gone (end of file, error).
bool read_first_byte() {
  unsigned char byte = 0;
  for (;;) {
    ssize_t n = read(terminal, &byte, 1);
    if (n == 1) {
      return true;
    }
    // 0 is end of file: the terminal hung up. Retrying would spin.
    if (n == 0 || errno != EINTR) {
      return false;
    }
  }
}

// A cursor or function key sends an escape sequence, a non-ASCII character
// several UTF-8 bytes. Swallows whatever follows within a short window, so no
// tail of the key is left for the shell to print. select(), not poll(): poll
// on a terminal device is unreliable on some systems.
void swallow_key_tail() {
  if (terminal >= FD_SETSIZE) {
    return;  // the restore with TCSAFLUSH still discards what has arrived
  }
  for (int window = 0; window < max_tail_windows; ++window) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(terminal, &readable);
    timeval wait{0, key_tail_window_us};
    int ready = select(terminal + 1, &readable, nullptr, nullptr, &wait);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    unsigned char rest[64];
    if (ready <= 0 || read(terminal, rest, sizeof rest) <= 0) {
      return;
    }
  }
}

}  // namespace

void wait_for_key() {
  // The controlling terminal itself: standard input may be a pipe, and text
  // left unread on it must not end the wait.
  terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) {
    return;  // no controlling terminal: nobody to press a key
  }
  // A background job that touches the terminal is stopped by it; such a run
  // has nobody at the keyboard for it anyway.
  if (tcgetpgrp(terminal) != getpgrp() || tcgetattr(terminal, &saved_mode) != 0) {
    close(terminal);
    return;
  }
  raw_mode = make_raw(saved_mode);

  saved_handlers previous{};
  take_signals(previous);
  // TCSAFLUSH discards lines typed ahead, so only a fresh key ends the wait.
  if (set_mode(raw_mode, TCSAFLUSH)) {
    if (read_first_byte()) {
      swallow_key_tail();
    }
  }
  end_wait(previous);
  close(terminal);
  terminal = -1;
}

void prepare_standard_output() {
  // A closed pipe then gives EPIPE on the write, which the stream records as
  // an error; the dialogue goes on without its reader.
  signal(SIGPIPE, SIG_IGN);
}
