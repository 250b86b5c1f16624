import { afterEach, describe, expect, it, vi } from 'vitest';
import { NEAR_VIEW, sectionOpening, stopWatchingSections, watchSections } from '../render/section-layout';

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

const near = (sections: HTMLElement[]) => sections.map((s) => s.classList.contains(NEAR_VIEW));

afterEach(() => {
  stopWatchingSections();
  vi.unstubAllGlobals();
  FakeIntersectionObserver.all = [];
  document.body.innerHTML = '';
});

describe('sections laid out near the view', () => {
  it('gives each section an estimated height, growing with its HTML', () => {
    const { sections } = bookView(3);
    const heights = sections.map((s) => Number(/contain-intrinsic-size: (\d+)px/.exec(s.getAttribute('style') ?? '')?.[1]));
    expect(heights.every((h) => h > 0)).toBe(true);
    expect(heights[0]).toBeLessThan(heights[1]);
    expect(heights[1]).toBeLessThan(heights[2]);
  });

  it('marks the sections within a screen of the view as near, and unmarks them when they leave', () => {
    vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver);
    const { container, sections } = bookView(4);
    watchSections(container, sections);
    const [observer] = FakeIntersectionObserver.all;
    // A screen above and below the view, measured in the book view's own scrolling box.
    expect(observer.options).toMatchObject({ root: container, rootMargin: '100% 0px' });
    observer.report([[sections[0], true], [sections[1], true]]);
    expect(near(sections)).toEqual([true, true, false, false]);
    observer.report([[sections[0], false], [sections[2], true]]);
    expect(near(sections)).toEqual([false, true, true, false]);
  });

  it('stops watching the sections of a book that another replaced', () => {
    vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver);
    const first = bookView(2);
    watchSections(first.container, first.sections);
    const second = bookView(2);
    watchSections(second.container, second.sections);
    const [old, current] = FakeIntersectionObserver.all;
    old.report([[first.sections[0], true]]);
    current.report([[second.sections[0], true]]);
    expect(near(first.sections)).toEqual([false, false]);
    expect(near(second.sections)).toEqual([true, false]);
  });
});
