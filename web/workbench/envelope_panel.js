// The envelope of the ticked profiles: which are ticked and which side, what
// the C++ says of it (its breakpoints, crossings and governing profiles, the
// table asked for only while it is open), added as a profile or saved as a
// profile file.

import { download } from "../lib/download.js";
import { button, choice, field_row, scroller } from "../lib/elements.js";
import { envelope_name } from "./profile_chart.js";

const side_word = (side) => (side === "min" ? "minimum" : "maximum");
const level_unit = (kind) => (kind === "srs" ? "G" : "G²/Hz");

// mount_envelope(h, host) -> { element, names(names), fill(), render() }.
// host: { state(), answers() (the last taken: { envelope }), label(slot) (a
// profile's name as the page shows it), ask(name, ...args) (a promise of the
// Worker's answer, or of null), units(), recompute() (after an edit),
// add_table(name, kind, text) (a profile from a profile file's text) }.
// names() makes a box for each of the profiles' names, ticked for the
// members; fill() puts the state's side in its field; render() shows the
// last answer.
export function mount_envelope(h, host) {
  const members = h("div", { class: "wb-members" });
  const side_select = choice(
    h,
    "wb-envelope-side",
    [
      ["max", "Maximum"],
      ["min", "Minimum"],
    ],
    (side) => {
      host.state().envelope.side = side;
      host.recompute();
    },
  );
  const output = h("div", { id: "wb-envelope", class: "wb-output" });
  const add = button(h, "Add envelope as a profile", () => envelope_as_profile());
  const save = button(h, "Save envelope CSV", () => save_envelope());
  const element = h(
    "fieldset",
    { class: "wb-fieldset" },
    h("legend", {}, "Envelope"),
    members,
    field_row(h, ["Side", side_select], add, save),
    output,
  );

  // The envelope's summary, and its breakpoints as a table (their texts
  // asked of the C++ only while the table is open: an envelope of long
  // profiles has thousands).
  const breakpoints = h("div", {});
  const details = h(
    "details",
    { id: "wb-envelope-details" },
    h("summary", {}, "Breakpoints, crossings and governing profiles"),
    scroller(breakpoints, "Envelope breakpoints"),
  );
  details.addEventListener("toggle", () => render());
  const summary = h("p", { id: "wb-envelope-summary" });
  output.append(summary, details);

  // A promise of the envelope with the texts of its breakpoints, or of null.
  function full_answer() {
    const { members, side } = host.state().envelope;
    return host.ask("envelope", members, side, host.units(), true);
  }

  function render() {
    const answer = host.answers().envelope;
    const { members: chosen, side } = host.state().envelope;
    add.disabled = !answer?.ok;
    save.disabled = !answer?.ok;
    details.hidden = !answer?.ok;
    // One profile ticked is a step on the way, not a fault: said plainly.
    const refused = answer && !answer.ok && chosen.length > 1;
    summary.className = refused ? "wb-alert" : "";
    if (chosen.length === 0) {
      summary.textContent = "Tick two profiles or more to envelope them.";
      return;
    }
    if (!answer?.ok) {
      summary.textContent = answer?.message ?? "";
      return;
    }
    const crossings = answer.crossings;
    summary.textContent =
      `The ${side_word(side)} of ${chosen.map((i) => host.label(i)).join(", ")}: ${answer.frequencies.length} breakpoints, ` +
      (crossings.length
        ? `crossings at ${crossings.map((c) => `${c.frequency} Hz`).join(", ")}.`
        : "no crossing.");
    const unit = level_unit(host.state().profiles[chosen[0]].kind);
    const table = (...rows) =>
      h(
        "table",
        { class: "wb-results", id: "wb-envelope-table" },
        h("caption", {}, `${envelope_name(side)} breakpoints`),
        h(
          "thead",
          {},
          h(
            "tr",
            {},
            h("th", { scope: "col" }, "Frequency (Hz)"),
            h("th", { scope: "col" }, `Level (${unit})`),
            h("th", { scope: "col" }, "Kind"),
            h("th", { scope: "col" }, "Governed up to the next by"),
          ),
        ),
        h("tbody", {}, ...rows),
      );
    // The rows' texts asked for while the details are open; until they
    // come, the table as it was.
    if (!details.open) {
      breakpoints.replaceChildren(table());
      return;
    }
    const row = (...texts) => h("tr", {}, ...texts.map((text) => h("td", {}, text)));
    full_answer().then((full) => {
      if (!full || host.answers().envelope !== answer) return;
      const crossing = new Set(full.crossings.map((c) => c.index));
      const { frequencies, levels } = full.texts;
      const rows = frequencies.map((frequency, i) => {
        const governs = full.governing[i];
        const by = governs === undefined ? "" : host.label(governs);
        return row(frequency, levels[i], crossing.has(i) ? "crossing" : "", by);
      });
      breakpoints.replaceChildren(table(...rows));
    });
  }

  // A promise of the envelope's breakpoints as a profile file's text, or
  // of null when there is no envelope.
  async function envelope_table() {
    if (!host.answers().envelope?.ok) return null;
    const kind = host.state().profiles[host.state().envelope.members[0]].kind;
    const level = kind === "srs" ? "SRS (G)" : "PSD (G^2/Hz)";
    const full = await full_answer();
    if (!full?.ok) return null;
    const { texts } = full;
    const lines = texts.exact_frequencies.map((f, i) => `${f},${texts.exact_levels[i]}`);
    return { kind, text: `Frequency (Hz),${level}\n${lines.join("\n")}\n` };
  }

  async function envelope_as_profile() {
    const name = envelope_name(host.state().envelope.side);
    const table = await envelope_table();
    if (table) host.add_table(name, table.kind, table.text);
  }

  async function save_envelope() {
    const table = await envelope_table();
    if (table) {
      download(element.ownerDocument, "envelope.csv", new Blob([table.text], { type: "text/csv" }));
    }
  }

  return {
    element,
    names(names) {
      members.replaceChildren(
        ...names.map((name, i) => {
          const box = h("input", {
            type: "checkbox",
            id: `wb-member-${i}`,
            checked: host.state().envelope.members.includes(i),
            onchange: () => {
              const ticked = new Set(host.state().envelope.members);
              if (box.checked) ticked.add(i);
              else ticked.delete(i);
              host.state().envelope.members = [...ticked].sort((a, b) => a - b);
              host.recompute();
            },
          });
          return h("span", { class: "wb-member" }, box, h("label", { for: box.id }, name));
        }),
      );
    },
    fill() {
      side_select.value = host.state().envelope.side;
    },
    render,
  };
}
