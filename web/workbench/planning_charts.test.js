// What the planning charts show for a table of C++ answers, and their
// drawing and figure: node --test.

import assert from "node:assert/strict";
import test from "node:test";

import { describe_sine_chart, describe_vrs_chart, planning_figure } from "./planning_charts.js";
import { profile_chart_svg } from "./profile_chart_svg.js";

// A chart's points { x, y } as [[x, y], ...].
const pairs = ({ x, y }) => Array.from(x, (v, i) => [v, y[i]]);

// A spectrum as workbench_response answers it; Miles null outside the band.
const spectrum = (fn, grms, miles) => ({ ok: true, message: "", fn, grms, miles_grms: miles });

// A sine answer: limit lines and level over 1 to 100 Hz, crossovers.
const sine = (crossovers) => ({
  ok: true,
  message: "",
  crossovers,
  bands: [],
  note: "",
  chart: {
    lines: [
      { limit: "acceleration", frequencies: [1, 100], levels: [10, 10] },
      { limit: "displacement", frequencies: [1, 100], levels: [0.1, 1000] },
    ],
    level: { frequencies: [1, 10, 100], levels: [0.1, 10, 10] },
  },
  sweep: null,
});

test("what the response spectrum's chart shows", () => {
  const cases = [
    { name: "no spectrum", answer: { ok: false, message: "Type the first fn." }, series: null },
    { name: "an empty grid", answer: spectrum([], [], []), series: null },
    {
      name: "Miles beside the exact response",
      answer: spectrum([10, 100], [1, 10], [2, 20]),
      series: [
        [
          "Exact G rms",
          [
            [1, 0],
            [2, 1],
          ],
        ],
        [
          "Miles G rms",
          [
            [1, Math.log10(2)],
            [2, Math.log10(20)],
          ],
        ],
      ],
    },
    {
      // Miles' equation is undefined outside the band: no point, not 0.
      name: "fn outside the band",
      answer: spectrum([10, 100, 1000], [1, 10, 100], [null, 20, null]),
      series: [
        [
          "Exact G rms",
          [
            [1, 0],
            [2, 1],
            [3, 2],
          ],
        ],
        ["Miles G rms", [[2, Math.log10(20)]]],
      ],
    },
    {
      name: "every fn outside the band",
      answer: spectrum([10, 100], [1, 10], [null, null]),
      series: [
        [
          "Exact G rms",
          [
            [1, 0],
            [2, 1],
          ],
        ],
      ],
    },
  ];
  for (const { name, answer, series } of cases) {
    const chart = describe_vrs_chart(answer, "10");
    if (series === null) {
      assert.equal(chart, null, name);
      continue;
    }
    assert.deepEqual(
      chart.series.map((s) => [s.name, pairs(s.points)]),
      series,
      name,
    );
    assert.ok(chart.x_range.min <= 1 && chart.x_range.max >= series[0][1].at(-1)[0], name);
  }
});

test("the sine chart rings each crossover where the lines cross, and says which are off the level", () => {
  const chart = describe_sine_chart(
    sine([
      { between: "displacement-acceleration", frequency: "10", on_level: true, x: 10, y: 10 },
      { between: "displacement-velocity", frequency: "3.162", on_level: false, x: 3.162, y: 1 },
    ]),
  );
  assert.deepEqual(
    chart.series.map((s) => [s.role, s.name]),
    [
      ["level", "Sine level"],
      ["limit", "Acceleration limit"],
      ["limit", "Displacement limit"],
    ],
  );
  assert.deepEqual(pairs(chart.series[0].points), [
    [0, -1],
    [1, 1],
    [2, 1],
  ]);
  assert.deepEqual(
    chart.crossings.map((c) => c.text),
    ["displacement-acceleration: 10 Hz", "displacement-velocity: 3.162 Hz (off the level)"],
  );
  assert.equal(chart.crossings[0].x, 1);
  assert.equal(describe_sine_chart({ ok: false, message: "Type the acceleration." }), null);

  const svg = profile_chart_svg(chart);
  assert.equal(svg.match(/<circle class="crossover"/g).length, 2);
  assert.match(svg, />Acceleration peak \(G\)</);
  assert.match(svg, /aria-label="Sine limit lines on log-log axes, 2 crossovers\."/);
});

test("a planning figure names each series and carries the outcome", () => {
  const chart = describe_vrs_chart(spectrum([10, 100], [1, 10], [2, 20]), "10");
  const svg = planning_figure(chart, { title: "Random test", outcome: ["At 100 Hz: 10 G rms"] });
  assert.match(svg, /<title>Random test: At 100 Hz: 10 G rms<\/title>/);
  assert.match(svg, />Exact G rms</);
  assert.match(svg, />Miles G rms</);
  assert.match(svg, />Response \(G rms\)</);
});
