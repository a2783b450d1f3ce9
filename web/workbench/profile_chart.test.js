// What the workbench's chart shows and how it is drawn, for a table of the
// C++ answers: node --test. The SVG is read with regular expressions: the
// drawing is flat, and no element holds another of its own name.

import assert from "node:assert/strict";
import test from "node:test";

import {
  describe_profile_chart,
  envelope_style,
  profile_styles,
  tolerance_styles,
} from "./profile_chart.js";
import { path_text, profile_chart_svg } from "./profile_chart_svg.js";
import { profile_limit } from "./workbench_state.js";

// ---- Answers as the C++ writes them (workbench_record.h) -------------------

// A number: the double, its four-digit text and its exact text.
const number = (value, text = String(value)) => ({ value, text, exact: String(value) });
// A chart's points { x, y } as [[x, y], ...].
const pairs = ({ x, y }) => Array.from(x, (v, i) => [v, y[i]]);

// Breakpoints [[frequency, level], ...] as two arrays of doubles.
const arrays = (points) => ({
  frequencies: points.map(([f]) => f),
  levels: points.map(([, a]) => a),
});

// A reading of the breakpoints [[frequency, level], ...].
const reading = (points) => ({
  ok: true,
  error: null,
  warnings: [],
  lines: points.map((_, i) => i + 2),
  ...arrays(points),
  worked: [],
  segments: { n: [], db_per_octave: [] },
  totals: null,
});
const unreadable = {
  ok: false,
  error: { line: 3, text: "the frequency is not a number" },
  warnings: [],
};

// An envelope of `points`, the breakpoints at the indexes in `crossing_at`
// crossings, with texts `texts[i]` or the numbers as JavaScript writes them.
const envelope = (side, points, crossing_at = [], texts = []) => ({
  side,
  answer: {
    ok: true,
    message: "",
    ...arrays(points),
    crossings: crossing_at.map((index) => ({
      index,
      frequency: texts[index]?.[0] ?? String(points[index][0]),
      level: texts[index]?.[1] ?? String(points[index][1]),
    })),
    governing: [],
    texts: null,
    totals: null,
  },
});

// Tolerance lines of a factor 2 either side of `points`, and a check that is
// null or has the exits [[from, to, side]] given.
const tolerance = (name, above, below, points, exits = null) => ({
  name,
  above,
  below,
  answer: {
    ok: true,
    message: "",
    upper: arrays(points.map(([f, a]) => [f, a * 2])),
    lower: arrays(points.map(([f, a]) => [f, a / 2])),
    check:
      exits === null
        ? null
        : {
            ok: true,
            message: "",
            from: number(20),
            to: number(2000),
            exits: exits.map(([from, to, side]) => ({ from: number(from), to: number(to), side })),
          },
  },
});

const profile = (index, name, kind, answer) => ({
  index,
  name: `${index + 1}. ${name}`,
  kind,
  answer,
});

const test_plan = [
  [20, 0.01],
  [80, 0.04],
  [350, 0.04],
  [2000, 0.007],
];
const vehicle = [
  [10, 0.005],
  [100, 0.02],
  [1000, 0.02],
];
const shock = [
  [100, 10],
  [1000, 100],
  [10000, 100],
];
const plan = profile(0, "Test plan", "psd", reading(test_plan));
const truck = profile(2, "Truck", "psd", reading(vehicle));
const pyro = profile(1, "Pyro shock", "srs", reading(shock));
const enveloped = [
  [10, 0.005],
  [20, 0.01],
  [45.61234, 0.02],
  [80, 0.04],
  [350, 0.04],
  [1000, 0.0125],
  [2000, 0.007],
];

// ---- What the chart shows ---------------------------------------------------

