# Calls by the million keep the process's size flat: every object the module
# makes is freed, on the error paths too. The size is measured after a warm
# start (the allocators' caches full) over two equal runs of calls, with the
# interpreter's count of its allocated blocks, which a single Python object
# left behind a call raises. The suite makes 30,000 calls (fast under the
# sanitizers too); run as a script it makes a million and prints the sizes
# (PYTHONPATH naming the module's folder):
#   /usr/bin/python3 python/tests/test_leaks.py [CALLS]
import os
import sys

import numpy as np

import tolvamere as tv

TEXT = "20,,\n80,0.04,+3\n350,0.04\n2000,,-3\n"
P = tv.read_profile(text=TEXT)
Q = tv.profile([20, 300, 400, 2000], [0.03, 0.03, 0.012, 0.012])
F = np.array([10.0, 50.0, 100.0])


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


CALLS_A_ROUND = 15


def calls(rounds):
    """Fifteen calls a round, each kind of call the module has, errors included."""
    for _ in range(rounds):
        tv.level_at(P, 100.0)
        tv.level_at(P, F)
        tv.read_profile(text=TEXT).levels
        tv.summarize(P).mean_square
        tv.envelope([P, Q]).crossings
        tv.check_band(P, Q, above=3, below=3)
        tv.scale_db(P, 3).typed
        tv.sample(P, per_octave=1).frequencies
        tv.line_crossing((10, 1), (100, 100), (20, 25), (200, 25))
        try:
            tv.read_profile(text="20,0.01\n10,0.02\n")
        except tv.ProfileError as error:
            assert error.line == 2
        tv.vrs(P, F[1:], q=10, duration=60).grms
        tv.shaker(P, mass=50, force=5000, stroke=0.0254).lowest_start
        tv.sine(acceleration=10, velocity=0.5, displacement_pp=0.0254).bands
        tv.sweep(20, 2000, octaves_per_minute=1).cycles
        tv.compress(P, from_time=3600, to_time=900, exponent=8).profile


def sizes(count):
    """The size and the interpreter's allocated blocks after a fifth of the
    calls, after three fifths and after all."""
    rounds = count // CALLS_A_ROUND
    measured = []
    for share in (1, 2, 2):
        calls(rounds * share // 5)
        measured.append((resident_bytes(), sys.getallocatedblocks()))
    return measured


def test_calls_keep_the_size_flat():
    (first, first_blocks), _, (third, third_blocks) = sizes(30_000)
    # One object left behind by any one of the calls would add 1600 blocks.
    assert third_blocks - first_blocks < 500, (first_blocks, third_blocks)
    # AddressSanitizer's quarantine of freed memory fills for longer than
    # the suite runs: there the blocks alone tell.
    if not os.environ.get("TOLVAMERE_SANITIZED"):
        assert third - first < 1 << 20, (first, third)


if __name__ == "__main__":
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    (first, first_blocks), (second, _), (third, third_blocks) = sizes(count)
    print(f"{count} calls: resident {first / 2**20:.1f} MB after a fifth, {second / 2**20:.1f} MB "
          f"after three fifths, {third / 2**20:.1f} MB after all ({(third - first) / 2**10:+.0f} kB); "
          f"allocated blocks {first_blocks} then {third_blocks}")
    sys.exit(0 if third - first < 4 << 20 and third_blocks - first_blocks < 500 else 1)
