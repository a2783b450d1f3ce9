// The key wait on a POSIX terminal: the controlling terminal in raw mode for
// the length of one key press.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "wait_for_key.h"

void wait_for_key() {
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) {
    return;  // no controlling terminal: nobody to press a key
  }
  termios saved{};
  if (tcgetattr(tty, &saved) != 0) {
    close(tty);
    return;
  }
  termios raw = saved;
  raw.c_lflag &= ~tcflag_t{ICANON | ECHO | ISIG | IEXTEN};  // no line editing, echo or signal keys
  raw.c_iflag &= ~tcflag_t{IXON | ICRNL};                   // Ctrl+S and Enter arrive as typed
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(tty, TCSAFLUSH, &raw) == 0) {
    unsigned char key = 0;
    while (read(tty, &key, 1) < 0 && errno == EINTR) {
    }
    tcsetattr(tty, TCSAFLUSH, &saved);
  }
  close(tty);
}
