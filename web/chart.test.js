// Tests of the chart drawing: node --test web/chart.test.js (Node 20, nothing to install).
// The SVG is parsed with a small strict XML reader below, which is also the well-formedness check.

'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const chart = require('./chart.js');

// ---- a strict little XML reader: elements, attributes, text, the five entities and numeric
// references; throws on anything not well-formed.

function decode(text) {
  return text.replace(/&([^;]*);/g, (whole, name) => {
    const named = {amp: '&', lt: '<', gt: '>', quot: '"', apos: '\''};
    if (name in named) return named[name];
    if (/^#[0-9]+$/.test(name)) return String.fromCodePoint(Number(name.slice(1)));
    if (/^#x[0-9a-fA-F]+$/.test(name)) return String.fromCodePoint(parseInt(name.slice(2), 16));
    throw new Error('unknown entity ' + whole);
  });
}

function check_chars(text) {
  if (/&(?!(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9a-fA-F]+);)/.test(text)) {
    throw new Error('bare & in ' + JSON.stringify(text));
  }
}

function parse_xml(source) {
  let s = source.replace(/^<\?xml version="1\.0"( encoding="UTF-8")?\?>\n?/, '');
  const root = {name: '#document', attrs: {}, children: [], text: ''};
  const stack = [root];
  let i = 0;
  while (i < s.length) {
    const lt = s.indexOf('<', i);
    const text = lt < 0 ? s.slice(i) : s.slice(i, lt);
    if (text) {
      check_chars(text);
      if (stack.length === 1 && text.trim()) throw new Error('text outside the root element');
      stack[stack.length - 1].text += decode(text);
    }
    if (lt < 0) break;
    const gt = s.indexOf('>', lt);
    if (gt < 0) throw new Error('unclosed tag');
    const tag = s.slice(lt + 1, gt);
    i = gt + 1;
    if (tag.startsWith('/')) {
      const open = stack.pop();
      if (stack.length === 0 || open.name !== tag.slice(1)) {
        throw new Error('</' + tag.slice(1) + '> closes <' + (open && open.name) + '>');
      }
      continue;
    }
    const self_closing = tag.endsWith('/');
    const body = self_closing ? tag.slice(0, -1) : tag;
    const head = /^([A-Za-z_][\w.:-]*)/.exec(body);
    if (!head) throw new Error('bad tag <' + tag + '>');
    const element = {name: head[1], attrs: {}, children: [], text: ''};
    let rest = body.slice(head[1].length);
    const attribute = /^\s+([A-Za-z_][\w.:-]*)="([^"<]*)"/;
    let match;
    while ((match = attribute.exec(rest))) {
      if (match[1] in element.attrs) throw new Error('repeated attribute ' + match[1]);
      check_chars(match[2]);
      element.attrs[match[1]] = decode(match[2]);
      rest = rest.slice(match[0].length);
    }
    if (rest.trim()) throw new Error('bad attributes in <' + tag + '>');
    if (stack.length === 1 && root.children.length) throw new Error('second root element');
    stack[stack.length - 1].children.push(element);
    if (!self_closing) stack.push(element);
  }
  if (stack.length !== 1) throw new Error('unclosed <' + stack[stack.length - 1].name + '>');
  if (root.children.length !== 1) throw new Error('no root element');
  return root.children[0];
}

function all(node, keep, out = []) {
  if (keep(node)) out.push(node);
  node.children.forEach((child) => all(child, keep, out));
  return out;
}

function has_class(node, name) {
  return (node.attrs.class || '').split(/\s+/).includes(name);
}

function by_class(svg, name) {
  return all(svg, (node) => has_class(node, name));
}

function tooltip(node) {
  const title = node.children.find((child) => child.name === 'title');
  return title ? title.text : null;
}

// The axes as the SVG states them, and the position of a value pair read back against them.
function axes(svg) {
  const number = (name) => Number(svg.attrs['data-' + name]);
  return {
    left: number('plot-left'),
    top: number('plot-top'),
    width: number('plot-width'),
    height: number('plot-height'),
    x_min: number('log-x-min'),
    x_max: number('log-x-max'),
    y_min: number('log-y-min'),
    y_max: number('log-y-max'),
  };
}

