// What a profile's rows changed since the Worker last read them, as one
// splice: an edit of a cell of a long table hands over one row, not the
// table (copying a hundred thousand rows between threads holds the page for
// longer than a frame). The page keeps the cells it sent, flat.

// The cells of `rows` one after another: three a row.
export function flat_cells(rows) {
  const cells = new Array(3 * rows.length);
  rows.forEach((row, r) => {
    cells[3 * r] = row[0];
    cells[3 * r + 1] = row[1];
    cells[3 * r + 2] = row[2];
  });
  return cells;
}

// row_change(sent, rows) -> { at, removed, added }: `rows` are the rows whose
// cells were `sent` (flat) with `removed` rows from row `at` on replaced by
// `added` (rows of `rows` themselves, not copies), as few as the rows the
// same at the start and at the end allow.
export function row_change(sent, rows) {
  const old_count = sent.length / 3;
  const same = (r, s) =>
    rows[r][0] === sent[3 * s] && rows[r][1] === sent[3 * s + 1] && rows[r][2] === sent[3 * s + 2];
  let at = 0;
  while (at < rows.length && at < old_count && same(at, at)) at++;
  let tail = 0;
  while (
    tail < rows.length - at &&
    tail < old_count - at &&
    same(rows.length - 1 - tail, old_count - 1 - tail)
  ) {
    tail++;
  }
  return { at, removed: old_count - at - tail, added: rows.slice(at, rows.length - tail) };
}

// The flat cells `sent` with `change` made; in place when it keeps the count.
export function cells_changed(sent, { at, removed, added }) {
  if (sent.length === 0) return flat_cells(added);
  if (removed === added.length) {
    added.forEach((row, i) => {
      sent[3 * (at + i)] = row[0];
      sent[3 * (at + i) + 1] = row[1];
      sent[3 * (at + i) + 2] = row[2];
    });
    return sent;
  }
  return sent.slice(0, 3 * at).concat(flat_cells(added), sent.slice(3 * (at + removed)));
}

// The rows `before` with `change` made (a new array; the Worker's side).
export const rows_changed = (before, { at, removed, added }) =>
  before.slice(0, at).concat(added, before.slice(at + removed));
