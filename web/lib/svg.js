// Building SVG as text: coordinates, escaped text, elements, the font the
// drawings use, and a drawing made a file of its own. Pure: text in, text out.

export const font =
  'system-ui, -apple-system, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif';

// A coordinate in the SVG: two decimals are far finer than a pixel.
export const at = (v) => String(Math.round(v * 100) / 100);

export function escape_xml(text) {
  return String(text)
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;");
}

export function element(name, attributes, content) {
  let text = `<${name}`;
  for (const [key, value] of Object.entries(attributes)) {
    if (value !== undefined && value !== null) text += ` ${key}="${escape_xml(value)}"`;
  }
  return content === undefined ? `${text}/>` : `${text}>${content}</${name}>`;
}

export const title = (text) => element("title", {}, escape_xml(text));

// The chart as a file of its own: a fixed size instead of the page's 100 %.
export function standalone_svg(svg) {
  const [, width, height] = /viewBox="0 0 (\d+) (\d+)"/.exec(svg);
  return `<?xml version="1.0" encoding="UTF-8"?>\n${svg.replace(' width="100%"', ` width="${width}" height="${height}"`)}\n`;
}
