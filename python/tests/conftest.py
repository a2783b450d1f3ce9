# The suite's shared pieces: where the sources are, and tolvamere-profile run
# as a script runs it, in a session of its own and with a time limit.
import json
import os
import pathlib
import subprocess

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("TOLVAMERE_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
TOOL = os.environ.get("TOLVAMERE_PROFILE")


class ToolRun:
    def __init__(self, completed):
        self.status = completed.returncode
        self.out = completed.stdout
        self.err = completed.stderr

    def json(self):
        assert self.status == 0, self.err
        return json.loads(self.out)


def run_tool(*arguments):
    """Runs tolvamere-profile from the source folder; returns its outputs and status."""
    if TOOL is None:
        pytest.skip("TOLVAMERE_PROFILE names no tolvamere-profile")
    completed = subprocess.run(
        [TOOL, *arguments],
        cwd=SOURCE_DIR,
        stdin=subprocess.DEVNULL,
        capture_output=True,
        text=True,
        timeout=60,
        start_new_session=True,
    )
    return ToolRun(completed)


@pytest.fixture(autouse=True)
def in_source_dir(monkeypatch):
    """Every test reads the sources' files by the paths the tool is given."""
    monkeypatch.chdir(SOURCE_DIR)