// Each row: the input, then null for no chart, or the series as [role,
// name], the crossings' and the exits' texts and the notes.
const table = [
  [
    "profiles with an error are left out; the others keep their own index's style",
    {
      kind: "psd",
      profiles: [plan, profile(1, "Broken", "psd", unreadable), truck],
      envelope: null,
      tolerance: null,
    },
    [
      [
        ["profile", "1. Test plan"],
        ["profile", "3. Truck"],
      ],
      [],
      [],
      [],
    ],
  ],
  [
    "profiles of the other kind are left out with a note, counting only readable ones",
    {
      kind: "psd",
      profiles: [
        plan,
        pyro,
        profile(2, "Drop", "srs", reading(shock)),
        profile(3, "Bad", "srs", unreadable),
      ],
      envelope: null,
      tolerance: null,
    },
    [[["profile", "1. Test plan"]], [], [], ["2 SRS profiles not drawn on these axes."]],
  ],
  [
    "on SRS axes, one PSD profile left out",
    { kind: "srs", profiles: [plan, pyro], envelope: null, tolerance: null },
    [[["profile", "2. Pyro shock"]], [], [], ["1 PSD profile not drawn on these axes."]],
  ],
  [
    "a maximum envelope with one mark per crossing breakpoint, its texts as written",
    {
      kind: "psd",
      profiles: [plan, truck],
      envelope: envelope("max", enveloped, [2, 5], { 2: ["45.61", String(enveloped[2][1])] }),
      tolerance: null,
    },
    [
      [
        ["profile", "1. Test plan"],
        ["profile", "3. Truck"],
        ["envelope", "Envelope (maximum)"],
      ],
      ["Crossing: 45.61 Hz, 0.02 G²/Hz", "Crossing: 1000 Hz, 0.0125 G²/Hz"],
      [],
      [],
    ],
  ],
  [
    "a minimum envelope of an SRS, no crossings",
    {
      kind: "srs",
      profiles: [pyro],
      envelope: envelope("min", shock),
      tolerance: null,
    },
    [
      [
        ["profile", "2. Pyro shock"],
        ["envelope", "Envelope (minimum)"],
      ],
      [],
      [],
      [],
    ],
  ],
  [
    "an envelope crossing on SRS axes is in G",
    { kind: "srs", profiles: [], envelope: envelope("max", shock, [1]), tolerance: null },
    [[["envelope", "Envelope (maximum)"]], ["Crossing: 1000 Hz, 100 G"], [], []],
  ],
  [
    "an envelope answer that is a message draws nothing",
    {
      kind: "psd",
      profiles: [plan],
      envelope: { side: "max", answer: { ok: false, message: "Choose two profiles or more." } },
      tolerance: null,
    },
    [[["profile", "1. Test plan"]], [], [], []],
  ],
  [
    // A typed "+3" keeps one sign in the name.
    "tolerance lines with the checked profile's exits",
    {
      kind: "psd",
      profiles: [plan, truck],
      envelope: null,
      tolerance: tolerance("1. Test plan", "+3", "1.5", test_plan, [
        [20, 31.5, "below"],
        [80, 120, "above"],
      ]),
    },
    [
      [
        ["profile", "1. Test plan"],
        ["profile", "3. Truck"],
        ["tolerance", "1. Test plan +3 dB"],
        ["tolerance", "1. Test plan \u22121.5 dB"],
      ],
      [],
      ["Below the lines from 20 to 31.5 Hz", "Above the lines from 80 to 120 Hz"],
      [],
    ],
  ],
  [
    "tolerance lines without a check",
    {
      kind: "psd",
      profiles: [plan],
      envelope: null,
      tolerance: tolerance("1. Test plan", "3", "3", test_plan),
    },
    [
      [
        ["profile", "1. Test plan"],
        ["tolerance", "1. Test plan +3 dB"],
        ["tolerance", "1. Test plan \u22123 dB"],
      ],
      [],
      [],
      [],
    ],
  ],
  [
    "a check that could not be made shades nothing",
    {
      kind: "psd",
      profiles: [plan],
      envelope: null,
      tolerance: {
        ...tolerance("1. Test plan", "3", "3", test_plan),
        answer: {
          ...tolerance("1. Test plan", "3", "3", test_plan).answer,
          check: { ok: false, message: "No check: 3. Truck has an error or no table." },
        },
      },
    },
    [
      [
        ["profile", "1. Test plan"],
        ["tolerance", "1. Test plan +3 dB"],
        ["tolerance", "1. Test plan \u22123 dB"],
      ],
      [],
      [],
      [],
    ],
  ],
  [
    "a tolerance answer that is a message draws nothing",
    {
      kind: "psd",
      profiles: [plan],
      envelope: null,
      tolerance: {
        name: "1. Test plan",
        above: "-3",
        below: "3",
        answer: { ok: false, message: "No tolerance lines: each tolerance is a number of dB." },
      },
    },
    [[["profile", "1. Test plan"]], [], [], []],
  ],
  [
    "every profile with an error",
    {
      kind: "psd",
      profiles: [
        profile(0, "Bad", "psd", unreadable),
        profile(1, "No answer yet", "psd", undefined),
      ],
      envelope: null,
      tolerance: null,
    },
    null,
  ],
  [
    "only profiles of the other kind",
    { kind: "psd", profiles: [pyro], envelope: null, tolerance: null },
    null,
  ],
  ["no profiles at all", { kind: "srs", profiles: [], envelope: null, tolerance: null }, null],
];

