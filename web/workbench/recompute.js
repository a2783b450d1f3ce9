// The workbench's recompute after an edit, asked of the Worker: the edit's
// calls go out at once and the page goes on taking keys; every answer is
// taken as it comes (the Worker answers in order, so the last taken is the
// newest), and only the newest edit's answers are drawn. A recompute whose
// calls a cancel ended is asked again of the fresh Worker, which the link
// has given every profile again.

// The calls that bring the answers up to `state` (workbench_state.js):
// the reads of `slots` (after the count of profiles kept, when `all`), the
// envelope and the tolerance lines, each { key, name, args } (no name: the
// answer, null, is known). Keys: a read's slot, "envelope", "tolerance".
export function recompute_calls(state, slots, all, units) {
  const calls = all ? [{ name: "keep", args: [state.profiles.length] }] : [];
  for (const i of slots) {
    const { kind, rows } = state.profiles[i];
    calls.push({ key: i, name: "read", args: [i, kind, rows, units] });
  }
  const { members, side } = state.envelope;
  calls.push(
    members.length
      ? { key: "envelope", name: "envelope", args: [members, side, units] }
      : { key: "envelope", args: null },
  );
  const { reference, checked, above, below } = state.tolerance;
  // An empty field is no number; the C++ judges the rest.
  const number = (text) => (text.trim() === "" ? NaN : Number(text));
  const against = [reference, checked >= 0 ? checked : reference, number(above), number(below)];
  calls.push(
    reference >= 0
      ? { key: "tolerance", name: "tolerance", args: against }
      : { key: "tolerance", args: null },
  );
  return calls;
}

// recomputer(worker, take, draw, before_frame) -> { recompute(calls),
// settled() }. calls: as recompute_calls gives them; recompute sends them
// (worker.call(name, ...args)), hands each answer to take(key, answer)
// unless a later recompute asked for the same key, and calls draw() once
// they are all in, unless a later recompute was asked for meanwhile: in
// before_frame(callback) (the browser's requestAnimationFrame), a task of
// its own apart from the one that took the answers. settled() resolves
// once the newest recompute is drawn (draw may return a promise of that).
export function recomputer(worker, take, draw, before_frame = (callback) => callback()) {
  let asked = 0;
  let newest = Promise.resolve();
  // The recompute that last asked for each key.
  const asked_for = new Map();

  function recompute(calls, again = true) {
    const mine = ++asked;
    const answered = calls.map(({ key, name, args }) => {
      if (key !== undefined) asked_for.set(key, mine);
      const answer = name ? worker.call(name, ...args) : Promise.resolve(args);
      return answer.then((got) => {
        if (key !== undefined && asked_for.get(key) === mine) take(key, got);
      });
    });
    const drawn = () =>
      new Promise((resolve) => before_frame(() => resolve(mine === asked ? draw() : undefined)));
    newest = Promise.all(answered).then(
      () => {
        if (mine === asked) return drawn();
      },
      (error) => {
        if (mine !== asked) return;
        // A fresh Worker holds the profiles again: the same calls once more.
        if (again && error.message === "cancelled") return recompute(calls, false);
        return drawn();
      },
    );
  }

  return {
    recompute,
    settled: async () => {
      for (;;) {
        const now = newest;
        await now;
        if (now === newest) return;
      }
    },
  };
}
