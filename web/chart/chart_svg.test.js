// The chart's drawing, under Node's test runner: node --test. The SVG is read
// with a small strict XML reader below, which is also the well-formedness check.

import assert from "node:assert/strict";
import test from "node:test";

import { describe_chart } from "./chart_description.js";
import { draw_chart } from "./chart_svg.js";
import { log_ticks, tick_label } from "../lib/log_axes.js";
import { standalone_svg } from "../lib/svg.js";
import { make_record, shown } from "../tests/test_record.js";

// ---- a strict little XML reader: elements, attributes, text, the five entities and numeric
// references; throws on anything not well-formed.

function decode(text) {
  return text.replace(/&([^;]*);/g, (whole, name) => {
    const named = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };
    if (name in named) return named[name];
    if (/^#[0-9]+$/.test(name)) return String.fromCodePoint(Number(name.slice(1)));
    if (/^#x[0-9a-fA-F]+$/.test(name)) return String.fromCodePoint(parseInt(name.slice(2), 16));
    throw new Error("unknown entity " + whole);
  });
}

function check_chars(text) {
  if (/&(?!(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9a-fA-F]+);)/.test(text)) {
    throw new Error("bare & in " + JSON.stringify(text));
  }
}

function parse_xml(source) {
  let s = source.replace(/^<\?xml version="1\.0"( encoding="UTF-8")?\?>\n?/, "");
  const root = { name: "#document", attrs: {}, children: [], text: "" };
  const stack = [root];
  let i = 0;
  while (i < s.length) {
    const lt = s.indexOf("<", i);
    const text = lt < 0 ? s.slice(i) : s.slice(i, lt);
    if (text) {
      check_chars(text);
      if (stack.length === 1 && text.trim()) throw new Error("text outside the root element");
      stack[stack.length - 1].text += decode(text);
    }
    if (lt < 0) break;
    const gt = s.indexOf(">", lt);
    if (gt < 0) throw new Error("unclosed tag");
    const tag = s.slice(lt + 1, gt);
    i = gt + 1;
    if (tag.startsWith("/")) {
      const open = stack.pop();
      if (stack.length === 0 || open.name !== tag.slice(1)) {
        throw new Error("</" + tag.slice(1) + "> closes <" + (open && open.name) + ">");
      }
      continue;
    }
    const self_closing = tag.endsWith("/");
    const body = self_closing ? tag.slice(0, -1) : tag;
    const head = /^([A-Za-z_][\w.:-]*)/.exec(body);
    if (!head) throw new Error("bad tag <" + tag + ">");
    const element = { name: head[1], attrs: {}, children: [], text: "" };
    let rest = body.slice(head[1].length);
    const attribute = /^\s+([A-Za-z_][\w.:-]*)="([^"<]*)"/;
    let match;
    while ((match = attribute.exec(rest))) {
      if (match[1] in element.attrs) throw new Error("repeated attribute " + match[1]);
      check_chars(match[2]);
      element.attrs[match[1]] = decode(match[2]);
      rest = rest.slice(match[0].length);
    }
    if (rest.trim()) throw new Error("bad attributes in <" + tag + ">");
    if (stack.length === 1 && root.children.length) throw new Error("second root element");
    stack[stack.length - 1].children.push(element);
    if (!self_closing) stack.push(element);
  }
  if (stack.length !== 1) throw new Error("unclosed <" + stack[stack.length - 1].name + ">");
  if (root.children.length !== 1) throw new Error("no root element");
  return root.children[0];
}

function all(node, keep, out = []) {
  if (keep(node)) out.push(node);
  node.children.forEach((child) => all(child, keep, out));
  return out;
}

function has_class(node, name) {
  return (node.attrs.class || "").split(/\s+/).includes(name);
}

function by_class(svg, name) {
  return all(svg, (node) => has_class(node, name));
}

function tooltip(node) {
  const title = node.children.find((child) => child.name === "title");
  return title ? title.text : null;
}

// The axes as the SVG states them, and the position of a value pair read back against them.
function axes(svg) {
  const number = (name) => Number(svg.attrs["data-" + name]);
  return {
    left: number("plot-left"),
    top: number("plot-top"),
    width: number("plot-width"),
    height: number("plot-height"),
    x_min: number("log-x-min"),
    x_max: number("log-x-max"),
    y_min: number("log-y-min"),
    y_max: number("log-y-max"),
  };
}

