// The chart beside the terminal: the two typed lines and their crossing on log-log axes, drawn as
// plain inline SVG. A classic script (the page inlines it) that defines the global
// tolvamere_chart; Node loads the same file for its tests.
//
// tolvamere_chart.render(state) -> { svg, note } is pure (render(state, { narrow: true }) draws for
// a narrow container). state is
//   { kind: 'srs' | 'psd', points: [{ frequency, amplitude }, ...] (0..4, in typed order),
//     stopped: a read converted nothing,
//     result: null | { n1, n2, parallel, fn, amplitude, text: { n1, n2, fn, amplitude } } }
// where result.text holds the numbers as the terminal printed them. svg is null when there is
// nothing to draw yet (note null) or when the input cannot sit on log axes (note says why).
// tolvamere_chart.mount(element) -> { update(state), save_text() } draws into the element and
// offers a "Save as SVG" button.
//
// Hooks for tests, all in viewBox units (the chart scales with its width, so a test reading the
// drawn page converts with the SVG's screen matrix or compares against these same attributes):
//   <svg class="tolvamere-chart-svg"> data-plot-left, data-plot-top, data-plot-width,
//     data-plot-height: the plot area; data-log-x-min, data-log-x-max, data-log-y-min,
//     data-log-y-max: log10 of the axis ends. x = left + width * (log10 f - x_min) / (x_max - x_min),
//     y = top + height * (y_max - log10 a) / (y_max - y_min).
//   line.grid (with .major or .minor, .x or .y) and text.tick: data-value (the number) and
//     data-log (its log10).
//   line.line1, line.line2: each line, clipped to the plot area.
//   .point (circle for line 1, rect for line 2): cx/cy or the rect's centre, data-line,
//     data-frequency, data-amplitude, and a <title> tooltip.
//   circle.crossing: cx/cy at the printed crossing, data-frequency, data-amplitude, <title>
//     "Crossing: 50 Hz, 25 G" built from the printed texts.
//   text.note: a note inside the chart (also .parallel, .outside, .meaningless).
//   Outside the SVG, mount() adds p.tolvamere-chart-refusal for a refusal note and
//   button.tolvamere-chart-save.

