// The recompute's calls for a state, and which answers it takes and draws:
// node --test.

import assert from "node:assert/strict";
import test from "node:test";

import { recompute_calls, recomputer } from "./recompute.js";
import { empty_state, new_profile } from "./workbench_state.js";

const units = { imperial: false, sigma: 3 };

test("the calls read the slots asked for, then the envelope and the tolerance lines", () => {
  const two = empty_state();
  two.profiles.push(new_profile(1));
  two.profiles[1].kind = "srs";
  const rows = (i) => two.profiles[i].rows;
  const ticked = { ...two, envelope: { side: "min", members: [0, 1] } };
  const around = { ...two, tolerance: { reference: 1, checked: -1, above: " ", below: "2.5" } };
  // Each row: the case, the state, the slots, all, then the calls.
  const table = [
    [
      "nothing ticked, no reference",
      two,
      [],
      false,
      [
        { key: "envelope", args: null },
        { key: "tolerance", args: null },
      ],
    ],
    [
      "every profile, with the count kept first",
      two,
      [0, 1],
      true,
      [
        { name: "keep", args: [2] },
        { key: 0, name: "read", args: [0, "psd", rows(0), units] },
        { key: 1, name: "read", args: [1, "srs", rows(1), units] },
        { key: "envelope", args: null },
        { key: "tolerance", args: null },
      ],
    ],
    [
      "two ticked",
      ticked,
      [1],
      false,
      [
        { key: 1, name: "read", args: [1, "srs", rows(1), units] },
        { key: "envelope", name: "envelope", args: [[0, 1], "min", units] },
        { key: "tolerance", args: null },
      ],
    ],
    // No profile checked: the reference against itself; an empty field is
    // no number.
    [
      "lines around the second",
      around,
      [],
      false,
      [
        { key: "envelope", args: null },
        { key: "tolerance", name: "tolerance", args: [1, 1, NaN, 2.5] },
      ],
    ],
  ];
  for (const [name, state, slots, all, calls] of table) {
    assert.deepEqual(recompute_calls(state, slots, all, units), calls, name);
  }
});

// A Worker whose answers come when the test says, in order, as the real one
// gives them: answer(value) settles the oldest call still open.
function fake_worker() {
  const open = [];
  return {
    asked: [],
    call(name) {
      this.asked.push(name);
      return new Promise((resolve, reject) => open.push({ resolve, reject }));
    },
    answer: (value) => open.shift().resolve(value),
    cancel_all: () => open.splice(0).forEach((call) => call.reject(new Error("cancelled"))),
  };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

// A recomputer on a fake worker, with the answers it takes and how many
// times it drew.
function watched() {
  const worker = fake_worker();
  const taken = [];
  const drawn = { count: 0 };
  const computing = recomputer(
    worker,
    (key, answer) => taken.push([key, answer]),
    () => drawn.count++,
  );
  return { worker, taken, drawn, computing };
}

test("every answer is taken unless a later edit asked for its key; only the newest is drawn", async () => {
  const { worker, taken, drawn, computing } = watched();
  computing.recompute([
    { key: 0, name: "read", args: [] },
    { key: "envelope", name: "envelope", args: [] },
  ]);
  // The next edit unticks the envelope before the first's answers came.
  computing.recompute([{ key: "envelope", args: null }]);
  worker.answer("read 0");
  worker.answer("old envelope");
  await computing.settled();
  assert.deepEqual(taken, [
    ["envelope", null],
    [0, "read 0"],
  ]);
  assert.equal(drawn.count, 1);
});

test("calls a cancel ended are asked again once, and drawn", async () => {
  const { worker, taken, drawn, computing } = watched();
  computing.recompute([{ key: 0, name: "read", args: [] }]);
  worker.cancel_all();
  await flush();
  assert.deepEqual(worker.asked, ["read", "read"]);
  worker.answer("read 0 again");
  await computing.settled();
  assert.deepEqual(taken, [[0, "read 0 again"]]);
  assert.equal(drawn.count, 1);
  // A second cancel in a row draws what there is rather than asking forever.
  computing.recompute([{ key: 0, name: "read", args: [] }]);
  worker.cancel_all();
  await flush();
  worker.cancel_all();
  await computing.settled();
  assert.equal(worker.asked.length, 4);
  assert.equal(drawn.count, 2);
});