function position(a, frequency, amplitude) {
  return {
    x: a.left + (a.width * (Math.log10(frequency) - a.x_min)) / (a.x_max - a.x_min),
    y: a.top + (a.height * (a.y_max - Math.log10(amplitude))) / (a.y_max - a.y_min),
  };
}

function centre(mark) {
  if (mark.name === "circle") return { x: Number(mark.attrs.cx), y: Number(mark.attrs.cy) };
  return {
    x: Number(mark.attrs.x) + Number(mark.attrs.width) / 2,
    y: Number(mark.attrs.y) + Number(mark.attrs.height) / 2,
  };
}

// ---- the cases

// A record whose eight values were all read, with the printed outcome, from
// make_record.
function record(kind, values, outcome) {
  return make_record({
    step: outcome ? "outcome" : "coordinate",
    kind: kind === "srs" ? 1 : 2,
    values,
    result: outcome ?? null,
    printed: outcome?.printed,
  });
}

// The printed texts arrive padded to eight, as the terminal writes them.
function outcome(n1, n2, fn, amplitude, text, parallel = false) {
  const printed = Object.fromEntries(Object.entries(text).map(([k, v]) => [k, v.trim()]));
  return { n1, n2, parallel, fn, amplitude, printed };
}

const render = (given, options) => {
  const chart = describe_chart(given);
  return chart && draw_chart(chart, options);
};

const steep_fn = 100 * Math.pow(5, Math.log(1.01) / Math.log(10));

const examples = [
  {
    name: "SRS",
    values: [10, 1, 100, 100, 20, 25, 200, 25],
    record: record(
      "srs",
      [10, 1, 100, 100, 20, 25, 200, 25],
      outcome(2, 0, 50, 25, {
        n1: "       2",
        n2: "       0",
        fn: "      50",
        amplitude: "      25",
      }),
    ),
    fn: 50,
    amplitude: 25,
    tip: "Crossing: 50 Hz, 25 G",
    point_tip: "Line 1, point 2: 100 Hz, 100 G",
    unit: "SRS (G)",
  },
  {
    name: "PSD",
    values: [20, 0.01, 80, 0.04, 150, 0.04, 200, 0.04],
    record: record(
      "psd",
      [20, 0.01, 80, 0.04, 150, 0.04, 200, 0.04],
      outcome(1, 0, 80, 0.04, {
        n1: "       1",
        n2: "       0",
        fn: "      80",
        amplitude: "    0.04",
      }),
    ),
    fn: 80,
    amplitude: 0.04,
    tip: "Crossing: 80 Hz, 0.04 G\u00b2/Hz",
    point_tip: "Line 2, point 1: 150 Hz, 0.04 G\u00b2/Hz",
    unit: "PSD (G\u00b2/Hz)",
  },
  {
    name: "steep line",
    values: [100, 1, 101, 10, 20, 5, 200, 5],
    record: record(
      "srs",
      [100, 1, 101, 10, 20, 5, 200, 5],
      outcome(231.4, 0, steep_fn, 5, {
        n1: "   231.4",
        n2: "       0",
        fn: "   100.7",
        amplitude: "       5",
      }),
    ),
    fn: steep_fn,
    amplitude: 5,
    tip: "Crossing: 100.7 Hz, 5 G",
    point_tip: "Line 1, point 2: 101 Hz, 10 G",
    unit: "SRS (G)",
  },
];

