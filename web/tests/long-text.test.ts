import { describe, expect, it } from 'vitest';
import { hasLongTextRun } from '../book/longText';

const run = (n: number) => 'x'.repeat(n);

describe('hasLongTextRun', () => {
  it.each([
    ['empty', '', false],
    ['short text between tags', `<p>${run(100)}</p><p>${run(100)}</p>`, false],
    ['a run just below the parser chunk', `<p>${run(65_535)}</p>`, false],
    ['a run of the parser chunk', `<p>${run(65_536)}</p>`, true],
    ['a long run at the end, after a tag', `<a id="x"></a>${run(70_000)}`, true],
    ['a long run at the start, before any tag', `${run(70_000)}<br>`, true],
    ['long text cut by tags into short runs', `<p>${`${run(60_000)}<b>b</b>`.repeat(3)}</p>`, false],
    ['a long attribute value is not text', `<a title="${run(70_000)}">t</a>`, false],
  ])('%s', (_, html, expected) => {
    expect(hasLongTextRun(html)).toBe(expected);
  });
});