function position(a, frequency, amplitude) {
  return {
    x: a.left + a.width * (Math.log10(frequency) - a.x_min) / (a.x_max - a.x_min),
    y: a.top + a.height * (a.y_max - Math.log10(amplitude)) / (a.y_max - a.y_min),
  };
}

function centre(mark) {
  if (mark.name === 'circle') return {x: Number(mark.attrs.cx), y: Number(mark.attrs.cy)};
  return {
    x: Number(mark.attrs.x) + Number(mark.attrs.width) / 2,
    y: Number(mark.attrs.y) + Number(mark.attrs.height) / 2
  };
}

// ---- the cases

const P = (frequency, amplitude) => ({frequency, amplitude});

function outcome(n1, n2, fn, amplitude, text) {
  return {n1, n2, parallel: false, fn, amplitude, text};
}

const steep_fn = 100 * Math.pow(5, Math.log(1.01) / Math.log(10));

const examples = [
  {
    name: 'SRS',
    state: {
      kind: 'srs',
      stopped: false,
      points: [P(10, 1), P(100, 100), P(20, 25), P(200, 25)],
      result: outcome(2, 0, 50, 25, {n1: '2', n2: '0', fn: '50', amplitude: '25'})
    },
    tip: 'Crossing: 50 Hz, 25 G',
    point_tip: 'Line 1, point 2: 100 Hz, 100 G',
    unit: 'SRS (G)',
  },
  {
    name: 'PSD',
    state: {
      kind: 'psd',
      stopped: false,
      points: [P(20, 0.01), P(80, 0.04), P(150, 0.04), P(200, 0.04)],
      result: outcome(1, 0, 80, 0.04, {n1: '1', n2: '0', fn: '80', amplitude: '0.04'})
    },
    tip: 'Crossing: 80 Hz, 0.04 G\u00b2/Hz',
    point_tip: 'Line 2, point 1: 150 Hz, 0.04 G\u00b2/Hz',
    unit: 'PSD (G\u00b2/Hz)',
  },
  {
    name: 'steep line',
    state: {
      kind: 'srs',
      stopped: false,
      points: [P(100, 1), P(101, 10), P(20, 5), P(200, 5)],
      result: outcome(231.4, 0, steep_fn, 5, {n1: '231.4', n2: '0', fn: '100.7', amplitude: '5'})
    },
    tip: 'Crossing: 100.7 Hz, 5 G',
    point_tip: 'Line 1, point 2: 101 Hz, 10 G',
    unit: 'SRS (G)',
  },
];

