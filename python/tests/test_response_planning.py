# The response and planning calls on the tool's own examples, each number
# compared with tolvamere-profile's JSON, and their errors.
import numpy as np
import pytest

import tolvamere as tv
from conftest import run_tool

SPEC = "examples/spec.csv"


def test_vrs_as_the_tool():
    shown = run_tool("vrs", SPEC, "--q", "10", "--fn", "10", "100", "500", "3000", "--duration", "60",
                     "--format", "json").json()["responses"]
    r = tv.vrs(tv.read_profile(SPEC), [10, 100, 500, 3000], q=10, duration=60)
    assert r.fn.tolist() == [10, 100, 500, 3000]
    assert r.grms.tolist() == [x["grms"] for x in shown]
    assert r.relative_displacement_rms.tolist() == [x["relative_displacement_rms"] for x in shown]
    # Miles' equation is undefined outside the band: null in JSON, NaN here.
    for mine, theirs in ((r.miles_grms, "miles_grms"), (r.miles_relative_displacement_rms, "miles_relative_displacement_rms")):
        assert [None if np.isnan(v) else v for v in mine] == [x.get(theirs) for x in shown]
    assert r.peak_factor.tolist() == [x["peak_factor"] for x in shown]
    assert r.peak.tolist() == [x["peak"] for x in shown]


def test_vrs_shapes_and_the_octave_list():
    p = tv.read_profile(SPEC)
    assert isinstance(tv.vrs(p, 100, q=10).grms, float)
    assert tv.vrs(p, 100, q=10).peak is None
    grid = tv.octave_frequencies(20, 2000, per_octave=3)
    # 20 2^(k / 3) for k = 0 .. 19: the next, 2032 Hz, lies above 2000 Hz.
    assert grid.size == 20 and grid[0] == 20
    assert grid[-1] == pytest.approx(20 * 2 ** (19 / 3), rel=1e-15)
    r = tv.vrs(p, grid.reshape(1, -1), q=10)
    assert r.grms.shape == (1, grid.size) and r.fn.shape == (1, grid.size)
    assert tv.vrs(p, np.zeros((0, 2)), q=10).grms.shape == (0, 2)


def test_shaker_as_the_tool():
    shown = run_tool("shaker", SPEC, "--mass", "50", "--force", "5000", "--stroke", "0.0254",
                     "--velocity", "1.5", "--format", "json").json()
    a = tv.shaker(tv.read_profile(SPEC), mass=50, force=5000, stroke=0.0254, velocity=1.5)
    for field in ("force_rms", "acceleration_peak", "velocity_peak", "displacement_peak_to_peak", "scale_db"):
        assert getattr(a, field) == shown[field], field
    assert {name: use for name, _, _, use in a.uses} == shown["use"]
    assert (a.governing, a.fits) == (shown["governing"], shown["fits"])
    frequency, grms, displacement, started = a.lowest_start
    start = shown["lowest_start"]
    assert (frequency, grms, displacement) == (start["frequency"], start["grms"], start["displacement_peak_to_peak"])
    assert tv.summarize(started).grms == start["grms"]


def test_sine_sweep_and_compress_as_the_tool():
    shown = run_tool("sine", "--acceleration", "10", "--velocity", "0.5", "--displacement-pp", "0.0254",
                     "--format", "json").json()
    s = tv.sine(acceleration=10, velocity=0.5, displacement_pp=0.0254)
    assert s.crossovers == [(*c["between"], c["frequency"], c["on_level"]) for c in shown["crossovers"]]
    assert s.bands == [(b["limit"], b["from"], b["to"] if b["to"] is not None else float("inf"))
                       for b in shown["governing"]]
    assert s.velocity_never_governs == shown["velocity_never_governs"]

    shown = run_tool("sweep", "--from", "20", "--to", "2000", "--hz-per-second", "2", "--format", "json").json()
    t = tv.sweep(20, 2000, hz_per_second=2)
    for field in ("octaves", "minutes", "cycles", "up_and_down_minutes", "up_and_down_cycles"):
        assert getattr(t, field) == shown[field], field

    shown = run_tool("compress", SPEC, "--from-time", "3600", "--to-time", "900", "--exponent", "8",
                     "--format", "json").json()
    c = tv.compress(tv.read_profile(SPEC), from_time=3600, to_time=900, exponent=8)
    assert (c.psd_factor, c.grms_factor, c.db) == (shown["psd_factor"], shown["grms_factor"], shown["db"])
    assert c.profile.levels.tolist() == [b["level"] for b in shown["breakpoints"]]


