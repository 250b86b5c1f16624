import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSectionLayout, MAX_WAITING_ELEMENTS, NEAR_VIEW, QUIET_MS, sectionOpening, type SectionLayout } from '../book/sectionLayout';

// A book view as the page builds it: a scrolling container, the article, one section per file.
function bookView(sectionCount: number) {
  const container = document.createElement('div');
  const article = document.createElement('article');
  article.innerHTML = Array.from(
    { length: sectionCount },
    (_, i) => `${sectionOpening(1000 * (i + 1))}<h1 id="f${i}">File ${i}</h1><p>text ${i}</p></section>`,
  ).join('\n');
  container.append(article);
  document.body.append(container);
  const sections = Array.from(article.querySelectorAll<HTMLElement>('section'));
  return { container, article, sections };
}

// The engine's intersection observer, at the one seam the page's nearness rule needs: the test
// says which sections come near the view.
class FakeIntersectionObserver {
  static all: FakeIntersectionObserver[] = [];
  observed = new Set<Element>();
  constructor(
    readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit,
  ) {
    FakeIntersectionObserver.all.push(this);
  }
  observe(el: Element) {
    this.observed.add(el);
  }
  disconnect() {
    this.observed.clear();
  }
  /** Reports these sections as near the view or not, as the engine would after a frame. */
  report(changes: [Element, boolean][]) {
    const entries = changes
      .filter(([el]) => this.observed.has(el))
      .map(([target, isIntersecting]) => ({ target, isIntersecting }) as IntersectionObserverEntry);
    if (entries.length > 0) this.callback(entries, this as unknown as IntersectionObserver);
  }
}

/** The longest wait for the page's next frame. */
const FRAME_MS = 16;

const near = (sections: HTMLElement[]) => sections.map((s) => s.classList.contains(NEAR_VIEW));

// Puts an element at `top` with `height` on the page (the document here has no layout).
function place(el: Element, top: number, height: number) {
  el.getBoundingClientRect = () => ({ top, bottom: top + height, height, left: 0, right: 100, width: 100 }) as DOMRect;
}

// Puts the view at 0–500 px and each section where `tops` say, 600 px high unless said otherwise.
function layout(container: Element, sections: Element[], tops: number[], height = 600) {
  place(container, 0, 500);
  sections.forEach((s, i) => place(s, tops[i], height));
}

// The reader scrolls the view, to `top` if given.
function scroll(container: HTMLElement, top?: number) {
  if (top !== undefined) container.scrollTop = top;
  container.dispatchEvent(new Event('scroll'));
}

// One book view's section layout, made afresh for each case.
let sectionLayout: SectionLayout;
beforeEach(() => {
  sectionLayout = createSectionLayout();
});

afterEach(() => {
  sectionLayout.stop();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  FakeIntersectionObserver.all = [];
  document.body.innerHTML = '';
});