for (const narrow of [false, true]) {
  for (const example of examples) {
    test(
        `${example.name}${narrow ? ', narrow' : ''}: crossing, points and lines sit on the axes`,
        () => {
          const drawing = chart.render(example.state, {narrow});
          assert.equal(drawing.note, null);
          const svg = parse_xml(drawing.svg);
          const a = axes(svg);
          const result = example.state.result;

          // The crossing ring sits at the printed crossing within a pixel, and carries the printed
          // numbers in its tooltip and label.
          const crossings = by_class(svg, 'crossing');
          assert.equal(crossings.length, 1);
          const expected = position(a, result.fn, result.amplitude);
          const ring = centre(crossings[0]);
          assert.ok(
              Math.abs(ring.x - expected.x) < 1 && Math.abs(ring.y - expected.y) < 1,
              JSON.stringify({ring, expected}));
          assert.equal(tooltip(crossings[0]), example.tip);
          assert.equal(
              by_class(svg, 'crossing-label')[0].text, example.tip.slice('Crossing: '.length));

          // Every typed point is marked where it belongs, with its values as a tooltip, and the
          // range keeps it (and the crossing) off the frame.
          const marks = by_class(svg, 'point');
          assert.equal(marks.length, 4);
          marks.forEach((mark, index) => {
            const p = example.state.points[index];
            const want = position(a, p.frequency, p.amplitude);
            const got = centre(mark);
            assert.ok(Math.abs(got.x - want.x) < 1 && Math.abs(got.y - want.y) < 1);
          });
          assert.ok(marks.map(tooltip).includes(example.point_tip), marks.map(tooltip).join(' | '));
          for (const spot of marks.map(centre).concat([ring])) {
            assert.ok(spot.x > a.left + 8 && spot.x < a.left + a.width - 8, 'x off the frame');
            assert.ok(spot.y > a.top + 8 && spot.y < a.top + a.height - 8, 'y off the frame');
          }

          // A sensible range: one to four decades on each axis, with labelled decade lines.
          for (const [lo, hi] of [[a.x_min, a.x_max], [a.y_min, a.y_max]]) {
            assert.ok(hi - lo >= 1 && hi - lo <= 4, `${lo}..${hi}`);
          }
          const labels = by_class(svg, 'tick');
          assert.ok(labels.filter((t) => has_class(t, 'x')).length >= 3);
          assert.ok(labels.filter((t) => has_class(t, 'y')).length >= 3);

          // Each line runs through its own two points and reaches the frame at both ends.
          for (const n of [1, 2]) {
            const line = by_class(svg, 'line' + n);
            assert.equal(line.length, 1);
            const [x1, y1, x2, y2] = ['x1', 'y1', 'x2', 'y2'].map((k) => Number(line[0].attrs[k]));
            const length = Math.hypot(x2 - x1, y2 - y1);
            for (const p of example.state.points.slice(2 * n - 2, 2 * n)) {
              const q = position(a, p.frequency, p.amplitude);
              const distance = Math.abs((x2 - x1) * (y1 - q.y) - (x1 - q.x) * (y2 - y1)) / length;
              assert.ok(distance < 0.5, `line ${n} misses (${p.frequency}, ${p.amplitude})`);
            }
            const on_frame = (x, y) => Math.abs(x - a.left) < 0.5 ||
                Math.abs(x - a.left - a.width) < 0.5 || Math.abs(y - a.top) < 0.5 ||
                Math.abs(y - a.top - a.height) < 0.5;
            assert.ok(on_frame(x1, y1) && on_frame(x2, y2), `line ${n} stops short of the frame`);
          }

          assert.ok(all(svg, (node) => node.text === example.unit).length === 1, 'amplitude unit');
        });
  }
}

test('grid lines and tick labels are where their values say', () => {
  for (const example of examples) {
    const svg = parse_xml(chart.render(example.state).svg);
    const a = axes(svg);
    const grid = by_class(svg, 'grid');
    assert.ok(grid.length > 10);
    for (const line of grid) {
      const value = Number(line.attrs['data-value']);
      assert.ok(Math.abs(Math.log10(value) - Number(line.attrs['data-log'])) < 1e-12);
      if (has_class(line, 'x')) {
        assert.ok(Math.abs(Number(line.attrs.x1) - position(a, value, 1).x) < 0.5);
      } else {
        assert.ok(Math.abs(Number(line.attrs.y1) - position(a, 1, value).y) < 0.5);
      }
    }
    // Minor lines at 2..9 between the decades: at least eight of them on each axis.
    assert.ok(grid.filter((l) => has_class(l, 'x') && has_class(l, 'minor')).length >= 8);
    assert.ok(grid.filter((l) => has_class(l, 'y') && has_class(l, 'minor')).length >= 8);
  }
  const srs = parse_xml(chart.render(examples[0].state).svg);
  const words = by_class(srs, 'tick').filter((t) => has_class(t, 'x')).map((t) => t.text);
  assert.deepEqual(words.filter((w) => ['10', '100'].includes(w)), ['10', '100']);
});

