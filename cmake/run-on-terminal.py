#!/usr/bin/env python3
"""Runs a command with a fresh pseudo-terminal as its controlling terminal,
copies what it shows to standard output, types nothing into it, and exits
with the command's status. Used to give a Windows test program under Wine a
console: Wine makes one only for a program started on a terminal."""
import os
import pty
import sys

pid, master = pty.fork()
if pid == 0:
    os.execvp(sys.argv[1], sys.argv[1:])
while True:
    try:
        shown = os.read(master, 65536)
    except OSError:  # EIO: the terminal has no one left on it
        break
    if not shown:
        break
    sys.stdout.buffer.write(shown)
    sys.stdout.flush()
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status) & 0xFF)