test("what the chart shows for each set of answers", () => {
  for (const [name, given, expected] of table) {
    const chart = describe_profile_chart(given);
    if (expected === null) {
      assert.equal(chart, null, name);
      continue;
    }
    const [series, crossings, exits, notes] = expected;
    assert.deepEqual(
      [
        chart.series.map((s) => [s.role, s.name]),
        chart.crossings.map((c) => c.text),
        chart.exits.map((e) => e.text),
        chart.notes,
      ],
      [series, crossings, exits, notes],
      name,
    );
    assert.equal(chart.unit, given.kind === "srs" ? "G" : "G²/Hz", name);

    // Each profile in the style of its index; the envelope wider than any
    // profile; each tolerance line dashed its own way, unlike any profile.
    const by_name = new Map(given.profiles.map((p) => [p.name, p]));
    for (const s of chart.series) {
      if (s.role === "profile") {
        const { colour, dash } = profile_styles[by_name.get(s.name).index];
        assert.deepEqual([s.colour, s.dash], [colour, dash], `${name}: ${s.name}`);
      } else if (s.role === "envelope") {
        assert.ok(
          chart.series.every((other) => other.role === "envelope" || other.width < s.width),
          name,
        );
      } else {
        const side = s.name.includes("\u2212") ? "lower" : "upper";
        assert.equal(s.dash, tolerance_styles[side].dash, name);
        assert.ok(!profile_styles.some((style) => style.dash === s.dash), name);
      }
    }

    // The axes hold every point, every crossing and every shaded range.
    const inside = (v, range, what) =>
      assert.ok(v > range.min && v < range.max, `${name}: ${what} ${v} outside the axis`);
    for (const s of chart.series) {
      for (const [x, y] of pairs(s.points)) {
        inside(x, chart.x_range, "x");
        inside(y, chart.y_range, "y");
      }
    }
    for (const c of chart.crossings) {
      inside(c.x, chart.x_range, "crossing x");
      inside(c.y, chart.y_range, "crossing y");
    }
    for (const e of chart.exits) {
      assert.ok(e.from >= chart.x_range.min && e.to <= chart.x_range.max, `${name}: exit`);
    }
  }
});

test("the chart is drawn from the answers' values and labelled with their texts", () => {
  const chart = describe_profile_chart({
    kind: "psd",
    profiles: [plan],
    envelope: envelope("max", [[45.61234, 0.0204]], [0], [["45.61", "0.0204"]]),
    tolerance: tolerance("1. Test plan", "3", "3", test_plan, [[80.0001, 120, "above"]]),
  });
  assert.deepEqual(
    pairs(chart.series[0].points),
    test_plan.map(([f, a]) => [Math.log10(f), Math.log10(a)]),
  );
  assert.deepEqual(chart.crossings, [
    { x: Math.log10(45.61234), y: Math.log10(0.0204), text: "Crossing: 45.61 Hz, 0.0204 G²/Hz" },
  ]);
  assert.deepEqual(chart.exits, [
    {
      from: Math.log10(80.0001),
      to: Math.log10(120),
      side: "above",
      text: "Above the lines from 80.0001 to 120 Hz",
    },
  ]);
});

test("a profile of more points than a call takes arguments is drawn", () => {
  const points = Array.from({ length: 300000 }, (_, i) => [1 + i, 0.01]);
  const chart = describe_profile_chart({
    kind: "psd",
    profiles: [profile(0, "Dense", "psd", reading(points))],
    envelope: null,
    tolerance: null,
  });
  assert.equal(chart.series[0].points.x.length, points.length);
  assert.equal(chart.series[0].points.y.length, points.length);
  assert.ok(chart.x_range.min < 0 && chart.x_range.max > Math.log10(300000));
});