test('tick labels are written as an engineer writes them', () => {
  const table = [
    [1, 0, 'x', '1'],         [1, 1, 'x', '10'],    [2, 2, 'x', '200'],    [1, 3, 'x', '1k'],
    [5, 3, 'x', '5k'],        [1, 4, 'x', '10k'],   [2, 5, 'x', '200k'],   [1, 6, 'x', '1M'],
    [1, 9, 'x', '1e9'],       [5, -1, 'x', '0.5'],  [1, -3, 'x', '0.001'], [1, -4, 'x', '1e-4'],
    [1, -3, 'y', '0.001'],    [2, -2, 'y', '0.02'], [5, -1, 'y', '0.5'],   [1, 0, 'y', '1'],
    [1, 3, 'y', '1000'],      [2, 3, 'y', '2000'],  [1, 4, 'y', '1e4'],    [5, -4, 'y', '5e-4'],
    [1, -300, 'y', '1e-300'],
  ];
  for (const [m, k, axis, text] of table) assert.equal(chart.format_tick(m, k, axis), text);
});

test('values the terminal did not print are written as "%.4g" writes them', () => {
  const table = [
    [50, '50'],
    [0.04, '0.04'],
    [100.698, '100.7'],
    [101, '101'],
    [1e-200, '1e-200'],
    [123456, '1.235e+05'],
    [0.0001, '0.0001'],
    [0.00001234, '1.234e-05'],
    [9999.5, '1e+04'],
    [-2.5, '-2.5'],
    [NaN, 'nan'],
    [Infinity, 'inf'],
    [-Infinity, '-inf'],
    [0, '0'],
  ];
  for (const [value, text] of table) assert.equal(chart.format_g(value), text, String(value));
});

test('parallel lines: both lines, no crossing, a note with both slopes', () => {
  const drawing = chart.render({
    kind: 'srs',
    stopped: false,
    points: [P(10, 1), P(100, 10), P(20, 5), P(200, 50)],
    result: {n1: 1, n2: 1, parallel: true, fn: 0, amplitude: 0, text: {n1: '1', n2: '1'}}
  });
  const svg = parse_xml(drawing.svg);
  assert.equal(by_class(svg, 'line1').length, 1);
  assert.equal(by_class(svg, 'line2').length, 1);
  assert.equal(by_class(svg, 'crossing').length, 0);
  const notes = by_class(svg, 'note');
  assert.equal(notes.length, 1);
  assert.ok(has_class(notes[0], 'parallel'));
  assert.match(notes[0].text, /[Pp]arallel.*n1 = 1, n2 = 1/);
  assert.match(drawing.note, /n1 = 1, n2 = 1/);
});

test('input that cannot sit on log axes gives a one-line note and no chart', () => {
  const good = [P(10, 1), P(100, 100), P(20, 25), P(200, 25)];
  const with_point = (index, point) => good.map((p, i) => (i === index ? point : p));
  const table = [
    [{points: with_point(0, P(0, 1))}, /frequency of line 1, first point is 0/],
    [{points: with_point(3, P(200, -25))}, /amplitude of line 2, second point is -25/],
    [{points: with_point(1, P(NaN, 100))}, /frequency of line 1, second point is not a number/],
    [{points: with_point(2, P(20, Infinity))}, /amplitude of line 2, first point is infinite/],
    [{points: with_point(2, P(-Infinity, 25))}, /frequency of line 2, first point is infinite/],
    [{points: with_point(0, P(undefined, 1))}, /not a number/],
    [{points: [P(0, 0)]}, /frequency of line 1, first point is 0/],
    [{points: [], stopped: true}, /reading stopped/],
    [{points: good, stopped: true}, /reading stopped/],
  ];
  for (const [change, reason] of table) {
    const drawing =
        chart.render(Object.assign({kind: 'srs', stopped: false, result: null}, change));
    assert.equal(drawing.svg, null);
    assert.match(drawing.note, reason);
    assert.match(drawing.note, /^No chart: [^\n]+$/);
  }
});

