import { describe, expect, it } from 'vitest';
import { COSTLY_DELIMITERS, COSTLY_LINE_PREFIX, looksCostlyToParse } from '../render/costly-text';

describe('looksCostlyToParse', () => {
  it.each([
    ['unclosed emphasis over and over', '*a'.repeat(COSTLY_DELIMITERS + 1), true],
    ['underscores count as delimiters too', '_a'.repeat(COSTLY_DELIMITERS + 1), true],
    ['lists nested by markers', `${'- '.repeat(COSTLY_LINE_PREFIX)}item\n`, true],
    ['quotes nested in a later line', `# Title\n\ntext\n${'> '.repeat(COSTLY_LINE_PREFIX)}quote\n`, true],
    ['ordered lists nested by markers', `${'1. '.repeat(COSTLY_LINE_PREFIX)}item\n`, true],
    ['lists nested by indentation', `${' '.repeat(COSTLY_LINE_PREFIX + 1)}- item\n`, true],
    ['prose with bold and italic words', '# Title\n\nThe **word** and *that* and _this_.\n'.repeat(400), false],
    ['a document nested as deep as people write', '- a\n  - b\n    - c\n      > d\n      > > e\n1. one\n   1) two\n', false],
    ['a long line that begins with text', `word ${'- '.repeat(COSTLY_LINE_PREFIX)}\n`, false],
    ['an empty file', '', false],
  ])('%s', (_name, text, costly) => {
    expect(looksCostlyToParse(text)).toBe(costly);
  });

  it('counts up to the limit, not past it', () => {
    expect(looksCostlyToParse('a*'.repeat(COSTLY_DELIMITERS))).toBe(false);
    expect(looksCostlyToParse(`${' '.repeat(COSTLY_LINE_PREFIX - 2)}- item`)).toBe(false);
  });
});
