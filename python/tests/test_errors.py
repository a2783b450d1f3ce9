# Every way a call can fail: bad input raises ProfileError (a ValueError)
# with the tool's message and line; a bad argument raises ValueError or
# TypeError, as NumPy's functions do; a file that cannot be opened, OSError.
import math

import pytest

import tolvamere as tv

SPEC = tv.profile([20, 80, 350, 2000], [0.01, 0.04, 0.04, 0.007])
SRS = tv.profile([100, 1000, 10000], [20, 200, 200], kind="srs")
HIGH = tv.profile([3000, 5000], [0.01, 0.01])
NAN = float("nan")

PROFILE_ERRORS = [
    # (call, message, line)
    (lambda: tv.read_profile(text="20,0.01\n10,0.02\n"),
     "frequency 10 Hz does not increase on the previous row's 20 Hz", 2),
    (lambda: tv.read_profile(text="Frequency (Hz),SRS (G)\n20,1\n40,2\n", kind="psd"),
     'the header names an SRS (levels in G), but kind="psd" says a PSD (levels in G^2/Hz): they must agree', 1),
    (lambda: tv.profile([20, 80], [0.01, -1]), 'level must be positive: "-1"', 2),
    (lambda: tv.profile([20, 80, 80, 80], [0.01, 0.02, 0.03, 0.04]),
     "a third row at 80 Hz: a vertical step has two rows, one for each level", 4),
    (lambda: tv.scale_db(SPEC, 7000), "scaled by 7000 dB, a level would leave the range of numbers", None),
    (lambda: tv.scale_db(SPEC, NAN), "scaled by nan dB, a level would leave the range of numbers", None),
    (lambda: tv.scale_to_grms(SRS, 4.5), "an SRS has no G rms to scale to", None),
    (lambda: tv.scale_to_grms(SPEC, 1e300),
     "cannot be scaled to 1e+300 G rms: its own G rms or a scaled level would leave the range of numbers", None),
    (lambda: tv.envelope([SPEC, HIGH]), "no profile has a level from 2000 to 3000 Hz: the envelope has a gap", None),
    (lambda: tv.envelope([SPEC, tv.profile([2000, 3000], [1, 1])]),
     "the band of profiles[0] ends at 2000 Hz, 21.55 dB away from the others' levels: "
     "the envelope would need a vertical step there", None),
    (lambda: tv.envelope([SPEC, SRS]), "the profiles mix PSD and SRS levels", None),
    (lambda: tv.check_band(SPEC, SRS, above=3, below=3), "the profiles mix PSD and SRS levels", None),
    (lambda: tv.check_band(SPEC, HIGH, above=3, below=3),
     "the reference (20 to 2000 Hz) and the measured profile (3000 to 5000 Hz) have no frequencies in common", None),
    (lambda: tv.sample(SPEC, step=1e-4), "more than 10000000 samples from 20 to 2000 Hz", None),
    (lambda: tv.line_crossing((10, 1), (100, 10), (20, 5), (200, 50)),
     "slopes must not be the same value: n1 = 1, n2 = 1", None),
]


@pytest.mark.parametrize("call, message, line", PROFILE_ERRORS)
def test_profile_errors(call, message, line):
    with pytest.raises(tv.ProfileError) as raised:
        call()
    error = raised.value
    assert isinstance(error, ValueError)
    assert (error.message, error.line, error.path) == (message, line, None)
    assert str(error) == (message if line is None else f"line {line}: {message}")


def test_a_file_error_names_the_file(tmp_path):
    bad = tmp_path / "bad.csv"
    bad.write_text("20,0.01\n40,x\n")
    with pytest.raises(tv.ProfileError) as raised:
        tv.read_profile(bad)
    assert raised.value.path == str(bad)
    assert str(raised.value) == f'{bad}:2: level is not a number: "x"'


def test_a_file_that_cannot_be_opened(tmp_path):
    with pytest.raises(FileNotFoundError) as raised:
        tv.read_profile(tmp_path / "missing.csv")
    assert raised.value.filename == str(tmp_path / "missing.csv")
    with pytest.raises(IsADirectoryError):
        tv.read_profile(tmp_path)


@pytest.mark.parametrize(
    "call, error, words",
    [
        (lambda: tv.read_profile(), TypeError, "a path or text="),
        (lambda: tv.read_profile("x.csv", text="20,1\n40,1\n"), TypeError, "a path or text="),
        (lambda: tv.read_profile(text="20,1\n40,1\n", kind="asd"), ValueError, 'not "asd"'),
        (lambda: tv.profile([20, 80], [0.01]), ValueError, "1-d arrays of one length"),
        (lambda: tv.profile([[20, 80]], [[0.01, 0.02]]), ValueError, "1-d arrays of one length"),
        (lambda: tv.profile([20, 80], [0.01, 0.02], slopes=[3]), ValueError, "1-d arrays of one length"),
        (lambda: tv.profile([20, 80], ["a", "b"]), ValueError, "could not convert"),
        (lambda: tv.summarize(SPEC, sigma=0), ValueError, "sigma must be positive"),
        (lambda: tv.envelope([]), ValueError, "one profile or more"),
        (lambda: tv.envelope([SPEC], side="top"), ValueError, 'not "top"'),
        (lambda: tv.envelope([SPEC, "spec.csv"]), TypeError, "incompatible"),
        (lambda: tv.check_band(SPEC, SPEC, above=-1, below=3), ValueError, "above must be 0 or more"),
        (lambda: tv.check_band(SPEC, SPEC, above=3, below=math.inf), ValueError, "below must be 0 or more"),
        (lambda: tv.sample(SPEC), TypeError, "one of them"),
        (lambda: tv.sample(SPEC, step=1, per_octave=3), TypeError, "one of them"),
        (lambda: tv.sample(SPEC, step=0), ValueError, "step must be positive"),
        (lambda: tv.sample(SPEC, per_octave=NAN), ValueError, "per_octave must be positive"),
    ],
)
def test_bad_arguments(call, error, words):
    with pytest.raises(error, match=None) as raised:
        call()
    assert not isinstance(raised.value, tv.ProfileError)
    assert words in str(raised.value)


def test_profiles_are_immutable():
    with pytest.raises(ValueError):
        SPEC.levels[0] = 1
    with pytest.raises(ValueError):
        SPEC.typed[0] = False
    with pytest.raises(AttributeError):
        SPEC.kind = "srs"
    with pytest.raises(AttributeError):
        SPEC.extra = 1
    with pytest.raises(TypeError):
        tv.Profile()
    assert SPEC.levels.tolist() == [0.01, 0.04, 0.04, 0.007]