// A dash pattern as the look it gives: SVG repeats a list of odd length, so
// "4 2 4" is "4 2 4 4 2 4"; a pattern that repeats within itself is its
// first period; a pattern started at another dash is the same look.
function dash_look(dash) {
  if (dash === null) return "solid";
  let lengths = dash.split(/[\s,]+/).map(Number);
  if (lengths.length % 2 === 1) lengths = [...lengths, ...lengths];
  const period = [...Array(lengths.length).keys()]
    .map((p) => p + 1)
    .find((p) => lengths.length % p === 0 && lengths.every((v, i) => v === lengths[i % p]));
  const one = lengths.slice(0, period);
  const starts = [];
  for (let i = 0; i < one.length; i += 2) starts.push([...one.slice(i), ...one.slice(0, i)]);
  return starts.map((s) => s.join(" ")).sort()[0];
}

test("each of the profiles has its own colour and its own dash pattern", () => {
  assert.equal(profile_styles.length, profile_limit);
  assert.equal(dash_look("4 2 4 2"), dash_look("4 2"));
  assert.equal(dash_look("3 1 10 1"), dash_look("10 1 3 1"));
  for (const [i, a] of profile_styles.entries()) {
    for (const b of profile_styles.slice(i + 1)) {
      assert.notEqual(a.colour, b.colour, `${a.colour}`);
      // In greyscale only the dashes tell two profiles apart.
      assert.notEqual(dash_look(a.dash), dash_look(b.dash), `${a.dash} and ${b.dash}`);
    }
  }
  // The tolerance lines do not look like a profile, nor like each other.
  const { upper, lower } = tolerance_styles;
  assert.notEqual(dash_look(upper.dash), dash_look(lower.dash));
  for (const line of [upper, lower]) {
    assert.ok(profile_styles.every((s) => dash_look(s.dash) !== dash_look(line.dash)));
  }
  assert.ok(envelope_style.width > 2);
});

// ---- The drawing --------------------------------------------------------------

function unescape_xml(text) {
  return text
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&amp;/g, "&");
}

// The elements named `name` in the SVG text, in order, as their attributes
// and their text (child tags removed), unescaped.
function elements(svg, name) {
  const pattern = new RegExp(`<${name}\\b([^>]*?)(?:/>|>([\\s\\S]*?)</${name}>)`, "g");
  return [...svg.matchAll(pattern)].map((m) => {
    const attrs = {};
    for (const [, key, value] of m[1].matchAll(/([\w:-]+)="([^"]*)"/g)) {
      attrs[key] = unescape_xml(value);
    }
    return { attrs, text: unescape_xml((m[2] ?? "").replace(/<[^>]*>/g, "")) };
  });
}

function view_box(svg) {
  const [, , width, height] = elements(svg, "svg")[0].attrs.viewBox.split(" ").map(Number);
  return { width, height };
}

// The plot's frame, in the drawing's units.
function plot_frame(svg) {
  const frame = elements(svg, "rect").find((r) => r.attrs.class === "frame").attrs;
  const [x, y, width, height] = [frame.x, frame.y, frame.width, frame.height].map(Number);
  return { left: x, right: x + width, top: y, bottom: y + height };
}

// A character of 12-unit text, on the safe side for the fonts the drawing
// names; for checking that text stays in the drawing without a browser.
const char_width = 7;

const full_chart = describe_profile_chart({
  kind: "psd",
  profiles: [
    { ...plan, name: '1. Plan <A> & "B"' },
    truck,
    profile(3, "Bad", "psd", unreadable),
    pyro,
  ],
  envelope: envelope("max", enveloped, [2, 5]),
  tolerance: tolerance('1. Plan <A> & "B"', "3", "3", test_plan, [
    [20, 31.5, "below"],
    [80, 120, "above"],
  ]),
});

