// The docstrings of the tolvamere module. Each example runs as a doctest in
// the module's test suite, so what it prints is what the module prints.
#pragma once

namespace docs {

// The raw literal leaves each \n of an example as a backslash and an n, so Python's own string
// literal turns it into a newline; in an ordinary C++ literal the example's line would be broken
// in two. The text must not contain a closing parenthesis followed directly by a double quote,
// which would end the literal.
inline constexpr char module_doc[] = R"(Breakpoint profiles of vibration tests, exactly.

A profile is a PSD (G^2/Hz) or an SRS (G) given at breakpoints joined by
straight lines on log-log axes. This module reads them from tables (levels
may be left to slopes in dB/octave), integrates them exactly, gives their
levels, scales, envelopes, band checks and dense samples, and the crossing
of two log-log lines. Arrays in any real dtype or lists go in; NumPy arrays
come out. Bad input raises ProfileError with the message and line that
tolvamere-profile gives.

>>> import tolvamere as tv
>>> p = tv.read_profile(text="20,,\n80,0.04,+3\n350,0.04\n2000,,-3\n", kind="psd")
>>> round(tv.summarize(p).grms, 3)
6.064
)";

// Adjacent literals are joined with nothing between them, so each piece carries its own trailing
// space. The attributes named here are set one by one on the instance in raise_profile_error, and
// the two must change together.
inline constexpr char profile_error[] =
    "Bad input: str() is the diagnostic as tolvamere-profile writes it, `message` its text, "
    "`line` the line of the table (None when the error has no line), `path` the file or None.";

inline constexpr char profile_class[] = R"(A resolved breakpoint profile; immutable.

Made by read_profile, profile, scale_db, scale_to_grms, sample and envelope;
its repr is a short table, with levels that were worked out marked *.

>>> import tolvamere as tv
>>> tv.profile([20, 80, 2000], [0.01, 0.04, float("nan")], slopes=[0, 0, -3])
Profile: a PSD, 3 breakpoints, 20 to 2000 Hz
Frequency (Hz)  PSD (G^2/Hz)
            20         0.01
            80         0.04
          2000     0.001618*
* worked out
)";

// These are the two strings kind_name returns, and the same two that kind_of accepts.
inline constexpr char kind[] = R"("psd" or "srs".)";

// The padding inside the brackets is NumPy's own array printing, which gives both numbers one
// width.
inline constexpr char frequencies[] =
    R"(Each breakpoint's frequency (Hz): a read-only float64 array.

>>> import tolvamere as tv
>>> tv.profile([20, 2000], [0.01, 0.01]).frequencies
array([  20., 2000.])
)";

// Comes from the same breakpoints as frequencies, through breakpoint_column with its other flag.
inline constexpr char levels[] =
    R"(Each breakpoint's level (G^2/Hz or G), every one resolved: a read-only float64 array.)";

// Scaled profiles keep the flags of the profile they came from; samples and envelopes are False
// throughout.
inline constexpr char typed[] =
    R"(A read-only bool array: True where the level was given, False where it was worked out.)";

// From 0.01 to 0.04 is 6.02 dB. At +6 dB/octave that takes 1.003 octaves, which ends at 40.1 Hz;
// spread over the two octaves from 20 to 80 Hz it is +3.01 dB/octave. The 2 in front is the line
// of the table whose slope disagrees.
inline constexpr char warnings[] = R"(The reader's warnings: a list of (line, message).

>>> import tolvamere as tv
>>> tv.read_profile(text="20,0.01\n80,0.04,+6\n").warnings
[(2, '+6 dB/octave from 20 Hz reaches 0.04 at 40.1 Hz, not 80 Hz; the levels imply +3.01 dB/octave and are kept')]
)";

// The totals are ready when summarize returns, while the arrays per segment are computed when the
// first of them is read.
inline constexpr char summary_class[] =
    R"(What summarize gives: the totals of a PSD (NaN for an SRS) and arrays per segment.)";
inline constexpr char grms[] = "The overall G rms (G).";
inline constexpr char velocity_rms[] = "The rms velocity (m/s).";
inline constexpr char displacement_rms[] = "The rms displacement (m).";
// With summarize's default sigma of 3 this is six times displacement_rms.
inline constexpr char displacement_peak_to_peak[] =
    "The peak-to-peak displacement (m): 2 sigma times the rms.";
