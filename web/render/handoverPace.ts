// The pace at which rendered files go into the book view: a few per animation frame. Handing a
// file over costs the page little in the call itself and much after it, before the frame is
// painted: its section is filled, and the book view and the sidebar follow the new list of files.
// So a frame's files are timed as a whole, from the frame's start until those updates are over,
// and the next frame takes as many files as that cost per file fits in the frame's budget: one at
// least, more while files are cheap. Between two frames the engine paints and the reader is
// answered, however many files are ready.
import { loadTimings } from '../shared/benchMarks';

/** The page's own work for the files of one frame, in ms. */
export const HANDOVER_FRAME_BUDGET_MS = 40;
const MAX_FILES_PER_FRAME = 8;
/** A hidden window has no frames: the files then go at this interval. */
const NO_FRAME_MS = 250;

/** The longest the paint of a newly shown book is waited for (see pagePainted). */
const PAINT_WAIT_MS = 1_500;

/** Settles once the engine has painted the page as it is now: at the second animation frame from
 *  now, the first having drawn it; at once where there are no frames (a hidden window), and after
 *  PAINT_WAIT_MS at the latest. */
export function pagePainted(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame !== 'function' || document.hidden) return resolve();
    const timer = setTimeout(resolve, PAINT_WAIT_MS);
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        clearTimeout(timer);
        resolve();
      }),
    );
  });
}

export interface HandoverPace {
  /** Runs `work` at the next animation frame (or after NO_FRAME_MS without one); once however
   *  often it is asked before. */
  schedule(work: () => void): void;
  /** Drops the work asked for. */
  cancel(): void;
  /** How many files the frame now running may hand over. */
  filesThisFrame(): number;
  /** `count` files were handed over from `start` on; their updates run right after, before the
   *  page's next task. */
  handedOver(start: number, count: number): void;
}

export function createHandoverPace(): HandoverPace {
  let perFrame = 1;
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let asked: (() => void) | null = null;

  function run(): void {
    const work = asked;
    cancel();
    work?.();
  }

  function cancel(): void {
    asked = null;
    if (frame && typeof cancelAnimationFrame === 'function') cancelAnimationFrame(frame);
    frame = 0;
    clearTimeout(timer);
    timer = undefined;
  }

  return {
    schedule(work) {
      if (asked) return;
      asked = work;
      if (typeof requestAnimationFrame === 'function') frame = requestAnimationFrame(run);
      timer = setTimeout(run, NO_FRAME_MS);
    },
    cancel,
    filesThisFrame: () => perFrame,
    handedOver(start, count) {
      if (count === 0) return;
      queueMicrotask(() => {
        const perFile = (performance.now() - start) / count;
        perFrame = Math.max(1, Math.min(MAX_FILES_PER_FRAME, Math.floor(HANDOVER_FRAME_BUDGET_MS / Math.max(perFile, 1))));
        loadTimings.turn(start);
      });
    },
  };
}