test("the drawing has one path per series, a ring per crossing and a shaded range per exit", () => {
  for (const narrow of [false, true]) {
    const svg = profile_chart_svg(full_chart, { narrow });
    const name = narrow ? "narrow" : "wide";
    assert.equal(view_box(svg).width, narrow ? 340 : 560, name);
    // Every & begins an entity, so names with markup characters stay text.
    assert.doesNotMatch(svg, /&(?!(amp|lt|gt|quot);)/, name);
    const frame = plot_frame(svg);
    const within = (x, y, what) =>
      assert.ok(
        x >= frame.left && x <= frame.right && y >= frame.top && y <= frame.bottom,
        `${name}: ${what} at ${x}, ${y} outside the plot`,
      );

    // The envelope's band first, beneath the profiles drawn on it.
    const drawn = [
      ...full_chart.series.filter((s) => s.role === "envelope"),
      ...full_chart.series.filter((s) => s.role !== "envelope"),
    ];
    assert.equal(drawn[0].role, "envelope");
    const paths = elements(svg, "path").filter((p) => p.attrs.class === "series");
    assert.deepEqual(
      paths.map((p) => [p.attrs["data-role"], p.attrs["data-name"], p.text]),
      drawn.map((s) => [s.role, s.name, s.name]),
      name,
    );
    for (const [i, p] of paths.entries()) {
      const s = drawn[i];
      assert.deepEqual(
        [
          p.attrs.stroke,
          p.attrs["stroke-dasharray"],
          Number(p.attrs["stroke-width"]),
          p.attrs["stroke-opacity"],
        ],
        [s.colour, s.dash ?? undefined, s.width, s.opacity?.toString()],
        `${name}: ${s.name}`,
      );
      const corners = [...p.attrs.d.matchAll(/([ML])([-\d.]+) ([-\d.]+)/g)];
      assert.deepEqual(
        corners.map((c) => c[1]).join(""),
        `M${"L".repeat(s.points.x.length - 1)}`,
        `${name}: ${s.name}`,
      );
      for (const c of corners) within(Number(c[2]), Number(c[3]), s.name);
    }

    const rings = elements(svg, "circle").filter((c) => c.attrs.class === "envelope-crossing");
    assert.deepEqual(
      rings.map((r) => r.text),
      full_chart.crossings.map((c) => c.text),
      name,
    );
    for (const r of rings) within(Number(r.attrs.cx), Number(r.attrs.cy), r.text);

    const shaded = elements(svg, "rect").filter((r) => r.attrs.class === "exit");
    assert.deepEqual(
      shaded.map((r) => [r.attrs["data-side"], r.text]),
      full_chart.exits.map((e) => [e.side, e.text]),
      name,
    );
    for (const r of shaded) {
      const [x, width] = [Number(r.attrs.x), Number(r.attrs.width)];
      assert.ok(width > 0, name);
      within(x, Number(r.attrs.y), r.text);
      within(x + width, Number(r.attrs.y) + Number(r.attrs.height), r.text);
    }

    const notes = elements(svg, "text").filter((t) => t.attrs.class === "note");
    assert.deepEqual(
      notes.map((t) => t.text),
      full_chart.notes,
      name,
    );
    assert.ok(full_chart.notes.length > 0);
    // Above the plot, clear of the top tick label, whose 11-unit text rises
    // some 8 units above its baseline 4 units below the frame's top.
    for (const note of notes) {
      assert.ok(Number(note.attrs.y) + 4 <= frame.top - 4, `${name}: ${note.text}`);
    }
    const label = elements(svg, "svg")[0].attrs["aria-label"];
    for (const s of full_chart.series) assert.ok(label.includes(s.name), `${name}: ${s.name}`);
    assert.match(label, /2 envelope crossings\.$/, name);
  }
});

// A chart of every profile the workbench holds, named `names(i)`, with the
// envelope and the tolerance lines.
function crowded(names) {
  const profiles = Array.from({ length: profile_limit }, (_, i) => ({
    index: i,
    name: names(i),
    kind: "psd",
    answer: reading(test_plan.map(([f, a]) => [f, a * (1 + i / 10)])),
  }));
  return describe_profile_chart({
    kind: "psd",
    profiles,
    envelope: envelope("max", test_plan),
    tolerance: tolerance(profiles[0].name, "3", "3", test_plan),
  });
}

