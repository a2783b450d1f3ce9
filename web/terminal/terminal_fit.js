// An xterm.js addon that sizes the terminal to its element: the font size
// from the element's width, so that the dialogue's widest line fits without
// wrapping, and as many columns and rows as the element then holds (through
// the fit addon). It keeps the terminal's scrollback out of the Tab order.
// This module and text_input.js are the page's only ways into xterm.js's DOM.

import { FitAddon } from "@xterm/addon-fit";

// The font size at which `columns_needed` columns fit the element's width: a
// narrow screen gets smaller type rather than wrapped prompts. Given to the
// terminal when it is made, it spares xterm.js a second measure of its font.
export const font_size_for = (element, columns_needed) =>
  Math.max(
    9,
    Math.min(15, Math.floor(((element.clientWidth - 16) / columns_needed / 0.6) * 10) / 10),
  );

// The columns and rows the element holds, within the bounds fit keeps to.
const bounded = (element_columns, element_rows, columns_needed) => ({
  cols: Math.max(columns_needed, Math.min(100, element_columns)),
  rows: Math.max(16, Math.min(48, element_rows)),
});

// About the size fit_to_element gives the terminal at `font_size` and
// `line_height`, from the element's content box alone, less a scrollbar (a
// cell of DejaVu Sans Mono is 0.602 of the font size across and, at the
// full font size, 1.17 of it high times the line height; smaller sizes round
// to other heights): the terminal made this size shows its first lines at
// once, and the fit, once they are on screen, changes it by a column or a
// few rows at most.
export function estimated_size(element, columns_needed, font_size, line_height) {
  const style = element.ownerDocument.defaultView.getComputedStyle(element);
  const padding = (a, b) => parseFloat(style[a]) + parseFloat(style[b]);
  const width = element.clientWidth - padding("paddingLeft", "paddingRight") - 15;
  const height = element.clientHeight - padding("paddingTop", "paddingBottom");
  return bounded(
    Math.floor(width / (0.602 * font_size)),
    Math.floor(height / Math.floor(1.17 * font_size * line_height)),
    columns_needed,
  );
}

// fit_to_element(element, { columns_needed }) -> an addon for
// terminal.loadAddon: { activate(terminal), dispose() }. The terminal must
// be opened in `element` before the addon is loaded.
export function fit_to_element(element, { columns_needed }) {
  const fit_addon = new FitAddon();
  let terminal = null;
  let observer = null;
  const font_size = () => font_size_for(element, columns_needed);

  // As many columns and rows as the element holds (its height follows the
  // window, see page.css), never fewer columns than the widest line.
  function fit() {
    const size = fit_addon.proposeDimensions();
    if (size && Number.isFinite(size.cols) && Number.isFinite(size.rows)) {
      const { cols, rows } = bounded(size.cols, size.rows, columns_needed);
      if (cols !== terminal.cols || rows !== terminal.rows) terminal.resize(cols, rows);
    }
  }

  return {
    activate(opened) {
      terminal = opened;
      terminal.loadAddon(fit_addon);
      if (terminal.options.fontSize !== font_size()) terminal.options.fontSize = font_size();
      // Chromium puts a scrolling element in the Tab order once it
      // overflows: the scrollback would become a stop of its own between the
      // terminal and the control before it. Shift+PageUp and PageDown scroll
      // it instead.
      const viewport = element.querySelector(".xterm-viewport");
      if (viewport) viewport.tabIndex = -1;
      fit();
      observer = new ResizeObserver(() => {
        const wanted = font_size();
        if (terminal.options.fontSize !== wanted) terminal.options.fontSize = wanted;
        fit();
      });
      observer.observe(element);
    },
    dispose() {
      observer?.disconnect();
      fit_addon.dispose();
    },
  };
}
