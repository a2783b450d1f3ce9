// An answer of the engine's packed for its way from the Worker to the page:
// a long list of numbers goes as a Float64Array that is handed over rather
// than copied, a long list of texts as one text. Copying the lists of an
// answer for 100,000 rows as they are holds the page for some 50 ms; taking
// them unpacked, a few.

// Lists shorter than this go as they are.
const long_list = 1000;
// Between the texts of a packed list: no text of the C++'s holds it.
const separator = "\n";

const all_numbers = (list) => list.every((item) => typeof item === "number");
const all_texts = (list) =>
  list.every((item) => typeof item === "string" && !item.includes(separator));

// pack(answer) -> { answer, packed, transfer }: the answer with each long
// list of numbers or of texts in it replaced (in place) by its packed form;
// packed lists where they are ([path, "numbers" | "texts", count], a path
// being the keys down to the list), transfer the buffers to hand over.
export function pack(answer) {
  const packed = [];
  const transfer = [];
  const walk = (value, path) => {
    if (value === null || typeof value !== "object") return;
    for (const [key, item] of Object.entries(value)) {
      const at = [...path, key];
      if (!Array.isArray(item)) {
        walk(item, at);
      } else if (item.length >= long_list && all_numbers(item)) {
        const numbers = Float64Array.from(item);
        value[key] = numbers;
        transfer.push(numbers.buffer);
        packed.push([at, "numbers", item.length]);
      } else if (item.length >= long_list && all_texts(item)) {
        value[key] = item.join(separator);
        packed.push([at, "texts", item.length]);
      }
    }
  };
  walk(answer, []);
  return { answer, packed, transfer };
}

// The list at `path` in `answer` unpacked, in place.
function unpack_list(answer, [path, kind]) {
  const holder = path.slice(0, -1).reduce((value, key) => value[key], answer);
  const key = path.at(-1);
  holder[key] = kind === "numbers" ? Array.from(holder[key]) : holder[key].split(separator);
}

// The answer as the engine gave it, from what pack made of it (in place).
export function unpack({ answer, packed }) {
  for (const list of packed) unpack_list(answer, list);
  return answer;
}

// A list this long takes tens of milliseconds to unpack: one such at a time.
const in_parts_from = 200000;

// unpack_in_parts(message, pause) -> a promise of what unpack gives, each
// list of in_parts_from items or more unpacked after a pause() of its own
// (a promise of a moment later), so that no one task takes them all: the
// answer for a million rows holds five, some 250 ms together.
export async function unpack_in_parts({ answer, packed }, pause) {
  for (const list of packed) {
    if (list[2] >= in_parts_from) await pause();
    unpack_list(answer, list);
  }
  return answer;
}