inline constexpr char from_hz[] = "Each segment's first frequency (Hz).";
inline constexpr char to_hz[] = "Each segment's last frequency (Hz).";
// Level 0.01 at 20 Hz and 0.04 at 80 Hz gives n = 1: four times the level over four times the
// frequency. For a PSD that is +3.01 dB/octave.
inline constexpr char n[] = "Each segment's slope n in a = c f^n (an infinity at a vertical step).";
inline constexpr char db_per_octave[] = "Each segment's slope in dB/octave.";
inline constexpr char mean_square[] = "Each segment's mean square (G^2; NaN for an SRS).";
inline constexpr char share[] = "Each segment's share of the total mean square (NaN for an SRS).";

inline constexpr char envelope_class[] =
    R"(What envelope gives: the enveloping profile, its crossings and who governs each segment.)";
inline constexpr char envelope_profile[] = "The envelope as a profile.";
// Holds the crossing breakpoints only; the inputs' own breakpoints are found in the envelope's
// profile.
inline constexpr char crossings[] =
    "The frequencies (Hz) where two inputs cross and the envelope passes from one to the other.";
// The index counts from 0 in the order the profiles were passed to envelope.
inline constexpr char governing[] =
    "For each segment of the envelope, the index of the input that governs it (int64).";

inline constexpr char read_profile[] = R"(Read a profile table from a file or from text.

One breakpoint a row: frequency, level and an optional slope in dB/octave
of the segment that ends there, separated by commas, tabs, blanks or
semicolons; an empty level is worked out from the slopes. A header naming
the kind (SRS (G), PSD (G^2/Hz)) decides it, as kind="psd" or kind="srs"
does for a table without one; a table with neither is a PSD. A file that
cannot be opened raises OSError; a bad table raises ProfileError.

>>> import tolvamere as tv
>>> p = tv.read_profile(text="20,,\n80,0.04,+3\n350,0.04\n2000,,-3\n", kind="psd")
>>> p.kind, p.levels[0], p.typed.tolist()
('psd', 0.010047545726038321, [False, True, True, False])
>>> tv.read_profile(text="20,0.01\n10,0.02\n")
Traceback (most recent call last):
  ...
tolvamere.ProfileError: line 2: frequency 10 Hz does not increase on the previous row's 20 Hz
)";

// Python knows this function as profile; only the C++ side calls it make_profile.
inline constexpr char make_profile[] = R"(Make a profile from arrays of frequencies and levels.

A NaN level (or frequency) is worked out from the neighbours and `slopes`
(dB/octave, the slope of the segment ending at each breakpoint; NaN where
none is given), as an empty cell of a table is. The values are judged as a
table's rows are: ProfileError's `line` is the breakpoint's position,
counted from 1.

>>> import tolvamere as tv
>>> q = tv.profile([20, 80, 350, 2000], [0.01, 0.04, 0.04, 0.007], kind="psd")
>>> len(q), q.kind
(4, 'psd')
)";

// The example can be checked by hand: a flat 0.04 over 1980 Hz is 79.2 G^2, whose square root is
// 8.8994. Near n = -1 the textbook formula divides a vanishing difference by a vanishing n + 1,
// which is where its digits go.
inline constexpr char summarize[] =
    R"(G rms, rms velocity and displacement, and each segment's share.

Every segment's integral keeps its digits where the textbook formula
(a2 f2 - a1 f1) / (n + 1) loses them (n near -1, segments a few ulps wide).
The peak-to-peak displacement is 2 sigma times the rms.

>>> import tolvamere as tv
>>> s = tv.summarize(tv.profile([20, 2000], [0.04, 0.04]))
>>> s.grms, s.mean_square
(8.899438184514796, array([79.2]))
)";

// In the example 10 Hz lies below the band and gives nan; the level rises in proportion to
// frequency from 20 to 80 Hz, so 40 Hz gives 0.02; from 80 Hz on it is flat at 0.04.
inline constexpr char level_at[] =
    R"(The level at each frequency: a number or an array of any shape.

A number gives a float, an array an array of its shape; NaN outside the
band (and for NaN). At a vertical step, the higher of its two levels.

>>> import tolvamere as tv
>>> p = tv.profile([20, 80, 2000], [0.01, 0.04, 0.04])
>>> tv.level_at(p, [[10, 40], [80, 1000]])
array([[ nan, 0.02],
       [0.04, 0.04]])
)";

inline constexpr char step_at[] =
    R"(Both levels (before, after) of a vertical step at the frequency, or None where there is none.)";

// Decibels of a PSD are 10 log10 of the ratio, so 10 dB takes 0.01 to 0.1.
inline constexpr char scale_db[] = R"(The profile with every level raised by `db` decibels.

>>> import tolvamere as tv
>>> tv.scale_db(tv.profile([20, 2000], [0.01, 0.01]), 10).levels
array([0.1, 0.1])
)";

