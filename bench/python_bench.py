#!/usr/bin/python3
"""Times the Python module beside NumPy, its peer, and measures how exact each is.

level_at on 1,000,000 frequencies against np.exp(np.interp(np.log(f),
np.log(fb), np.log(ab))), and summarize of a 100,000-breakpoint PSD against
the textbook integral (a2 f2 - a1 f1) / (n + 1) in NumPy. Each is timed as
the best of RUNS; the errors are measured against a 256-bit MPFR reference
worked out from the power laws (Debian's python3-gmpy2), in ulps for the
levels and relatively for the integrals.

Usage: PYTHONPATH=build/release/python/module bench/python_bench.py [RUNS]
(build the release preset first; Debian's /usr/bin/python3 with its numpy).
"""

import math
import sys
import time

import gmpy2
import numpy as np
from gmpy2 import mpfr

import tolvamere as tv

gmpy2.get_context().precision = 256
RUNS = int(sys.argv[1]) if len(sys.argv) > 1 else 5


def best_of(call):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def measured_like(count, rng):
    """A measured spectrum's shape: breakpoints evenly spaced on log
    frequency from 10 to 2000 Hz, a hump with a ripple on it."""
    f = np.geomspace(10, 2000, count)
    i = np.arange(count)
    a = 0.01 * (1.5 + np.sin(i * 0.001)) * (1 + 0.3 * np.sin(i * 0.37)) * rng.uniform(0.9, 1.1, count)
    return f, a


# ---- References ---------------------------------------------------------------


def reference_level(fb, ab, f):
    """The level on the power law through the segment holding f, in MPFR."""
    i = min(max(int(np.searchsorted(fb, f, side="right")) - 1, 0), len(fb) - 2)
    f1, f2, a1, a2 = (mpfr(float(x)) for x in (fb[i], fb[i + 1], ab[i], ab[i + 1]))
    n = gmpy2.log(a2 / a1) / gmpy2.log(f2 / f1)
    return a1 * gmpy2.exp(n * gmpy2.log(mpfr(float(f)) / f1))


def reference_mean_squares(fb, ab):
    """Each segment's integral of a1 (f / f1)^n from f1 to f2, in MPFR."""
    squares = []
    for i in range(len(fb) - 1):
        f1, f2, a1, a2 = (mpfr(float(x)) for x in (fb[i], fb[i + 1], ab[i], ab[i + 1]))
        log_ratio = gmpy2.log(f2 / f1)
        n = gmpy2.log(a2 / a1) / log_ratio
        if n + 1 == 0:
            squares.append(a1 * f1 * log_ratio)
        else:
            squares.append(a1 * f1 * (gmpy2.exp((n + 1) * log_ratio) - 1) / (n + 1))
    return squares


def ulps(values, references):
    exact = np.array([float(r) for r in references])
    return np.max(np.abs((np.array([mpfr(float(v)) for v in values]) - np.array(references)) /
                         np.array([mpfr(float(s)) for s in np.spacing(exact)])).astype(float))


# ---- Textbook peers -------------------------------------------------------------


def numpy_levels(f, fb, ab):
    return np.exp(np.interp(np.log(f), np.log(fb), np.log(ab)))


def numpy_mean_squares(fb, ab):
    f1, f2, a1, a2 = fb[:-1], fb[1:], ab[:-1], ab[1:]
    n = np.log(a2 / a1) / np.log(f2 / f1)
    with np.errstate(divide="ignore", invalid="ignore"):
        squares = (a2 * f2 - a1 * f1) / (n + 1)
    return np.where(n == -1, a1 * f1 * np.log(f2 / f1), squares)


# ---- The runs -----------------------------------------------------------------------


def bench_levels(name, fb, ab, rng):
    p = tv.profile(fb, ab)
    f = np.exp(rng.uniform(math.log(fb[0]), math.log(fb[-1]), 1_000_000))
    mine = best_of(lambda: tv.level_at(p, f))
    # One thread: pieces below the size that level_at spreads over threads.
    pieces = np.array_split(f, 16)
    alone = best_of(lambda: [tv.level_at(p, piece) for piece in pieces])
    peer = best_of(lambda: numpy_levels(f, fb, ab))
    check = f[:5000]
    references = [reference_level(fb, ab, x) for x in check]
    print(f"level_at, {len(fb)} breakpoints ({name}), 1,000,000 frequencies:")
    print(f"  tv.level_at            {mine * 1e3:8.2f} ms   max error {ulps(tv.level_at(p, check), references):8.3g} ulp"
          f"   ({alone * 1e3:.2f} ms on one thread)")
    print(f"  numpy exp(interp(log)) {peer * 1e3:8.2f} ms   max error {ulps(numpy_levels(check, fb, ab), references):8.3g} ulp")


def bench_summary(name, fb, ab):
    p = tv.profile(fb, ab)
    mine = best_of(lambda: tv.summarize(p))
    # The segments' records are made when first asked for.
    with_segments = best_of(lambda: tv.summarize(p).mean_square)
    peer = best_of(lambda: math.sqrt(numpy_mean_squares(fb, ab).sum()))
    references = reference_mean_squares(fb, ab)
    reference_grms = gmpy2.sqrt(sum(references))

    def errors(squares, grms):
        relative = [abs((mpfr(float(s)) - r) / r) for s, r in zip(squares, references)]
        return float(max(relative)), float(abs((mpfr(grms) - reference_grms) / reference_grms))

    s = tv.summarize(p)
    segment_mine, grms_mine = errors(s.mean_square, s.grms)
    textbook = numpy_mean_squares(fb, ab)
    segment_peer, grms_peer = errors(textbook, math.sqrt(textbook.sum()))
    print(f"summarize, {len(fb)} breakpoints ({name}):")
    print(f"  tv.summarize           {mine * 1e3:8.2f} ms   G rms error {grms_mine:8.2g}   worst segment {segment_mine:8.2g}"
          f"   ({with_segments * 1e3:.2f} ms with the segments' arrays)")
    print(f"  numpy textbook         {peer * 1e3:8.2f} ms   G rms error {grms_peer:8.2g}   worst segment {segment_peer:8.2g}")


def main():
    rng = np.random.default_rng(20270103)
    spec_f = np.array([20.0, 80.0, 350.0, 2000.0])
    spec_a = tv.read_profile(text="20,,\n80,0.04,+3\n350,0.04\n2000,,-3\n").levels.copy()
    bench_levels("the README's specification", spec_f, spec_a, rng)
    bench_levels("measured-like", *measured_like(10_000, rng), rng)

    fb, ab = measured_like(100_000, rng)
    bench_summary("measured-like", fb, ab)
    # Every hundredth segment within 1e-9 of n = -1, and every thousandth
    # one ulp wide with a level a millionth apart: the textbook's weak spots.
    hard_f, hard_a = fb.copy(), ab.copy()
    for i in range(0, len(fb) - 2, 100):
        hard_a[i + 1] = hard_a[i] * (hard_f[i] / hard_f[i + 1]) * (1 + 1e-9 * rng.uniform(-1, 1))
    for i in range(50, len(fb) - 2, 1000):
        hard_f[i + 1] = np.nextafter(hard_f[i], np.inf)
        hard_a[i + 1] = hard_a[i] * (1 + 1e-6)
    bench_summary("n near -1 every 100th segment, one ulp wide every 1000th", hard_f, hard_a)


if __name__ == "__main__":
    main()
