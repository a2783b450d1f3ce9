// The workbench's list of profiles: the picker of the chosen one, its name
// and Levels, New profile and Remove profile, and the lists of the
// profiles' names that other panels choose from.

import { button, choice, field_row } from "../lib/elements.js";

// Puts an option in `select` for each of `names` (a profile's slot as its
// value), after "None" (-1) when `with_none`, and selects `selected`.
export function option_list(h, select, names, with_none, selected) {
  const options = with_none ? [h("option", { value: "-1" }, "None")] : [];
  names.forEach((name, i) => options.push(h("option", { value: String(i) }, name)));
  select.replaceChildren(...options);
  select.value = String(selected);
}

// mount_profile_list(h, host) -> { rows, show(), names(names, chosen) }.
// host: { current() (the chosen profile, changed in place), choose(slot),
// add(), remove() (the chosen one), renamed() (after its name is typed),
// recompute() (after its Levels change) }. rows: the two rows of fields for
// the page to place; show() puts the chosen profile's name and Levels in
// their fields; names() fills the picker.
export function mount_profile_list(h, host) {
  const picker = h("select", { id: "wb-pick", onchange: () => host.choose(Number(picker.value)) });
  const name_input = h("input", {
    id: "wb-name",
    type: "text",
    maxlength: "80",
    autocomplete: "off",
    oninput: () => {
      host.current().name = name_input.value;
      host.renamed();
    },
  });
  const kind_select = choice(
    h,
    "wb-kind",
    [
      ["psd", "PSD (G²/Hz)"],
      ["srs", "SRS (G)"],
    ],
    (kind) => {
      host.current().kind = kind;
      host.recompute();
    },
  );
  const rows = [
    field_row(
      h,
      ["Profile", picker],
      button(h, "New profile", () => host.add()),
      button(h, "Remove profile", () => host.remove()),
    ),
    field_row(h, ["Name", name_input], ["Levels", kind_select]),
  ];
  return {
    rows,
    show() {
      name_input.value = host.current().name;
      kind_select.value = host.current().kind;
    },
    names: (names, chosen) => option_list(h, picker, names, false, chosen),
  };
}
