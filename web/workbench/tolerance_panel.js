// The tolerance lines and their check in the page: the profile they are
// drawn around, + dB and − dB, the profile checked against them, and what
// the check says (tolerance_check.js).

import { field_row } from "../lib/elements.js";
import { option_list } from "./profile_list.js";
import { check_outcome, render_outcome } from "./tolerance_check.js";

// mount_tolerance(h, host) -> { element, names(names), fill(), render(),
// figure() }. host: { state(), answers() (the last taken: { tolerance }),
// label(slot) (a profile's name as the page shows it), recompute() (after
// an edit) }. names() fills the two lists of profiles; fill() puts the
// state's dB in their fields; render() shows the last answer; figure() gives
// the rows of its outcome that a saved figure repeats.
export function mount_tolerance(h, host) {
  const slot_select = (id, key) => {
    const select = h("select", {
      id,
      onchange: () => {
        host.state().tolerance[key] = Number(select.value);
        host.recompute();
      },
    });
    return select;
  };
  const db_input = (id, key) => {
    const input = h("input", {
      id,
      type: "text",
      inputmode: "decimal",
      size: "4",
      oninput: () => {
        host.state().tolerance[key] = input.value;
        host.recompute();
      },
    });
    return input;
  };
  const reference_select = slot_select("wb-reference", "reference");
  const checked_select = slot_select("wb-checked", "checked");
  const above_input = db_input("wb-above", "above");
  const below_input = db_input("wb-below", "below");
  const output = h("div", { id: "wb-tolerance", class: "wb-output" });
  const element = h(
    "fieldset",
    { class: "wb-fieldset" },
    h("legend", {}, "Tolerance lines and check"),
    field_row(h, ["Around", reference_select], ["+ dB", above_input], ["− dB", below_input]),
    field_row(h, ["Check", checked_select]),
    output,
  );

  // The check's outcome as last shown, which a saved figure repeats.
  let outcome = { rows: [], exits: [], figure: [] };
  return {
    element,
    names(names) {
      option_list(h, reference_select, names, true, host.state().tolerance.reference);
      option_list(h, checked_select, names, true, host.state().tolerance.checked);
    },
    fill() {
      above_input.value = host.state().tolerance.above;
      below_input.value = host.state().tolerance.below;
    },
    render() {
      const { reference, checked } = host.state().tolerance;
      outcome = check_outcome(host.answers().tolerance, { reference, checked, label: host.label });
      render_outcome(h, output, outcome);
    },
    figure: () => outcome.figure,
  };
}
