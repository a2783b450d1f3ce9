// The `tolvamere` module for Python: the profile library and the crossing over
// NumPy arrays. One normaliser per kind of argument turns what Python hands
// in into doubles; the library does the arithmetic with the interpreter's
// lock released; errors are ProfileError with the tool's message and line.
#include <Python.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "answers.h"
#include "docstrings.h"
#include "tolvamere/line_crossing.h"
#include "tolvamere/planning.h"
#include "tolvamere/profile.h"
#include "tolvamere/response.h"

namespace py = pybind11;

namespace {

using tolvamere::profile;
using tolvamere::profile_kind;
using tolvamere::spectrum_point;

// A resolved profile as Python holds it: never changed after it is made.
struct python_profile {
  // breakpoint_column hands NumPy pointers into this profile's breakpoints, so the vector must not
  // be resized, reassigned or moved from once Python holds the object.
  profile resolved;
  // Per breakpoint: whether its level was given rather than worked out.
  std::vector<bool> typed;
  // Filled from a table reading, copied along by scaling and compression, and empty for a sample
  // or an envelope.
  std::vector<tolvamere::table_message> warnings;
};

// The answer of envelope, already reduced to what Python reads. The enveloped profile is a full
// python_profile, so it can be passed on to the other functions.
struct python_envelope {
  python_profile enveloped;
  std::vector<double> crossings;
  // Signed 64-bit so that the values can be copied straight into an int64 NumPy array.
  std::vector<std::int64_t> governing;
};

// ---- Errors -------------------------------------------------------------------

// tolvamere.ProfileError, made when the module is imported; the module keeps
// it for the life of the interpreter.
PyObject* profile_error_type = nullptr;

// Raises ProfileError: str() is the tool's diagnostic ("spec.csv:3: text",
// "line 3: text" for text without a file, or the text alone), `message` the
// text, `line` the line (None when there is none), `path` the file or None.
[[noreturn]] void raise_profile_error(const std::string& message, std::size_t line = 0,
                                      const py::object& path = py::none()) {
  // Starts as the bare text and gets its prefix below; the message attribute keeps the text
  // without a prefix.
  std::string shown = message;
  // A line of 0 stands for no line, which works because lines are counted from 1. The same test
  // later turns 0 into None for the line attribute.
  if (line != 0) {
    std::string where = path.is_none()
                            ? "line " + std::to_string(line)
                            : py::str(path).cast<std::string>() + ':' + std::to_string(line);
    shown = where + ": " + message;
  } else if (!path.is_none()) {
    shown = py::str(path).cast<std::string>() + ": " + message;
  }
  // Calling the type makes an instance, and the attributes go on that instance, so one error's
  // line never shows on another. Borrowing leaves the module's own reference to the type in place.
  py::object error = py::reinterpret_borrow<py::object>(profile_error_type)(shown);
  error.attr("message") = message;
  error.attr("line") = line == 0 ? py::object(py::none()) : py::object(py::int_(line));
  error.attr("path") = path;
  // The error must be pending in the interpreter before the throw, because error_already_set picks
  // up whatever is pending when it is constructed. The interpreter's lock must be held here, so
  // callers raise only after their unlocked block has closed.
  PyErr_SetObject(profile_error_type, error.ptr());
  throw py::error_already_set();
}

// ---- Arguments ------------------------------------------------------------------

using double_array = py::array_t<double, py::array::c_style | py::array::forcecast>;

// Any number, list or array of any real dtype as contiguous doubles.
double_array doubles_of(const py::handle& values) {
  // An array that already is contiguous float64 comes back as the same array and not as a copy, so
  // callers treat the data as read-only. Something that cannot be converted raises NumPy's own
  // error from this constructor.
  return double_array(py::reinterpret_borrow<py::object>(values));
}

// The match is exact and in lower case. A wrong word is a plain ValueError, not a ProfileError,
// since it is a mistake in the call and not in the profile.
profile_kind kind_of(const std::string& kind) {
  if (kind == "psd") {
    return profile_kind::psd;
  }
  if (kind == "srs") {
    return profile_kind::srs;
  }
  throw py::value_error("kind must be \"psd\" or \"srs\", not \"" + kind + "\"");
}

// An absent kind stays absent, which leaves the choice to the table's header.
std::optional<profile_kind> optional_kind_of(const std::optional<std::string>& kind) {
  if (!kind) {
    return std::nullopt;
  }
  return kind_of(*kind);
}

const char* kind_name(profile_kind kind) { return kind == profile_kind::psd ? "psd" : "srs"; }

// Checks a numeric argument and hands it back, so it can stand inside an expression. NaN and the
// infinities are caught by isfinite before any comparison. Zero passes only when zero_allowed is
// set: a band of 0 dB is meaningful, a sampling step of 0 is not.
double finite_number(double value, const char* name, bool zero_allowed) {
  if (!std::isfinite(value) || value < 0 || (value == 0 && !zero_allowed)) {
    throw py::value_error(std::string(name) + " must be " +
                          (zero_allowed ? "0 or more" : "positive") + " and finite, not " +
                          tolvamere::shortest_text(value));
  }
  return value;
}

// ---- Profiles ---------------------------------------------------------------

python_profile profile_of_reading(tolvamere::table_reading reading, const py::object& path) {
  // The one place where a failed reading becomes a Python error, used for files, text and arrays
  // alike. The caller must hold the interpreter's lock.
  if (!reading.ok) {
    raise_profile_error(reading.error.text, reading.error.line, path);
  }
  // Moves the profile and the warnings out of the reading; its rows are left in place because the
  // loop below still needs them.
  python_profile made{std::move(reading.resolved), {}, std::move(reading.warnings)};
  // One flag a row, in the order of the rows. profile_repr indexes typed by breakpoint, so the two
  // vectors must keep one length.
  made.typed.reserve(reading.rows.size());
  for (const tolvamere::table_row& row : reading.rows) {
    made.typed.push_back(row.level_typed);
  }
  return made;
}

// A profile the library worked out (a sample, an envelope): no level typed.
python_profile computed_profile(profile resolved) {
  // The size is taken before the profile is moved on the next line; in the other order the flags
  // could be counted on an emptied vector.
  std::vector<bool> typed(resolved.breakpoints.size(), false);
  return {std::move(resolved), std::move(typed), {}};
}

python_profile read_profile(const py::object& path, const std::optional<std::string>& text,
                            const std::optional<std::string>& kind) {
  // True in the two wrong cases: with neither argument both sides are true, with both arguments
  // both sides are false. Exactly one argument makes the sides differ.
  if (path.is_none() == !text) {
    throw py::type_error("read_profile takes a path or text=, not both");
  }
  tolvamere::table_options options{
      optional_kind_of(kind), "kind=\"" + kind.value_or("") + "\"", {}};
  tolvamere::table_reading reading;
  if (text) {
    // The text was already copied into a C++ string when the arguments were converted, so parsing
    // touches no Python object and other Python threads can run meanwhile.
    py::gil_scoped_release unlocked;
    reading = tolvamere::read_profile_table(*text, options);
  } else {
    // The os functions accept str, bytes and path objects. The decoded name is for messages and
    // the path attribute, the encoded bytes are what fopen takes.
    py::object name = py::module_::import("os").attr("fsdecode")(path);
    std::string bytes = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
    // Binary mode: the reader takes CR LF itself.
    tolvamere::stream_reading source{std::fopen(bytes.c_str(), "rb"), 0};
    if (source.stream == nullptr) {
      // Reads errno as fopen left it, so no other call may come between. OSError picks its
      // subclass from the number, so a missing file arrives as FileNotFoundError.
      PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, name.ptr());
      throw py::error_already_set();
    }
    {
      // The braces end the unlocked stretch before any Python error is raised, since raising needs
      // the lock back.
      py::gil_scoped_release unlocked;
      reading = tolvamere::read_profile_table(tolvamere::stream_text(source), options);
      // Closes the file before either kind of failure is looked at, so a failed read and a bad
      // table both leave no open stream.
      std::fclose(source.stream);
    }
    // A read that failed part way is reported first. The table read up to that point may be cut
    // short, and its own complaint, or even its success, would mislead.
    if (source.error != 0) {
      // The error number was kept in source, because closing the file and taking back the lock may
      // have changed errno; it is put back for the call that reads it.
      errno = source.error;
      PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, name.ptr());
      throw py::error_already_set();
    }
    return profile_of_reading(std::move(reading), name);
  }
  return profile_of_reading(std::move(reading), py::none());
}