for (const narrow of [false, true]) {
  for (const example of examples) {
    test(`${example.name}${narrow ? ", narrow" : ""}: crossing, points and lines sit on the axes`, () => {
      const svg = parse_xml(render(example.record, { narrow }));
      const a = axes(svg);

      // The crossing ring sits at the printed crossing within a pixel, and
      // carries the printed numbers in its tooltip and label.
      const crossings = by_class(svg, "crossing");
      assert.equal(crossings.length, 1);
      const expected = position(a, example.fn, example.amplitude);
      const ring = centre(crossings[0]);
      assert.ok(
        Math.abs(ring.x - expected.x) < 1 && Math.abs(ring.y - expected.y) < 1,
        JSON.stringify({ ring, expected }),
      );
      assert.equal(tooltip(crossings[0]), example.tip);
      assert.equal(by_class(svg, "crossing-label")[0].text, example.tip.slice("Crossing: ".length));

      // Every point is marked where it belongs, with its values as a tooltip,
      // and the range keeps it (and the crossing) off the frame.
      const marks = by_class(svg, "point");
      assert.equal(marks.length, 4);
      marks.forEach((mark, index) => {
        const want = position(a, example.values[2 * index], example.values[2 * index + 1]);
        const got = centre(mark);
        assert.ok(Math.abs(got.x - want.x) < 1 && Math.abs(got.y - want.y) < 1);
      });
      assert.ok(marks.map(tooltip).includes(example.point_tip), marks.map(tooltip).join(" | "));
      for (const spot of marks.map(centre).concat([ring])) {
        assert.ok(spot.x > a.left + 8 && spot.x < a.left + a.width - 8, "x off the frame");
        assert.ok(spot.y > a.top + 8 && spot.y < a.top + a.height - 8, "y off the frame");
      }

      // A sensible range: one to four decades on each axis, labelled.
      for (const [low, high] of [
        [a.x_min, a.x_max],
        [a.y_min, a.y_max],
      ]) {
        assert.ok(high - low >= 1 && high - low <= 4, `${low}..${high}`);
      }
      const labels = by_class(svg, "tick");
      assert.ok(labels.filter((t) => has_class(t, "x")).length >= 3);
      assert.ok(labels.filter((t) => has_class(t, "y")).length >= 3);

      // Each line runs through its own two points and reaches the frame at
      // both ends.
      for (const n of [1, 2]) {
        const line = by_class(svg, `line${n}`);
        assert.equal(line.length, 1);
        const [x1, y1, x2, y2] = ["x1", "y1", "x2", "y2"].map((k) => Number(line[0].attrs[k]));
        const length = Math.hypot(x2 - x1, y2 - y1);
        for (const i of [2 * n - 2, 2 * n - 1]) {
          const q = position(a, example.values[2 * i], example.values[2 * i + 1]);
          const distance = Math.abs((x2 - x1) * (y1 - q.y) - (x1 - q.x) * (y2 - y1)) / length;
          assert.ok(distance < 0.5, `line ${n} misses point ${i}`);
        }
        const on_frame = (x, y) =>
          Math.abs(x - a.left) < 0.5 ||
          Math.abs(x - a.left - a.width) < 0.5 ||
          Math.abs(y - a.top) < 0.5 ||
          Math.abs(y - a.top - a.height) < 0.5;
        assert.ok(on_frame(x1, y1) && on_frame(x2, y2), `line ${n} stops short of the frame`);
      }

      assert.equal(all(svg, (node) => node.text === example.unit).length, 1, "amplitude unit");
    });
  }
}

test("grid lines are where their values say, labels as an engineer writes them", () => {
  for (const example of examples) {
    const svg = parse_xml(render(example.record));
    const a = axes(svg);
    const grid = by_class(svg, "grid");
    for (const line of grid) {
      const value = Number(line.attrs["data-value"]);
      assert.ok(Math.abs(Math.log10(value) - Number(line.attrs["data-log"])) < 1e-12);
      if (has_class(line, "x")) {
        assert.ok(Math.abs(Number(line.attrs.x1) - position(a, value, 1).x) < 0.5);
      } else {
        assert.ok(Math.abs(Number(line.attrs.y1) - position(a, 1, value).y) < 0.5);
      }
    }
    // Minor lines at 2..9 between the decades: at least eight on each axis.
    assert.ok(grid.filter((l) => has_class(l, "x") && has_class(l, "minor")).length >= 8);
    assert.ok(grid.filter((l) => has_class(l, "y") && has_class(l, "minor")).length >= 8);
  }
  const srs = parse_xml(render(examples[0].record));
  const words = by_class(srs, "tick")
    .filter((t) => has_class(t, "x"))
    .map((t) => t.text);
  assert.deepEqual(
    words.filter((w) => ["10", "100"].includes(w)),
    ["10", "100"],
  );

  const table = [
    [1, 0, "1"],
    [2, 2, "200"],
    [1, 3, "1k"],
    [5, 3, "5k"],
    [2, 5, "200k"],
    [1, 6, "1M"],
    [5, 8, "500M"],
    [1, 9, "1e9"],
    [5, -1, "0.5"],
    [2, -2, "0.02"],
    [1, -3, "0.001"],
    [1, -4, "1e-4"],
    [5, -4, "5e-4"],
    [1, -300, "1e-300"],
  ];
  for (const [m, k, text] of table) assert.equal(tick_label(m, k), text, `${m}e${k}`);
});

