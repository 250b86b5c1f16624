import { afterEach, describe, expect, it } from 'vitest';
import {
  finishSectionLayout,
  LAID_OUT_LATER,
  layOutThrough,
  sectionOpening,
  SECTIONS_DONE_MARK,
  startSectionLayout,
  stopSectionLayout,
} from '../render/section-layout';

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

const waiting = (sections: HTMLElement[]) => sections.map((s) => s.classList.contains(LAID_OUT_LATER));
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));

afterEach(() => {
  stopSectionLayout();
  document.body.innerHTML = '';
  performance.clearMarks(SECTIONS_DONE_MARK);
});

describe('section layout of a newly shown book', () => {
  it('gives waiting sections their estimated height, growing with their HTML', () => {
    const { container, article, sections } = bookView(3);
    startSectionLayout(container, article);
    const heights = sections.map((s) => Number(/auto (\d+)px/.exec(s.getAttribute('style') ?? '')?.[1]));
    expect(heights.every((h) => h > 0)).toBe(true);
    expect(heights[0]).toBeLessThan(heights[1]);
    expect(heights[1]).toBeLessThan(heights[2]);
  });

  it('lays every section out over the following frames and marks the end', async () => {
    const { container, article, sections } = bookView(4);
    startSectionLayout(container, article);
    expect(waiting(sections)).toEqual([true, true, true, true]);
    for (let i = 0; i < 20 && sections.some((s) => s.classList.contains(LAID_OUT_LATER)); i++) await frame();
    expect(waiting(sections)).toEqual([false, false, false, false]);
    expect(performance.getEntriesByName(SECTIONS_DONE_MARK)).toHaveLength(1);
  });

  it('leaves the sections of a book that another replaced', async () => {
    const first = bookView(2);
    startSectionLayout(first.container, first.article);
    const second = bookView(2);
    startSectionLayout(second.container, second.article);
    for (let i = 0; i < 5; i++) await frame();
    expect(waiting(first.sections)).toEqual([true, true]);
    expect(waiting(second.sections)).toEqual([false, false]);
  });

  it.each([
    ['a heading of the third file', 'f2', [false, false, false, true, true]],
    ['the first file', 'f0', [false, true, true, true, true]],
  ])('lays out at once every section down to the one holding %s', (_, id, expected) => {
    const { container, article, sections } = bookView(5);
    startSectionLayout(container, article);
    layOutThrough(document.getElementById(id)!.firstChild!);
    expect(waiting(sections)).toEqual(expected);
  });

  it('ignores a node outside any section', () => {
    const { container, article, sections } = bookView(2);
    startSectionLayout(container, article);
    layOutThrough(container);
    expect(waiting(sections)).toEqual([true, true]);
  });

  it('lays out everything before printing', () => {
    const { container, article, sections } = bookView(3);
    startSectionLayout(container, article);
    window.dispatchEvent(new Event('beforeprint'));
    expect(waiting(sections)).toEqual([false, false, false]);
    finishSectionLayout();
    expect(waiting(sections)).toEqual([false, false, false]);
  });
});