describe('sections laid out near the view', () => {
  beforeEach(() => {
    vi.useFakeTimers({
      toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date', 'requestAnimationFrame', 'cancelAnimationFrame'],
    });
    vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver);
  });

  it('gives each section an estimated height, growing with its HTML', () => {
    const { sections } = bookView(3);
    const heights = sections.map((s) => Number(/contain-intrinsic-size: (\d+)px/.exec(s.getAttribute('style') ?? '')?.[1]));
    expect(heights.every((h) => h > 0)).toBe(true);
    expect(heights[0]).toBeLessThan(heights[1]);
    expect(heights[1]).toBeLessThan(heights[2]);
  });

  it('marks the sections within a screen of the view as near; one that leaves goes once the view stands still', () => {
    const { container, sections } = bookView(4);
    layout(container, sections, [0, 600, 1200, 1800]);
    sectionLayout.watch(container, sections);
    const [observer] = FakeIntersectionObserver.all;
    // A screen above and below the view, measured in the book view's own scrolling box.
    expect(observer.options).toMatchObject({ root: container, rootMargin: '100% 0px' });
    observer.report([[sections[0], true], [sections[1], true], [sections[2], true], [sections[3], true]]);
    expect(near(sections)).toEqual([true, true, true, true]);
    // The view moved down: the first section is more than a screen above it. Taking it down
    // waits until the view stands still, and keeps the height it had.
    layout(container, sections, [-1200, -600, 0, 600]);
    scroll(container);
    observer.report([[sections[0], false]]);
    vi.advanceTimersByTime(QUIET_MS - 1);
    expect(near(sections)).toEqual([true, true, true, true]);
    vi.advanceTimersByTime(1 + FRAME_MS);
    expect(near(sections)).toEqual([false, true, true, true]);
  });

  it('lets the sections the view left wait while it moves, up to a budget of elements; past it takes the oldest down in a frame that lays none out', () => {
    // The page's frames, run by the test.
    let frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal('cancelAnimationFrame', () => {});
    const nextFrame = () => {
      const due = frames;
      frames = [];
      due.forEach((callback) => callback(0));
    };
    const { container, sections } = bookView(5);
    // The first three files hold four tenths of the budget each.
    for (const section of sections.slice(0, 3)) section.insertAdjacentHTML('beforeend', '<i></i>'.repeat(MAX_WAITING_ELEMENTS * 0.4));
    layout(container, sections, [-2400, -1800, -1200, -600, 0]);
    sectionLayout.watch(container, sections);
    const [observer] = FakeIntersectionObserver.all;
    observer.report(sections.slice(0, 4).map((s) => [s, true]));
    // Two leave: within the budget, both wait, whatever the frames.
    observer.report([[sections[0], false], [sections[1], false]]);
    nextFrame();
    nextFrame();
    expect(near(sections)).toEqual([true, true, true, true, false]);
    // A third leaves as the last comes near: that frame lays one out, so the oldest goes in the
    // next, and only the oldest.
    observer.report([[sections[2], false], [sections[4], true]]);
    expect(near(sections)).toEqual([true, true, true, true, true]);
    nextFrame();
    expect(near(sections)).toEqual([true, true, true, true, true]);
    nextFrame();
    expect(near(sections)).toEqual([false, true, true, true, true]);
    nextFrame();
    nextFrame();
    expect(near(sections)).toEqual([false, true, true, true, true]);
    expect(frames).toEqual([]);
  });

  it('lays out the next section, once the view stands still, if it begins within a few screens', () => {
    const { container, sections } = bookView(4);
    layout(container, sections, [-1200, 0, 1800, 3000], 1200);
    sectionLayout.watch(container, sections);
    const [observer] = FakeIntersectionObserver.all;
    observer.report([[sections[1], true]]);
    // Scrolling: nothing is laid out ahead however long it goes on.
    for (let i = 0; i < 5; i++) {
      scroll(container);
      vi.advanceTimersByTime(QUIET_MS - 10);
    }
    expect(near(sections)).toEqual([false, true, false, false]);
    // Standing still for QUIET_MS since the last scroll: the next file down (the way the reader
    // went), and that one only.
    vi.advanceTimersByTime(10 + FRAME_MS);
    expect(near(sections)).toEqual([false, true, true, false]);
    vi.advanceTimersByTime(1000);
    expect(near(sections)).toEqual([false, true, true, false]);
  });

  it('does no quiet work while the view scrolls in every frame, however long the frames take', () => {
    const { container, sections } = bookView(4);
    layout(container, sections, [-1200, 0, 1800, 3000], 1200);
    sectionLayout.watch(container, sections);
    FakeIntersectionObserver.all[0].report([[sections[1], true]]);
    // Each frame takes longer than the wait: its scroll comes after the wait is over, before the
    // next frame's callbacks.
    for (let i = 0; i < 5; i++) {
      scroll(container);
      vi.advanceTimersByTime(QUIET_MS + 1);
    }
    scroll(container);
    vi.advanceTimersByTime(FRAME_MS);
    expect(near(sections)).toEqual([false, true, false, false]);
    vi.advanceTimersByTime(QUIET_MS + FRAME_MS);
    expect(near(sections)).toEqual([false, true, true, false]);
  });

  it('lays out the next section ahead before it takes down the sections the view left', () => {
    const { container, sections } = bookView(4);
    layout(container, sections, [-1800, -1200, 0, 900]);
    sectionLayout.watch(container, sections);
    const [observer] = FakeIntersectionObserver.all;
    observer.report([[sections[0], true], [sections[1], true], [sections[2], true]]);
    observer.report([[sections[0], false], [sections[1], false]]);
    scroll(container);
    vi.advanceTimersByTime(QUIET_MS + FRAME_MS);
    expect(near(sections)).toEqual([true, true, true, true]);
    vi.advanceTimersByTime(100);
    expect(near(sections)).toEqual([false, false, true, true]);
  });

  it('lays out nothing ahead when the next section begins beyond a few screens', () => {
    const { container, sections } = bookView(2);
    layout(container, sections, [-6000, 2500], 9000);
    sectionLayout.watch(container, sections);
    FakeIntersectionObserver.all[0].report([[sections[0], true]]);
    scroll(container);
    vi.advanceTimersByTime(1000);
    expect(near(sections)).toEqual([true, false]);
  });

  it('lays out the section above once the reader went up the book, and takes down the one below', () => {
    const { container, sections } = bookView(3);
    layout(container, sections, [-1800, 0, 1800], 1200);
    container.scrollTop = 2000;
    sectionLayout.watch(container, sections);
    FakeIntersectionObserver.all[0].report([[sections[1], true]]);
    // Nothing before the first scroll; then, going down, the section below.
    vi.advanceTimersByTime(1000);
    expect(near(sections)).toEqual([false, true, false]);
    scroll(container, 2100);
    vi.advanceTimersByTime(QUIET_MS + FRAME_MS);
    expect(near(sections)).toEqual([false, true, true]);
    scroll(container, 1900);
    vi.advanceTimersByTime(QUIET_MS + 100);
    expect(near(sections)).toEqual([true, true, false]);
  });

  it('keeps a section made near for a jump until the observer has seen it near', () => {
    const { container, sections } = bookView(3);
    sectionLayout.watch(container, sections);
    const [observer] = FakeIntersectionObserver.all;
    // A jump made the last section near; the observer's report still has it away from the view.
    sections[2].classList.add(NEAR_VIEW);
    observer.report([[sections[2], false]]);
    expect(near(sections)).toEqual([false, false, true]);
  });

  it('lets a section made near around a placed view go far if the view left before the first report', () => {
    const { container, sections } = bookView(3);
    sectionLayout.watch(container, sections);
    const [observer] = FakeIntersectionObserver.all;
    layout(container, sections, [0, 600, 2600]);
    sectionLayout.layOutNearView();
    expect(near(sections)).toEqual([true, true, false]);
    // The reader went on: the first section is now more than a screen above the view, the
    // second still within one.
    layout(container, sections, [-1800, -400, 2000]);
    observer.report([[sections[0], false], [sections[1], false]]);
    scroll(container);
    // Once the view stands still: the next section is laid out ahead first, then the first goes.
    vi.advanceTimersByTime(QUIET_MS + 100);
    expect(near(sections)).toEqual([false, true, true]);
  });

  it('stops watching the sections of a book that another replaced', () => {
    const first = bookView(2);
    sectionLayout.watch(first.container, first.sections);
    const second = bookView(2);
    sectionLayout.watch(second.container, second.sections);
    const [old, current] = FakeIntersectionObserver.all;
    old.report([[first.sections[0], true]]);
    current.report([[second.sections[0], true]]);
    expect(near(first.sections)).toEqual([false, false]);
    expect(near(second.sections)).toEqual([true, false]);
  });

  it('keeps each book view\'s watch its own', () => {
    const first = bookView(2);
    sectionLayout.watch(first.container, first.sections);
    const other = createSectionLayout();
    const second = bookView(2);
    other.watch(second.container, second.sections);
    const [one, two] = FakeIntersectionObserver.all;
    one.report([[first.sections[0], true]]);
    two.report([[second.sections[0], true]]);
    expect(near(first.sections)).toEqual([true, false]);
    expect(near(second.sections)).toEqual([true, false]);
    other.stop();
  });
});
