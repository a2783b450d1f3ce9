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
    const points = l.points.map((p) => `(${p.frequency} Hz, ${p.amplitude} ${unit})`).join(" to ");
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

// chart_svg: the standalone chart (with its viewBox); returns the report
// figure with the same width and a header above the chart.
export function report_svg(chart_svg, description) {
  const [, width, height] = /viewBox="0 0 (\d+) (\d+)"/.exec(chart_svg).map(Number);
  const { title, lines, outcome } = report_lines(description);
  const row = 20;
  const header = 34 + row * (lines.length + (outcome ? 1 : 0)) + 6;
  const parts = [
    `<rect width="${width}" height="${header}" fill="#ffffff"/>`,
    `<text x="12" y="24" font-size="16" font-weight="600">${escape_xml(title)}</text>`,
  ];
  lines.forEach(({ line, text }, i) => {
    const y = 34 + row * i + 10;
    parts.push(
      `<line x1="12" x2="34" y1="${y}" y2="${y}" stroke-width="2" ${line_style[line]}/>`,
      `<text x="40" y="${y + 4}" font-size="12" class="legend">${escape_xml(text)}</text>`,
    );
  });
  if (outcome) {
    parts.push(
      `<text x="12" y="${34 + row * lines.length + 14}" font-size="12" font-weight="600">${escape_xml(outcome)}</text>`,
    );
  }
  const inner = chart_svg
    .replace(/^<\?xml[^>]*>\s*/, "")
    .replace("<svg ", `<svg x="0" y="${header}" `);
  const total = header + height;
  return (
    `<?xml version="1.0" encoding="UTF-8"?>\n` +
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${total}" viewBox="0 0 ${width} ${total}" font-family="DejaVu Sans, Arial, sans-serif" fill="#24292f">` +
    `<title>${escape_xml(`${title}: ${outcome}`)}</title>` +
    parts.join("") +
    inner +
    `</svg>\n`
  );
}
