# The module on the files tolvamere-profile is tested on, each answer
# compared with the tool's JSON number for number (its shortest texts read
# back as the same doubles), and with the shared table of real files.
import math

import numpy as np
import pytest

import tolvamere as tv
from conftest import SOURCE_DIR, run_tool

PROFILE_FILES = sorted(
    str(path.relative_to(SOURCE_DIR))
    for folder in ("tests/profiles", "examples")
    for path in (SOURCE_DIR / folder).glob("*.csv")
) + ["tests/tables/step_two_rows.csv"]  # a vertical step: both its levels, the higher one's


def same(value, expected):
    """JSON has null where the module has NaN or an infinity."""
    return (expected is None and not math.isfinite(value)) or value == expected


def same_all(values, expected):
    return len(values) == len(expected) and all(same(v, e) for v, e in zip(values, expected))


@pytest.mark.parametrize("name", PROFILE_FILES)
def test_show_as_the_tool(name):
    shown = run_tool("show", name, "--format", "json").json()
    p = tv.read_profile(name)
    assert p.kind == shown["kind"]
    assert p.frequencies.tolist() == [b["frequency"] for b in shown["breakpoints"]]
    assert p.levels.tolist() == [b["level"] for b in shown["breakpoints"]]
    assert p.typed.tolist() == [b["level_typed"] for b in shown["breakpoints"]]
    assert p.warnings == [(w["line"], w["message"]) for w in shown["warnings"]]
    s = tv.summarize(p)
    segments = shown["segments"]
    assert s.from_hz.tolist() == [g["from"] for g in segments]
    assert s.to_hz.tolist() == [g["to"] for g in segments]
    assert same_all(s.n, [g["n"] for g in segments])
    assert same_all(s.db_per_octave, [g["db_per_octave"] for g in segments])
    for field in ("mean_square", "share"):
        assert same_all(getattr(s, field), [g.get(field) for g in segments])
    for field in ("grms", "velocity_rms", "displacement_rms", "displacement_peak_to_peak"):
        assert same(getattr(s, field), shown.get(field)), field


@pytest.mark.parametrize("name", PROFILE_FILES)
def test_levels_and_samples_as_the_tool(name):
    p = tv.read_profile(name)
    # Below, at and inside the band, at every breakpoint and above it.
    frequencies = [1.0, *p.frequencies.tolist(), *(p.frequencies[:-1] * 1.37).tolist(), 1e6]
    texts = [tv.shortest_text(f) for f in frequencies]
    answer = run_tool("level", name, *texts, "--format", "json").json()
    levels = tv.level_at(p, frequencies)
    assert same_all(levels, [e["level"] for e in answer["levels"]])
    for option, keyword, value in (("--per-octave", "per_octave", 12), ("--step", "step", 7.5)):
        samples = run_tool("sample", name, option, str(value), "--format", "json").json()["samples"]
        q = tv.sample(p, **{keyword: value})
        assert q.frequencies.tolist() == [s["frequency"] for s in samples]
        assert q.levels.tolist() == [s["level"] for s in samples]


@pytest.mark.parametrize(
    "names, side",
    [
        (["examples/spec.csv", "examples/measured.csv"], "max"),
        (["examples/spec.csv", "examples/measured.csv"], "min"),
        (["tests/profiles/navmat_p9492.csv", "tests/profiles/flat_0.02.csv"], "max"),
        (["tests/profiles/navmat_p9492.csv", "tests/profiles/flat_0.02.csv"], "min"),
    ],
)
def test_envelope_as_the_tool(names, side):
    options = ["--min"] if side == "min" else []
    shown = run_tool("envelope", *names, *options, "--format", "json").json()
    e = tv.envelope([tv.read_profile(name) for name in names], side=side)
    points = shown["breakpoints"]
    assert e.profile.frequencies.tolist() == [b["frequency"] for b in points]
    assert e.profile.levels.tolist() == [b["level"] for b in points]
    assert e.crossings.tolist() == [b["frequency"] for b in points if b["crossing"]]
    assert e.governing.tolist() == shown["governing"]
    assert tv.summarize(e.profile).grms == shown["grms"]