// A value as a cell of a table: its exact text, or empty (worked out) for NaN.
std::string cell_text(double value) {
  // Going through the shortest exact text loses nothing: 0.04 becomes "0.04", which reads back as
  // the same double. NaN becomes an empty cell, the table's way of leaving a level to the slopes.
  return std::isnan(value) ? std::string() : tolvamere::shortest_text(value);
}

// Turns the arrays into the cells of a table and gives them to the table reader, so arrays and
// files share one set of rules and messages.
python_profile make_profile(const py::handle& frequencies, const py::handle& levels,
                            const std::string& kind, const py::handle& slopes) {
  double_array f = doubles_of(frequencies);
  double_array a = doubles_of(levels);
  std::optional<double_array> s;
  if (!slopes.is_none()) {
    s = doubles_of(slopes);
  }
  // Compares with the length of f, so it may run only after f is known to have one dimension; the
  // condition below tests that first and stops there if it fails.
  auto one_row_each = [&](const double_array& values) {
    return values.ndim() == 1 && values.shape(0) == f.shape(0);
  };
  if (f.ndim() != 1 || !one_row_each(a) || (s && !one_row_each(*s))) {
    throw py::value_error("frequencies, levels and slopes must be 1-d arrays of one length");
  }
  tolvamere::table_options options{kind_of(kind), "kind=\"" + kind + "\"", {}};
  auto count = static_cast<std::size_t>(f.shape(0));
  // The pointers are fetched while the lock is held. The arrays f, a and s of this function own
  // the memory and outlive the unlocked block.
  const double* f_data = f.data();
  const double* a_data = a.data();
  const double* s_data = s ? s->data() : nullptr;
  tolvamere::table_reading reading;
  {
    py::gil_scoped_release unlocked;
    // The reader judges the values as it judges a table's, one row each.
    std::vector<tolvamere::table_cells> rows(count);
    for (std::size_t i = 0; i < count; ++i) {
      rows[i].line = i + 1;
      rows[i].field[0] = cell_text(f_data[i]);
      rows[i].field[1] = cell_text(a_data[i]);
      rows[i].field[2] = s_data == nullptr ? std::string() : cell_text(s_data[i]);
    }
    reading = tolvamere::read_profile_cells(rows, options);
  }
  return profile_of_reading(std::move(reading), py::none());
}

// A read-only view of one column of the breakpoints, kept alive by `owner`.
py::array breakpoint_column(const py::object& owner, bool levels) {
  // The cast gives a reference to the profile inside the Python object, not a copy; a pointer into
  // a copy would dangle when this function returns.
  const auto& points = owner.cast<const python_profile&>().resolved.breakpoints;
  // Points at the wanted member of the first breakpoint, so there must be at least one breakpoint.
  const double* first = levels ? &points.front().amplitude : &points.front().frequency;
  // The stride is the size of a whole spectrum_point, which makes NumPy step from one breakpoint's
  // member to the next one's. Passing owner as the base makes this a view without a copy and holds
  // a reference to the Profile as long as the array lives.
  py::array_t<double> column({static_cast<py::ssize_t>(points.size())},
                             {static_cast<py::ssize_t>(sizeof(spectrum_point))}, first, owner);
  // The view reaches into the profile itself, so a write through it would change a profile that is
  // meant to stay as it was made.
  column.attr("setflags")(py::arg("write") = false);
  return column;
}

// Sets the flag on the array it is given and returns that array; nothing is copied.
py::array read_only(py::array values) {
  values.attr("setflags")(py::arg("write") = false);
  return values;
}

std::string profile_repr(const python_profile& shown) {
  const std::vector<spectrum_point>& points = shown.resolved.breakpoints;
  std::string text =
      std::string("Profile: ") + (shown.resolved.kind == profile_kind::psd ? "a PSD" : "an SRS") +
      ", " + std::to_string(points.size()) + " breakpoints, " + band_text(shown.resolved) + "\n";
  // The first and last five rows of a long profile, with "..." between.
  constexpr std::size_t kept = 5;
  // The second heading depends on the kind, since the two kinds have different units.
  text_table table{{"Frequency (Hz)", level_heading(shown.resolved.kind)}, {}, "rr"};
  bool worked_out = false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Only a profile of more than 20 rows is shortened. With 25 breakpoints rows 0 to 4 are
    // written, then the dots, then i jumps to 20 and that row is written in this same pass,
    // followed by 21 to 24.
    if (points.size() > 4 * kept && i == kept) {
      table.rows.push_back({"...", "..."});
      i = points.size() - kept;
    }
    bool typed = shown.typed[i];
    // Looks only at rows that are shown, so the footnote appears exactly when some printed row has
    // an asterisk.
    worked_out = worked_out || !typed;
    // A given level gets a blank where a worked-out one gets its asterisk, which keeps the digits
    // in line.
    table.rows.push_back({tolvamere::four_digits(points[i].frequency),
                          tolvamere::four_digits(points[i].amplitude) + (typed ? " " : "*")});
  }
  text += render(table);
  if (worked_out) {
    text += "* worked out\n";
  }
  // Drops the last newline, as Python's prompt writes one after a repr.
  text.pop_back();
  return text;
}

