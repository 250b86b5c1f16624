// A smooth jump in the book view. The engine's smooth scroll heads for where its target was when
// it began; the sections it passes are laid out on the way (render/section-layout.ts) and move the
// target further on, and a section laid out above the view stops the scroll where it is. So until
// the target has arrived, the jump is aimed again whenever the target has moved in the book or the
// scroll has stopped short, unless the reader takes over with the wheel, a key or the pointer.

/** How long a jump may keep re-aiming before it ends where it is. */
const GIVE_UP_MS = 5000;
/** Frames the view must stay still for the jump to count as ended. */
const STILL_FRAMES = 3;
const READER_INPUT = ['wheel', 'keydown', 'pointerdown', 'touchstart'] as const;

let stopCurrent: (() => void) | null = null;

/** Scrolls `container` smoothly until `place` sits at the view's top (less its scroll margin). */
export function smoothJump(container: HTMLElement, place: HTMLElement): void {
  stopCurrent?.();
  const inBook = () => place.getBoundingClientRect().top - container.getBoundingClientRect().top + container.scrollTop;
  const aim = () => {
    aimedAt = inBook();
    place.scrollIntoView({ behavior: 'smooth', block: 'start' });
  };
  let aimedAt = 0;
  let frame = 0;
  let lastTop = -1;
  let still = 0;
  const giveUpAt = performance.now() + GIVE_UP_MS;
  const stop = () => {
    cancelAnimationFrame(frame);
    for (const type of READER_INPUT) window.removeEventListener(type, stop, true);
    if (stopCurrent === stop) stopCurrent = null;
  };
  const tick = () => {
    const top = container.scrollTop;
    if (Math.abs(inBook() - aimedAt) > 1) {
      aim();
      still = 0;
    } else if (top === lastTop && ++still >= STILL_FRAMES) {
      // Stopped: where the engine's scroll ends is the target's place (or the book's end).
      const scrolledAsFar = Math.abs(top - container.scrollHeight + container.clientHeight) <= 1;
      if (scrolledAsFar || Math.abs(aimedAt - scrollMargin(place) - top) <= 1) return stop();
      aim();
      still = 0;
    } else if (top !== lastTop) still = 0;
    lastTop = top;
    if (performance.now() > giveUpAt) return stop();
    frame = requestAnimationFrame(tick);
  };
  for (const type of READER_INPUT) window.addEventListener(type, stop, { capture: true, passive: true });
  stopCurrent = stop;
  aim();
  frame = requestAnimationFrame(tick);
}

function scrollMargin(place: HTMLElement): number {
  return parseFloat(getComputedStyle(place).scrollMarginTop) || 0;
}
