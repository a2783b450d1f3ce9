#!/usr/bin/env python3
"""The Windows program under Wine on a pseudo-terminal, driven as a user
drives it: the dialogue typed at its prompts (or pasted ahead in one go),
then one key at the key prompt. The run must wait for that key, exit with
status 1, hand the terminal back in its mode and leave nothing on it for the
shell.

Usage: windows_typed_keys_test.py ROW EMULATOR... PROGRAM
       windows_typed_keys_test.py --rows      (the row names, for CTest)
"""
import importlib.util
import os
import select
import subprocess
import sys
import termios
import time
from pathlib import Path

_runner = Path(__file__).resolve().parent.parent / "cmake" / "run-on-terminal.py"
_spec = importlib.util.spec_from_file_location("run_on_terminal", _runner)
terminal = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(terminal)

PATIENCE = 30.0  # seconds for anything Wine does
START_PATIENCE = 75.0  # for the first prompt: Wine may be making its prefix meanwhile
ANSWERS = ["1\r", "10 1\r", "100 100\r", "20 25\r", "200 25 and some words\r"]
PROMPTS = [
    " Select function:  1=SRS  2=PSD \n",
    " Enter the first coordinate: \n",
    " Enter the second coordinate: \n",
    " Enter the first coordinate: \n",
    " Enter the second coordinate: \n",
]
RESULT = " Intersection at:       50 Hz        25 G  \n"
KEY_PROMPT = " Press any key to exit.\n"

# Each row: how the answers go in, the key that ends the wait, and whether
# the key comes at the key prompt (False: at the kind prompt, outside the
# wait, where Ctrl+C keeps its usual meaning and ends the run).
ROWS = {
    "letter": ("typed", b"q", True),
    "enter": ("typed", b"\r", True),  # a raw terminal sends CR for Enter
    "up_arrow": ("typed", b"\x1b[A", True),
    "f5": ("typed", b"\x1b[15~", True),
    "ctrl_c": ("typed", b"\x03", True),
    "key_after_a_pasted_session": ("pasted", b"k", True),
    "ctrl_c_at_a_prompt": ("typed", b"\x03", False),
}


def as_drawn(text):
    """The text as a screen shows it: Wine draws what the program writes
    into its console, and a blank at the end of a line is an erased cell."""
    return "\n".join(line.rstrip(" ") for line in text.split("\n"))


class Failure(Exception):
    pass


class run:
    """One run of the program on a fresh terminal. The runner is not on that
    terminal: a Ctrl+C typed there reaches only the program's side."""

    def __init__(self, argv):
        self.pid, self.master, self.slave = terminal.start_on_terminal(argv)
        self.initial = termios.tcgetattr(self.slave)
        self.shown = b""
        self.status = None

    def screen(self):
        text = terminal.plain_text(self.shown).replace(b"\r", b"")
        return as_drawn(text.decode("utf-8", "replace"))

    def pump(self, seconds):
        """Collects what the terminal shows for up to `seconds`; notes the
        exit status once the program has ended."""
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                self.shown += os.read(self.master, 65536)
            except OSError:
                pass
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = os.waitstatus_to_exitcode(status)

    def until(self, what, text=None, seconds=PATIENCE, start=0):
        """Waits until `text` is on the screen after position `start`, or
        until the program has ended when `text` is None; returns where the
        text ends."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if text is None and self.status is not None:
                return 0
            if text is not None:
                at = self.screen().find(as_drawn(text), start)
                if at >= 0:
                    return at + len(as_drawn(text))
            self.pump(0.02)
        raise Failure(f"no {what} within {seconds:.0f} s; the screen:\n{self.screen()}")

    def reading_keys(self):
        """Waits until Wine has put the terminal in raw mode, which it does
        only once the program first reads; typing earlier would go through
        the terminal's own line editing and echo."""
        deadline = time.monotonic() + PATIENCE
        while termios.tcgetattr(self.slave)[3] & termios.ICANON:
            if time.monotonic() > deadline:
                raise Failure("the terminal never left canonical mode")
            self.pump(0.01)

    def type(self, text):
        os.write(self.master, text.encode() if isinstance(text, str) else text)

    def session_readers(self):
        """Processes of the program's terminal session still alive: Wine's
        console host outlives the program for a moment and reads the
        terminal until it ends."""
        alive = []
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except (OSError, IndexError):
                continue  # not a process, or one that has just gone
            if int(fields[3]) == self.pid and fields[0] != "Z":
                alive.append(entry)
        return alive

    def left_for_the_shell(self):
        """What the next reader of the terminal gets before a newline typed
        once the program's session has gone."""
        deadline = time.monotonic() + PATIENCE
        while self.session_readers():
            if time.monotonic() > deadline:
                raise Failure("the program's session outlived it")
            time.sleep(0.02)
        self.type("\n")
        left = b""
        deadline = time.monotonic() + 1.0
        os.set_blocking(self.slave, False)
        while not left.endswith(b"\n") and time.monotonic() < deadline:
            try:
                left += os.read(self.slave, 256)
            except BlockingIOError:
                time.sleep(0.005)
        return left

    def processes(self):
        """The program's session as ps shows it: what each process is and
        where it waits."""
        try:
            shown = subprocess.run(["ps", "-o", "pid,stat,wchan:24,args", "-s", str(self.pid)],
                                   capture_output=True, text=True, check=False, timeout=10)
        except (OSError, subprocess.TimeoutExpired) as error:
            return f"(not shown: {error})\n"
        return shown.stdout

    def stop(self):
        if self.status is None:
            try:
                os.killpg(self.pid, 9)  # the run leads its session and process group
                os.waitpid(self.pid, 0)
            except OSError:
                pass
        os.close(self.master)
        os.close(self.slave)