// A value as a result's repr shows it: floats to four digits as the tool
// shows them, a profile by its first line, tuples and lists item by item,
// anything else as Python writes it.
std::string shown_value(const py::handle& value) {
  // Integers and booleans are not Python floats, so they fall through to Python's own repr and
  // keep their digits. NumPy arrays do the same.
  if (py::isinstance<py::float_>(value)) {
    return tolvamere::four_digits(value.cast<double>());
  }
  if (py::isinstance<python_profile>(value)) {
    // The first line of a profile's repr gives kind, size and band, which is enough inside another
    // result; the whole table would break the one-line form.
    std::string table = profile_repr(value.cast<const python_profile&>());
    return "<" + table.substr(0, table.find('\n')) + ">";
  }
  bool tuple = py::isinstance<py::tuple>(value);
  if (tuple || py::isinstance<py::list>(value)) {
    std::string text = tuple ? "(" : "[";
    // Items go through this function again, so a profile or float inside a tuple inside a list is
    // shortened as well. A text of length 1 holds only the opening bracket, which marks the first
    // item.
    for (const py::handle& item : value) {
      text += (text.size() == 1 ? "" : ", ") + shown_value(item);
    }
    return text + (tuple ? ")" : "]");
  }
  return py::repr(value).cast<std::string>();
}

// "Name(attribute=value, ...)" from an object's own attributes.
std::string attributes_repr(const py::object& self, const char* name,
                            const std::vector<const char*>& attributes) {
  std::string text = std::string(name) + "(";
  for (const char* attribute : attributes) {
    // A text still ending in the opening parenthesis has no attribute yet, so no comma goes in
    // front. The values are read through the object's Python attributes, so the repr shows what a
    // user would get, and reading one may compute it.
    text += (text.back() == '(' ? "" : ", ") + std::string(attribute) + "=" +
            shown_value(self.attr(attribute));
  }
  return text + ")";
}

// Binds an attributes_repr of `attributes` as the class's __repr__.
template <typename Class>
void add_repr(Class& bound, const char* name, std::vector<const char*> attributes) {
  // The lambda copies the vector but only the pointers in it, and it lives as long as the class.
  // The names must therefore be string literals or other text that is never freed.
  bound.def("__repr__", [name, attributes](const py::object& self) {
    return attributes_repr(self, name, attributes);
  });
}

// ---- Levels -------------------------------------------------------------------

// The job runner of the long calls: job(0) .. job(count - 1) on up to
// eight threads (the interpreter's other threads keep some processors).
void run_on_threads(std::size_t count, const std::function<void(std::size_t)>& job) {
  // The smallest of the three decides: 3 jobs on 16 processors take 3 threads, 100 jobs take 8.
  // hardware_concurrency may return 0 when it does not know, which leads to the plain loop below,
  // as one job or none does.
  std::size_t threads = std::min<std::size_t>({count, std::thread::hardware_concurrency(), 8});
  if (threads < 2) {
    run_in_turn(count, job);
    return;
  }
  // The shared counter gives out the indices. Each fetch and increment is one atomic step, so each
  // job runs once, and a thread that finishes early takes the next index instead of waiting for a
  // fixed share.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // A job must not touch Python objects, because callers release the interpreter's lock first,
    // and must not let an exception out, which in a pool thread would end the process.
    for (std::size_t i = next++; i < count; i = next++) {
      job(i);
    }
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too: for eight threads seven are started.
  for (std::size_t t = 1; t < threads; ++t) {
    pool.emplace_back(work);
  }
  work();
  // The threads use next, work and job by reference, so they have to be finished before this
  // function returns. The joins also make their results visible to the caller.
  for (std::thread& thread : pool) {
    thread.join();
  }
}

py::object level_at(const python_profile& shown, const py::handle& frequencies) {
  double_array f = doubles_of(frequencies);
  auto count = static_cast<std::size_t>(f.size());
  // Copies the shape of the input, so the answer has the same dimensions. A plain number has no
  // dimensions and one element, which the code below handles without a special case.
  py::array_t<double> levels(std::vector<py::ssize_t>(f.shape(), f.shape() + f.ndim()));
  const double* in = f.data();
  double* out = levels.mutable_data();
  {
    py::gil_scoped_release unlocked;
    // Pieces big enough that a thread's start and the segments' logarithms
    // cost little beside them.
    constexpr std::size_t piece = 1 << 16;
    // Rounds up to whole pieces. 150000 frequencies make 3 pieces of 65536, 65536 and 18928, the
    // last cut short by the min; no frequencies make 0 pieces. Pieces write to separate parts of
    // out, so the threads need no lock among themselves.
    run_on_threads((count + piece - 1) / piece, [&](std::size_t i) {
      std::size_t from = i * piece;
      tolvamere::levels_at(shown.resolved, in + from, out + from, std::min(piece, count - from));
    });
  }
  // A Python number comes back as a float, while a NumPy array without dimensions stays an array.
  // Both look alike once converted, so the original argument has to be asked.
  if (f.ndim() == 0 && !py::isinstance<py::array>(frequencies)) {
    return py::float_(out[0]);
  }
  return levels;
}

py::object step_at(const python_profile& shown, double frequency) {
  std::optional<tolvamere::step_levels> step = tolvamere::step_at(shown.resolved, frequency);
  if (!step) {
    return py::none();
  }
  return py::make_tuple(step->before, step->after);
}

// ---- Summary ------------------------------------------------------------------

// A summary's totals, summed block by block on several threads as the tool
// sums them, and its segments, made when first asked for.
struct python_summary {
  // Computed at once by summarize, so reading a total never costs time.
  profile_totals totals;
  // Kept because the segments are computed later by a second call, which has to use the same
  // sigma.
  double sigma = 3;
  // The Profile summarized, which keeps its breakpoints alive.
  py::object summarized;
  // Empty until segments_of fills it. A user who only reads the totals never pays for one entry
  // per segment.
  std::optional<std::vector<tolvamere::segment_summary>> segments;
};

// Takes the Python object and not a python_profile reference, since the summary has to hold a
// reference to the Profile for its later work. The type check that pybind11 would do for a typed
// argument is therefore done by hand.
python_summary summarize(const py::object& summarized, double sigma) {
  if (!py::isinstance<python_profile>(summarized)) {
    throw py::type_error("summarize takes a Profile");
  }
  finite_number(sigma, "sigma", false);
  const auto& shown = summarized.cast<const python_profile&>();
  python_summary made{{}, sigma, summarized, std::nullopt};
  {
    py::gil_scoped_release unlocked;
    // Hands run_on_threads to the library as its job runner; this is one reason the lock is
    // released around the call.
    made.totals = totals_of(shown.resolved, sigma, run_on_threads);
  }
  return made;
}

// Computes the segments on the first call and returns the stored ones after that. The reference
// points into the summary, so it is good only while the summary lives.
const std::vector<tolvamere::segment_summary>& segments_of(python_summary& summary) {
  if (!summary.segments) {
    const auto& shown = summary.summarized.cast<const python_profile&>();
    tolvamere::profile_summary whole;
    {
      py::gil_scoped_release unlocked;
      // The result goes into a local while the lock is off, and the shared summary is changed only
      // after the lock is back, so another Python thread never sees a half-filled vector.
      whole = tolvamere::summarize(shown.resolved, summary.sigma);
    }
    summary.segments = std::move(whole.segments);
  }
  return *summary.segments;
}

