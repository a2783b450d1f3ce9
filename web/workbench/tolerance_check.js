// What the tolerance lines and their check say, from the C++ answer: a pure
// function gives the rows of text (for the page and for a report figure, a
// range a row), a second puts them in the page.

// check_outcome(answer, { reference, checked, label }) -> { rows: [{ text,
// tone: "note" | "pass" | "alert" }], exits: [text], figure: [text] }.
// answer: the C++ tolerance answer, or null; reference and checked: slots,
// -1 for none; label(slot): a profile's name as the page shows it. figure
// holds the rows a report shows: the check's outcome and each range it
// leaves the lines in, and nothing when no check is made.
export function check_outcome(answer, { reference, checked, label }) {
  if (reference < 0) {
    const text = "Choose a profile to draw tolerance lines around it.";
    return { rows: [{ text, tone: "note" }], exits: [], figure: [] };
  }
  if (!answer?.ok) {
    return { rows: [{ text: answer?.message ?? "", tone: "alert" }], exits: [], figure: [] };
  }
  const check = answer.check;
  if (checked < 0 || checked === reference || !check) return { rows: [], exits: [], figure: [] };
  if (!check.ok) {
    return { rows: [{ text: check.message, tone: "alert" }], exits: [], figure: [check.message] };
  }
  const band = `from ${check.from.text} to ${check.to.text} Hz`;
  if (check.exits.length === 0) {
    const text = `${label(checked)} stays within the lines ${band}.`;
    return { rows: [{ text, tone: "pass" }], exits: [], figure: [text] };
  }
  const text = `${label(checked)} leaves the lines (checked ${band}):`;
  const exits = check.exits.map(
    (e) => `${e.side === "above" ? "Above" : "Below"} from ${e.from.text} to ${e.to.text} Hz`,
  );
  return { rows: [{ text, tone: "alert" }], exits, figure: [text, ...exits] };
}

// Puts an outcome in `output`: its rows as paragraphs, the ranges as a list.
export function render_outcome(h, output, { rows, exits }) {
  const tones = { note: null, pass: "wb-pass", alert: "wb-alert" };
  const parts = rows.map(({ text, tone }) => h("p", { class: tones[tone] }, text));
  if (exits.length) parts.push(h("ul", { id: "wb-exits" }, ...exits.map((e) => h("li", {}, e))));
  output.replaceChildren(...parts);
}
