# What goes in and comes out: numbers, lists and arrays of every shape and
# real dtype in; NumPy arrays of the same shape out, NaN outside the band.
import threading

import numpy as np
import pytest

import tolvamere as tv

# Levels known from the power laws: 0.01 at 20 Hz rising as f to 0.04 at
# 80 Hz, then flat to 2000 Hz.
P = tv.profile([20, 80, 2000], [0.01, 0.04, 0.04])


def expected_level(f):
    if not 20 <= f <= 2000:
        return np.nan
    return 0.01 * f / 20 if f <= 80 else 0.04


@pytest.mark.parametrize(
    "frequencies",
    [
        np.array(40.0),
        np.array([40.0]),
        np.array([10.0, 40.0, 3000.0]),
        np.array([[20.0, 40.0], [80.0, 2000.0], [1.0, np.nan]]),
        np.zeros((2, 0, 3)),
        np.array([], dtype=np.float32),
        np.arange(24.0).reshape(2, 3, 4) * 100,
    ],
    ids=["0-d", "1-d one", "1-d", "2-d", "empty 3-d", "empty", "3-d"],
)
def test_same_shape_back(frequencies):
    levels = tv.level_at(P, frequencies)
    assert isinstance(levels, np.ndarray) and levels.dtype == np.float64
    assert levels.shape == frequencies.shape
    for f, level in zip(frequencies.ravel(), levels.ravel()):
        assert level == pytest.approx(expected_level(f), rel=1e-15, nan_ok=True)


@pytest.mark.parametrize(
    "frequencies",
    [40, 40.0, np.float32(40), np.int64(40), [40, 3000], (40, 3000), [[40], [3000]],
     np.array([40, 3000], dtype=np.float16), np.array([40, 3000], dtype=np.longdouble),
     np.array([40, 3000], dtype=np.int32), np.array([40.0, 0, 3000])[::2],
     np.asfortranarray([[40.0, 3000.0], [40.0, 3000.0]])],
)
def test_any_real_dtype_or_list(frequencies):
    levels = tv.level_at(P, frequencies)
    assert np.shape(levels) == np.shape(frequencies)
    flat = np.ravel(levels)
    assert flat[0] == pytest.approx(0.02, rel=1e-15)
    assert np.all(np.isnan(flat[1::2])) if flat.size > 1 else True
    if np.ndim(frequencies) == 0 and not isinstance(frequencies, np.ndarray):
        assert isinstance(levels, float)


def test_profile_from_arrays_of_any_dtype():
    for f, a in [
        (np.array([20, 2000], dtype=np.int16), np.array([0.04, 0.04], dtype=np.float32)),
        ((20.0, 2000.0), [0.04, 0.04]),
        (np.array([20.0, 2000.0]), np.array([0.04, 0.04], dtype=np.longdouble)),
    ]:
        q = tv.profile(f, a)
        assert q.frequencies.tolist() == [20.0, 2000.0]
        # A float32's value is kept as it is, not as its decimal text.
        level = float(np.float32(0.04)) if np.asarray(a).dtype == np.float32 else 0.04
        assert q.levels.tolist() == [level, level]


def test_levels_worked_out_from_slopes():
    # +3 dB/octave over two octaves is a factor 10^0.6 in power; then -6 dB/octave.
    q = tv.profile([20, 80, 160], [0.01, np.nan, np.nan], slopes=[np.nan, 3, -6])
    assert q.typed.tolist() == [True, False, False]
    assert q.levels[1] == pytest.approx(0.01 * 10**0.6, rel=1e-14)
    assert q.levels[2] == pytest.approx(0.01 * 10**0.6 / 10**0.6, rel=1e-14)


def test_arrays_out():
    e = tv.envelope([P, tv.profile([20, 2000], [0.03, 0.03])])
    s = tv.summarize(P)
    for array in (P.frequencies, P.levels, P.typed, e.crossings, e.governing, s.n, s.mean_square):
        assert isinstance(array, np.ndarray) and array.ndim == 1
    assert (e.governing.dtype, P.typed.dtype) == (np.int64, np.bool_)
    # The columns are views kept alive by their profile.
    levels = tv.profile([20, 2000], [0.5, 0.5]).levels
    assert levels.tolist() == [0.5, 0.5]


def test_repr_is_a_short_table():
    long = tv.profile(np.geomspace(10, 10000, 100), np.full(100, 0.01))
    lines = repr(long).splitlines()
    assert lines[0] == "Profile: a PSD, 100 breakpoints, 10 to 10000 Hz"
    assert lines[1] == "Frequency (Hz)  PSD (G^2/Hz)"
    assert len(lines) == 2 + 5 + 1 + 5
    assert lines[2].split() == ["10", "0.01"] and lines[7].split() == ["...", "..."]
    assert lines[-1].split() == ["10000", "0.01"]


def test_level_at_runs_beside_other_threads():
    # The lock is released: several threads on one profile give one answer.
    f = np.geomspace(10, 3000, 200_000)
    expected = tv.level_at(P, f)
    results = [None] * 4

    def work(i):
        results[i] = tv.level_at(P, f)

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for result in results:
        assert np.array_equal(result, expected, equal_nan=True)
