// The test-planning panels under the workbench: the response of a part, the
// shaker, sine limits with the sweep, and time compression, each a module of
// its own, all answering for the chosen profile.

import { mount_compress } from "./compress_panel.js";
import { mount_response } from "./response_panel.js";
import { mount_shaker } from "./shaker_panel.js";
import { mount_sine } from "./sine_panel.js";

// mount_planning(h, host) -> { element, update(), fill() }. host: {
// engine() (null until it starts), slot() (the chosen profile), name() (its
// name), units(), fields(panel) (the panel's texts in the state), changed()
// (after an edit), add_profile(name, table) (a PSD from a profile file's
// text) }. update() answers again for the chosen profile; fill() puts the
// state's texts back in the fields.
export function mount_planning(h, host) {
  const panels = [mount_response, mount_shaker, mount_sine, mount_compress].map((mount) =>
    mount(h, host),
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
  };
}