test("the legend has an entry per series, in its style, all inside the drawing", () => {
  const table = [
    [
      "two short names",
      describe_profile_chart({ kind: "psd", profiles: [plan, truck], envelope: null }),
    ],
    ["everything", full_chart],
    [
      "twelve long names",
      crowded((i) => `${i + 1}. Random vibration, axis ${"XYZ"[i % 3]}, run 4`),
    ],
    [
      // The longest a name box takes, after the profile's number.
      "names as long as the name box holds",
      crowded((i) => `${i + 1}. ${"Qualification, fatigue equivalent W ".repeat(3).slice(0, 80)}`),
    ],
    [
      "one name longer than any row",
      describe_profile_chart({
        kind: "psd",
        profiles: [
          profile(
            0,
            "Transport vibration of the cabinet, composite of trucks and aircraft",
            "psd",
            reading(vehicle),
          ),
        ],
        envelope: null,
        tolerance: tolerance(
          "1. Transport vibration of the cabinet, composite of trucks and aircraft",
          "3",
          "6",
          vehicle,
        ),
      }),
    ],
  ];
  for (const [case_name, chart] of table) {
    for (const narrow of [false, true]) {
      const name = `${case_name}, ${narrow ? "narrow" : "wide"}`;
      const svg = profile_chart_svg(chart, { narrow });
      const box = view_box(svg);
      // The series' lines, then the shaded exits' patches.
      const texts = elements(svg, "text").filter((t) => t.attrs.class === "legend");
      const swatches = [
        ...elements(svg, "line").filter((l) => l.attrs.class === undefined),
        ...elements(svg, "rect").filter((r) => r.attrs.class === "swatch"),
      ];
      const entries = [...chart.series, ...chart.shaded];
      assert.equal(texts.length, entries.length, name);
      assert.equal(swatches.length, entries.length, name);
      assert.deepEqual(
        texts.slice(chart.series.length).map((t) => t.text),
        chart.shaded.map((e) => e.name),
        name,
      );
      for (const [i, e] of chart.shaded.entries()) {
        assert.equal(swatches[chart.series.length + i].attrs.fill, e.fill, `${name}: ${e.name}`);
      }
      for (const [i, s] of chart.series.entries()) {
        const text = texts[i].text;
        const [x, y] = [Number(texts[i].attrs.x), Number(texts[i].attrs.y)];
        // A name too long for a row is shortened around an ellipsis, keeping
        // the profile's number and a tolerance line's dB.
        if (text !== s.name) {
          const [head, tail] = text.split("\u2026");
          assert.ok(tail !== undefined && s.name.startsWith(head) && s.name.endsWith(tail), name);
          assert.ok(head.length >= 4 && tail.length >= 6, `${name}: ${text}`);
        }
        assert.ok(x + Array.from(text).length * char_width <= box.width, `${name}: ${text}`);
        assert.ok(y > 0 && y + 4 <= box.height, `${name}: ${text} below the drawing`);
        const swatch = swatches[i].attrs;
        assert.ok(Number(swatch.x1) >= 0 && Number(swatch.x2) < x, `${name}: ${text}`);
        assert.deepEqual(
          [swatch.stroke, swatch["stroke-dasharray"]],
          [s.colour, s.dash ?? undefined],
          `${name}: ${text}`,
        );
      }
      // Entries in one row do not overlap: each text ends before the next
      // entry's swatch starts.
      for (let i = 1; i < texts.length; i++) {
        if (texts[i].attrs.y !== texts[i - 1].attrs.y) continue;
        const end =
          Number(texts[i - 1].attrs.x) + Array.from(texts[i - 1].text).length * char_width;
        const next = Number(swatches[i].attrs.x1 ?? swatches[i].attrs.x);
        assert.ok(end < next, `${name}: entries ${i} and ${i + 1}`);
      }
      const rows = new Set(texts.map((t) => t.attrs.y)).size;
      if (case_name === "two short names") assert.equal(rows, 1, name);
      if (case_name.startsWith("twelve")) assert.ok(rows >= 6, name);
    }
  }
});

test("a series of more points than the plot shows is drawn through each quarter unit's first, lowest, highest and last", () => {
  // The plot two units wide: eight quarter units, so up to 32 points are
  // drawn as they are.
  const frame = { plot_width: 2, px: (x) => x, py: (y) => y };
  const spiked = Array.from({ length: 40 }, (_, i) => [i / 200, i === 10 ? 5 : i === 20 ? -3 : 1]);
  const flat_two = Array.from({ length: 40 }, (_, i) => [
    i < 20 ? i / 100 : 0.25 + (i - 20) / 100,
    2,
  ]);
  // Each row: the case, the points, then the path.
  const table = [
    [
      "a few points as they are",
      [
        [0, 0],
        [1, 1],
        [2, 0],
      ],
      "M0 0L1 1L2 0",
    ],
    ["a spike up and down in one quarter, in their order", spiked, "M0 1L0.05 5L0.1 -3L0.2 1"],
    ["a flat run in two quarters: their ends", flat_two, "M0 2L0.19 2L0.25 2L0.44 2"],
  ];
  for (const [name, points, path] of table) {
    const x = Float64Array.from(points, ([v]) => v);
    const y = Float64Array.from(points, ([, v]) => v);
    assert.equal(path_text({ x, y }, frame), path, name);
  }
});
