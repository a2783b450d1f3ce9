// A box that scrolls sideways, with a visible cue while it holds more than
// it shows: a shaded edge on the side where more lies, and a line of text
// below it. The cue follows the box's scrolling and its size.

// scroll_cue(box, cue_text) -> the element to put in the page in place of
// `box`: a frame holding it and the cue. The frame's class names the sides
// with more: "more-left", "more-right".
export function scroll_cue(box, cue_text) {
  const document = box.ownerDocument;
  const frame = document.createElement("div");
  frame.className = "scroll-frame";
  const cue = document.createElement("p");
  cue.className = "scroll-cue";
  cue.setAttribute("aria-hidden", "true");
  cue.textContent = cue_text;
  cue.hidden = true;
  frame.append(box, cue);
  const update = () => {
    const hidden = box.scrollWidth - box.clientWidth;
    // A pixel's rounding is no more to see.
    const left = box.scrollLeft > 1;
    const right = hidden - box.scrollLeft > 1;
    frame.classList.toggle("more-left", left);
    frame.classList.toggle("more-right", right);
    cue.hidden = hidden <= 1;
  };
  box.addEventListener("scroll", update, { passive: true });
  const observer = new document.defaultView.ResizeObserver(update);
  observer.observe(box);
  for (const child of box.children) observer.observe(child);
  return frame;
}