// One function serves the six columns: field is a pointer to the member of segment_summary to copy
// out.
template <typename field_type>
py::array segment_column(python_summary& summary, field_type field) {
  const std::vector<tolvamere::segment_summary>& segments = segments_of(summary);
  py::array_t<double> column(static_cast<py::ssize_t>(segments.size()));
  double* out = column.mutable_data();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    out[i] = segments[i].*field;
  }
  // The column is a new copy on each read and does not depend on the summary's life, unlike the
  // views breakpoint_column gives.
  return read_only(std::move(column));
}

// ---- Scaling, envelopes, checks, samples --------------------------------------

python_profile scaled(const python_profile& shown, std::optional<profile> resolved,
                      const std::string& reason) {
  // An empty optional is how the library says that scaling failed; the caller supplies the words
  // for it, which are built whether or not they are needed.
  if (!resolved) {
    raise_profile_error(reason);
  }
  // Scaling changes levels but neither the number nor the order of breakpoints, so the flags and
  // warnings of the source still match row by row.
  return {std::move(*resolved), shown.typed, shown.warnings};
}

python_profile scale_db(const python_profile& shown, double db) {
  std::optional<profile> resolved;
  {
    py::gil_scoped_release unlocked;
    resolved = tolvamere::scale_by_db(shown.resolved, db);
  }
  return scaled(shown, std::move(resolved), scale_db_message(db));
}

python_profile scale_to_grms(const python_profile& shown, double grms) {
  // An SRS has no G rms, so it is refused here with its own message. After this check an empty
  // result can be blamed on the target value.
  if (shown.resolved.kind != profile_kind::psd) {
    raise_profile_error(srs_grms_message());
  }
  std::optional<profile> resolved;
  {
    py::gil_scoped_release unlocked;
    resolved = tolvamere::scale_to_grms(shown.resolved, grms);
  }
  return scaled(shown, std::move(resolved), scale_grms_message(grms));
}

python_envelope envelope(const std::vector<const python_profile*>& inputs,
                         const std::string& side) {
  if (side != "max" && side != "min") {
    throw py::value_error("side must be \"max\" or \"min\", not \"" + side + "\"");
  }
  if (inputs.empty()) {
    throw py::value_error("envelope needs one profile or more");
  }
  // The library wants the bare profiles in one vector, so they are copied here under the lock and
  // the unlocked call works on its own data.
  std::vector<profile> profiles;
  profiles.reserve(inputs.size());
  for (const python_profile* input : inputs) {
    profiles.push_back(input->resolved);
  }
  tolvamere::envelope_result result;
  {
    py::gil_scoped_release unlocked;
    result = tolvamere::envelope(profiles, side == "max" ? tolvamere::envelope_side::maximum
                                                         : tolvamere::envelope_side::minimum);
  }
  // raise_profile_error never returns, so the cases that call it need no break and cannot run on
  // into the next one.
  switch (result.status) {
    case tolvamere::envelope_status::enveloped:
      break;
    case tolvamere::envelope_status::gap:
      raise_profile_error(gap_message(result.gap_from, result.gap_to, "profile"));
    case tolvamere::envelope_status::step: {
      // For a step the result carries its frequency in gap_from. Comparing it with the last
      // frequency of that input tells whether the input's band ends at the step or begins there,
      // which the message words differently.
      bool ends = profiles[result.step_input].breakpoints.back().frequency == result.gap_from;
      raise_profile_error(step_message("profiles[" + std::to_string(result.step_input) + "]", ends,
                                       result.gap_from, result.step_db));
    }
    case tolvamere::envelope_status::mixed_kinds:
      raise_profile_error(mixed_kinds_message("profiles"));
    case tolvamere::envelope_status::no_profiles:
    case tolvamere::envelope_status::unresolved:
      raise_profile_error("the profiles cannot be enveloped");
  }
  python_envelope made;
  // The crossing flags run parallel to the envelope's breakpoints, so a flag's index is also the
  // index of its frequency.
  for (std::size_t i = 0; i < result.crossing.size(); ++i) {
    if (result.crossing[i]) {
      made.crossings.push_back(result.enveloped.breakpoints[i].frequency);
    }
  }
  made.governing.assign(result.governing.begin(), result.governing.end());
  // Must come after the loop above, which still reads the breakpoints that are moved away here. No
  // level of an envelope counts as given, even where it equals an input's.
  made.enveloped = computed_profile(std::move(result.enveloped));
  return made;
}

std::vector<py::tuple> check_band(const python_profile& reference, const python_profile& measured,
                                  double above, double below) {
  // Both widths are distances in dB and so never negative; the lower edge is given as below=10,
  // not as -10.
  finite_number(above, "above", true);
  finite_number(below, "below", true);
  // G^2/Hz and G cannot be compared, so different kinds are refused before any work is done.
  if (reference.resolved.kind != measured.resolved.kind) {
    raise_profile_error(mixed_kinds_message("profiles"));
  }
  tolvamere::band_check check;
  {
    py::gil_scoped_release unlocked;
    check = tolvamere::check_band(reference.resolved, measured.resolved, above, below);
  }
  // Bands that do not meet are an ordinary mistake and get a message naming both bands; any other
  // status short of success gets the general one below.
  if (check.status == tolvamere::band_status::no_overlap) {
    raise_profile_error(
        no_overlap_message("the reference (" + band_text(reference.resolved) + ")",
                           "the measured profile (" + band_text(measured.resolved) + ")"));
  }
  if (check.status != tolvamere::band_status::checked) {
    raise_profile_error("the band check cannot be made");
  }
  // Stays empty when the measured profile keeps within the band, so the returned list can be
  // tested as false in Python.
  std::vector<py::tuple> exits;
  for (const tolvamere::band_exit& exit : check.exits) {
    exits.push_back(py::make_tuple(exit.from, exit.to,
                                   exit.side == tolvamere::band_side::above ? "above" : "below"));
  }
  return exits;
}

python_profile sample(const python_profile& shown, std::optional<double> per_octave,
                      std::optional<double> step) {
  // Equal means both given or neither, and either way there is no single spacing to use.
  if (per_octave.has_value() == step.has_value()) {
    throw py::type_error("sample takes per_octave= or step=, one of them");
  }
  // The name is chosen along with the value, so an error speaks of the argument the user wrote.
  double spacing =
      finite_number(per_octave ? *per_octave : *step, per_octave ? "per_octave" : "step", false);
  std::optional<std::vector<spectrum_point>> samples;
  {
    py::gil_scoped_release unlocked;
    samples = per_octave ? tolvamere::sample_per_octave(shown.resolved, spacing)
                         : tolvamere::sample_by_step(shown.resolved, spacing);
  }
  // The library returns nothing when the spacing asks for more than sample_limit points, for
  // instance a tiny step over a wide band.
  if (!samples) {
    raise_profile_error("more than " + std::to_string(tolvamere::sample_limit) + " samples from " +
                        band_text(shown.resolved));
  }
  // The original breakpoints among the samples lose their given mark too: the new profile counts
  // as computed throughout.
  return computed_profile({shown.resolved.kind, std::move(*samples)});
}

