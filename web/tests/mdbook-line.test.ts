import { describe, expect, it } from 'vitest';
import { lastIndexAtOrAbove } from '../components/readingLine';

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
