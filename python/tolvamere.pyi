"""Breakpoint profiles of vibration tests, exactly: the names the tolvamere module holds."""

import os
from typing import Literal, Optional, Sequence, Union, overload

import numpy as np
import numpy.typing as npt

_Path = Union[str, bytes, os.PathLike]
_Kind = Literal["psd", "srs"]
_Values = npt.ArrayLike
_Point = tuple[float, float]

class ProfileError(ValueError):
    """Bad input: str() is the diagnostic as tolvamere-profile writes it."""

    message: str
    line: Optional[int]
    path: Optional[str]

class Profile:
    """A resolved breakpoint profile; immutable."""

    @property
    def kind(self) -> _Kind: ...
    @property
    def frequencies(self) -> npt.NDArray[np.float64]: ...
    @property
    def levels(self) -> npt.NDArray[np.float64]: ...
    @property
    def typed(self) -> npt.NDArray[np.bool_]: ...
    @property
    def warnings(self) -> list[tuple[int, str]]: ...
    def __len__(self) -> int: ...

class Summary:
    """The totals of a PSD (NaN for an SRS) and arrays per segment."""

    @property
    def grms(self) -> float: ...
    @property
    def velocity_rms(self) -> float: ...
    @property
    def displacement_rms(self) -> float: ...
    @property
    def displacement_peak_to_peak(self) -> float: ...
    @property
    def from_hz(self) -> npt.NDArray[np.float64]: ...
    @property
    def to_hz(self) -> npt.NDArray[np.float64]: ...
    @property
    def n(self) -> npt.NDArray[np.float64]: ...
    @property
    def db_per_octave(self) -> npt.NDArray[np.float64]: ...
    @property
    def mean_square(self) -> npt.NDArray[np.float64]: ...
    @property
    def share(self) -> npt.NDArray[np.float64]: ...

class Envelope:
    """The enveloping profile, its crossings and the input that governs each segment."""

    @property
    def profile(self) -> Profile: ...
    @property
    def crossings(self) -> npt.NDArray[np.float64]: ...
    @property
    def governing(self) -> npt.NDArray[np.int64]: ...

def read_profile(
    path: Optional[_Path] = None, *, text: Optional[str] = None, kind: Optional[_Kind] = None
) -> Profile: ...
def profile(
    frequencies: _Values, levels: _Values, *, kind: _Kind = "psd", slopes: Optional[_Values] = None
) -> Profile: ...
def summarize(profile: Profile, *, sigma: float = 3.0) -> Summary: ...
@overload
def level_at(profile: Profile, frequencies: float) -> float: ...
@overload
def level_at(profile: Profile, frequencies: _Values) -> npt.NDArray[np.float64]: ...
def step_at(profile: Profile, frequency: float) -> Optional[tuple[float, float]]: ...
def scale_db(profile: Profile, db: float) -> Profile: ...
def scale_to_grms(profile: Profile, grms: float) -> Profile: ...
def envelope(profiles: Sequence[Profile], *, side: Literal["max", "min"] = "max") -> Envelope: ...
def check_band(
    reference: Profile, measured: Profile, *, above: float, below: float
) -> list[tuple[float, float, Literal["above", "below"]]]: ...
def sample(
    profile: Profile, *, per_octave: Optional[float] = None, step: Optional[float] = None
) -> Profile: ...
def line_crossing(p1: _Point, p2: _Point, p3: _Point, p4: _Point) -> tuple[float, float]: ...
def four_digits(value: float) -> str: ...
def shortest_text(value: float) -> str: ...

class Response:
    """What vrs gives: each response in the shape fn came in (floats for a number)."""

    fn: Union[float, npt.NDArray[np.float64]]
    q: float
    grms: Union[float, npt.NDArray[np.float64]]
    relative_displacement_rms: Union[float, npt.NDArray[np.float64]]
    miles_grms: Union[float, npt.NDArray[np.float64]]
    miles_relative_displacement_rms: Union[float, npt.NDArray[np.float64]]
    peak_factor: Union[None, float, npt.NDArray[np.float64]]
    peak: Union[None, float, npt.NDArray[np.float64]]

def vrs(
    profile: Profile,
    fn: _Values,
    *,
    q: float,
    duration: Optional[float] = None,
    peak: Literal["davenport", "most-probable"] = "davenport",
) -> Response: ...
def octave_frequencies(from_hz: float, to_hz: float, *, per_octave: float) -> npt.NDArray[np.float64]: ...

_Rating = Literal["force", "acceleration", "velocity", "stroke"]
_Limit = Literal["displacement", "velocity", "acceleration"]

class ShakerAssessment:
    """The test's demands (N, G, m/s, m), each rating's use and the one that governs."""

    @property
    def force_rms(self) -> float: ...
    @property
    def acceleration_peak(self) -> float: ...
    @property
    def velocity_peak(self) -> float: ...
    @property
    def displacement_peak_to_peak(self) -> float: ...
    @property
    def uses(self) -> list[tuple[_Rating, float, float, float]]: ...
    @property
    def governing(self) -> _Rating: ...
    @property
    def fits(self) -> bool: ...
    @property
    def scale_db(self) -> float: ...
    @property
    def lowest_start(self) -> Optional[tuple[float, float, float, Profile]]: ...

def shaker(
    profile: Profile,
    *,
    mass: float,
    force: float,
    velocity: Optional[float] = None,
    stroke: Optional[float] = None,
    acceleration: Optional[float] = None,
    sigma: float = 3.0,
    rolloff: Optional[float] = None,
) -> ShakerAssessment: ...

class SineSolution:
    """The crossovers and the band each limit governs."""

    @property
    def crossovers(self) -> list[tuple[_Limit, _Limit, float, bool]]: ...
    @property
    def bands(self) -> list[tuple[_Limit, float, float]]: ...
    velocity_never_governs: bool

def sine(
    *,
    acceleration: float,
    velocity: Optional[float] = None,
    displacement_pp: Optional[float] = None,
    displacement_peak: Optional[float] = None,
) -> SineSolution: ...

class SweepTime:
    """Octaves, minutes and cycles, one way and up and down."""

    octaves: float
    minutes: float
    cycles: float
    up_and_down_minutes: float
    up_and_down_cycles: float

def sweep(
    from_hz: float,
    to_hz: float,
    *,
    octaves_per_minute: Optional[float] = None,
    decades_per_minute: Optional[float] = None,
    hz_per_second: Optional[float] = None,
    hz_per_minute: Optional[float] = None,
) -> SweepTime: ...

class Compression:
    """The scaled PSD and its factors."""

    @property
    def profile(self) -> Profile: ...
    @property
    def psd_factor(self) -> float: ...
    @property
    def grms_factor(self) -> float: ...
    @property
    def db(self) -> float: ...

def compress(profile: Profile, *, from_time: float, to_time: float, exponent: float) -> Compression: ...