// A flat 0.01 over 1980 Hz has a mean square of 19.8 and the target's is 20.25, so each level
// grows by 20.25 / 19.8 = 1.0227. The example rounds because the square root need not return
// exactly 4.5.
inline constexpr char scale_to_grms[] = R"(The PSD scaled to a target G rms.

>>> import tolvamere as tv
>>> p = tv.scale_to_grms(tv.profile([20, 2000], [0.01, 0.01]), 4.5)
>>> round(tv.summarize(p).grms, 12)
4.5
)";

// The rising line is f / 100, which meets the flat level 1 at 100 Hz: input 0 is the higher one
// below that frequency and input 1 above it.
inline constexpr char envelope[] =
    R"(The maximum (side="max") or minimum (side="min") of profiles of one kind.

Over the union of their bands, with the exact crossings of their segments
as breakpoints; `governing` names the input of each segment.

>>> import tolvamere as tv
>>> flat = tv.profile([10, 1000], [1, 1], kind="srs")
>>> rising = tv.profile([10, 1000], [0.1, 10], kind="srs")
>>> e = tv.envelope([flat, rising])
>>> e.crossings, e.governing
(array([100.]), array([0, 1]))
)";

// An SRS is an amplitude, so 10 dB is a factor of 10^0.5 = 3.162. The measured line f / 100 passes
// 0.3162 at 31.6 Hz and 3.162 at 316 Hz, which gives the two stretches printed.
inline constexpr char check_band[] =
    R"(Where `measured` leaves the band reference +above / -below dB.

Checked where both bands overlap; a list of (from_hz, to_hz, "above" or
"below") with the exact crossing frequencies as ends.

>>> import tolvamere as tv
>>> reference = tv.profile([10, 1000], [1, 1], kind="srs")
>>> measured = tv.profile([10, 1000], [0.1, 10], kind="srs")
>>> [(round(f1), round(f2), side) for f1, f2, side in
...  tv.check_band(reference, measured, above=10, below=10)]
[(10, 32, 'below'), (316, 1000, 'above')]
)";

// One point an octave from 20 Hz gives 20, 40 and 80; the last point falls on the breakpoint at 80
// Hz and appears once.
inline constexpr char sample[] =
    R"(The profile's levels every `step` Hz or `per_octave` points an octave, and every breakpoint.

>>> import tolvamere as tv
>>> tv.sample(tv.profile([20, 80], [0.01, 0.04]), per_octave=1).frequencies
array([20., 40., 80.])
)";

inline constexpr char line_crossing[] =
    R"(Where two straight lines on log-log axes cross: (frequency, amplitude).

Line 1 runs through p1 and p2, line 2 through p3 and p4, each a (frequency,
amplitude) pair, as the calculator tolvamere asks for them. Lines whose
slopes differ by less than 0.0001 raise ProfileError.

>>> import tolvamere as tv
>>> tv.line_crossing((10, 1), (100, 100), (20, 25), (200, 25))
(50.0, 25.0)
)";

inline constexpr char four_digits[] =
    R"(A number to four significant digits, as the tool's tables write it.

>>> import tolvamere as tv
>>> tv.four_digits(0.0070418705)
'0.007042'
)";

// A double such as 0.1 is written "0.1" and not with seventeen digits, since the short form
// already reads back as the same value.
inline constexpr char shortest_text[] =
    R"(The shortest text that reads back as the same double, as the tool's CSV writes it.)";

inline constexpr char response_class[] =
    "What vrs gives: each response in the shape fn came in (floats for a number).";
inline constexpr char response_fn[] = "The natural frequencies (Hz).";
inline constexpr char response_grms[] = "The absolute acceleration rms of each system (G), exact.";
inline constexpr char response_displacement[] = "The relative displacement rms of each system (m).";
// For the example of vrs at 100 Hz: pi / 2 times 100 times 10 times 0.04 is 62.83, and its root is
// 7.927 G.
inline constexpr char miles_grms[] =
    "Miles' equation, sqrt(pi / 2 fn Q P(fn)) (G); NaN where fn lies outside the band.";
// At the same 100 Hz, 7.927 G times 9.80665 over (628.3)^2 is about 0.000197 m.
inline constexpr char miles_displacement[] =
    "Miles' relative displacement rms, miles_grms g / (2 pi fn)^2 (m); NaN outside the band.";
inline constexpr char peak_factor[] =
    "The peak factor over the duration at each fn, or None without a duration.";

inline constexpr char peak[] =
    "The expected peak acceleration over the duration (G): peak_factor times grms; None without "
    "a duration.";

// Q = 10 means a damping ratio of 0.05. The two columns differ because Miles' equation takes the
// PSD as flat and without end, while the exact value sees the band stop at 20 and 2000 Hz.
inline constexpr char vrs[] =
    R"(The response of base-driven single-degree-of-freedom systems to a PSD.

