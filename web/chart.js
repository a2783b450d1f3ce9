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
// tolvamere_chart.mount(element) -> { update(state), save_text() } draws into the element (the
// narrow drawing while the element is under 420 px wide, redrawn when that changes) and offers a
// "Save as SVG" button, which downloads save_text() as tolvamere-chart.svg.
//
// Hooks for tests, all in viewBox units (the chart scales with its width, so a test reading the
// drawn page converts with the SVG's screen matrix or compares against these same attributes):
//   <svg class="tolvamere-chart-svg"> data-plot-left, data-plot-top, data-plot-width,
//     data-plot-height: the plot area; data-log-x-min, data-log-x-max, data-log-y-min,
//     data-log-y-max: log10 of the axis ends. A frequency f and an amplitude a sit at
//     x = left + width * (log10 f - x_min) / (x_max - x_min),
//     y = top + height * (y_max - log10 a) / (y_max - y_min).
//   line.grid (with .major or .minor, .x or .y) and text.tick: data-value (the number) and
//     data-log (its log10).
//   line.line1, line.line2: each line, clipped to the plot area.
//   .point (circle for line 1, rect for line 2): cx/cy or the rect's centre, data-line,
//     data-frequency, data-amplitude, and a <title> tooltip.
//   circle.crossing: cx/cy at the printed crossing, data-frequency, data-amplitude, <title>
//     "Crossing: 50 Hz, 25 G" built from the printed texts.
//   text.note: one row of a note inside the chart, also classed by what it says: .parallel (with
//     both printed slopes), .outside (the crossing lies beyond the drawn range or off log axes),
//     .meaningless (a vertical line makes the printed crossing meaningless), .degenerate (a line
//     whose two points are the same). A long note wraps into several rows.
//   Outside the SVG, mount() adds p.tolvamere-chart-refusal for a refusal note and
//   button.tolvamere-chart-save.