var tolvamere_chart = (function () {
  'use strict';

  // The drawing's own coordinate system; the SVG is scaled to the width of its container. A narrow
  // container gets a narrower drawing, so that the text does not shrink below legibility.
  var wide_width = 440;
  var narrow_width = 340;
  var plot_left = 64;
  var plot_right_margin = 18;
  var plot_height = 236;
  var bottom_margin = 44;
  var legend_height = 26;
  var note_height = 16;
  // Estimates of the width of one character of 12-unit text, on the safe side: plain for wrapping
  // notes, bold for keeping the crossing's label clear of the lines.
  var char_width = 6.4;
  var bold_char_width = 7;
  var note_left = 10;

  // A crossing further than this from the typed points (in decades, on either axis) is named in a
  // note instead of stretching the axes until the points shrink to a dot.
  var crossing_reach = 4;

  var font = 'system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif';
  var colours = {
    background: '#ffffff',
    frame: '#8a8a8a',
    major: '#d4d4d4',
    minor: '#ededed',
    tick: '#555555',
    title: '#333333',
    note: '#444444',
    // Blue and orange stay apart for the common colour blindnesses; line 2 is also dashed and
    // its points square, so the lines stay apart in greyscale too.
    line1: '#1f5f9e',
    line2: '#c0620e',
    crossing: '#111111',
  };
  var line2_dash = '7 4';

  var log2 = Math.log10(2);
  var log5 = Math.log10(5);

  // ---- numbers as text

  // The C conversion "%.4g": 4 significant digits, exponent form below 1e-4 and from 1e4 on, at
  // least two exponent digits, trailing zeros dropped. Used for values the terminal did not print.
  function format_g(x) {
    if (typeof x !== 'number' || Number.isNaN(x)) return 'nan';
    if (x === Infinity) return 'inf';
    if (x === -Infinity) return '-inf';
    if (x === 0) return Object.is(x, -0) ? '-0' : '0';
    var sign = x < 0 ? '-' : '';
    var exponential = Math.abs(x).toExponential(3);
    var exponent = parseInt(exponential.slice(exponential.indexOf('e') + 1), 10);
    if (exponent < -4 || exponent >= 4) {
      var mantissa = strip_zeros(exponential.slice(0, exponential.indexOf('e')));
      var digits = String(Math.abs(exponent));
      if (digits.length < 2) digits = '0' + digits;
      return sign + mantissa + 'e' + (exponent < 0 ? '-' : '+') + digits;
    }
    return sign + strip_zeros(Math.abs(x).toFixed(3 - exponent));
  }

  function strip_zeros(text) {
    if (text.indexOf('.') < 0) return text;
    return text.replace(/0+$/, '').replace(/\.$/, '');
  }

  // m * 10^k written out exactly, without binary rounding noise: 2, -3 gives "0.002".
  function plain_decimal(m, k) {
    if (k >= 0) return String(m) + '0'.repeat(k);
    return '0.' + '0'.repeat(-k - 1) + String(m);
  }

  // A tick label as an engineer writes it, for the value m * 10^k (m a whole number 1..9).
  // Frequencies: 0.5, 20, 1k, 50k, 2M; amplitudes: 0.001 ... 1000. Beyond that the exponent form
  // 1e-5, 2e9.
  function format_tick(m, k, axis) {
    if (axis === 'x') {
      if (k >= -3 && k <= 2) return plain_decimal(m, k);
      if (k >= 3 && k <= 5) return plain_decimal(m, k - 3) + 'k';
      if (k >= 6 && k <= 8) return plain_decimal(m, k - 6) + 'M';
    } else if (k >= -3 && k <= 3) {
      return plain_decimal(m, k);
    }
    return String(m) + 'e' + String(k);
  }

  // A coordinate in the SVG: two decimals are far finer than a pixel.
  function coordinate(v) {
    return String(Math.round(v * 100) / 100);
  }

  function escape_xml(text) {
    return String(text)
      .replace(/&/g, '&amp;')
      .replace(/</g, '&lt;')
      .replace(/>/g, '&gt;')
      .replace(/"/g, '&quot;');
  }

  function attributes(map) {
    var out = '';
    Object.keys(map).forEach(function (name) {
      if (map[name] === undefined || map[name] === null) return;
      out += ' ' + name + '="' + escape_xml(map[name]) + '"';
    });
    return out;
  }

  function element(name, map, content) {
    if (content === undefined) return '<' + name + attributes(map) + '/>';
    return '<' + name + attributes(map) + '>' + content + '</' + name + '>';
  }

  function title(text) {
    return element('title', {}, escape_xml(text));
  }

  // ---- reading the state

  function unit_of(kind) {
    return kind === 'srs' ? 'G' : 'G\u00b2/Hz';
  }

  var point_names = ['line 1, first point', 'line 1, second point', 'line 2, first point',
    'line 2, second point'];

  // Why a typed value cannot sit on log axes, or null when it can.
  function refusal_for(value, name, quantity) {
    if (typeof value !== 'number' || Number.isNaN(value)) {
      return 'No chart: the ' + quantity + ' of ' + name + ' is not a number.';
    }
    if (!Number.isFinite(value)) {
      return 'No chart: the ' + quantity + ' of ' + name + ' is infinite.';
    }
    if (value <= 0) {
      return 'No chart: the ' + quantity + ' of ' + name + ' is ' + format_g(value) +
        ', and log axes need values above 0.';
    }
    return null;
  }

  // The printed text of a result field, or the value written as the terminal would.
  function printed(result, field) {
    var text = result.text && result.text[field];
    if (typeof text === 'string' && text.trim() !== '') return text.trim();
    return format_g(result[field]);
  }

  // ---- axes

  // Rounds a log value down (or up) to the nearest 1, 2 or 5 times a power of ten, so the axis
  // ends on a value with a label.
  function snap_down(v) {
    var k = Math.floor(v);
    var f = v - k;
    var slack = 1e-9;
    if (f + slack >= log5) return k + log5;
    if (f + slack >= log2) return k + log2;
    return k;
  }

  function snap_up(v) {
    var k = Math.floor(v);
    var f = v - k;
    var slack = 1e-9;
    if (f <= slack) return k;
    if (f <= log2 + slack) return k + log2;
    if (f <= log5 + slack) return k + log5;
    return k + 1;
  }

  // The axis range (log10 ends) around the given log values: at least one decade wide, so even the
  // steep line whose two points lie 1% apart in frequency gets a readable decade grid, with a
  // margin that keeps the points off the frame.
  function axis_range(logs) {
    var lo = Math.min.apply(null, logs);
    var hi = Math.max.apply(null, logs);
    if (hi - lo < 1) {
      var centre = (lo + hi) / 2;
      lo = centre - 0.5;
      hi = centre + 0.5;
    }
    var pad = Math.max(0.1, 0.05 * (hi - lo));
    return { min: snap_down(lo - pad), max: snap_up(hi + pad) };
  }

  // Grid lines and labels for one axis. Decade lines carry labels; the minor lines 2..9 appear when
  // a decade is wide enough, and 2 and 5 get labels when there is room. Over very many decades
  // only every 2nd, 5th, 10th ... decade is drawn.
  function axis_ticks(range, length, axis) {
    var per_decade = length / (range.max - range.min);
    var label_room = axis === 'x' ? 34 : 18;
    var steps = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000];
    var step = steps[steps.length - 1];
    for (var s = 0; s < steps.length; s++) {
      if (steps[s] * per_decade >= label_room) {
        step = steps[s];
        break;
      }
    }
    var with_minor = step === 1 && per_decade >= 40;
    var minor_labels = step === 1 && per_decade * (log5 - log2) >= label_room * 1.25;
    var slack = 1e-9;
    var ticks = [];
    var first = Math.floor(range.min);
    var last = Math.ceil(range.max);
    // Finite logs of doubles lie within about 330 decades of 1; anything else would loop for ever.
    if (!(first >= -400 && last <= 400)) return [];
    for (var k = first; k <= last; k++) {
      for (var m = 1; m <= 9; m++) {
        if (m > 1 && !with_minor) break;
        if (m === 1 && k % step !== 0) continue;
        var log_value = k + Math.log10(m);
        if (log_value < range.min - slack || log_value > range.max + slack) continue;
        var labelled = m === 1 || (minor_labels && (m === 2 || m === 5));
        var value = Number(String(m) + 'e' + String(k));
        ticks.push({
          log: log_value,
          value: Number.isFinite(value) && value !== 0 ? String(value) : m + 'e' + k,
          major: m === 1,
          label: labelled ? format_tick(m, k, axis) : null,
        });
      }
    }
    return ticks;
  }

  // ---- lines

  // The part of the endless line through a and b (log coordinates) that lies in the plot box, or
  // null. Both points lie in the box, so for a line with a direction the part always exists.
  function clip_line(a, b, box) {
    var dx = b.x - a.x;
    var dy = b.y - a.y;
    if (dx === 0 && dy === 0) return null;
    var t0 = -Infinity;
    var t1 = Infinity;
    var sides = [
      [dx, a.x, box.x_min, box.x_max],
      [dy, a.y, box.y_min, box.y_max],
    ];
    for (var i = 0; i < sides.length; i++) {
      var d = sides[i][0];
      var p = sides[i][1];
      if (d === 0) continue;
      var ta = (sides[i][2] - p) / d;
      var tb = (sides[i][3] - p) / d;
      t0 = Math.max(t0, Math.min(ta, tb));
      t1 = Math.min(t1, Math.max(ta, tb));
    }
    if (!(t0 <= t1) || !Number.isFinite(t0) || !Number.isFinite(t1)) return null;
    var clamp = function (v, lo, hi) {
      return Math.min(hi, Math.max(lo, v));
    };
    return {
      from: { x: clamp(a.x + t0 * dx, box.x_min, box.x_max),
        y: clamp(a.y + t0 * dy, box.y_min, box.y_max) },
      to: { x: clamp(a.x + t1 * dx, box.x_min, box.x_max),
        y: clamp(a.y + t1 * dy, box.y_min, box.y_max) },
    };
  }

  // ---- the chart

  // Splits a note into rows that fit the given width.
  function wrap(text, room) {
    var most = Math.max(20, Math.floor(room / char_width));
    var rows = [];
    var row = '';
    text.split(' ').forEach(function (word) {
      if (row && (row + ' ' + word).length > most) {
        rows.push(row);
        row = word;
      } else {
        row = row ? row + ' ' + word : word;
      }
    });
    if (row) rows.push(row);
    return rows;
  }

  // Where the crossing's label goes: beside the ring, on the first side (upper right, upper left,
  // lower right, lower left) whose box stays in the plot and clear of the drawn lines and points.
  function place_label(cx, cy, text, area, obstacles) {
    var box_width = text.length * bold_char_width;
    var sides = [
      { dx: 10, dy: -10, anchor: 'start' },
      { dx: -10, dy: -10, anchor: 'end' },
      { dx: 10, dy: 20, anchor: 'start' },
      { dx: -10, dy: 20, anchor: 'end' },
    ];
    var best = null;
    sides.forEach(function (side, order) {
      var x = cx + side.dx;
      var y = cy + side.dy;
      var left = side.anchor === 'start' ? x : x - box_width;
      var box = { left: left - 2, right: left + box_width + 2, top: y - 13, bottom: y + 4 };
      var cost = order;
      if (box.left < area.left || box.right > area.right || box.top < area.top ||
          box.bottom > area.bottom) {
        cost += 100;
      }
      obstacles.forEach(function (p) {
        if (p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom) cost += 10;
      });
      if (!best || cost < best.cost) best = { x: x, y: y, anchor: side.anchor, cost: cost };
    });
    return best;
  }

  // render(state) draws the chart for the given state; render(state, { narrow: true }) draws it
  // for a narrow container.
  function render(state, options) {
    state = state || {};
    var width = options && options.narrow ? narrow_width : wide_width;
    var plot_width = width - plot_left - plot_right_margin;
    var kind = state.kind === 'srs' ? 'srs' : 'psd';
    var unit = unit_of(kind);
    if (state.stopped) {
      return { svg: null,
        note: 'No chart: reading stopped early, at text that is not a number or at the end of input.' };
    }
    var typed = Array.isArray(state.points) ? state.points.slice(0, 4) : [];
    for (var i = 0; i < typed.length; i++) {
      var point = typed[i] || {};
      var refusal = refusal_for(point.frequency, point_names[i], 'frequency') ||
        refusal_for(point.amplitude, point_names[i], 'amplitude');
      if (refusal) return { svg: null, note: refusal };
    }
    if (typed.length < 2) return { svg: null, note: null };

    // From here every typed value is finite and above zero.
    var points = typed.map(function (p, index) {
      return { x: Math.log10(p.frequency), y: Math.log10(p.amplitude), frequency: p.frequency,
        amplitude: p.amplitude, line: index < 2 ? 1 : 2, index: index };
    });
    var lines = [[points[0], points[1]]];
    if (points.length === 4) lines.push([points[2], points[3]]);
    var result = points.length === 4 && state.result ? state.result : null;

    var notes = [];
    var crossing = null;
    lines.forEach(function (line, index) {
      if (line[0].x === line[1].x && line[0].y === line[1].y) {
        notes.push({ kind: 'degenerate', text: 'Line ' + (index + 1) +
          ' has no slope: its two points are the same.' });
      }
    });
    if (result && result.parallel) {
      notes.push({ kind: 'parallel', text: 'Parallel lines, no crossing: n1 = ' +
        printed(result, 'n1') + ', n2 = ' + printed(result, 'n2') });
    } else if (result) {
      var crossing_text = printed(result, 'fn') + ' Hz, ' + printed(result, 'amplitude') + ' ' + unit;
      var vertical = lines.filter(function (line) {
        return line[0].x === line[1].x;
      });
      if (vertical.length > 0) {
        notes.push({ kind: 'meaningless', text: 'The printed crossing (' + crossing_text +
          ') has no meaning: a line with both points at one frequency is vertical.' });
      } else if (!(Number.isFinite(result.fn) && result.fn > 0 &&
          Number.isFinite(result.amplitude) && result.amplitude > 0)) {
        notes.push({ kind: 'outside', text: 'The crossing (' + crossing_text +
          ') cannot sit on log axes.' });
      } else {
        crossing = { x: Math.log10(result.fn), y: Math.log10(result.amplitude), text: crossing_text };
      }
    }

    var xs = points.map(function (p) { return p.x; });
    var ys = points.map(function (p) { return p.y; });
    if (crossing) {
      var near = function (v, values) {
        return v >= Math.min.apply(null, values) - crossing_reach &&
          v <= Math.max.apply(null, values) + crossing_reach;
      };
      if (near(crossing.x, xs) && near(crossing.y, ys)) {
        xs.push(crossing.x);
        ys.push(crossing.y);
      } else {
        notes.push({ kind: 'outside', text: 'The crossing (' + crossing.text +
          ') lies outside the drawn range.' });
        crossing = null;
      }
    }

    var x_range = axis_range(xs);
    var y_range = axis_range(ys);
    var box = { x_min: x_range.min, x_max: x_range.max, y_min: y_range.min, y_max: y_range.max };
    var no_chart = { svg: null, note: 'No chart: these values give no drawable chart.' };
    if (![box.x_min, box.x_max, box.y_min, box.y_max].every(Number.isFinite)) return no_chart;
    var note_rows = [];
    notes.forEach(function (note) {
      wrap(note.text, width - 2 * note_left).forEach(function (row) {
        note_rows.push({ kind: note.kind, text: row });
      });
    });
    var plot_top = legend_height + note_height * note_rows.length + (note_rows.length ? 4 : 0);
    var height = plot_top + plot_height + bottom_margin;
    var px = function (log_x) {
      return plot_left + plot_width * (log_x - box.x_min) / (box.x_max - box.x_min);
    };
    var py = function (log_y) {
      return plot_top + plot_height * (box.y_max - log_y) / (box.y_max - box.y_min);
    };

    var parts = [];
    parts.push(element('rect', { x: 0, y: 0, width: width, height: height,
      fill: colours.background }));

    // Grid, minor lines first so the decade lines lie on top.
    var x_ticks = axis_ticks(x_range, plot_width, 'x');
    var y_ticks = axis_ticks(y_range, plot_height, 'y');
    var grid = [];
    var labels = [];
    [false, true].forEach(function (major) {
      x_ticks.forEach(function (t) {
        if (t.major !== major) return;
        var x = coordinate(px(t.log));
        grid.push(element('line', { class: 'grid x ' + (major ? 'major' : 'minor'),
          'data-value': t.value, 'data-log': t.log, x1: x, x2: x, y1: plot_top,
          y2: plot_top + plot_height, stroke: major ? colours.major : colours.minor }));
      });
      y_ticks.forEach(function (t) {
        if (t.major !== major) return;
        var y = coordinate(py(t.log));
        grid.push(element('line', { class: 'grid y ' + (major ? 'major' : 'minor'),
          'data-value': t.value, 'data-log': t.log, x1: plot_left, x2: plot_left + plot_width,
          y1: y, y2: y, stroke: major ? colours.major : colours.minor }));
      });
    });
    x_ticks.forEach(function (t) {
      if (!t.label) return;
      labels.push(element('text', { class: 'tick x', 'data-value': t.value, 'data-log': t.log,
        x: coordinate(px(t.log)), y: plot_top + plot_height + 15, 'text-anchor': 'middle' },
      escape_xml(t.label)));
    });
    y_ticks.forEach(function (t) {
      if (!t.label) return;
      labels.push(element('text', { class: 'tick y', 'data-value': t.value, 'data-log': t.log,
        x: plot_left - 6, y: coordinate(py(t.log) + 4), 'text-anchor': 'end' },
      escape_xml(t.label)));
    });
    parts.push(element('g', { 'shape-rendering': 'crispEdges', 'stroke-width': 1 }, grid.join('')));
    parts.push(element('rect', { class: 'frame', x: plot_left, y: plot_top, width: plot_width,
      height: plot_height, fill: 'none', stroke: colours.frame, 'shape-rendering': 'crispEdges' }));
    parts.push(element('g', { 'font-size': 11, fill: colours.tick }, labels.join('')));

    // Axis titles.
    var x_title = kind === 'srs' ? 'Natural frequency fn (Hz)' : 'Frequency (Hz)';
    var y_title = kind === 'srs' ? 'SRS (G)' : 'PSD (' + unit + ')';
    var y_middle = coordinate(plot_top + plot_height / 2);
    parts.push(element('g', { 'font-size': 12, fill: colours.title }, element('text', {
      class: 'axis-title x', x: coordinate(plot_left + plot_width / 2),
      y: plot_top + plot_height + 34, 'text-anchor': 'middle' }, escape_xml(x_title)) +
      element('text', { class: 'axis-title y', x: 0, y: 0, 'text-anchor': 'middle',
        transform: 'translate(15 ' + y_middle + ') rotate(-90)' }, escape_xml(y_title))));

    // Legend and notes above the plot.
    var legend = [];
    var legend_x = plot_left + plot_width;
    for (var l = lines.length; l >= 1; l--) {
      legend_x -= 68;
      legend.push(element('line', { x1: legend_x, x2: legend_x + 22, y1: 13, y2: 13,
        stroke: colours['line' + l], 'stroke-width': 2,
        'stroke-dasharray': l === 2 ? line2_dash : null }));
      legend.push(element('text', { x: legend_x + 27, y: 17, fill: colours.title },
        'Line ' + l));
    }
    parts.push(element('g', { class: 'legend', 'font-size': 12 }, legend.join('')));
    note_rows.forEach(function (row, index) {
      parts.push(element('text', { class: 'note ' + row.kind, x: note_left,
        y: legend_height + note_height * index + 12, 'font-size': 12, fill: colours.note },
      escape_xml(row.text)));
    });

    // The lines, each across the whole plot.
    var drawn = [];
    var obstacles = [];
    lines.forEach(function (line, index) {
      var n = index + 1;
      var part = clip_line(line[0], line[1], box);
      if (!part) return;
      for (var step = 0; step <= 200; step++) {
        var t = step / 200;
        obstacles.push({ x: px(part.from.x + t * (part.to.x - part.from.x)),
          y: py(part.from.y + t * (part.to.y - part.from.y)) });
      }
      drawn.push(element('line', { class: 'line' + n, x1: coordinate(px(part.from.x)),
        y1: coordinate(py(part.from.y)), x2: coordinate(px(part.to.x)),
        y2: coordinate(py(part.to.y)), stroke: colours['line' + n], 'stroke-width': 2,
        'stroke-dasharray': n === 2 ? line2_dash : null, 'stroke-linecap': 'round' },
      title('Line ' + n + (result ? ', n' + n + ' = ' + printed(result, 'n' + n) : ''))));
    });
    parts.push(element('g', { fill: 'none' }, drawn.join('')));

    // The typed points: circles on line 1, squares on line 2.
    var marks = points.map(function (p) {
      var x = px(p.x);
      var y = py(p.y);
      obstacles.push({ x: x, y: y });
      var tip = title('Line ' + p.line + ', point ' + (p.index % 2 + 1) + ': ' +
        format_g(p.frequency) + ' Hz, ' + format_g(p.amplitude) + ' ' + unit);
      var common = { class: 'point', 'data-line': p.line, 'data-frequency': p.frequency,
        'data-amplitude': p.amplitude, fill: colours['line' + p.line], stroke: '#ffffff',
        'stroke-width': 1 };
      if (p.line === 1) {
        return element('circle', Object.assign(common, { cx: coordinate(x), cy: coordinate(y),
          r: 4 }), tip);
      }
      return element('rect', Object.assign(common, { x: coordinate(x - 4), y: coordinate(y - 4),
        width: 8, height: 8 }), tip);
    });
    parts.push(element('g', {}, marks.join('')));

    // The crossing: a ring with its printed numbers beside it, on the side with more room.
    if (crossing) {
      var cx = px(crossing.x);
      var cy = py(crossing.y);
      var label = place_label(cx, cy, crossing.text, { left: plot_left, top: plot_top,
        right: plot_left + plot_width, bottom: plot_top + plot_height }, obstacles);
      parts.push(element('circle', { class: 'crossing', cx: coordinate(cx), cy: coordinate(cy),
        r: 6, fill: 'none', stroke: colours.crossing, 'stroke-width': 2,
        'data-frequency': result.fn, 'data-amplitude': result.amplitude },
      title('Crossing: ' + crossing.text)));
      parts.push(element('text', { class: 'crossing-label', x: coordinate(label.x),
        y: coordinate(label.y), 'text-anchor': label.anchor,
        'font-size': 12, 'font-weight': 600, fill: colours.crossing, stroke: colours.background,
        'stroke-width': 3, 'stroke-linejoin': 'round', 'paint-order': 'stroke' },
      escape_xml(crossing.text)));
    }

    var summary = (kind === 'srs' ? 'SRS' : 'PSD') + ' chart on log-log axes: ' +
      (lines.length === 2 ? 'two lines' : 'line 1') +
      (crossing ? ', crossing at ' + crossing.text : '') +
      (notes.length ? '. ' + notes.map(function (n) { return n.text; }).join(' ') : '');
    var svg = element('svg', {
      xmlns: 'http://www.w3.org/2000/svg',
      class: 'tolvamere-chart-svg',
      viewBox: '0 0 ' + width + ' ' + height,
      width: '100%',
      role: 'img',
      'aria-label': summary,
      'font-family': font,
      'data-kind': kind,
      'data-plot-left': plot_left,
      'data-plot-top': plot_top,
      'data-plot-width': plot_width,
      'data-plot-height': plot_height,
      'data-log-x-min': box.x_min,
      'data-log-x-max': box.x_max,
      'data-log-y-min': box.y_min,
      'data-log-y-max': box.y_max,
    }, parts.join(''));

    // Every number above comes from finite logs and clipped lines; this is the last guard, so that a
    // mistake shows as a refusal and never as a chart drawn from NaN.
    if (/NaN|Infinity/.test(svg)) return no_chart;
    return { svg: svg, note: notes.length ? notes.map(function (n) { return n.text; }).join(' ') :
      null };
  }

  // The chart as a file of its own: fixed size instead of the page's 100% width.
  function standalone_svg(svg) {
    var view = /viewBox="0 0 (\d+) (\d+)"/.exec(svg);
    var sized = svg.replace(' width="100%"',
      ' width="' + view[1] + '" height="' + view[2] + '"');
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + sized + '\n';
  }

  // ---- the page

  function mount(container) {
    var document = container.ownerDocument;
    var figure = document.createElement('div');
    figure.className = 'tolvamere-chart-figure';
    var refusal = document.createElement('p');
    refusal.className = 'tolvamere-chart-refusal';
    refusal.hidden = true;
    var save = document.createElement('button');
    save.type = 'button';
    save.className = 'tolvamere-chart-save';
    save.textContent = 'Save as SVG';
    save.hidden = true;
    container.appendChild(figure);
    container.appendChild(refusal);
    container.appendChild(save);

    var current = null;
    var last_state = null;
    var last_narrow = null;

    // Below this width the narrow drawing keeps its text at about its nominal size.
    var narrow_below = 420;

    function is_narrow() {
      var room = container.clientWidth;
      return room > 0 && room < narrow_below;
    }

    function draw() {
      last_narrow = is_narrow();
      var drawing = render(last_state, { narrow: last_narrow });
      current = drawing.svg;
      figure.innerHTML = drawing.svg || '';
      // With a chart its notes are inside the drawing; without one the note is the whole story.
      refusal.textContent = drawing.svg ? '' : drawing.note || '';
      refusal.hidden = Boolean(drawing.svg) || !drawing.note;
      save.hidden = !drawing.svg;
    }

    save.addEventListener('click', function () {
      if (!current) return;
      var blob = new Blob([standalone_svg(current)], { type: 'image/svg+xml' });
      var url = URL.createObjectURL(blob);
      var link = document.createElement('a');
      link.href = url;
      link.download = 'tolvamere-chart.svg';
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
    });

    // The page's layout moves the chart beside or below the terminal; redraw when that crosses
    // from wide to narrow or back.
    if (typeof ResizeObserver !== 'undefined') {
      new ResizeObserver(function () {
        if (last_state && is_narrow() !== last_narrow) draw();
      }).observe(container);
    }

    return {
      update: function (state) {
        last_state = state;
        draw();
      },
      save_text: function () {
        return current ? standalone_svg(current) : null;
      },
    };
  }

  return {
    render: render,
    mount: mount,
    standalone_svg: standalone_svg,
    format_tick: format_tick,
    format_g: format_g,
  };
})();

if (typeof module !== 'undefined') module.exports = tolvamere_chart;
