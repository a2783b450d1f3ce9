// The chart as a figure for a report: above the drawing, the kind as the
// title, a legend row per line with its typed points and slope in dB/octave,
// and the crossing or why there is none. Pure: strings in, a string out.

const escape_xml = (text) =>
  String(text)
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;");

const line_style = {
  1: 'stroke="#1f5f9e"',
  2: 'stroke="#c0620e" stroke-dasharray="7 4"',
};

// The header's lines of text for a results description.
export function report_lines(description) {
  const unit = description.unit;
  const lines = description.lines.map((l) => {
    const points = l.points.map((p) => `(${p.frequency}, ${p.amplitude})`).join(" to ");
    const slope = l.db_per_octave === "" ? "" : `, ${l.db_per_octave} dB/octave`;
    return { line: l.line, text: `Line ${l.line}: ${points}${slope}` };
  });
  let outcome = "";
  if (description.crossing) {
    outcome = `Crossing: ${description.crossing.frequency} Hz, ${description.crossing.amplitude} ${unit}`;
  } else if (description.parallel) {
    outcome = `Parallel lines, no crossing: n1 = ${description.parallel.n1}, n2 = ${description.parallel.n2}`;
  } else if (description.no_result) {
    outcome = description.no_result;
  }
  if (description.grms !== null) outcome += `; overall ${description.grms} G rms`;
  return { title: description.title, lines, outcome };
}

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

// chart_svg: the standalone chart (with its viewBox); returns the report
// figure with the same width and a header above the chart, whose rows wrap
// to that width: the header grows rather than lose text.
export function report_svg(chart_svg, description) {
  const { title, lines, outcome } = report_lines(description);
  return report_figure(chart_svg, {
    title,
    lines: lines.map(({ line, text }) => ({ style: line_style[line], text })),
    outcome,
  });
}

// The same for any header: { title, lines: [{ style (the attributes of its
// legend swatch), text }], outcome }.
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
  for (const { style, text } of lines) {
    const rows = wrap_text(text, width - 40 - margin);
    parts.push(
      `<line x1="${margin}" x2="34" y1="${y + 6}" y2="${y + 6}" stroke-width="2" ${style}/>`,
    );
    for (const part of rows) {
      parts.push(
        `<text x="40" y="${y + 10}" font-size="12" class="legend">${escape_xml(part)}</text>`,
      );
      y += row;
    }
    y += 3;
  }
  if (outcome) {
    for (const part of wrap_text(outcome, width - 2 * margin, bold_char_width)) {
      parts.push(
        `<text x="${margin}" y="${y + 10}" font-size="12" font-weight="600">${escape_xml(part)}</text>`,
      );
      y += row;
    }
  }
  const header = y + 8;
  const inner = chart_svg
    .replace(/^<\?xml[^>]*>\s*/, "")
    .replace("<svg ", `<svg x="0" y="${header}" `);
  const total = header + height;
  return (
    `<?xml version="1.0" encoding="UTF-8"?>\n` +
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${total}" viewBox="0 0 ${width} ${total}" font-family="DejaVu Sans, Arial, sans-serif" fill="#24292f">` +
    `<title>${escape_xml(`${title}: ${outcome}`)}</title>` +
    `<rect width="${width}" height="${header}" fill="#ffffff"/>` +
    parts.join("") +
    inner +
    `</svg>\n`
  );
}
