// A smooth jump in the book view. The engine's smooth scroll heads for where its target was when
// it began; the sections it passes are laid out on the way (render/section-layout.ts) and move the
// target further on, and a section laid out above the view stops the scroll where it is. So until
// the target has arrived, the jump is aimed again whenever the target has moved in the book or the
// scroll has stopped short, unless the reader takes over: with the wheel, a key or the pointer,
// or by any other scroll that takes the view further from the target.
import { keptInPlaceBy } from '../render/section-layout';

/** How long a jump may keep re-aiming before it ends where it is. */
const GIVE_UP_MS = 3000;
/** Frames the view must stay still for the jump to count as ended. */
const STILL_FRAMES = 3;
const READER_INPUT = ['wheel', 'keydown', 'pointerdown', 'touchstart'] as const;

let stopCurrent: (() => void) | null = null;

/** Ends the running jump, if any, where it is (a new book, a reader's own scroll). */
export function stopSmoothJump(): void {
  stopCurrent?.();
}

/** Scrolls `container` smoothly until `place` sits at the view's top (less its scroll margin). */
export function smoothJump(container: HTMLElement, place: HTMLElement): void {
  stopSmoothJump();
  const viewTop = () => container.getBoundingClientRect().top + container.clientTop;
  // Where the place is in the book, and how far it still is from where the jump brings it.
  const inBook = () => place.getBoundingClientRect().top - viewTop() + container.scrollTop;
  const away = () => place.getBoundingClientRect().top - viewTop() - scrollMargin(place);
  let aimedAt = 0;
  // The nearest the view has come to the target since the jump was last aimed.
  let nearest = 0;
  let kept = keptInPlaceBy();
  const aim = () => {
    aimedAt = inBook();
    place.scrollIntoView({ behavior: 'smooth', block: 'start' });
    nearest = Math.abs(away());
  };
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
    still = top === lastTop ? still + 1 : 0;
    lastTop = top;
    if (!place.isConnected || performance.now() > giveUpAt) return stop();
    // Moves made to keep the text in place while sections were laid out are the jump's to make up.
    const keptSince = Math.abs(keptInPlaceBy() - kept);
    kept = keptInPlaceBy();
    const distance = Math.abs(away());
    if (Math.abs(inBook() - aimedAt) > 1 || keptSince > 0) {
      aim();
      still = 0;
    } else if (distance > nearest + 2) {
      return stop();
    } else if (still >= STILL_FRAMES) {
      // Stopped: at the place, or as far as the book scrolls, the jump is over; short of it (a
      // section laid out above the view stopped the engine's scroll), it goes on.
      const scrolledAsFar = top <= 0 || Math.abs(top - container.scrollHeight + container.clientHeight) <= 1;
      if (scrolledAsFar || distance <= 1) return stop();
      aim();
      still = 0;
    }
    nearest = Math.min(nearest, distance);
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