// ---- The crossing -----------------------------------------------------------------

spectrum_point point_of(const std::pair<double, double>& point) {
  return {point.first, point.second};
}

py::tuple line_crossing(const std::pair<double, double>& p1, const std::pair<double, double>& p2,
                        const std::pair<double, double>& p3, const std::pair<double, double>& p4) {
  tolvamere::intersection_result result =
      tolvamere::intersect_log_lines({point_of(p1), point_of(p2)}, {point_of(p3), point_of(p4)});
  // Lines of nearly one slope have no usable crossing, so both slopes go into the message to show
  // how close they are.
  if (result.parallel) {
    raise_profile_error(
        "slopes must not be the same value: n1 = " + tolvamere::four_digits(result.n1) +
        ", n2 = " + tolvamere::four_digits(result.n2));
  }
  return py::make_tuple(result.fn, result.amplitude);
}

// ---- Responses --------------------------------------------------------------------

// The responses of single-degree-of-freedom systems at each fn: the columns
// of sdof_response, each in the shape fn came in (a float for a number).
struct python_response {
  // The columns are plain Python objects because each can be a float, an array or None, depending
  // on how vrs was called.
  py::object fn;
  double q = 0;
  py::object grms;
  py::object relative_displacement_rms;
  py::object miles_grms;
  py::object miles_relative_displacement_rms;
  py::object peak_factor;
  py::object peak;
};

// Computes each fn on its own, then checks for failures, then gathers the results into columns.
// Only the first stage runs without the lock and on several threads.
python_response vrs(const python_profile& shown, const py::handle& natural_frequencies, double q,
                    std::optional<double> duration, const std::string& peak) {
  if (peak != "davenport" && peak != "most-probable") {
    throw py::value_error("peak must be \"davenport\" or \"most-probable\", not \"" + peak + "\"");
  }
  tolvamere::peak_rule rule =
      peak == "davenport" ? tolvamere::peak_rule::davenport : tolvamere::peak_rule::most_probable;
  double_array fn = doubles_of(natural_frequencies);
  auto count = static_cast<std::size_t>(fn.size());
  const double* in = fn.data();
  // Sized in full beforehand so that each job writes only its own slot and nothing is reallocated
  // while the threads run.
  std::vector<tolvamere::sdof_response> responses(count);
  // Empty without a duration, so each use of peaks[i] has to stand behind a test of duration.
  std::vector<tolvamere::peak_estimate> peaks(duration ? count : 0);
  {
    py::gil_scoped_release unlocked;
    run_on_threads(count, [&](std::size_t i) {
      responses[i] = tolvamere::respond(shown.resolved, {in[i], q});
      if (duration) {
        peaks[i] = tolvamere::peak_factor(in[i], *duration, rule);
      }
    });
  }
  bool number = fn.ndim() == 0 && !py::isinstance<py::array>(natural_frequencies);
  // Failures are looked at only after the threads are done, in index order. The error is thus the
  // one of the first bad fn in the input, whichever thread finished first.
  for (std::size_t i = 0; i < count; ++i) {
    const tolvamere::sdof_response& response = responses[i];
    if (!response.ok) {
      // An SRS fails at every fn alike; anything else names its fn.
      std::string where = number || shown.resolved.kind != profile_kind::psd
                              ? ""
                              : "at " + tolvamere::four_digits(in[i]) + " Hz: ";
      raise_profile_error(where + response.message);
    }
    // Comes after the response's own check, so at one fn a failed response is reported before a
    // failed peak factor.
    if (duration && !peaks[i].ok) {
      raise_profile_error("over " + tolvamere::four_digits(*duration) + " s at " +
                          tolvamere::four_digits(in[i]) + " Hz, " + peaks[i].message);
    }
  }
  std::vector<py::ssize_t> shape(fn.shape(), fn.shape() + fn.ndim());
  // Builds one column from a function of the index: an array in the shape of fn, or for a plain
  // number its single element as a float.
  auto column = [&](auto value) -> py::object {
    py::array_t<double> values(shape);
    double* out = values.mutable_data();
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = value(i);
    }
    if (number) {
      return py::float_(out[0]);
    }
    return read_only(std::move(values));
  };
  python_response made;
  made.q = q;
  made.fn = column([&](std::size_t i) { return in[i]; });
  made.grms = column([&](std::size_t i) { return responses[i].grms; });
  made.relative_displacement_rms =
      column([&](std::size_t i) { return responses[i].relative_displacement_rms; });
  // Miles' equation is undefined, not small, outside the band.
  made.miles_grms =
      column([&](std::size_t i) { return responses[i].miles ? responses[i].miles_grms : NAN; });
  // Gets NaN under the same condition as miles_grms, so the two columns have their gaps at the
  // same frequencies.
  made.miles_relative_displacement_rms = column([&](std::size_t i) {
    return responses[i].miles ? responses[i].miles_relative_displacement_rms : NAN;
  });
  // A default py::object holds no object at all, not None, so None has to be stored for Python to
  // read when there is no duration.
  made.peak_factor = py::none();
  made.peak = py::none();
  if (duration) {
    made.peak_factor = column([&](std::size_t i) { return peaks[i].factor; });
    made.peak = column(
        [&](std::size_t i) { return tolvamere::sigma_value(responses[i].grms, peaks[i].factor); });
  }
  return made;
}

py::array octave_frequencies(double from, double to, double per_octave) {
  tolvamere::frequency_list list = tolvamere::octave_frequencies(from, to, per_octave);
  if (!list.ok) {
    raise_profile_error(list.message);
  }
  // The vector becomes a Python list and the list an array that owns its memory, so nothing refers
  // to the local list after the return.
  return read_only(py::array(py::cast(list.frequencies)));
}

// ---- Planning ---------------------------------------------------------------------

const char* rating_text(tolvamere::shaker_rating rating) {
  // The names match the keyword arguments of shaker. Stroke leaves the switch by break and uses
  // the final return, so each path returns a text.
  switch (rating) {
    case tolvamere::shaker_rating::force:
      return "force";
    case tolvamere::shaker_rating::acceleration:
      return "acceleration";
    case tolvamere::shaker_rating::velocity:
      return "velocity";
    case tolvamere::shaker_rating::stroke:
      break;
  }
  return "stroke";
}

// Built like rating_text: acceleration takes the final return. The result is used in crossovers as
// well as in bands.
const char* limit_text(tolvamere::sine_limit limit) {
  switch (limit) {
    case tolvamere::sine_limit::displacement:
      return "displacement";
    case tolvamere::sine_limit::velocity:
      return "velocity";
    case tolvamere::sine_limit::acceleration:
      break;
  }
  return "acceleration";
}

// Shared by shaker and compress, which is why it names both.
const char* srs_test_message = "an SRS is not a random test: shaker and compress take a PSD";

struct python_shaker {
  tolvamere::shaker_assessment assessment;
  // Set only when the assessment found a start. The lowest_start property relies on this and
  // follows assessment.start without a further check.
  std::optional<python_profile> started;
};

