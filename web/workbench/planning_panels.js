// The test-planning panels under the workbench: the response of a part, the
// shaker, sine limits with the sweep, and time compression, each a module of
// its own, all answering for the chosen profile.

import { mount_compress } from "./compress_panel.js";
import { mount_response } from "./response_panel.js";
import { mount_shaker } from "./shaker_panel.js";
import { mount_sine } from "./sine_panel.js";

// mount_planning(h, host) -> { element, update(), fill(), settled() }. host:
// { engine() (false until it starts), plan(what, fields) (a promise of the
// engine's plan answer for the chosen profile, from the Worker), name() (the
// chosen profile's name), fields(panel) (the panel's texts in the state),
// changed() (after an edit), scale(db) (a promise of the engine's scale
// answer for the chosen profile), add_profile(name, table) (a PSD from a
// profile file's text) }. update() answers again for the chosen profile; fill() puts the
// state's texts back in the fields; settled() resolves once every answer
// asked for is shown.
export function mount_planning(h, host) {
  // Each panel's latest question: an answer to an older one is dropped, and
  // a request the worker gave up (a file's reading cancelled) shows nothing.
  const asked = new Map();
  const ask = (panel, what, fields, show) => {
    if (!host.engine()) return;
    const question = host.plan(what, fields).then(
      (answer) => {
        if (asked.get(panel) === question) show(answer);
      },
      () => {},
    );
    asked.set(panel, question);
  };
  const panels = [mount_response, mount_shaker, mount_sine, mount_compress].map((mount, i) =>
    mount(h, { ...host, ask: (what, fields, show) => ask(i, what, fields, show) }),
  );
  const element = h(
    "section",
    { class: "wb-planning", "aria-labelledby": "wb-planning-heading" },
    h("h3", { id: "wb-planning-heading" }, "Test planning for the chosen profile"),
    ...panels.map((panel) => panel.element),
  );
  return {
    element,
    update: () => panels.forEach((panel) => panel.update()),
    fill: () => panels.forEach((panel) => panel.fill()),
    settled: async () => {
      for (;;) {
        const now = [...asked.values()];
        await Promise.all(now);
        if ([...asked.values()].every((question, i) => question === now[i])) return;
      }
    },
  };
}
