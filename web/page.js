// The page around the calculator: an xterm.js terminal that behaves like a
// console in line mode, and the calls the C++ program makes into the page
// (typed_text, write, fresh_key, progress), the last of which updates the
// chart (web/chart.js). The program itself is the Emscripten module that
// follows this script.
'use strict';

var tolvamere_page = (function () {
  const screen_element = document.getElementById('terminal');
  const status_element = document.getElementById('status');
  const encoder = new TextEncoder();

  // 'line' while the program reads lines, 'key' during the key wait, 'done'
  // once the wait has its key.
  let mode = 'line';
  // The line being typed, as the characters typed (one string each).
  let line = [];
  // Lines handed in and not yet read: UTF-8 bytes, or null for end of input.
  const lines = [];
  // The program's pending read: {size, resolve}, or null.
  let reader = null;
  let key_waiter = null;
  let pasting = false;
  const page = {
    // Every byte the program wrote, one character a byte, for the tests.
    transcript: '',
    // Milliseconds from navigation to the first prompt.
    first_prompt_at: null,
    // The last state the dialogue reported, and the chart drawn from it.
    state: null,
    chart: null,
    exit_status: null,
  };

  // Sized so that the widest line of the dialogue fits: 48 columns at most
  // 15 px, smaller type on a narrow screen.
  const columns_needed = 48;
  function font_size() {
    const width = screen_element.clientWidth - 16;
    return Math.max(9, Math.min(15, Math.floor((width / columns_needed / 0.6) * 10) / 10));
  }

  const term = new Terminal({
    convertEol: true,
    cursorBlink: false,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: font_size(),
    lineHeight: 1.15,
    rows: 26,
    cols: 64,
    scrollback: 1000,
    theme: {
      background: '#1f2428',
      foreground: '#e4e6e8',
      cursor: '#9ecbff',
      cursorAccent: '#1f2428',
      selectionBackground: '#44515e',
    },
  });
  term.open(screen_element);

  // As many columns as the element holds, from the width of the cells xterm
  // has measured; never fewer than the dialogue's widest line.
  function fit() {
    // xterm measures a run of 32 characters in this element.
    const measure = screen_element.querySelector('.xterm-char-measure-element');
    const char_width = measure ? measure.getBoundingClientRect().width / 32 : 0;
    if (!(char_width > 0)) {
      return;
    }
    const columns = Math.floor((screen_element.clientWidth - 12) / char_width);
    // As many rows as the window has room for below the terminal's top,
    // keeping space for the status line: the whole dialogue fits on a laptop.
    const row = screen_element.querySelector('.xterm-rows > div');
    const row_height = row ? row.getBoundingClientRect().height : 0;
    let rows = term.rows;
    if (row_height > 0) {
      const room = window.innerHeight - screen_element.getBoundingClientRect().top - 96;
      rows = Math.max(16, Math.min(48, Math.floor(room / row_height)));
    }
    term.resize(Math.max(columns_needed, Math.min(100, columns)), rows);
  }
  fit();
  window.addEventListener('resize', () => {
    term.options.fontSize = font_size();
    fit();
  });

  // Display of one typed character: a tab runs to the next multiple of 8
  // (the line starts at column 0, since every prompt ends its line), a
  // control character shows as ^X.
  function shown(c, column) {
    if (c === '\t') {
      return ' '.repeat(8 - (column % 8));
    }
    const code = c.charCodeAt(0);
    if (code < 32) {
      return '^' + String.fromCharCode(code + 64);
    }
    return c;
  }
  function shown_line(characters) {
    let text = '';
    for (const c of characters) {
      text += shown(c, text.length);
    }
    return text;
  }

  // Puts the cursor back at the line's start and draws it anew: simpler and
  // surer than erasing tabs and wrapped rows cell by cell.
  function redraw(old_width) {
    const rows_down = old_width > 0 ? Math.floor((old_width - 1) / term.cols) : 0;
    term.write('\r' + (rows_down > 0 ? '\x1b[' + rows_down + 'A' : '') + '\x1b[J' +
               shown_line(line));
  }

  function hand_in(bytes) {
    lines.push(bytes);
    deliver();
  }

  function deliver() {
    if (reader === null || lines.length === 0) {
      return;
    }
    const {size, resolve} = reader;
    reader = null;
    const next = lines[0];
    if (next === null) {
      lines.shift();
      resolve(new Uint8Array(0));
      return;
    }
    if (next.length <= size) {
      lines.shift();
      resolve(next);
    } else {
      lines[0] = next.subarray(size);
      resolve(next.subarray(0, size));
    }
  }

  // Line editing as a terminal in canonical mode does it.
  function typed(data) {
    // A cursor or function key sends an escape sequence: not part of a line.
    if (data.length > 1 && data[0] === '\x1b' && !pasting) {
      return;
    }
    for (const c of data) {
      if (c === '\r' || c === '\n') {
        term.write('\r\n');
        hand_in(encoder.encode(line.join('') + '\n'));
        line = [];
      } else if (c === '\x7f' || c === '\b') {
        if (line.length > 0) {
          const old_width = shown_line(line).length;
          line.pop();
          redraw(old_width);
        }
      } else if (c === '\x15') {
        // Ctrl+U: the whole line goes.
        const old_width = shown_line(line).length;
        line = [];
        redraw(old_width);
      } else if (c === '\x04') {
        // Ctrl+D: the end of input on an empty line, else the line so far
        // without a line end.
        hand_in(line.length === 0 ? null : encoder.encode(line.join('')));
        line = [];
      } else if (c !== '\x1b') {
        const width = shown_line(line).length;
        line.push(c);
        term.write(shown(c, width));
      }
    }
  }

  term.onData((data) => {
    if (mode === 'line') {
      typed(data);
    } else if (mode === 'key' && !pasting) {
      // The key that ends the wait is not echoed.
      mode = 'done';
      key_waiter();
    }
  });
  // A paste is not a key press: it must not end the key wait.
  screen_element.addEventListener('paste', () => {
    pasting = true;
    setTimeout(() => {
      pasting = false;
    });
  }, true);

  function ended(status) {
    if (page.exit_status !== null) {
      return;
    }
    page.exit_status = status;
    mode = 'done';
    term.options.cursorInactiveStyle = 'none';
    term.blur();
    status_element.querySelector('.message').textContent =
        'The calculator ended with exit status ' + status + '.';
    status_element.hidden = false;
    document.getElementById('again').focus();
  }

  document.getElementById('again').addEventListener('click', () => location.reload());

  // Calls from the program.
  page.typed_text = (size) => new Promise((resolve) => {
    reader = {size, resolve};
    deliver();
  });
  page.write = (bytes) => {
    let text = '';
    for (const b of bytes) {
      text += String.fromCharCode(b);
    }
    page.transcript += text;
    if (page.first_prompt_at === null && page.transcript.includes('Select function:')) {
      page.first_prompt_at = performance.now();
    }
    term.write(bytes);
  };
  page.fresh_key = () => new Promise((resolve) => {
    // What was typed or pasted before the wait is thrown away, as the
    // console's key wait flushes its input.
    lines.length = 0;
    line = [];
    mode = 'key';
    key_waiter = resolve;
  });
  page.progress = (state) => {
    page.state = state;
    if (page.chart) {
      page.chart.update(state);
    }
  };
  // What the program waits for now: 'line' when it wants a line and none is
  // typed ahead, 'key' during the key wait, else null.
  page.waiting = () => (reader !== null ? 'line' : mode === 'key' ? 'key' : null);
  page.ended = ended;
  page.term = term;
  page.chart = tolvamere_chart.mount(document.getElementById('chart'));
  term.focus();
  return page;
})();

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onExit: (status) => tolvamere_page.ended(status),
  onAbort: (what) => {
    document.querySelector('#status .message').textContent =
        'The calculator stopped with an error: ' + what;
    document.getElementById('status').hidden = false;
  },
};

// After a resumed read, exit reaches the page as a rejected promise that
// carries the exit status rather than as a call to onExit.
window.addEventListener('unhandledrejection', (event) => {
  const reason = event.reason;
  if (reason && reason.name === 'ExitStatus') {
    event.preventDefault();
    tolvamere_page.ended(reason.status);
  }
});