python_shaker shaker(const python_profile& shown, double mass, double force,
                     std::optional<double> velocity, std::optional<double> stroke,
                     std::optional<double> acceleration, double sigma,
                     std::optional<double> rolloff) {
  // The roll-off shapes the start that fits within the stroke, so without a stroke there is
  // nothing for it to do.
  if (rolloff && !stroke) {
    throw py::type_error("rolloff= needs stroke=");
  }
  // The members are filled by position, and velocity, stroke and acceleration have one type, so a
  // changed order would compile and give wrong answers. The order here differs from the one
  // rating_text lists.
  tolvamere::shaker_test test{mass, {force, velocity, stroke, acceleration}, sigma, rolloff};
  python_shaker made;
  {
    py::gil_scoped_release unlocked;
    made.assessment = tolvamere::assess_shaker(shown.resolved, test);
  }
  // As in envelope, the raising cases never return, so they need no break.
  switch (made.assessment.status) {
    case tolvamere::shaker_status::assessed:
      break;
    case tolvamere::shaker_status::not_psd:
      raise_profile_error(srs_test_message);
    case tolvamere::shaker_status::no_totals:
      raise_profile_error("its G rms, velocity or displacement leaves the range of numbers");
    case tolvamere::shaker_status::bad_input:
      raise_profile_error("the mass, ratings, sigma and roll-off must be positive and finite");
  }
  if (made.assessment.start && made.assessment.start->found) {
    // Copies the profile and does not move it, which leaves the assessment whole for the
    // lowest_start property to read.
    made.started = computed_profile(made.assessment.start->started);
  }
  return made;
}

tolvamere::sine_solution sine(double acceleration, std::optional<double> velocity,
                              std::optional<double> displacement_pp,
                              std::optional<double> displacement_peak) {
  // Both describe one limit in different measures, so giving both would leave it open which to
  // use. Giving neither is allowed.
  if (displacement_pp && displacement_peak) {
    throw py::type_error("sine takes displacement_pp= or displacement_peak=, not both");
  }
  tolvamere::sine_limits limits{acceleration, velocity, std::nullopt};
  if (displacement_pp) {
    // Passes the number on with its measure and converts nothing here: 0.0254 peak to peak and
    // 0.0127 zero to peak are the same motion.
    limits.displacement = {*displacement_pp, tolvamere::displacement_measure::peak_to_peak};
  } else if (displacement_peak) {
    limits.displacement = {*displacement_peak, tolvamere::displacement_measure::zero_to_peak};
  }
  tolvamere::sine_solution solution = tolvamere::solve_sine(limits);
  // Both failures become a ProfileError here, so a SineSolution that reaches Python always comes
  // from an accepted set of limits.
  if (solution.status == tolvamere::sine_status::bad_input) {
    raise_profile_error("every limit must be positive and finite");
  }
  if (solution.status == tolvamere::sine_status::out_of_range) {
    raise_profile_error("the limits cross outside the range of numbers");
  }
  return solution;
}

tolvamere::sweep_time sweep(double from, double to, std::optional<double> octaves_per_minute,
                            std::optional<double> decades_per_minute,
                            std::optional<double> hz_per_second,
                            std::optional<double> hz_per_minute) {
  // Pairs each keyword with its unit, so that one loop can both count the rates given and pick the
  // right one.
  std::vector<std::pair<std::optional<double>, tolvamere::sweep_rate_unit>> rates = {
      {octaves_per_minute, tolvamere::sweep_rate_unit::octaves_per_minute},
      {decades_per_minute, tolvamere::sweep_rate_unit::decades_per_minute},
      {hz_per_second, tolvamere::sweep_rate_unit::hz_per_second},
      {hz_per_minute, tolvamere::sweep_rate_unit::hz_per_minute}};
  std::optional<tolvamere::sweep> run;
  for (const auto& [rate, unit] : rates) {
    if (rate) {
      // A second rate empties run and stops the loop, which brings two rates to the same error as
      // none. With octaves_per_minute=1 and hz_per_second=5, the first entry sets run and the
      // third clears it.
      if (run) {
        run.reset();
        break;
      }
      // The rate is checked as it is met, so a bad rate is reported before a bad from_hz or to_hz.
      run = tolvamere::sweep{from, to, finite_number(*rate, "the rate", false), unit};
    }
  }
  if (!run) {
    throw py::type_error(
        "sweep takes one rate: octaves_per_minute=, decades_per_minute=, hz_per_second= or "
        "hz_per_minute=");
  }
  finite_number(from, "from_hz", false);
  finite_number(to, "to_hz", false);
  std::optional<tolvamere::sweep_time> time = tolvamere::time_sweep(*run);
  if (!time) {
    // The numbers are known to be positive and finite by now, so a failure with from below to can
    // only be put down to the time itself; otherwise the order of the ends is wrong.
    raise_profile_error(from < to ? "the sweep's time leaves the range of numbers"
                                  : "from_hz must be below to_hz");
  }
  return *time;
}

// Holds the scaled profile beside the factors that produced it, so Python can read either without
// repeating the work.
struct python_compression {
  python_profile compressed;
  tolvamere::time_compression factors;
};

python_compression compress(const python_profile& shown, double from_time, double to_time,
                            double exponent) {
  // Checked first, so an SRS is refused for what it is even when the times are bad as well.
  if (shown.resolved.kind != profile_kind::psd) {
    raise_profile_error(srs_test_message);
  }
  finite_number(from_time, "from_time", false);
  finite_number(to_time, "to_time", false);
  finite_number(exponent, "exponent", false);
  std::optional<tolvamere::time_compression> factors =
      tolvamere::compress_time(from_time, to_time, exponent);
  std::optional<profile> scaled;
  if (factors) {
    // The scaling goes through decibels, the same path as scale_db. For 3600 s to 900 s with
    // exponent 8 that is 1.5051 dB.
    scaled = tolvamere::scale_by_db(shown.resolved, factors->db);
  }
  // Catches two failures with one message: no factors, or factors that push a level out of range.
  // Past this point factors is known to be set, because scaled is filled only when it is.
  if (!scaled) {
    raise_profile_error("compressed from " + tolvamere::four_digits(from_time) + " s to " +
                        tolvamere::four_digits(to_time) +
                        " s, a level would leave the range of numbers");
  }
  return {{std::move(*scaled), shown.typed, shown.warnings}, *factors};
}

}  // namespace