test('the chart grows as the values come in', () => {
  const points = examples[0].state.points;
  const result = examples[0].state.result;
  const count = (drawing, name) => by_class(parse_xml(drawing.svg), name).length;

  for (const n of [0, 1]) {
    assert.deepEqual(
        chart.render({kind: 'srs', stopped: false, points: points.slice(0, n), result: null}),
        {svg: null, note: null});
  }
  const two = chart.render({kind: 'srs', stopped: false, points: points.slice(0, 2), result: null});
  assert.deepEqual([count(two, 'line1'), count(two, 'line2'), count(two, 'point')], [1, 0, 2]);
  const three =
      chart.render({kind: 'srs', stopped: false, points: points.slice(0, 3), result: null});
  assert.deepEqual(
      [count(three, 'line1'), count(three, 'line2'), count(three, 'point')], [1, 0, 3]);
  const four = chart.render({kind: 'srs', stopped: false, points, result: null});
  assert.deepEqual([count(four, 'line2'), count(four, 'crossing')], [1, 0]);
  const done = chart.render({kind: 'srs', stopped: false, points, result});
  assert.equal(count(done, 'crossing'), 1);
});

test('points close together still get a decade-wide range with labels', () => {
  const drawing =
      chart.render({kind: 'srs', stopped: false, points: [P(100, 1), P(101, 1.05)], result: null});
  const svg = parse_xml(drawing.svg);
  const a = axes(svg);
  assert.ok(a.x_max - a.x_min >= 1 && a.y_max - a.y_min >= 1);
  assert.ok(by_class(svg, 'tick').filter((t) => has_class(t, 'x')).length >= 2);
  assert.ok(by_class(svg, 'tick').filter((t) => has_class(t, 'y')).length >= 2);
});

test('a crossing far from the points is named in a note, a near one widens the range', () => {
  const points = [P(10, 1), P(100, 10), P(20, 5), P(200, 50.01)];
  const far = chart.render({
    kind: 'psd',
    stopped: false,
    points,
    result: outcome(1, 1.0001, 1e-200, 3e5, {n1: '1', n2: '1', fn: '1e-200', amplitude: '3e+05'})
  });
  const svg = parse_xml(far.svg);
  assert.equal(by_class(svg, 'crossing').length, 0);
  assert.match(
      by_class(svg, 'outside').map((n) => n.text).join(' '),
      /outside the drawn range: 1e-200 Hz, 3e\+05 G\u00b2\/Hz/);
  const a = axes(svg);
  assert.ok(a.x_max - a.x_min < 4 && a.y_max - a.y_min < 4);

  const near = chart.render({
    kind: 'srs',
    stopped: false,
    points: [P(10, 1), P(100, 100), P(20, 4e-4), P(200, 4e-4)],
    result: outcome(2, 0, 0.2, 4e-4, {n1: '2', n2: '0', fn: '0.2', amplitude: '0.0004'})
  });
  const near_svg = parse_xml(near.svg);
  const b = axes(near_svg);
  const ring = centre(by_class(near_svg, 'crossing')[0]);
  const want = position(b, 0.2, 4e-4);
  assert.ok(b.x_min < Math.log10(0.2));
  assert.ok(Math.abs(ring.x - want.x) < 1 && Math.abs(ring.y - want.y) < 1);
  assert.equal(near.note, null);
});

test('lines without a usable slope: no made-up crossing', () => {
  // Both points of line 1 at one frequency: a vertical line, whose printed crossing means nothing.
  const vertical = chart.render({
    kind: 'srs',
    stopped: false,
    points: [P(50, 1), P(50, 100), P(20, 25), P(200, 25)],
    result: outcome(Infinity, 0, 1, 1, {n1: 'inf', n2: '0', fn: '1', amplitude: '1'})
  });
  const svg = parse_xml(vertical.svg);
  assert.equal(by_class(svg, 'crossing').length, 0);
  assert.equal(by_class(svg, 'meaningless').length >= 1, true);
  const line = by_class(svg, 'line1')[0];
  assert.equal(line.attrs.x1, line.attrs.x2);

  // Two equal points: no line 1 to draw, and the run reports the lines parallel.
  const same = chart.render({
    kind: 'psd',
    stopped: false,
    points: [P(50, 1), P(50, 1), P(20, 25), P(200, 25)],
    result: {n1: NaN, n2: 0, parallel: true, fn: 0, amplitude: 0, text: {n1: '-nan', n2: '0'}}
  });
  const same_svg = parse_xml(same.svg);
  assert.equal(by_class(same_svg, 'line1').length, 0);
  assert.equal(by_class(same_svg, 'line2').length, 1);
  assert.equal(by_class(same_svg, 'degenerate').length, 1);
  assert.match(by_class(same_svg, 'parallel')[0].text, /n1 = -nan, n2 = 0/);
});

