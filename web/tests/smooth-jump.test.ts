import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { JUMP_MS, smoothJump, stopSmoothJump } from '../book/smoothJump';

// The moves the page made to keep the text in view in place (the resize observer's), in all.
let keptInPlace = 0;
const keptInPlaceBy = () => keptInPlace;
vi.mock('../book/sectionLayout', () => ({ nearSectionOf: () => {} }));

// A book view 1000 px high over a book of `height` px, and a place at `at` px down the book; the
// view's top edge is at y = 0.
function book(height: number, at: number) {
  const state = { height, at, top: 0 };
  const container = document.createElement('div');
  Object.defineProperties(container, {
    scrollTop: {
      get: () => state.top,
      set: (value: number) => {
        state.top = Math.round(Math.max(0, Math.min(value, state.height - 1000)));
      },
    },
    scrollHeight: { get: () => state.height },
    clientHeight: { get: () => 1000 },
  });
  container.getBoundingClientRect = () => ({ top: 0 }) as DOMRect;
  const place = document.createElement('h2');
  place.getBoundingClientRect = () => ({ top: state.at - state.top }) as DOMRect;
  // The engine's own step, which brings the place to the view's top as far as the book scrolls.
  place.scrollIntoView = () => {
    container.scrollTop = state.at;
  };
  document.body.append(container, place);
  return { state, container, place };
}

// Frames run when the test says, at the time it names.
let frames: FrameRequestCallback[] = [];
let now = 0;
function frameAt(time: number) {
  now = time;
  const due = frames;
  frames = [];
  for (const cb of due) cb(time);
}

beforeEach(() => {
  keptInPlace = 0;
  now = 0;
  frames = [];
  vi.spyOn(performance, 'now').mockImplementation(() => now);
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => frames.push(cb));
  vi.stubGlobal('cancelAnimationFrame', () => {
    frames = [];
  });
});

afterEach(() => {
  stopSmoothJump();
  document.body.innerHTML = '';
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('a smooth jump', () => {
  // What happens at a time during the jump: the target moves in the book (a section above it is
  // laid out), the view is moved to keep the text in place, or the reader scrolls.
  type Event = { at: number; move?: number; keep?: number; scroll?: number };
  it.each<[string, number, Event[], number]>([
    ['comes to a place that stays where it is', 80_000, [], 80_000],
    ['follows a place moved further by sections laid out on the way', 80_000, [{ at: 100, move: 6_000 }], 86_000],
    ['follows a place moved back', 80_000, [{ at: 200, move: -30_000 }], 50_000],
    ['takes the moves that keep the text in place as its own', 80_000, [{ at: 120, move: 900, keep: 900 }], 80_900],
    ['stops at the end of the book for a place near it', 99_500, [], 99_000],
  ])('%s, at the end of its time', (_, at, events, arrived) => {
    const { state, container, place } = book(100_000, at);
    smoothJump(container, place, keptInPlaceBy);
    const tops: number[] = [];
    for (let time = 16; time <= JUMP_MS + 16 * 6; time += 16) {
      for (const event of events.filter((e) => e.at > time - 16 && e.at <= time)) {
        state.at += event.move ?? 0;
        if (event.keep) {
          state.top += event.keep;
          keptInPlace += event.keep;
        }
      }
      frameAt(time);
      tops.push(state.top);
      if (time >= JUMP_MS) expect(state.top).toBe(arrived);
    }
    // It moved on in each frame of its time, never back past where it ended.
    const during = tops.slice(0, Math.floor(JUMP_MS / 16) - 1);
    expect(new Set(during).size).toBe(during.length);
    expect(frames).toEqual([]); // held for a few frames, then over
  });

  it('ends where the reader scrolled to, and on the reader\'s input', () => {
    const { state, container, place } = book(100_000, 80_000);
    smoothJump(container, place, keptInPlaceBy);
    frameAt(16);
    frameAt(32);
    state.top = 500; // a drag of the scroll bar
    frameAt(48);
    frameAt(64);
    expect([state.top, frames]).toEqual([500, []]);

    smoothJump(container, place, keptInPlaceBy);
    frameAt(80);
    const reached = state.top;
    window.dispatchEvent(new WheelEvent('wheel'));
    frameAt(96);
    expect([state.top, frames]).toEqual([reached, []]);
  });
});
