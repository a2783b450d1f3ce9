// Building the panels' elements: an element from its tag, attributes and
// children, a button, a choice, a row of labelled fields, and a box that
// scrolls sideways with its cue.

import { scroll_cue } from "./scroll_cue.js";

// The cue of a box that holds more columns than it shows.
export const more_columns = "More columns: scroll sideways →";

// Builds an element: h("button", { type: "button" }, "Add row").
export function builder(document) {
  return (tag, attributes = {}, ...children) => {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      if (value === null || value === undefined || value === false) continue;
      if (name.startsWith("on")) made.addEventListener(name.slice(2), value);
      else made.setAttribute(name, value === true ? "" : value);
    }
    made.append(...children);
    return made;
  };
}

// A button that calls `onclick`, with `id` when one is given.
export const button = (h, text, onclick, id) => h("button", { type: "button", id, onclick }, text);

// A choice of `options`, [[value, text]], that calls `chosen(value)` when
// another is chosen: choice(h, "wb-units", [["metric", "Metric"], ...], set).
export const choice = (h, id, options, chosen) => {
  const onchange = chosen && ((event) => chosen(event.target.value));
  return h(
    "select",
    { id, onchange },
    ...options.map(([value, text]) => h("option", { value }, text)),
  );
};

// A row of `parts`: elements, and fields each after its label, as [text,
// control] with the control's id: field_row(h, ["Name", input], button).
export const field_row = (h, ...parts) =>
  h(
    "div",
    { class: "wb-row" },
    ...parts.flatMap((part) =>
      Array.isArray(part) ? [h("label", { for: part[1].id }, part[0]), part[1]] : [part],
    ),
  );

// A table in a box of its own that scrolls sideways on a narrow screen,
// reachable by keyboard to scroll it.
export function scroller(content, name) {
  const box = content.ownerDocument.createElement("div");
  box.className = "wb-scroll";
  box.tabIndex = 0;
  box.setAttribute("role", "region");
  box.setAttribute("aria-label", name);
  box.append(content);
  return scroll_cue(box, more_columns);
}