// One wide input once showed 1000, 1e4, 1e5 up the amplitude axis beside 1k,
// 10k across, and a PSD axis 0.001 beside 5e-4: both axes now label a decade
// alike, and each axis in one notation.
test("each axis labels its decades in one notation, both axes alike", () => {
  const cases = [
    // [log range, its decades' labels]
    [
      { min: -6, max: 6 },
      [
        "1e-6",
        "1e-5",
        "1e-4",
        "1e-3",
        "1e-2",
        "1e-1",
        "1e0",
        "1e1",
        "1e2",
        "1e3",
        "1e4",
        "1e5",
        "1e6",
      ],
    ],
    [
      { min: -3, max: 8 },
      ["0.001", "0.01", "0.1", "1", "10", "100", "1k", "10k", "100k", "1M", "10M", "100M"],
    ],
    [{ min: -4, max: -1 }, ["1e-4", "1e-3", "1e-2", "1e-1"]],
    [{ min: 7, max: 9 }, ["1e7", "1e8", "1e9"]],
    [{ min: 1, max: 3.7 }, ["10", "100", "1k"]],
  ];
  for (const [range, decades] of cases) {
    for (const axis of ["x", "y"]) {
      const ticks = log_ticks(range, 1200, axis);
      assert.deepEqual(
        ticks.filter((t) => t.major).map((t) => t.label),
        decades,
        `${axis} ${range.min} to ${range.max}`,
      );
      // The labels between the decades in the same notation.
      const labels = ticks.filter((t) => t.label !== null).map((t) => t.label);
      const exponent = decades[0].includes("e");
      assert.ok(
        labels.every((l) => l.includes("e") === exponent),
        `${axis} ${range.min} to ${range.max}: ${labels}`,
      );
    }
  }
  // A PSD axis from 5e-4 to 0.02 on a tall chart: 2 and 5 labelled, all with
  // exponents.
  const y_labels = log_ticks({ min: Math.log10(5e-4), max: Math.log10(0.02) }, 400, "y")
    .map((t) => t.label)
    .filter((l) => l !== null);
  assert.deepEqual(y_labels, ["5e-4", "1e-3", "2e-3", "5e-3", "1e-2", "2e-2"]);
});

test("parallel lines: both lines, no crossing, a note with both printed slopes", () => {
  const svg = parse_xml(
    render(
      record(
        "srs",
        [10, 1, 100, 10, 20, 5, 200, 50],
        outcome(1, 1, 0, 0, { n1: "1", n2: "1", fn: "0", amplitude: "0" }, true),
      ),
    ),
  );
  assert.equal(by_class(svg, "line1").length, 1);
  assert.equal(by_class(svg, "line2").length, 1);
  assert.equal(by_class(svg, "crossing").length, 0);
  const notes = by_class(svg, "note");
  assert.equal(notes.length, 1);
  assert.ok(has_class(notes[0], "parallel"));
  assert.equal(notes[0].text, "Parallel lines, no crossing: n1 = 1, n2 = 1");
});

test("points close together still get a decade-wide range with labels", () => {
  const svg = parse_xml(draw_chart(describe_chart(record("srs", [100, 1, 101, 1.05, 0, 0, 0, 0]))));
  const a = axes(svg);
  assert.ok(a.x_max - a.x_min >= 1 && a.y_max - a.y_min >= 1);
  assert.ok(by_class(svg, "tick").filter((t) => has_class(t, "x")).length >= 2);
  assert.ok(by_class(svg, "tick").filter((t) => has_class(t, "y")).length >= 2);
});

