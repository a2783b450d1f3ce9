#!/usr/bin/env python3
"""Runs a command with a fresh pseudo-terminal as its controlling terminal,
copies what it shows to standard output as plain text, types nothing into it,
and exits with the command's status. Used to give a Windows test program
under Wine a console: Wine makes one only for a program started on a
terminal. Also a module: the terminal handling for the Windows typed-key
tests."""
import fcntl
import os
import re
import struct
import sys
import termios

# Wine draws its console on the terminal: each cell between cursor hide and
# show, a blank as erase-to-end then one step right. Wide enough that no line
# of the program or of a test report wraps.
ROWS, COLUMNS = 50, 200
_CONTROL = re.compile(rb"\x1b\[([0-9;?]*)[ -/]*([@-~])|\x1b\][^\x07]*\x07")


def plain_text(shown):
    """The text that terminal output puts on the screen, line breaks as
    CR LF, for output drawn from top to bottom as Wine does."""

    def replace(match):
        if match.group(2) == b"C":  # cursor right over cells left blank
            return b" " * int(match.group(1) or b"1")
        return b""

    return _CONTROL.sub(replace, shown)


def start_on_terminal(argv):
    """Starts argv as the session leader of a new pseudo-terminal; returns
    (pid, master, slave). The caller keeps the slave open, as a shell does, so
    that the terminal and its input queue outlive the program."""
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    pid = os.fork()
    if pid == 0:
        try:
            os.close(master)
            os.login_tty(os.dup(slave))
            os.close(slave)
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    return pid, master, slave


def main():
    pid, master, slave = start_on_terminal(sys.argv[1:])
    os.close(slave)
    held = b""  # a control sequence cut in two by a read
    while True:
        try:
            shown = os.read(master, 65536)
        except OSError:  # EIO: the terminal has no one left on it
            break
        if not shown:
            break
        held += shown
        cut = held.rfind(b"\x1b")
        if cut < 0 or _CONTROL.match(held, cut):
            cut = len(held)
        sys.stdout.buffer.write(plain_text(held[:cut]))
        sys.stdout.flush()
        held = held[cut:]
    sys.stdout.buffer.write(plain_text(held))
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status) & 0xFF)


if __name__ == "__main__":
    main()