@pytest.mark.parametrize("above, below", [(3, 3), (1, 6), (0, 0)])
def test_check_band_as_the_tool(above, below):
    reference, measured = "examples/spec.csv", "examples/measured.csv"
    shown = run_tool(
        "check", reference, measured, "--above", str(above), "--below", str(below), "--format", "json"
    ).json()
    exits = tv.check_band(tv.read_profile(reference), tv.read_profile(measured), above=above, below=below)
    assert exits == [(x["from"], x["to"], x["side"]) for x in shown["exits"]]


@pytest.mark.parametrize("name, option, value", [("examples/spec.csv", "--db", -6), ("examples/spec.csv", "--grms", 4.5)])
def test_scale_as_the_tool(name, option, value):
    shown = run_tool("scale", name, option, str(value), "--format", "json").json()
    p = tv.read_profile(name)
    q = tv.scale_db(p, value) if option == "--db" else tv.scale_to_grms(p, value)
    assert q.levels.tolist() == [b["level"] for b in shown["breakpoints"]]
    assert q.typed.tolist() == p.typed.tolist()
    assert tv.summarize(q).grms == shown["grms"]


def table_cases():
    for line in (SOURCE_DIR / "tests/tables/outcomes.txt").read_text().splitlines():
        if line and not line.startswith("#"):
            yield [field.strip() for field in line.split(" | ")]


@pytest.mark.parametrize("case", list(table_cases()), ids=lambda case: " ".join(case[:2]))
def test_shared_table_of_real_files(case):
    name, stated, outcome = case[0], case[1], case[2]
    path = "tests/tables/" + name
    kind = None if stated == "-" else stated
    options = [] if kind is None else ["--kind", kind]
    tool = run_tool("show", path, *options, "--format", "json")
    if outcome == "error":
        line, message = int(case[3]), case[4].replace("{stated}", f'kind="{kind}"')
        with pytest.raises(tv.ProfileError) as raised:
            tv.read_profile(path, kind=kind)
        assert (raised.value.line, raised.value.message) == (line, message)
        assert raised.value.path == path
        # The tool's diagnostic, with the words that state the kind in Python.
        assert tool.status == 1
        assert str(raised.value) + "\n" == tool.err.replace(f"--kind {kind}", f'kind="{kind}"')
        return
    kind_read, count, grms, warning_lines = case[3], int(case[4]), case[5], case[6]
    p = tv.read_profile(path, kind=kind)
    assert (p.kind, len(p)) == (kind_read, count)
    assert tv.four_digits(tv.summarize(p).grms) == ("nan" if grms == "-" else grms)
    assert [line for line, _ in p.warnings] == ([] if warning_lines == "-" else [int(warning_lines)])
    shown = tool.json()
    assert p.levels.tolist() == [b["level"] for b in shown["breakpoints"]]
    assert p.warnings == [(w["line"], w["message"]) for w in shown["warnings"]]


def test_text_and_path_read_the_same():
    text = (SOURCE_DIR / "examples/spec.csv").read_text()
    by_path, by_text = tv.read_profile("examples/spec.csv"), tv.read_profile(text=text)
    assert by_path.levels.tolist() == by_text.levels.tolist()
    assert np.array_equal(by_path.typed, by_text.typed)
    # os.PathLike and bytes name the file as str does.
    assert len(tv.read_profile(SOURCE_DIR / "examples/spec.csv")) == len(tv.read_profile(b"examples/spec.csv"))


def test_a_table_of_many_blocks_as_the_tool(tmp_path):
    # 20,000 rows: the totals are summed in blocks of rows, on threads, by
    # the tool and by the module alike, to the same doubles.
    f = np.geomspace(10, 2000, 20_000)
    a = 0.01 * (1.5 + np.sin(np.arange(20_000) * 0.37))
    table = tmp_path / "measured.csv"
    table.write_text("".join(f"{tv.shortest_text(x)},{tv.shortest_text(y)}\n" for x, y in zip(f, a)))
    shown = run_tool("show", str(table), "--format", "json").json()
    s = tv.summarize(tv.read_profile(table))
    for field in ("grms", "velocity_rms", "displacement_rms", "displacement_peak_to_peak"):
        assert getattr(s, field) == shown[field], field
    assert s.mean_square.tolist() == [g["mean_square"] for g in shown["segments"]]
    assert tv.summarize(tv.profile(f, a)).grms == shown["grms"]
