// A smooth jump in the book view. The sections it passes are laid out on the way
// (sectionLayout.ts) and move the target further on, and a section laid out above the view
// moves the view to keep the text in place. The engine's own smooth scroll heads for where its
// target was when it began, and aiming it again starts a whole new scroll from rest: a jump that
// had to be aimed again twice took three scrolls' time. So the jump is animated here, frame by
// frame: each frame covers its share of the way still left to where the target is now, and the
// last frame of the jump's time puts the target at the view's top, wherever it has moved. Then the
// target is held there for a few frames while the sections around it are laid out. The reader
// takes over with the wheel, a key or the pointer, or by any scroll the jump did not make.
import { nearSectionOf } from './sectionLayout';

/** How long a jump takes: what the engine takes for a smooth scroll of a long way. */
export const JUMP_MS = 250;
/** Frames the target must stay in place after the jump's time for the jump to end. */
const HELD_FRAMES = 3;
/** How long a jump may hold its target before it ends where it is. */
const GIVE_UP_MS = 3000;
const READER_INPUT = ['wheel', 'keydown', 'pointerdown', 'touchstart'] as const;

let stopCurrent: (() => void) | null = null;

/** Ends the running jump, if any, where it is (a new book, a reader's own scroll). */
export function stopSmoothJump(): void {
  stopCurrent?.();
}

/** Slow at both ends, as the engine's own smooth scroll. */
function ease(t: number): number {
  return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) ** 2 / 2;
}

/** Scrolls `container` smoothly until `place` sits at the view's top (less its scroll margin).
 *  `keptInPlaceBy` is the book view's section layout's total of its own moves of the view. */
export function smoothJump(container: HTMLElement, place: HTMLElement, keptInPlaceBy: () => number): void {
  stopSmoothJump();
  // The scroll offset that puts the place at the view's top, as far as the book scrolls.
  const goal = () => {
    const viewTop = container.getBoundingClientRect().top + container.clientTop;
    const wanted = container.scrollTop + place.getBoundingClientRect().top - viewTop - scrollMargin(place);
    return Math.max(0, Math.min(wanted, container.scrollHeight - container.clientHeight));
  };
  const start = performance.now();
  let done = 0; // the eased share of the way covered so far
  let lastSet = container.scrollTop;
  let kept = keptInPlaceBy();
  let held = 0;
  let frame = 0;
  const stop = () => {
    cancelAnimationFrame(frame);
    for (const type of READER_INPUT) window.removeEventListener(type, stop, true);
    if (stopCurrent === stop) stopCurrent = null;
  };
  const tick = (now: number) => {
    if (!place.isConnected || now - start > GIVE_UP_MS) return stop();
    // The target's section was laid out when the jump began, but the section watch takes a
    // section far from the view down again; without its layout the target has no place to aim at.
    nearSectionOf(place);
    // Moves made to keep the text in place while sections were laid out are not the reader's.
    const keptSince = keptInPlaceBy() - kept;
    kept = keptInPlaceBy();
    if (Math.abs(container.scrollTop - lastSet - keptSince) > 2) return stop();
    const share = ease(Math.min(1, (now - start) / JUMP_MS));
    const top = container.scrollTop;
    if (share < 1) {
      container.scrollTop = top + ((goal() - top) * (share - done)) / (1 - done);
    } else {
      // The last step is the engine's own, so the place ends exactly where the engine puts a
      // place brought to the top (an empty file anchor included), to the pixel.
      place.scrollIntoView({ block: 'start', behavior: 'instant' });
      held = Math.abs(container.scrollTop - top) > 0.5 ? 0 : held + 1;
      if (held >= HELD_FRAMES) return stop();
    }
    done = share;
    lastSet = container.scrollTop;
    frame = requestAnimationFrame(tick);
  };
  for (const type of READER_INPUT) window.addEventListener(type, stop, { capture: true, passive: true });
  stopCurrent = stop;
  frame = requestAnimationFrame(tick);
}

function scrollMargin(place: HTMLElement): number {
  return parseFloat(getComputedStyle(place).scrollMarginTop) || 0;
}
