// The breakpoint table's window: a long table has only the rows in view (and
// a margin) in the page, between two spacers as tall as the rows left out,
// so that opening or editing a profile of a million rows builds a few dozen.
// rows_in_view is the pure part; mount_table_window keeps the window on the
// scrolled box.

// Tables up to this many rows are built whole, in some 30 ms.
export const whole_up_to = 500;
// Rows built beyond each edge of the view, so that a scroll or a Tab shows
// rows already there.
const margin = 30;

// The rows [first, last) to build, of `count` rows `row_height` pixels tall,
// for a view `view_height` tall whose top is `top` pixels below the first
// row's (negative while the rows are below the view's top).
export function rows_in_view({ count, row_height, top, view_height }) {
  if (count <= whole_up_to) return { first: 0, last: count };
  const height = row_height > 0 ? row_height : 34;
  const first = Math.floor(Math.max(0, top) / height) - margin;
  const last = Math.ceil(Math.max(0, top + view_height) / height) + margin;
  const clamped = Math.min(Math.max(first, 0), Math.max(count - 1, 0));
  return { first: clamped, last: Math.min(Math.max(last, clamped + 1), count) };
}

// mount_table_window({ box, body, count(), render(first, last) }) -> {
// range(), spacers(first, last), messages(above, below), reveal(row) }. `box` scrolls and holds the table whose rows are in
// `body`; render(first, last) puts those rows' elements in place (see
// between the spacers) and is called again as the view moves. range() is the
// window now (for a table new to the box, its top); spacers(first, last) are
// the rows that stand for those left out above and below (null where none);
// messages(above, below) makes them as tall as the message rows under the
// rows they stand for, too, so that the table is as tall whichever rows are
// built; reveal(row) scrolls the box so that the row is in view and builds it, so
// that it can take the focus.
export function mount_table_window({ box, body, count, render }) {
  const view = box.ownerDocument.defaultView;
  let shown = { first: 0, last: 0 };
  let row_height = 0;
  let message_height = 0;
  let scheduled = false;
  // The spacers built, and the height of the message rows the one above
  // stands for besides its rows.
  let built = { above: null, below: null, rows_above: 0, rows_below: 0 };
  let messages_above_height = 0;

  function measure() {
    const row = body.querySelector("tr[data-row]");
    if (row && row.offsetHeight > 0) row_height = row.offsetHeight;
    const message = body.querySelector("tr.wb-message-row");
    if (message && message.offsetHeight > 0) message_height = message.offsetHeight;
  }

  // The window for the box as scrolled now.
  function wanted() {
    measure();
    return rows_in_view({
      count: count(),
      row_height,
      top: box.scrollTop - body.offsetTop - messages_above_height,
      view_height: box.clientHeight,
    });
  }

  function update() {
    scheduled = false;
    const next = wanted();
    if (next.first === shown.first && next.last === shown.last) return;
    shown = next;
    render(shown.first, shown.last);
  }

  box.addEventListener("scroll", () => {
    if (count() <= whole_up_to || scheduled) return;
    scheduled = true;
    view.requestAnimationFrame(update);
  });

  return {
    // The window to build now: the one in view when the rows fit it, else
    // that from the top (a new table starts at its top).
    range() {
      const n = count();
      // The rows of a window are all drawn (page.css), so that any of them
      // measures the height the spacers stand for.
      body.classList.toggle("wb-windowed", n > whole_up_to);
      if (n <= whole_up_to) {
        shown = { first: 0, last: n };
      } else if (shown.last > n || shown.last <= shown.first) {
        shown = rows_in_view({ count: n, row_height, top: 0, view_height: box.clientHeight });
      } else {
        shown = wanted();
      }
      return shown;
    },
    spacers(first, last) {
      const spacer = (rows) => {
        const tr = box.ownerDocument.createElement("tr");
        tr.className = "wb-spacer";
        tr.setAttribute("aria-hidden", "true");
        tr.style.height = `${rows * (row_height || 34)}px`;
        return tr;
      };
      const n = count();
      built = {
        above: first > 0 ? spacer(first) : null,
        below: last < n ? spacer(n - last) : null,
        rows_above: first,
        rows_below: n - last,
      };
      messages_above_height = 0;
      return { above: built.above, below: built.below };
    },
    messages(above, below) {
      measure();
      const height = row_height || 34;
      const each = message_height || height;
      messages_above_height = above * each;
      if (built.above) built.above.style.height = `${built.rows_above * height + above * each}px`;
      if (built.below) built.below.style.height = `${built.rows_below * height + below * each}px`;
    },
    reveal(row) {
      if (count() <= whole_up_to || (row >= shown.first + 2 && row < shown.last - 2)) return;
      measure();
      const height = row_height || 34;
      box.scrollTop = body.offsetTop + row * height - box.clientHeight / 2;
      shown = wanted();
      render(shown.first, shown.last);
    },
  };
}
