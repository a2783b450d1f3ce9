// Why a printed outcome does not stand for two lines on log axes: the causes
// in the values read, from the program's record and the bytes the page typed,
// and their rendering as a short list beside the chart.

const coordinate_names = ["first", "second"];
const value_names = ["frequency", "amplitude"];

// The longest piece of typed text a cause quotes.
const quote_limit = 24;

const is_blank = (byte) => byte === 0x20 || (byte >= 0x09 && byte <= 0x0d);

// What the typed bytes hold from `at` up to the next blank, as text; null when
// nothing but blanks follows (the input ended there).
export function text_at(typed, at) {
  let start = at;
  while (start < typed.length && is_blank(typed[start])) start++;
  if (start >= typed.length) return null;
  let end = start;
  while (end < typed.length && end - start <= quote_limit && !is_blank(typed[end])) end++;
  const cut = end - start > quote_limit;
  const text = new TextDecoder().decode(typed.subarray(start, cut ? start + quote_limit : end));
  return cut ? `${text}…` : text;
}

function not_read(typed, stopped_at) {
  const text = stopped_at === null ? null : text_at(typed, stopped_at);
  return text === null
    ? "not read (the input ended)"
    : `not read (the text stopped at \`${text}\`)`;
}

// What is wrong with one value read, or null: a log axis holds only finite
// values above 0.
function bad_value(value) {
  const number = Number(value);
  if (Number.isNaN(number)) return "not a number";
  if (!Number.isFinite(number)) return number > 0 ? "infinite" : "negative and infinite";
  if (number === 0) return "0";
  if (number < 0) return `negative (${number})`;
  return null;
}

const is_digit = (byte) => byte >= 0x30 && byte <= 0x39;

// Whether reading stopped at a decimal comma: a digit, then a comma and a
// digit at `at`, where a coordinate's reads ended.
const comma_at = (typed, at) =>
  typeof at === "number" &&
  at > 0 &&
  is_digit(typed[at - 1]) &&
  typed[at] === 0x2c &&
  is_digit(typed[at + 1]);

// The cause for a value read up to a decimal comma: the value the program
// read, where it stopped, and why.
const comma_cause = (value, typed, at) =>
  `read as ${value.text}: reading stopped at \`${text_at(typed, at)}\`, ` +
  "since the program takes a point, not a comma, as the decimal mark";

// causes(record, typed) gives, for a record whose outcome is in, the list of
// causes as plain sentences, each naming where it lies: the kind when it was
// not 1 or 2 (the program then takes PSD), each value read up to a decimal
// comma, not read, or not positive and finite, and each line whose two
// frequencies are equal. Empty
// when the outcome stands for what was typed, and before the outcome.
// `typed` is every byte the page handed the program, a Uint8Array.
export function input_causes(record, typed) {
  if (record.result === null || record.result === undefined) return [];
  const causes = [];
  const kind = record.kind;
  if (!kind.read) {
    causes.push(`kind of spectrum: ${not_read(typed, kind.stopped_at)}, taken as PSD`);
  } else if (kind.number !== 1 && kind.number !== 2) {
    causes.push(`kind of spectrum: ${kind.number}, taken as PSD`);
  }
  for (const [l, line] of record.lines.entries()) {
    for (const [c, point] of line.entries()) {
      // The value a comma cut short: the amplitude when it was read, else
      // the frequency, whose amplitude was then not read.
      let cut = null;
      if (comma_at(typed, point.ended_at)) {
        if (point.amplitude.read) cut = "amplitude";
        else if (point.frequency.read) cut = "frequency";
      }
      for (const name of value_names) {
        const where = `line ${l + 1}, ${coordinate_names[c]} ${name}`;
        const value = point[name];
        const fault =
          name === cut
            ? comma_cause(value, typed, point.ended_at)
            : value.read
              ? bad_value(value.value)
              : not_read(typed, point.stopped_at);
        if (fault !== null) causes.push(`${where}: ${fault}`);
      }
    }
    const [first, second] = line.map((point) => point.frequency);
    if (
      first.read &&
      second.read &&
      bad_value(first.value) === null &&
      Number(first.value) === Number(second.value)
    ) {
      causes.push(`line ${l + 1}: both frequencies are ${Number(first.value)}, so it has no slope`);
    }
  }
  return causes;
}

// What the page says above the causes: the kind alone changes the unit, not
// whether the lines sit on log axes.
export function causes_heading(record, causes) {
  if (causes.length === 0) return null;
  const values_at_fault = causes.some((cause) => !cause.startsWith("kind of spectrum"));
  if (!values_at_fault) return "The printed result reads the input as PSD:";
  return record.result.parallel
    ? "The printed slopes do not stand for two lines on log axes:"
    : "The printed crossing does not stand for two lines on log axes:";
}

// Shows the causes in `element` (a heading and a list), or hides it when
// there are none.
export function render_causes(element, record, causes) {
  const document = element.ownerDocument;
  const heading = causes_heading(record, causes);
  element.replaceChildren();
  element.hidden = heading === null;
  if (heading === null) return;
  const title = document.createElement("p");
  title.textContent = heading;
  const list = document.createElement("ul");
  for (const cause of causes) {
    const item = document.createElement("li");
    item.textContent = cause;
    list.append(item);
  }
  element.append(title, list);
}