def started(argv):
    """A run showing its first prompt; returns the run and where the prompt
    ends. Wine now and then starts a program that shows nothing at all, the
    console never drawn: such a start is reported with its processes and made
    once more. A run that showed anything else fails at once."""
    for attempt in (1, 2):
        r = run(argv)
        try:
            return r, r.until("kind prompt", PROMPTS[0], seconds=START_PATIENCE)
        except Failure as failure:
            failure.args = (f"{failure.args[0]}\nits processes:\n{r.processes()}",)
            r.stop()
            if r.shown or attempt == 2:
                raise
            print(f"start {attempt} showed nothing: {failure}; starting once more", flush=True)


def check(row, argv):
    how, key, at_key_prompt = ROWS[row]
    r, at = started(argv)
    try:
        r.reading_keys()
        if not at_key_prompt:
            r.type(key)
            r.until("end of the run", None)
            if r.status == 1:
                raise Failure("Ctrl+C at a prompt was taken as the key")
        else:
            if how == "pasted":
                r.type("".join(ANSWERS))
            for i, answer in enumerate(ANSWERS):
                if how == "typed":
                    r.type(answer)
                if i + 1 < len(PROMPTS):
                    at = r.until(f"prompt {i + 1}", PROMPTS[i + 1], start=at)
            at = r.until("result", RESULT, start=at)
            r.until("key prompt", KEY_PROMPT, start=at)
            # The words after the last amplitude wait unread: they must not
            # end the wait.
            deadline = time.monotonic() + 0.8
            while r.status is None and time.monotonic() < deadline:
                r.pump(0.02)
            if r.status is not None:
                raise Failure(f"the run ended with status {r.status} before the key")
            r.type(key)
            r.until("end of the run after the key", None, seconds=10)
            if r.status != 1:
                raise Failure(f"exit status {r.status}, not 1")
        mode = termios.tcgetattr(r.slave)
        if mode != r.initial:
            raise Failure(f"terminal mode {mode}, not {r.initial} as before the run")
        left = r.left_for_the_shell()
        if left != b"\n":
            raise Failure(f"left for the shell: {left!r}")
        return r.status
    finally:
        r.stop()


def main():
    if sys.argv[1] == "--rows":
        print(";".join(ROWS), end="")
        return
    row, argv = sys.argv[1], sys.argv[2:]
    if row not in ROWS:
        sys.exit(f"no row {row!r}; rows: {', '.join(ROWS)}")
    try:
        status = check(row, argv)
    except Failure as failure:
        print(f"{row}: FAILED: {failure}")
        sys.exit(1)
    print(f"{row}: passed (exit status {status})")


if __name__ == "__main__":
    main()