At each natural frequency fn (a number or an array of any shape) with
amplification Q = 1 / (2 zeta): the exact acceleration and relative
displacement rms, to 1e-10 of themselves, and Miles' equation beside them.
With duration= (s), the peak factor over it (peak="davenport" or
"most-probable").

>>> import tolvamere as tv
>>> r = tv.vrs(tv.profile([20, 2000], [0.04, 0.04]), [100, 500], q=10)
>>> r.grms.round(3), r.miles_grms.round(3)
(array([ 7.914, 17.786]), array([ 7.927, 17.725]))
)";

// k runs 0, 1, 2, 3 here, and 20 times 2^3 lands on to_hz, which is included.
inline constexpr char octave_frequencies[] = R"(from_hz 2^(k / per_octave) up to to_hz, for vrs.

>>> import tolvamere as tv
>>> tv.octave_frequencies(20, 160, per_octave=1)
array([ 20.,  40.,  80., 160.])
)";

inline constexpr char shaker_class[] =
    R"(What shaker gives: the test's demands (N, G, m/s, m), each rating's use and the one that governs.)";
inline constexpr char shaker_uses[] =
    "Each rating given: (name, demand, rating, demand / rating), force first.";
inline constexpr char lowest_start[] =
    "With a stroke rating: (frequency, G rms, displacement peak to peak, profile) of the lowest "
    "start within the stroke, or None when none fits.";

// The force is mass times acceleration: 50 kg times 9.80665 times 8.8994 G rms is 4364 N, 0.873 of
// the 5000 N rating, so the test fits.
inline constexpr char shaker[] = R"(Whether a shaker can run a PSD as a random test.

mass (kg) moves; force (N rms) is the rating needed, velocity (m/s peak),
stroke (m peak to peak) and acceleration (G peak) are checked when given,
each peak taken as sigma times its rms. scale_db is what makes the profile
fit exactly (negative when it does not fit); rolloff= (dB/octave, with
stroke=) starts within the stroke with a roll-off instead of a cut.

>>> import tolvamere as tv
>>> a = tv.shaker(tv.profile([20, 2000], [0.04, 0.04]), mass=50, force=5000)
>>> round(a.force_rms), a.governing, a.fits
(4364, 'force', True)
)";

inline constexpr char sine_class[] =
    "What sine gives: the crossovers and the band each limit governs.";
inline constexpr char sine_crossovers[] =
    "(lower limit, upper limit, frequency, whether the level changes there) for each two limits.";
inline constexpr char sine_bands[] = "(limit, from_hz, to_hz) in rising frequency.";

// The crossover is where (2 pi f)^2 times the zero-to-peak displacement equals the acceleration.
// Half of 0.0254 m is 0.0127 m and 10 G is 98.07 m/s^2, so f is sqrt(98.07 / 0.0127) / (2 pi) =
// 13.99 Hz.
inline constexpr char sine[] =
    R"(A sine specification's crossovers: acceleration (G peak), and perhaps velocity (m/s peak) and displacement (m, peak to peak or zero to peak).

>>> import tolvamere as tv
>>> s = tv.sine(acceleration=10, displacement_pp=0.0254)
>>> [(lower, upper, round(f, 2)) for lower, upper, f, _ in s.crossovers]
[('displacement', 'acceleration', 13.99)]
)";

inline constexpr char sweep_class[] =
    "What sweep gives: octaves, minutes and cycles, one way and up and down.";

// From 20 to 2000 Hz is a ratio of 100, and log2(100) = 6.6439 octaves; at one octave a minute the
// minutes are the same number.
inline constexpr char sweep[] = R"(A sine sweep's time and cycles from from_hz to to_hz at one rate.

>>> import tolvamere as tv
>>> t = tv.sweep(20, 2000, octaves_per_minute=1)
>>> round(t.octaves, 4), round(t.minutes, 4)
(6.6439, 6.6439)
)";

inline constexpr char compression_class[] = "What compress gives: the scaled PSD and its factors.";

// A quarter of the time with b = 8 gives 4^(2/8) = 1.414214 on the PSD, which is 10 log10 of that,
// 1.5051 dB.
inline constexpr char compress[] =
    R"(A PSD scaled for equal fatigue damage in to_time instead of from_time.

The PSD times (from_time / to_time)^(2 / exponent), b of the S-N curve
N S^b = constant applied to the rms stress.

>>> import tolvamere as tv
>>> c = tv.compress(tv.profile([20, 2000], [0.01, 0.01]), from_time=3600, to_time=900, exponent=8)
>>> round(c.psd_factor, 6), round(c.db, 4)
(1.414214, 1.5051)
)";

}  // namespace docs
