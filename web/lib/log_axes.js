// Log axes for the chart: the range (log10 ends) around the values to show, and
// the grid lines and labels for a range drawn over a given length.

const log2 = Math.log10(2);
const log5 = Math.log10(5);
// Logs of 1, 2 and 5 compare equal within this, so that an end on a label is
// not pushed to the next one by rounding.
const slack = 1e-9;

// Rounds a log value down (or up) to the nearest 1, 2 or 5 times a power of
// ten, so that each end of an axis carries a label.
function snap_down(v) {
  const k = Math.floor(v);
  const f = v - k;
  if (f + slack >= log5) return k + log5;
  if (f + slack >= log2) return k + log2;
  return k;
}

function snap_up(v) {
  const k = Math.floor(v);
  const f = v - k;
  if (f <= slack) return k;
  if (f <= log2 + slack) return k + log2;
  if (f <= log5 + slack) return k + log5;
  return k + 1;
}

// The range around the given log values: at least one decade wide, so that
// even a steep line whose points lie 1 % apart gets a readable grid, and with a
// margin that keeps the points off the frame.
export function axis_range(logs) {
  let low = Math.min(...logs);
  let high = Math.max(...logs);
  if (high - low < 1) {
    const centre = (low + high) / 2;
    low = centre - 0.5;
    high = centre + 0.5;
  }
  const pad = Math.max(0.1, 0.05 * (high - low));
  return { min: snap_down(low - pad), max: snap_up(high + pad) };
}

// Points in log coordinates, as the charts hold them: { x, y }, two
// Float64Arrays of one length. A million points are then two blocks of
// memory, not a million small arrays for the collector to move.
export function log_points(xs, ys) {
  const points = { x: new Float64Array(xs.length), y: new Float64Array(xs.length) };
  write_logs(points, xs, ys, 0, xs.length);
  return points;
}

// Writes the logs of xs[from..to) and ys[from..to) into `points` there.
export function write_logs(points, xs, ys, from, to) {
  for (let i = from; i < to; i++) {
    points.x[i] = Math.log10(xs[i]);
    points.y[i] = Math.log10(ys[i]);
  }
}

// Each points' extremes, [low x, high x, low y, high y], once worked out.
const extremes_of = new WeakMap();
function extremes(points) {
  let found = extremes_of.get(points);
  if (!found) {
    found = [Infinity, -Infinity, Infinity, -Infinity];
    const { x, y } = points;
    for (let i = 0; i < x.length; i++) {
      if (x[i] < found[0]) found[0] = x[i];
      if (x[i] > found[1]) found[1] = x[i];
      if (y[i] < found[2]) found[2] = y[i];
      if (y[i] > found[3]) found[3] = y[i];
    }
    extremes_of.set(points, found);
  }
  return found;
}

// The ranges around every point of `series` ([{ points }]): { x_range,
// y_range }.
export function series_ranges(series) {
  const all = series.map((s) => extremes(s.points));
  const low = (k) => Math.min(...all.map((e) => e[k]));
  const high = (k) => Math.max(...all.map((e) => e[k]));
  return { x_range: axis_range([low(0), high(1)]), y_range: axis_range([low(2), high(3)]) };
}

// m * 10^k written out exactly, without binary rounding noise: 2, -3 gives
// "0.002".
function plain_decimal(m, k) {
  const zeros = "0".repeat(Math.abs(k) - (k < 0 ? 1 : 0));
  return k >= 0 ? `${m}${zeros}` : `0.${zeros}${m}`;
}

// Whether m * 10^k has a label without an exponent.
const plain = (k) => k >= -3 && k <= 8;

// A label as an engineer writes it, for m * 10^k (m a whole number 1..9), the
// same on both axes so that a decade reads alike across and up: 0.001 ... 500,
// then 1k ... 500k and 1M ... 500M, beyond that (or when `exponent`) the
// exponent form 1e-4, 2e9.
export function tick_label(m, k, exponent = false) {
  if (exponent || !plain(k)) return `${m}e${k}`;
  if (k <= 2) return plain_decimal(m, k);
  if (k <= 5) return `${plain_decimal(m, k - 3)}k`;
  return `${plain_decimal(m, k - 6)}M`;
}

// Grid lines for an axis drawn over `length` units: [{ log, value, major,
// label }], value as text. Decade lines carry labels; the lines at 2..9 appear
// when a decade is wide enough, and 2 and 5 get labels when there is room. Over
// very many decades only every 2nd, 5th, 10th ... decade is drawn. An axis's
// labels are all in one notation: all in the exponent form when one of them
// needs it, never 0.001 beside 5e-4.
export function log_ticks(range, length, axis) {
  const per_decade = length / (range.max - range.min);
  const label_room = axis === "x" ? 34 : 18;
  const steps = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000];
  const step = steps.find((s) => s * per_decade >= label_room) ?? 1000;
  const with_minor = step === 1 && per_decade >= 40;
  const minor_labels = with_minor && per_decade * (log5 - log2) >= label_room * 1.25;
  const first = Math.floor(range.min);
  const last = Math.ceil(range.max);
  // Finite logs of doubles lie within about 330 decades of 1; anything else
  // would loop for ever.
  if (!(first >= -400 && last <= 400)) return [];
  const ticks = [];
  const labelled_at = [];
  for (let k = first; k <= last; k++) {
    for (let m = 1; m <= (with_minor ? 9 : 1); m++) {
      if (m === 1 && k % step !== 0) continue;
      const log = k + Math.log10(m);
      if (log < range.min - slack || log > range.max + slack) continue;
      const labelled = m === 1 || (minor_labels && (m === 2 || m === 5));
      if (labelled) labelled_at.push([ticks.length, m, k]);
      ticks.push({ log, value: `${m}e${k}`, major: m === 1, label: null });
    }
  }
  const exponent = labelled_at.some(([, , k]) => !plain(k));
  for (const [i, m, k] of labelled_at) ticks[i].label = tick_label(m, k, exponent);
  return ticks;
}