// A small seeded generator (mulberry32), so a failure can be replayed.
function generator(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

test('no chart is ever drawn from NaN or infinity, and every chart is well-formed', () => {
  const random = generator(20071128);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const wild = () => pick([
    () => Math.pow(10, random() * 12 - 6),
    () => Math.pow(10, random() * 600 - 300),
    () => pick([5e-324, Number.MIN_VALUE * 3, Number.MAX_VALUE, 1, 10, 100]),
    () => pick([0, -1, NaN, Infinity, -Infinity, -0]),
  ])();
  let drawn = 0;
  for (let run = 0; run < 3000; run++) {
    const points = [];
    const count = Math.floor(random() * 5);
    for (let i = 0; i < count; i++) {
      const f = random() < 0.15 && i % 2 === 1 ? points[i - 1].frequency : wild();
      const a = random() < 0.1 && i % 2 === 1 ? points[i - 1].amplitude : wild();
      points.push(P(f, a));
    }
    const value = () => pick([wild(), random() * 10, -random() * 10]);
    const result = count === 4 && random() < 0.8 ? {
      n1: value(),
      n2: value(),
      parallel: random() < 0.3,
      fn: wild(),
      amplitude: wild(),
      text: random() < 0.5 ? {n1: '1', n2: '2', fn: '3', amplitude: '4'} : {},
    } :
                                                   null;
    const state = {kind: pick(['srs', 'psd']), stopped: random() < 0.05, points, result};
    const drawing = chart.render(state, {narrow: random() < 0.5});
    if (drawing.svg === null) continue;
    drawn++;
    assert.doesNotMatch(drawing.svg, /NaN|Infinity/, JSON.stringify(state));
    const svg = parse_xml(drawing.svg);
    const a = axes(svg);
    for (const node of all(svg, () => true)) {
      for (const key of ['x', 'y', 'x1', 'x2', 'y1', 'y2', 'cx', 'cy']) {
        if (key in node.attrs) {
          const v = Number(node.attrs[key]);
          assert.ok(Number.isFinite(v) && Math.abs(v) < 2000, `${key}=${node.attrs[key]}`);
        }
      }
    }
    assert.ok(a.x_max > a.x_min && a.y_max > a.y_min);
    assert.ok(by_class(svg, 'tick').length >= 2, 'too few labels ' + JSON.stringify(state));
  }
  assert.ok(drawn > 300, `only ${drawn} charts drawn`);
});

test('the saved file is a well-formed standalone SVG', () => {
  const odd = JSON.parse(JSON.stringify(examples[0].state));
  odd.result.text.fn = '<5 & "6">';
  odd.result.text.amplitude = '2.5e+01';
  for (const state of [examples[0].state, examples[1].state, odd]) {
    const text = chart.standalone_svg(chart.render(state).svg);
    assert.match(text, /^<\?xml version="1\.0" encoding="UTF-8"\?>\n<svg /);
    const svg = parse_xml(text);
    assert.equal(svg.name, 'svg');
    assert.equal(svg.attrs.xmlns, 'http://www.w3.org/2000/svg');
    const [, , w, h] = svg.attrs.viewBox.split(' ');
    assert.deepEqual([svg.attrs.width, svg.attrs.height], [w, h]);
  }
  const odd_svg = parse_xml(chart.standalone_svg(chart.render(odd).svg));
  assert.equal(tooltip(by_class(odd_svg, 'crossing')[0]), 'Crossing: <5 & "6"> Hz, 2.5e+01 G');
  assert.throws(() => parse_xml('<svg><g></svg>'));
  assert.throws(() => parse_xml('<svg a="1 & 2"/>'));
});
