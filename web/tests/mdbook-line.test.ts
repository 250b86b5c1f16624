import { describe, expect, it } from 'vitest';
import { lastIndexAtOrAbove, lastPlaceAtOrAbove } from '../book/readingLine';

// The reference: walk in document order, the last element at or above the line wins and the walk
// stops at the first one below it.
function linearWalk(tops: number[], line: number): number {
  let candidate = -1;
  for (let i = 0; i < tops.length; i++) {
    if (tops[i] <= line) candidate = i;
    else break;
  }
  return candidate;
}

describe('reading-line candidate', () => {
  const LINE = 80;
  it.each([
    ['no elements', []],
    ['all below the line', [81, 200, 900]],
    ['all above the line', [-900, -50, 10, 79]],
    ['one exactly on the line', [-10, 80, 81]],
    ['equal tops at the line', [0, 80, 80, 80, 120]],
    ['equal tops just below', [10, 81, 81]],
    ['a lone element above', [5]],
    ['a lone element below', [500]],
    ['a long book scrolled midway', Array.from({ length: 5000 }, (_, i) => i * 37 - 90_000)],
  ])('agrees with a linear walk: %s', (_, tops) => {
    expect(lastIndexAtOrAbove(tops.length, (i) => tops[i], LINE)).toBe(linearWalk(tops, LINE));
  });

  it('measures only a logarithmic number of elements', () => {
    const tops = Array.from({ length: 4096 }, (_, i) => i * 20 - 40_000);
    let measured = 0;
    lastIndexAtOrAbove(tops.length, (i) => (measured++, tops[i]), LINE);
    expect(measured).toBeLessThanOrEqual(13);
  });
});

// Places grouped by the section holding them, as the book view keeps them: a section's top is at
// or above its first place's.
describe('reading-line place among sections', () => {
  const LINE = 80;
  const item = (top: number, section: number) => ({ top, section });
  const sections = [-3000, -1000, 0, 500].map((top, s) => item(top, s));
  const places = [[-3000, -2500], [-1000, -400, -60], [30, 200], []].map((tops, s) => tops.map((top) => item(top, s)));
  const flat = places.flat();

  it.each([
    ['in the middle of a section', LINE],
    ['on a section top above its first place', 10],
    ['before the first section', -5000],
    ['in a section with no places', 900],
    ['exactly on a place', -60],
  ])('agrees with a search over every place: %s', (_, line) => {
    const found = lastPlaceAtOrAbove(sections, places, (x) => x.top, line);
    const expected = lastIndexAtOrAbove(flat.length, (i) => flat[i].top, line);
    expect(found ? flat.indexOf(places[found.section][found.index]) : -1).toBe(expected);
  });

  it.each([
    ['in the middle of a section', LINE, 2],
    ['above its first place', 10, 2],
  ])('measures places only inside the section the line falls in: %s', (_, line, section) => {
    const measured = new Set<number>();
    lastPlaceAtOrAbove(sections, places, (x) => (places[x.section].includes(x) && measured.add(x.section), x.top), line);
    expect([...measured]).toEqual([section]);
  });
});
