// When find works: a changed query or a scroll is handled at most once per animation frame, and
// a long search or reading goes on in slices between frames, so typing and painting never wait.
export interface FindSchedule {
  /** Asks for one call of the frame's work in the next animation frame. */
  frame(): void;
  /** Asks for one more slice of work after the page has run. */
  slice(): void;
  /** Drops whatever is asked for. */
  cancel(): void;
}

export function createFindSchedule(onFrame: () => void, onSlice: () => void): FindSchedule {
  let frame = 0;
  let sliceTimer: ReturnType<typeof setTimeout> | null = null;
  return {
    frame() {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        onFrame();
      });
    },
    slice() {
      if (sliceTimer !== null) return;
      sliceTimer = setTimeout(() => {
        sliceTimer = null;
        onSlice();
      }, 0);
    },
    cancel() {
      if (frame) cancelAnimationFrame(frame);
      frame = 0;
      if (sliceTimer !== null) clearTimeout(sliceTimer);
      sliceTimer = null;
    },
  };
}
