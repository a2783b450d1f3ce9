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

// A list this long takes tens of milliseconds to unpack: it is unpacked a
// part of this many items at a time.
const in_parts_from = 200000;

// The packed list `value` of `count` items unpacked, in parts of
// in_parts_from items or so, each after a pause() of its own.
async function list_in_parts(value, kind, count, pause) {
  const list = [];
  if (kind === "numbers") {
    for (let at = 0; at < value.length; at += in_parts_from) {
      await pause();
      const end = Math.min(at + in_parts_from, value.length);
      for (let i = at; i < end; i++) list.push(value[i]);
    }
    return list;
  }
  // Texts: pieces cut at a separator, about in_parts_from texts long.
  const span = Math.max(1, Math.ceil((value.length / count) * in_parts_from));
  let from = 0;
  for (;;) {
    await pause();
    const cut = from + span >= value.length ? -1 : value.indexOf(separator, from + span);
    const piece = value.slice(from, cut === -1 ? value.length : cut);
    for (const text of piece.split(separator)) list.push(text);
    if (cut === -1) return list;
    from = cut + 1;
  }
}

// unpack_in_parts(message, pause) -> a promise of what unpack gives, each
// list of in_parts_from items or more unpacked in parts, each after a
// pause() of its own (a promise of a moment later), so that no one task
// takes more than a part: the answer for a million rows holds five lists,
// some 250 ms together.
export async function unpack_in_parts({ answer, packed }, pause) {
  for (const [path, kind, count] of packed) {
    if (count < in_parts_from) {
      unpack_list(answer, [path, kind]);
      continue;
    }
    const holder = path.slice(0, -1).reduce((value, key) => value[key], answer);
    const key = path.at(-1);
    holder[key] = await list_in_parts(holder[key], kind, count, pause);
  }
  return answer;
}
