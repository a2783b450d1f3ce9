// The floor of the first-prompt benchmark: the same xterm.js, font and
// terminal options as the page, writing the program's banner and first
// prompt, and nothing else. What the page takes beyond this is its own.
/* global Terminal */
const term = new Terminal({
  convertEol: true,
  cursorBlink: false,
  fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
  fontSize: 15,
  lineHeight: 1.15,
  rows: 26,
  scrollback: 1000,
  screenReaderMode: true,
});
term.open(document.getElementById("terminal"));
let transcript = "";
const banner =
  "\n\n\n\n tolvamere, ver 1.0,  November 28, 2007 \n\n by Ostrevane \n" +
  " Email: ostrevane@example.com \n\n Select function:  1=SRS  2=PSD \n";
term.write(banner, () => {
  transcript = banner;
});
globalThis.tolvamere_test = { transcript: () => transcript };
