// The terminal's line discipline, as a console in line mode has it: echo,
// Backspace, Ctrl+U, Enter hands in the line, Ctrl+D hands in the line so far
// or, on an empty line, the end of input. No DOM: it echoes through `echo` and
// hands lines to `hand_in`.

// Display of one typed character: a tab runs to the next multiple of 8 (a line
// starts at column 0, since every prompt ends its line), a control character
// shows as ^X.
function shown(c, column) {
  if (c === "\t") return " ".repeat(8 - (column % 8));
  const code = c.charCodeAt(0);
  return code < 32 ? `^${String.fromCharCode(code + 64)}` : c;
}

function shown_line(characters) {
  let text = "";
  for (const c of characters) text += shown(c, text.length);
  return text;
}

// line_discipline({ echo(text), hand_in(bytes | null), columns() }) -> typed(data)
// where data is what the keyboard or a paste sent. hand_in gets a line's UTF-8
// bytes, or null for the end of input.
export function line_discipline({ echo, hand_in, columns }) {
  const encoder = new TextEncoder();
  // The line being typed, one string a character.
  let line = [];

  // Puts the cursor back at the line's start and draws it anew: simpler and
  // surer than erasing tabs and wrapped rows cell by cell.
  function redraw(old_width) {
    const rows_up = old_width > 0 ? Math.floor((old_width - 1) / columns()) : 0;
    echo(`\r${rows_up > 0 ? `\x1b[${rows_up}A` : ""}\x1b[J${shown_line(line)}`);
  }

  function typed(data) {
    // Echo is gathered and written once: a long paste is one write, not one a
    // character.
    let echoed = "";
    let width = shown_line(line).length;
    const flush = () => {
      if (echoed) echo(echoed);
      echoed = "";
    };
    for (const c of data) {
      if (c === "\r" || c === "\n") {
        echoed += "\r\n";
        flush();
        hand_in(encoder.encode(`${line.join("")}\n`));
        line = [];
        width = 0;
      } else if (c === "\x7f" || c === "\b" || c === "\x15") {
        // Backspace takes a character back, Ctrl+U the whole line.
        if (line.length === 0) continue;
        flush();
        const old_width = width;
        if (c === "\x15") line = [];
        else line.pop();
        redraw(old_width);
        width = shown_line(line).length;
      } else if (c === "\x04") {
        flush();
        hand_in(line.length === 0 ? null : encoder.encode(line.join("")));
        line = [];
        width = 0;
      } else if (c !== "\x1b") {
        line.push(c);
        const s = shown(c, width);
        echoed += s;
        width += s.length;
      }
    }
    flush();
  }

  return {
    typed,
    // Forgets the line being typed, as the key wait flushes typed input.
    clear() {
      line = [];
    },
  };
}