// A small seeded generator (mulberry32), so that a failure can be replayed.
function generator(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Whatever the values, a drawn chart is well-formed and every coordinate in it
// is a finite number near the drawing; the drawing itself has no guard that
// would turn a bad coordinate into "no chart".
test("wild values give well-formed charts with finite coordinates", () => {
  const random = generator(20071128);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const wild = () =>
    pick([
      () => Math.pow(10, random() * 12 - 6),
      () => Math.pow(10, random() * 600 - 300),
      () => pick([5e-324, Number.MAX_VALUE, 1, 10, 100]),
      () => pick([0, -1, NaN, Infinity, -Infinity]),
    ])();
  let drawn = 0;
  for (let run = 0; run < 2000; run++) {
    const values = [];
    for (let i = 0; i < 8; i++) values.push(random() < 0.1 && i >= 2 ? values[i - 2] : wild());
    const given = record(pick(["srs", "psd"]), values);
    // Reading sometimes stopped before a point, or inside it.
    const keep = random() < 0.3 ? Math.floor(random() * 8) : 8;
    given.lines.flat().forEach((point, i) => {
      point.frequency.read = 2 * i < keep;
      point.amplitude.read = 2 * i + 1 < keep;
    });
    if (random() < 0.8) {
      const text = { n1: "       1", n2: "       2", fn: "       3", amplitude: "       4" };
      given.step = "outcome";
      given.result = record(
        "srs",
        values,
        outcome(wild(), wild(), wild(), wild(), text, random() < 0.3),
      ).result;
    }
    const svg_text = render(given, { narrow: random() < 0.5 });
    if (svg_text === null) continue;
    drawn++;
    const svg = parse_xml(svg_text);
    for (const node of all(svg, () => true)) {
      for (const key of ["x", "y", "x1", "x2", "y1", "y2", "cx", "cy", "data-log"]) {
        if (key in node.attrs) {
          const v = Number(node.attrs[key]);
          assert.ok(
            Number.isFinite(v) && Math.abs(v) < 2000,
            `${key}=${node.attrs[key]} in ${JSON.stringify(values)}`,
          );
        }
      }
    }
    const a = axes(svg);
    assert.ok(a.x_max > a.x_min && a.y_max > a.y_min);
  }
  assert.ok(drawn > 300, `only ${drawn} charts drawn`);
});

test("the saved file is a well-formed standalone SVG, printed texts escaped", () => {
  const odd = structuredClone(examples[0].record);
  odd.result.text.fn = '<5 & "6">';
  odd.result.text.amplitude = "2.5e+01";
  for (const given of [examples[0].record, examples[1].record, odd]) {
    const text = standalone_svg(render(given));
    assert.match(text, /^<\?xml version="1\.0" encoding="UTF-8"\?>\n<svg /);
    const svg = parse_xml(text);
    assert.equal(svg.attrs.xmlns, "http://www.w3.org/2000/svg");
    const [, , w, h] = svg.attrs.viewBox.split(" ");
    assert.deepEqual([svg.attrs.width, svg.attrs.height], [w, h]);
  }
  const odd_svg = parse_xml(standalone_svg(render(odd)));
  assert.equal(tooltip(by_class(odd_svg, "crossing")[0]), 'Crossing: <5 & "6"> Hz, 2.5e+01 G');
});

test("the joined profile: one path through its breakpoints, over the lines, in the legend", () => {
  const knee = make_record({
    kind: 2,
    values: [20, 0.01, 100, 0.01, 200, 0.02, 1000, 0.1],
    result: { parallel: false, n1: 0, n2: 1, fn: 100, amplitude: 0.01 },
    printed: { n1: "0", n2: "1", fn: "100", amplitude: "0.01" },
    profile: {
      status: "joined",
      breakpoints: [
        [shown(20, "20"), shown(0.01, "0.01")],
        [shown(100, "100"), shown(0.01, "0.01")],
        [shown(1000, "1000"), shown(0.1, "0.1")],
      ],
      grms: shown(7.092, "7.092"),
    },
  });
  for (const narrow of [false, true]) {
    const svg = parse_xml(render(knee, { narrow }));
    const a = axes(svg);
    const paths = by_class(svg, "profile");
    assert.equal(paths.length, 1);
    const corners = paths[0].attrs.d.split(/[ML]/).filter(Boolean);
    const expected = [
      [20, 0.01],
      [100, 0.01],
      [1000, 0.1],
    ];
    assert.equal(corners.length, expected.length);
    corners.forEach((corner, i) => {
      const [x, y] = corner.trim().split(" ").map(Number);
      const at = position(a, ...expected[i]);
      assert.ok(Math.abs(x - at.x) < 0.01 && Math.abs(y - at.y) < 0.01, `corner ${i}: ${corner}`);
    });
    // Drawn after the lines, so that it lies over them.
    const order = all(svg, (n) => has_class(n, "line2") || has_class(n, "profile"));
    assert.ok(has_class(order[order.length - 1], "profile"));
    assert.ok(all(svg, (n) => n.name === "text" && n.text === "Profile").length === 1);
  }
});