var tolvamere_chart = (function() {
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
    var zeros = '0'.repeat(Math.abs(k) - (k < 0 ? 1 : 0));
    return k >= 0 ? String(m) + zeros : '0.' + zeros + String(m);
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
    Object.keys(map).forEach(function(name) {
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

  var point_names = [
    'line 1, first point', 'line 1, second point', 'line 2, first point', 'line 2, second point'
  ];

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
    return {min: snap_down(lo - pad), max: snap_up(hi + pad)};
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
    var clamp = function(v, lo, hi) {
      return Math.min(hi, Math.max(lo, v));
    };
    return {
      from: {
        x: clamp(a.x + t0 * dx, box.x_min, box.x_max),
        y: clamp(a.y + t0 * dy, box.y_min, box.y_max)
      },
      to: {
        x: clamp(a.x + t1 * dx, box.x_min, box.x_max),
        y: clamp(a.y + t1 * dy, box.y_min, box.y_max)
      },
    };
  }

  // ---- the chart

  // Splits a note into rows that fit the given width.
  function wrap(text, room) {
    var most = Math.max(20, Math.floor(room / char_width));
    var rows = [];
    var row = '';
    text.split(' ').forEach(function(word) {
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
      {dx: 10, dy: -10, anchor: 'start'},
      {dx: -10, dy: -10, anchor: 'end'},
      {dx: 10, dy: 20, anchor: 'start'},
      {dx: -10, dy: 20, anchor: 'end'},
    ];
    var best = null;
    sides.forEach(function(side, order) {
      var x = cx + side.dx;
      var y = cy + side.dy;
      var left = side.anchor === 'start' ? x : x - box_width;
      var box = {left: left - 2, right: left + box_width + 2, top: y - 13, bottom: y + 4};
      var cost = order;
      if (box.left < area.left || box.right > area.right || box.top < area.top ||
          box.bottom > area.bottom) {
        cost += 100;
      }
      obstacles.forEach(function(p) {
        if (p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom) cost += 10;
      });
      if (!best || cost < best.cost) best = {x: x, y: y, anchor: side.anchor, cost: cost};
    });
    return best;
  }

  // What the state asks to be drawn: { refusal } when there is nothing to draw or the values cannot
  // sit on log axes, else the points in log coordinates, the lines, the result, the crossing to
  // mark (or null), the notes, and the axis ranges.
  function read_chart(state) {
    var kind = state.kind === 'srs' ? 'srs' : 'psd';
    if (state.stopped) {
      return {
        refusal:
            'No chart: reading stopped early, at text that is not a number or at the end of input.'
      };
    }
    var typed = Array.isArray(state.points) ? state.points.slice(0, 4) : [];
    for (var i = 0; i < typed.length; i++) {
      var point = typed[i] || {};
      var refusal = refusal_for(point.frequency, point_names[i], 'frequency') ||
          refusal_for(point.amplitude, point_names[i], 'amplitude');
      if (refusal) return {refusal: refusal};
    }
    if (typed.length < 2) return {refusal: null};

    // From here every typed value is finite and above zero.
    var chart = {kind: kind, unit: unit_of(kind), notes: [], crossing: null};
    chart.points = typed.map(function(p, index) {
      return {
        x: Math.log10(p.frequency),
        y: Math.log10(p.amplitude),
        frequency: p.frequency,
        amplitude: p.amplitude,
        line: index < 2 ? 1 : 2,
        index: index
      };
    });
    chart.lines = [[chart.points[0], chart.points[1]]];
    if (chart.points.length === 4) chart.lines.push([chart.points[2], chart.points[3]]);
    chart.result = chart.points.length === 4 && state.result ? state.result : null;
    chart.lines.forEach(function(line, index) {
      if (line[0].x === line[1].x && line[0].y === line[1].y) {
        chart.notes.push({
          kind: 'degenerate',
          text: 'Line ' + (index + 1) + ' has no slope: its two points are the same.'
        });
      }
    });
    if (chart.result) read_result(chart);

    var xs = chart.points.map(function(p) {
      return p.x;
    });
    var ys = chart.points.map(function(p) {
      return p.y;
    });
    if (chart.crossing) {
      var near = function(v, values) {
        return v >= Math.min.apply(null, values) - crossing_reach &&
            v <= Math.max.apply(null, values) + crossing_reach;
      };
      if (near(chart.crossing.x, xs) && near(chart.crossing.y, ys)) {
        xs.push(chart.crossing.x);
        ys.push(chart.crossing.y);
      } else {
        chart.notes.push({
          kind: 'outside',
          text: 'Crossing outside the drawn range: ' + chart.crossing.text + '.'
        });
        chart.crossing = null;
      }
    }
    chart.x_range = axis_range(xs);
    chart.y_range = axis_range(ys);
    return chart;
  }

  // The parallel note, or the crossing to mark, or a note on why the printed crossing is not
  // marked.
  function read_result(chart) {
    var result = chart.result;
    if (result.parallel) {
      chart.notes.push({
        kind: 'parallel',
        text: 'Parallel lines, no crossing: n1 = ' + printed(result, 'n1') +
            ', n2 = ' + printed(result, 'n2')
      });
      return;
    }
    var text = printed(result, 'fn') + ' Hz, ' + printed(result, 'amplitude') + ' ' + chart.unit;
    var vertical = chart.lines.some(function(line) {
      return line[0].x === line[1].x;
    });
    if (vertical) {
      chart.notes.push({
        kind: 'meaningless',
        text: 'The printed crossing (' + text +
            ') has no meaning: a line with both points at one frequency is vertical.'
      });
    } else if (!(Number.isFinite(result.fn) && result.fn > 0 && Number.isFinite(result.amplitude) &&
                 result.amplitude > 0)) {
      chart.notes.push({kind: 'outside', text: 'Crossing off the log axes: ' + text + '.'});
    } else {
      chart.crossing = {x: Math.log10(result.fn), y: Math.log10(result.amplitude), text: text};
    }
  }

  // The drawing's layout: its size, the plot area, the note rows above it, and the mapping from
  // log coordinates to the drawing.
  function lay_out(chart, narrow) {
    var width = narrow ? narrow_width : wide_width;
    var note_rows = [];
    chart.notes.forEach(function(note) {
      wrap(note.text, width - 2 * note_left).forEach(function(row) {
        note_rows.push({kind: note.kind, text: row});
      });
    });
    var top = legend_height + note_height * note_rows.length + (note_rows.length ? 8 : 0);
    var box = {
      x_min: chart.x_range.min,
      x_max: chart.x_range.max,
      y_min: chart.y_range.min,
      y_max: chart.y_range.max
    };
    var frame = {
      width: width,
      height: top + plot_height + bottom_margin,
      left: plot_left,
      top: top,
      plot_width: width - plot_left - plot_right_margin,
      plot_height: plot_height,
      box: box,
      note_rows: note_rows
    };
    frame.px = function(log_x) {
      return frame.left + frame.plot_width * (log_x - box.x_min) / (box.x_max - box.x_min);
    };
    frame.py = function(log_y) {
      return frame.top + frame.plot_height * (box.y_max - log_y) / (box.y_max - box.y_min);
    };
    return frame;
  }

  // Grid lines (minor first, so the decade lines lie on top), frame and tick labels.
  function draw_grid(chart, frame) {
    var axes = [
      {name: 'x', ticks: axis_ticks(chart.x_range, frame.plot_width, 'x')},
      {name: 'y', ticks: axis_ticks(chart.y_range, frame.plot_height, 'y')}
    ];
    var grid = [];
    var labels = [];
    [false, true].forEach(function(major) {
      axes.forEach(function(axis) {
        axis.ticks.forEach(function(t) {
          if (t.major !== major) return;
          var at = {class: 'grid ' + axis.name + ' ' + (major ? 'major' : 'minor')};
          at['data-value'] = t.value;
          at['data-log'] = t.log;
          if (axis.name === 'x') {
            at.x1 = at.x2 = coordinate(frame.px(t.log));
            at.y1 = frame.top;
            at.y2 = frame.top + frame.plot_height;
          } else {
            at.x1 = frame.left;
            at.x2 = frame.left + frame.plot_width;
            at.y1 = at.y2 = coordinate(frame.py(t.log));
          }
          at.stroke = major ? colours.major : colours.minor;
          grid.push(element('line', at));
        });
      });
    });
    axes.forEach(function(axis) {
      axis.ticks.forEach(function(t) {
        if (!t.label) return;
        var at = {class: 'tick ' + axis.name, 'data-value': t.value, 'data-log': t.log};
        if (axis.name === 'x') {
          at.x = coordinate(frame.px(t.log));
          at.y = frame.top + frame.plot_height + 15;
          at['text-anchor'] = 'middle';
        } else {
          at.x = frame.left - 6;
          at.y = coordinate(frame.py(t.log) + 4);
          at['text-anchor'] = 'end';
        }
        labels.push(element('text', at, escape_xml(t.label)));
      });
    });
    return element('g', {'shape-rendering': 'crispEdges', 'stroke-width': 1}, grid.join('')) +
        element('rect', {
             class: 'frame',
             x: frame.left,
             y: frame.top,
             width: frame.plot_width,
             height: frame.plot_height,
             fill: 'none',
             stroke: colours.frame,
             'shape-rendering': 'crispEdges'
           }) +
        element('g', {'font-size': 11, fill: colours.tick}, labels.join(''));
  }

  // Axis titles, the legend and the notes above the plot.
  function draw_words(chart, frame) {
    var x_title = chart.kind === 'srs' ? 'Natural frequency fn (Hz)' : 'Frequency (Hz)';
    var y_title = chart.kind === 'srs' ? 'SRS (G)' : 'PSD (' + chart.unit + ')';
    var y_middle = coordinate(frame.top + frame.plot_height / 2);
    var words = [];
    words.push(element(
        'text', {
          class: 'axis-title x',
          x: coordinate(frame.left + frame.plot_width / 2),
          y: frame.top + frame.plot_height + 34,
          'text-anchor': 'middle'
        },
        escape_xml(x_title)));
    words.push(element(
        'text', {
          class: 'axis-title y',
          x: 0,
          y: 0,
          'text-anchor': 'middle',
          transform: 'translate(15 ' + y_middle + ') rotate(-90)'
        },
        escape_xml(y_title)));
    var legend_x = frame.left + frame.plot_width;
    for (var n = chart.lines.length; n >= 1; n--) {
      legend_x -= 68;
      words.push(element('line', {
        x1: legend_x,
        x2: legend_x + 22,
        y1: 13,
        y2: 13,
        stroke: colours['line' + n],
        'stroke-width': 2,
        'stroke-dasharray': n === 2 ? line2_dash : null
      }));
      words.push(element('text', {x: legend_x + 27, y: 17}, 'Line ' + n));
    }
    frame.note_rows.forEach(function(row, index) {
      words.push(element(
          'text', {
            class: 'note ' + row.kind,
            x: note_left,
            y: legend_height + note_height * index + 12,
            fill: colours.note
          },
          escape_xml(row.text)));
    });
    return element('g', {'font-size': 12, fill: colours.title}, words.join(''));
  }

  // The lines, each across the whole plot, and the typed points: circles on line 1, squares on
  // line 2. Everything drawn here goes into obstacles, for placing the crossing's label.
  function draw_lines_and_points(chart, frame, obstacles) {
    var drawn = [];
    chart.lines.forEach(function(line, index) {
      var n = index + 1;
      var part = clip_line(line[0], line[1], frame.box);
      if (!part) return;
      var from = {x: frame.px(part.from.x), y: frame.py(part.from.y)};
      var to = {x: frame.px(part.to.x), y: frame.py(part.to.y)};
      for (var step = 0; step <= 200; step++) {
        var t = step / 200;
        obstacles.push({x: from.x + t * (to.x - from.x), y: from.y + t * (to.y - from.y)});
      }
      var tip =
          'Line ' + n + (chart.result ? ', n' + n + ' = ' + printed(chart.result, 'n' + n) : '');
      drawn.push(element(
          'line', {
            class: 'line' + n,
            x1: coordinate(from.x),
            y1: coordinate(from.y),
            x2: coordinate(to.x),
            y2: coordinate(to.y),
            stroke: colours['line' + n],
            'stroke-width': 2,
            'stroke-dasharray': n === 2 ? line2_dash : null,
            'stroke-linecap': 'round'
          },
          title(tip)));
    });
    var marks = chart.points.map(function(p) {
      var x = frame.px(p.x);
      var y = frame.py(p.y);
      obstacles.push({x: x, y: y});
      var tip = title(
          'Line ' + p.line + ', point ' + (p.index % 2 + 1) + ': ' + format_g(p.frequency) +
          ' Hz, ' + format_g(p.amplitude) + ' ' + chart.unit);
      var common = {
        class: 'point',
        'data-line': p.line,
        'data-frequency': p.frequency,
        'data-amplitude': p.amplitude,
        fill: colours['line' + p.line],
        stroke: colours.background,
        'stroke-width': 1
      };
      if (p.line === 1) {
        return element(
            'circle', Object.assign(common, {cx: coordinate(x), cy: coordinate(y), r: 4}), tip);
      }
      return element(
          'rect',
          Object.assign(common, {x: coordinate(x - 4), y: coordinate(y - 4), width: 8, height: 8}),
          tip);
    });
    return element('g', {fill: 'none'}, drawn.join('')) + element('g', {}, marks.join(''));
  }

  // The crossing: a ring, with its printed numbers beside it where they hide nothing.
  function draw_crossing(chart, frame, obstacles) {
    var cx = frame.px(chart.crossing.x);
    var cy = frame.py(chart.crossing.y);
    var area = {
      left: frame.left,
      top: frame.top,
      right: frame.left + frame.plot_width,
      bottom: frame.top + frame.plot_height
    };
    var label = place_label(cx, cy, chart.crossing.text, area, obstacles);
    return element(
               'circle', {
                 class: 'crossing',
                 cx: coordinate(cx),
                 cy: coordinate(cy),
                 r: 6,
                 fill: 'none',
                 stroke: colours.crossing,
                 'stroke-width': 2,
                 'data-frequency': chart.result.fn,
                 'data-amplitude': chart.result.amplitude
               },
               title('Crossing: ' + chart.crossing.text)) +
        element(
               'text', {
                 class: 'crossing-label',
                 x: coordinate(label.x),
                 y: coordinate(label.y),
                 'text-anchor': label.anchor,
                 'font-size': 12,
                 'font-weight': 600,
                 fill: colours.crossing,
                 stroke: colours.background,
                 'stroke-width': 3,
                 'stroke-linejoin': 'round',
                 'paint-order': 'stroke'
               },
               escape_xml(chart.crossing.text));
  }

  // render(state) draws the chart for the given state; render(state, { narrow: true }) draws it
  // for a narrow container.
  function render(state, options) {
    var chart = read_chart(state || {});
    if (chart.refusal !== undefined) return {svg: null, note: chart.refusal};
    var no_chart = {svg: null, note: 'No chart: these values give no drawable chart.'};
    var ends = [chart.x_range.min, chart.x_range.max, chart.y_range.min, chart.y_range.max];
    if (!ends.every(Number.isFinite)) return no_chart;

    var frame = lay_out(chart, Boolean(options && options.narrow));
    var obstacles = [];
    var body =
        element(
            'rect',
            {x: 0, y: 0, width: frame.width, height: frame.height, fill: colours.background}) +
        draw_grid(chart, frame) + draw_words(chart, frame) +
        draw_lines_and_points(chart, frame, obstacles) +
        (chart.crossing ? draw_crossing(chart, frame, obstacles) : '');

    var notes = chart.notes.map(function(note) {
      return note.text;
    });
    var summary = (chart.kind === 'srs' ? 'SRS' : 'PSD') +
        ' chart on log-log axes: ' + (chart.lines.length === 2 ? 'two lines' : 'line 1') +
        (chart.crossing ? ', crossing at ' + chart.crossing.text : '') + '.' +
        (notes.length ? ' ' + notes.join(' ') : '');
    var svg = element(
        'svg', {
          xmlns: 'http://www.w3.org/2000/svg',
          class: 'tolvamere-chart-svg',
          viewBox: '0 0 ' + frame.width + ' ' + frame.height,
          width: '100%',
          role: 'img',
          'aria-label': summary,
          'font-family': font,
          'data-kind': chart.kind,
          'data-plot-left': frame.left,
          'data-plot-top': frame.top,
          'data-plot-width': frame.plot_width,
          'data-plot-height': frame.plot_height,
          'data-log-x-min': frame.box.x_min,
          'data-log-x-max': frame.box.x_max,
          'data-log-y-min': frame.box.y_min,
          'data-log-y-max': frame.box.y_max
        },
        body);

    // Every number above comes from finite logs and clipped lines; this is the last guard, so that
    // a mistake shows as a refusal and never as a chart drawn from NaN.
    if (/NaN|Infinity/.test(svg)) return no_chart;
    return {svg: svg, note: notes.length ? notes.join(' ') : null};
  }

  // The chart as a file of its own: fixed size instead of the page's 100% width.
  function standalone_svg(svg) {
    var view = /viewBox="0 0 (\d+) (\d+)"/.exec(svg);
    var sized = svg.replace(' width="100%"', ' width="' + view[1] + '" height="' + view[2] + '"');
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
      var drawing = render(last_state, {narrow: last_narrow});
      current = drawing.svg;
      figure.innerHTML = drawing.svg || '';
      // With a chart its notes are inside the drawing; without one the note is the whole story.
      refusal.textContent = drawing.svg ? '' : drawing.note || '';
      refusal.hidden = Boolean(drawing.svg) || !drawing.note;
      save.hidden = !drawing.svg;
    }

    save.addEventListener('click', function() {
      if (!current) return;
      var blob = new Blob([standalone_svg(current)], {type: 'image/svg+xml'});
      var url = URL.createObjectURL(blob);
      var link = document.createElement('a');
      link.href = url;
      link.download = 'tolvamere-chart.svg';
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function() {
        URL.revokeObjectURL(url);
      }, 1000);
    });

    // The page's layout moves the chart beside or below the terminal; redraw when that crosses
    // from wide to narrow or back.
    if (typeof ResizeObserver !== 'undefined') {
      new ResizeObserver(function() {
        if (last_state && is_narrow() !== last_narrow) draw();
      }).observe(container);
    }

    return {
      update: function(state) {
        last_state = state;
        draw();
      },
      save_text: function() {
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