SRS = tv.profile([100, 1000], [20, 200], kind="srs")
PSD = tv.profile([20, 2000], [0.04, 0.04])


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: tv.shaker(SRS, mass=50, force=5000), "an SRS is not a random test: shaker and compress take a PSD"),
        (lambda: tv.compress(SRS, from_time=2, to_time=1, exponent=8), "an SRS is not a random test: shaker and compress take a PSD"),
        (lambda: tv.shaker(PSD, mass=-1, force=5000), "the mass, ratings, sigma and roll-off must be positive and finite"),
        (lambda: tv.sine(acceleration=0), "every limit must be positive and finite"),
        (lambda: tv.sweep(2000, 20, octaves_per_minute=1), "from_hz must be below to_hz"),
        (lambda: tv.compress(PSD, from_time=1, to_time=1e300, exponent=0.01),
         "compressed from 1 s to 1e+300 s, a level would leave the range of numbers"),
    ],
)
def test_planning_errors(call, message):
    with pytest.raises(tv.ProfileError) as raised:
        call()
    assert (raised.value.message, raised.value.line) == (message, None)


def test_response_errors():
    with pytest.raises(tv.ProfileError) as raised:
        tv.vrs(PSD, [100, -5], q=10)
    assert raised.value.message.startswith("at -5 Hz: ")
    with pytest.raises(tv.ProfileError):
        tv.vrs(PSD, 100, q=0.5)
    with pytest.raises(tv.ProfileError):
        tv.vrs(SRS, 100, q=10)
    with pytest.raises(tv.ProfileError) as raised:
        tv.vrs(PSD, 100, q=10, duration=0.001)
    assert raised.value.message.startswith("over 0.001 s at 100 Hz, ")
    with pytest.raises(tv.ProfileError):
        tv.octave_frequencies(2000, 20, per_octave=3)
    with pytest.raises(ValueError):
        tv.vrs(PSD, 100, q=10, peak="mean")
    with pytest.raises(TypeError):
        tv.sweep(20, 2000)
    with pytest.raises(TypeError):
        tv.sweep(20, 2000, octaves_per_minute=1, hz_per_second=1)
    with pytest.raises(TypeError):
        tv.sine(acceleration=10, displacement_pp=0.01, displacement_peak=0.005)
    with pytest.raises(TypeError):
        tv.shaker(PSD, mass=50, force=5000, rolloff=24)


def test_results_print_as_what_they_hold():
    # Floats to four digits as the tool shows them, profiles by their first
    # line, arrays and None as Python writes them.
    flat = tv.profile([20, 2000], [0.01, 0.01])
    cases = [
        (tv.sweep(5, 2000, octaves_per_minute=1),
         "SweepTime(octaves=8.644, minutes=8.644, cycles=172700, up_and_down_minutes=17.29, "
         "up_and_down_cycles=345400)"),
        (tv.sine(acceleration=10, velocity=0.5, displacement_pp=0.0254),
         "SineSolution(crossovers=[('displacement', 'velocity', 6.266, True), "
         "('displacement', 'acceleration', 13.99, False), ('velocity', 'acceleration', 31.22, True)], "
         "bands=[('displacement', 0, 6.266), ('velocity', 6.266, 31.22), ('acceleration', 31.22, inf)], "
         "velocity_never_governs=False)"),
        # 4 times shorter with b = 8: the PSD times 4^(1/4) = sqrt(2), 1.505 dB.
        (tv.compress(flat, from_time=3600, to_time=900, exponent=8),
         "Compression(profile=<Profile: a PSD, 2 breakpoints, 20 to 2000 Hz>, psd_factor=1.414, "
         "grms_factor=1.189, db=1.505)"),
    ]
    for result, text in cases:
        assert repr(result) == text
    # sqrt(0.01 * 1980) = 4.45 G rms.
    assert repr(tv.summarize(flat)).startswith("Summary(grms=4.45, velocity_rms=")
    many = repr(tv.vrs(flat, [100, 200], q=10))
    assert many.startswith("Response(fn=array([100., 200.]), q=10, grms=array([") and many.endswith(
        "peak_factor=None, peak=None)")
