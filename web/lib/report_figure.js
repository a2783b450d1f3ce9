// A chart as a figure for a report: a header above the drawing, with a
// title, a legend row per drawn thing and the outcome, whose rows wrap to
// the drawing's width: the header grows rather than lose text. Pure: strings
// in, a string out.

import { escape_xml } from "./svg.js";

// Widths of one character, on the safe side, of 12-unit text (plain and
// bold) in the fonts a report is likely to be shown in.
const char_width = 7;
const bold_char_width = 7.6;

// Splits a text into rows of at most `room` units, at blanks; a word longer
// than a row is cut.
export function wrap_text(text, room, width_of_char = char_width) {
  const most = Math.max(8, Math.floor(room / width_of_char));
  const rows = [];
  let row = "";
  for (let word of text.split(" ")) {
    while (word.length > most) {
      if (row) rows.push(row);
      rows.push(word.slice(0, most));
      word = word.slice(most);
      row = "";
    }
    if (row && row.length + 1 + word.length > most) {
      rows.push(row);
      row = word;
    } else {
      row = row ? `${row} ${word}` : word;
    }
  }
  if (row) rows.push(row);
  return rows;
}

// report_figure(chart_svg, header) -> the figure's SVG text. chart_svg: the
// standalone chart (with its viewBox); header: { title, lines: [{ style (the
// attributes of its legend swatch's line) or swatch(x, y, length) (its SVG),
// text }], outcome: a text or rows of text }.
export function report_figure(chart_svg, { title, lines, outcome }) {
  const [, width, height] = /viewBox="0 0 (\d+) (\d+)"/.exec(chart_svg).map(Number);
  const row = 17;
  const margin = 12;
  const parts = [];
  let y = 24;
  for (const text of wrap_text(title, width - 2 * margin, 9.5)) {
    parts.push(
      `<text x="${margin}" y="${y}" font-size="16" font-weight="600">${escape_xml(text)}</text>`,
    );
    y += 20;
  }
  y -= 4;
  for (const { style, swatch, text } of lines) {
    const rows = wrap_text(text, width - 40 - margin);
    parts.push(
      swatch
        ? swatch(margin, y + 6, 22)
        : `<line x1="${margin}" x2="34" y1="${y + 6}" y2="${y + 6}" stroke-width="2" ${style}/>`,
    );
    for (const part of rows) {
      parts.push(
        `<text x="40" y="${y + 10}" font-size="12" class="legend">${escape_xml(part)}</text>`,
      );
      y += row;
    }
    y += 3;
  }
  // The outcome's first row in bold, each further one (a check's ranges)
  // on a line of its own below it.
  const outcome_rows = [outcome ?? []].flat().filter((text) => text !== "");
  outcome_rows.forEach((text, i) => {
    const x = i === 0 ? margin : margin + 12;
    const weight = i === 0 ? ' font-weight="600"' : "";
    for (const part of wrap_text(text, width - x - margin, bold_char_width)) {
      parts.push(`<text x="${x}" y="${y + 10}" font-size="12"${weight}>${escape_xml(part)}</text>`);
      y += row;
    }
  });
  const header = y + 8;
  const inner = chart_svg
    .replace(/^<\?xml[^>]*>\s*/, "")
    .replace("<svg ", `<svg x="0" y="${header}" `);
  const total = header + height;
  return (
    `<?xml version="1.0" encoding="UTF-8"?>\n` +
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${total}" viewBox="0 0 ${width} ${total}" font-family="DejaVu Sans, Arial, sans-serif" fill="#24292f">` +
    `<title>${escape_xml(outcome_rows.length ? `${title}: ${outcome_rows.join(" ")}` : title)}</title>` +
    `<rect width="${width}" height="${header}" fill="#ffffff"/>` +
    parts.join("") +
    inner +
    `</svg>\n`
  );
}
