// An xterm.js addon for text that reaches the terminal without key presses:
// dictation and voice typing, on-screen keyboards, text expanders and input
// methods that commit without composing insert text into the terminal's
// textarea as input events alone. In screen reader mode xterm.js leaves such
// events to the page (it takes typed text from key events, so that a screen
// reader can follow the textarea; composed text it takes when the
// composition ends); this addon hands their text on, tabs included. It also
// tells when a paste is under way, which is no key press either.

// text_input({ inserted(text), pasting(active) }) -> an addon for
// terminal.loadAddon: { activate(terminal), dispose() }, loaded after
// terminal.open.
export function text_input({ inserted, pasting }) {
  const listeners = [];
  // Whether a key is down: the text an input event carries then came from
  // that key, which xterm.js has taken already.
  let key_down = false;

  function listen(target, type, handler) {
    target.addEventListener(type, handler, true);
    listeners.push(() => target.removeEventListener(type, handler, true));
  }

  return {
    activate(terminal) {
      const textarea = terminal.textarea;
      listen(textarea, "keydown", () => {
        key_down = true;
      });
      listen(textarea, "keyup", () => {
        key_down = false;
      });
      listen(textarea, "blur", () => {
        key_down = false;
      });
      // Before the input, where the text is still whole: the textarea then
      // splits it at line ends into input events of their own.
      listen(textarea, "beforeinput", (event) => {
        // Text being composed arrives whole when the composition ends,
        // through xterm.js.
        if (event.inputType !== "insertText" || !event.data || event.isComposing) return;
        // Outside screen reader mode xterm.js takes such text itself.
        if (key_down || !terminal.options.screenReaderMode) return;
        inserted(event.data);
      });
      // A paste is not a key press: it must not end the key wait.
      listen(terminal.element, "paste", () => {
        pasting(true);
        setTimeout(() => pasting(false));
      });
    },
    dispose() {
      for (const remove of listeners.splice(0)) remove();
    },
  };
}