// Runs when the module is first imported. The name given here has to match the name Python
// imports, as it forms the entry function's name. Classes are registered before the functions that
// return them, so that the signatures in the help show the Python names.
PYBIND11_MODULE(tolvamere, module) {
  module.doc() = docs::module_doc;

  // The part before the dot becomes the exception's module, which tracebacks print. Deriving from
  // ValueError lets code that catches ValueError catch bad profiles too.
  profile_error_type = PyErr_NewExceptionWithDoc("tolvamere.ProfileError", docs::profile_error,
                                                 PyExc_ValueError, nullptr);
  if (profile_error_type == nullptr) {
    throw py::error_already_set();
  }
  // Borrowing takes a second reference for the module's attribute and leaves the first to the
  // global pointer, so the type survives even if the attribute is deleted.
  module.add_object("ProfileError", py::reinterpret_borrow<py::object>(profile_error_type));

  // No constructor is bound, so Python gets a Profile only from the functions below, and each one
  // has been through the reader or the library.
  py::class_<python_profile>(module, "Profile", docs::profile_class)
      .def_property_readonly(
          "kind", [](const python_profile& shown) { return kind_name(shown.resolved.kind); },
          docs::kind)
      .def_property_readonly(
          "frequencies", [](const py::object& self) { return breakpoint_column(self, false); },
          docs::frequencies)
      .def_property_readonly(
          "levels", [](const py::object& self) { return breakpoint_column(self, true); },
          docs::levels)
      .def_property_readonly(
          "typed",
          [](const python_profile& shown) {
            // A vector of bool packs its flags into bits, so there is no array of bools to point a
            // view at; the flags are copied out one by one.
            py::array_t<bool> typed(static_cast<py::ssize_t>(shown.typed.size()));
            std::copy(shown.typed.begin(), shown.typed.end(), typed.mutable_data());
            return read_only(std::move(typed));
          },
          docs::typed)
      .def_property_readonly(
          "warnings",
          [](const python_profile& shown) {
            // A new list on each read, so changing it in Python does not touch the profile's
            // warnings.
            py::list warnings;
            for (const tolvamere::table_message& warning : shown.warnings) {
              warnings.append(py::make_tuple(warning.line, warning.text));
            }
            return warnings;
          },
          docs::warnings)
      .def("__len__", [](const python_profile& shown) { return shown.resolved.breakpoints.size(); })
      .def("__repr__", &profile_repr);

  // Kept in a variable because the segment columns and the repr are added to the class further
  // down.
  auto bound_summary =
      py::class_<python_summary>(module, "Summary", docs::summary_class)
          .def_property_readonly(
              "grms", [](const python_summary& s) { return s.totals.grms; }, docs::grms)
          .def_property_readonly(
              "velocity_rms", [](const python_summary& s) { return s.totals.velocity_rms; },
              docs::velocity_rms)
          .def_property_readonly(
              "displacement_rms", [](const python_summary& s) { return s.totals.displacement_rms; },
              docs::displacement_rms)
          .def_property_readonly(
              "displacement_peak_to_peak",
              [](const python_summary& s) { return s.totals.displacement_peak_to_peak; },
              docs::displacement_peak_to_peak);
  // Each segment's column, one read-only array a field.
  const struct {
    const char* name;
    // A pointer to member picks one double of a segment_summary, so one getter body serves each
    // row of the table.
    double tolvamere::segment_summary::*field;
    const char* doc;
  } segment_columns[] = {
      {"from_hz", &tolvamere::segment_summary::from, docs::from_hz},
      {"to_hz", &tolvamere::segment_summary::to, docs::to_hz},
      {"n", &tolvamere::segment_summary::slope, docs::n},
      {"db_per_octave", &tolvamere::segment_summary::db_per_octave, docs::db_per_octave},
      {"mean_square", &tolvamere::segment_summary::mean_square, docs::mean_square},
      {"share", &tolvamere::segment_summary::share, docs::share},
  };
  for (const auto& column : segment_columns) {
    // The lambda copies the member pointer, since the table is a local that is gone after the
    // import. It takes the summary without const because the first read fills in the segments.
    bound_summary.def_property_readonly(
        column.name, [field = column.field](python_summary& s) { return segment_column(s, field); },
        column.doc);
  }

  auto bound_envelope =
      py::class_<python_envelope>(module, "Envelope", docs::envelope_class)
          .def_property_readonly(
              "profile", [](const python_envelope& e) { return e.enveloped; },
              docs::envelope_profile)
          .def_property_readonly(
              "crossings",
              [](const python_envelope& e) { return read_only(py::array(py::cast(e.crossings))); },
              docs::crossings)
          .def_property_readonly(
              "governing",
              [](const python_envelope& e) {
                // Given a pointer but no base object, NumPy copies the data, so the array does not
                // depend on the envelope's life.
                return read_only(py::array_t<std::int64_t>(
                    static_cast<py::ssize_t>(e.governing.size()), e.governing.data()));
              },
              docs::governing);

  module.def("read_profile", &read_profile, py::arg("path") = py::none(), py::kw_only(),
             py::arg("text") = py::none(), py::arg("kind") = py::none(), docs::read_profile);
  module.def("profile", &make_profile, py::arg("frequencies"), py::arg("levels"), py::kw_only(),
             py::arg("kind") = "psd", py::arg("slopes") = py::none(), docs::make_profile);
  module.def("summarize", &summarize, py::arg("profile"), py::kw_only(), py::arg("sigma") = 3.0,
             docs::summarize);
  module.def("level_at", &level_at, py::arg("profile"), py::arg("frequencies"), docs::level_at);
  module.def("step_at", &step_at, py::arg("profile"), py::arg("frequency"), docs::step_at);
  module.def("scale_db", &scale_db, py::arg("profile"), py::arg("db"), docs::scale_db);
  module.def("scale_to_grms", &scale_to_grms, py::arg("profile"), py::arg("grms"),
             docs::scale_to_grms);
  module.def("envelope", &envelope, py::arg("profiles"), py::kw_only(), py::arg("side") = "max",
             docs::envelope);
  // above and below have no defaults, so a caller must name both widths.
  module.def("check_band", &check_band, py::arg("reference"), py::arg("measured"), py::kw_only(),
             py::arg("above"), py::arg("below"), docs::check_band);
  module.def("sample", &sample, py::arg("profile"), py::kw_only(),
             py::arg("per_octave") = py::none(), py::arg("step") = py::none(), docs::sample);
  module.def("line_crossing", &line_crossing, py::arg("p1"), py::arg("p2"), py::arg("p3"),
             py::arg("p4"), docs::line_crossing);
  module.def(
      "four_digits", [](double value) { return tolvamere::four_digits(value); }, py::arg("value"),
      docs::four_digits);
  module.def(
      "shortest_text", [](double value) { return tolvamere::shortest_text(value); },
      py::arg("value"), docs::shortest_text);
  // The columns were built once in vrs, and each read returns the same object, unlike the
  // summary's columns, which are copied anew. They are read-only for that reason.
  auto bound_response =
      py::class_<python_response>(module, "Response", docs::response_class)
          .def_readonly("fn", &python_response::fn, docs::response_fn)
          .def_readonly("q", &python_response::q)
          .def_readonly("grms", &python_response::grms, docs::response_grms)
          .def_readonly("relative_displacement_rms", &python_response::relative_displacement_rms,
                        docs::response_displacement)
          .def_readonly("miles_grms", &python_response::miles_grms, docs::miles_grms)
          .def_readonly("miles_relative_displacement_rms",
                        &python_response::miles_relative_displacement_rms, docs::miles_displacement)
          .def_readonly("peak_factor", &python_response::peak_factor, docs::peak_factor)
          .def_readonly("peak", &python_response::peak, docs::peak);
  module.def("vrs", &vrs, py::arg("profile"), py::arg("fn"), py::kw_only(), py::arg("q"),
             py::arg("duration") = py::none(), py::arg("peak") = "davenport", docs::vrs);
  module.def("octave_frequencies", &octave_frequencies, py::arg("from_hz"), py::arg("to_hz"),
             py::kw_only(), py::arg("per_octave"), docs::octave_frequencies);

  auto bound_shaker =
      py::class_<python_shaker>(module, "ShakerAssessment", docs::shaker_class)
          .def_property_readonly("force_rms",
                                 [](const python_shaker& s) { return s.assessment.force_rms; })
          .def_property_readonly(
              "acceleration_peak",
              [](const python_shaker& s) { return s.assessment.acceleration_peak; })
          .def_property_readonly("velocity_peak",
                                 [](const python_shaker& s) { return s.assessment.velocity_peak; })
          .def_property_readonly(
              "displacement_peak_to_peak",
              [](const python_shaker& s) { return s.assessment.displacement_peak_to_peak; })
          .def_property_readonly(
              "uses",
              [](const python_shaker& s) {
                py::list uses;
                for (const tolvamere::rating_use& use : s.assessment.uses) {
                  uses.append(
                      py::make_tuple(rating_text(use.rating), use.demand, use.rated, use.use));
                }
                return uses;
              },
              docs::shaker_uses)
          .def_property_readonly(
              "governing",
              [](const python_shaker& s) { return rating_text(s.assessment.governing); })
          .def_property_readonly("fits", [](const python_shaker& s) { return s.assessment.fits; })
          .def_property_readonly("scale_db",
                                 [](const python_shaker& s) { return s.assessment.scale_db; })
          .def_property_readonly(
              "lowest_start",
              [](const python_shaker& s) -> py::object {
                if (!s.started) {
                  return py::none();
                }
                // Follows the optional without a test because started is set only when start
                // exists.
                const tolvamere::lowest_start& start = *s.assessment.start;
                return py::make_tuple(start.frequency, start.grms, start.displacement_peak_to_peak,
                                      *s.started);
              },
              docs::lowest_start);
  module.def("shaker", &shaker, py::arg("profile"), py::kw_only(), py::arg("mass"),
             py::arg("force"), py::arg("velocity") = py::none(), py::arg("stroke") = py::none(),
             py::arg("acceleration") = py::none(), py::arg("sigma") = 3.0,
             py::arg("rolloff") = py::none(), docs::shaker);

  // Binds the library's own type directly, as SweepTime does below. Its lists are turned into
  // Python tuples only when read.
  auto bound_sine =
      py::class_<tolvamere::sine_solution>(module, "SineSolution", docs::sine_class)
          .def_property_readonly(
              "crossovers",
              [](const tolvamere::sine_solution& s) {
                py::list crossovers;
                for (const tolvamere::sine_crossover& c : s.crossovers) {
                  // The order is fixed by the docstring's example, which unpacks lower, upper,
                  // frequency and flag by position.
                  crossovers.append(py::make_tuple(limit_text(c.lower), limit_text(c.upper),
                                                   c.frequency, c.on_level));
                }
                return crossovers;
              },
              docs::sine_crossovers)
          .def_property_readonly(
              "bands",
              [](const tolvamere::sine_solution& s) {
                py::list bands;
                for (const tolvamere::sine_band& band : s.bands) {
                  bands.append(py::make_tuple(limit_text(band.limit), band.from, band.to));
                }
                return bands;
              },
              docs::sine_bands)
          .def_readonly("velocity_never_governs",
                        &tolvamere::sine_solution::velocity_never_governs);
  module.def("sine", &sine, py::kw_only(), py::arg("acceleration"),
             py::arg("velocity") = py::none(), py::arg("displacement_pp") = py::none(),
             py::arg("displacement_peak") = py::none(), docs::sine);

  auto bound_sweep =
      py::class_<tolvamere::sweep_time>(module, "SweepTime", docs::sweep_class)
          .def_readonly("octaves", &tolvamere::sweep_time::octaves)
          .def_readonly("minutes", &tolvamere::sweep_time::minutes)
          .def_readonly("cycles", &tolvamere::sweep_time::cycles)
          .def_readonly("up_and_down_minutes", &tolvamere::sweep_time::up_and_down_minutes)
          .def_readonly("up_and_down_cycles", &tolvamere::sweep_time::up_and_down_cycles);
  // The four rates default to None so that sweep can see which were given; leaving them all out is
  // an error there, not here.
  module.def("sweep", &sweep, py::arg("from_hz"), py::arg("to_hz"), py::kw_only(),
             py::arg("octaves_per_minute") = py::none(), py::arg("decades_per_minute") = py::none(),
             py::arg("hz_per_second") = py::none(), py::arg("hz_per_minute") = py::none(),
             docs::sweep);

  // The profile property returns by value, so each read gives Python its own copy of the
  // compressed profile.
  auto bound_compression =
      py::class_<python_compression>(module, "Compression", docs::compression_class)
          .def_property_readonly("profile",
                                 [](const python_compression& c) { return c.compressed; })
          .def_property_readonly("psd_factor",
                                 [](const python_compression& c) { return c.factors.psd_factor; })
          .def_property_readonly("grms_factor",
                                 [](const python_compression& c) { return c.factors.grms_factor; })
          .def_property_readonly("db", [](const python_compression& c) { return c.factors.db; });
  module.def("compress", &compress, py::arg("profile"), py::kw_only(), py::arg("from_time"),
             py::arg("to_time"), py::arg("exponent"), docs::compress);

  // Results print as what they hold.
  add_repr(bound_summary, "Summary",
           {"grms", "velocity_rms", "displacement_rms", "displacement_peak_to_peak"});
  // The names are looked up as attributes when a repr is asked for, so each has to match a
  // property bound above; a wrong one raises only then, not at import.
  add_repr(bound_envelope, "Envelope", {"profile", "crossings", "governing"});
  add_repr(bound_response, "Response",
           {"fn", "q", "grms", "miles_grms", "relative_displacement_rms",
            "miles_relative_displacement_rms", "peak_factor", "peak"});
  // uses and lowest_start hold tuples, which shown_value writes item by item, with the starting
  // profile cut to its first line.
  add_repr(bound_shaker, "ShakerAssessment",
           {"force_rms", "acceleration_peak", "velocity_peak", "displacement_peak_to_peak",
            "governing", "fits", "scale_db", "uses", "lowest_start"});
  add_repr(bound_sine, "SineSolution", {"crossovers", "bands", "velocity_never_governs"});
  add_repr(bound_sweep, "SweepTime",
           {"octaves", "minutes", "cycles", "up_and_down_minutes", "up_and_down_cycles"});
  add_repr(bound_compression, "Compression", {"profile", "psd_factor", "grms_factor", "db"});
}
