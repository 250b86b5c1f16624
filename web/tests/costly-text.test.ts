import { describe, expect, it } from 'vitest';
import { COSTLY_DELIMITERS, COSTLY_LINE_PREFIX, looksCostlyToParse } from '../render/costlyText';

const lines = (count: number, line: (i: number) => string) => Array.from({ length: count }, (_, i) => line(i)).join('\n');

describe('looksCostlyToParse', () => {
  it.each([
    ['unclosed emphasis over and over', '*a'.repeat(COSTLY_DELIMITERS + 1), true],
    ['underscores count as delimiters too', '_a'.repeat(COSTLY_DELIMITERS + 1), true],
    ['lists nested by markers', `${'- '.repeat(COSTLY_LINE_PREFIX)}item\n`, true],
    ['quotes nested in a later line', `# Title\n\ntext\n${'> '.repeat(COSTLY_LINE_PREFIX)}quote\n`, true],
    ['ordered lists nested by markers', `${'1. '.repeat(COSTLY_LINE_PREFIX)}item\n`, true],
    ['lists nested by indentation', `${' '.repeat(COSTLY_LINE_PREFIX + 1)}- item\n`, true],
    ['unclosed strike-through over and over', '~a'.repeat(32_000), true],
    ['a staircase of list lines indented with tabs', lines(250, (i) => `${'\t'.repeat(i)}- item`), true],
    ['a line indented with tabs past the limit', `${'\t'.repeat(COSTLY_LINE_PREFIX / 4 + 1)}- item\n`, true],
    ['many lines each nested 85 ordered lists deep', lines(200, () => `${'1. '.repeat(85)}x`), true],
    ['many lines each nested 60 lists deep', lines(200, () => `${'- '.repeat(60)}x`), true],
    ['staircases of lists indented with spaces', lines(4, () => lines(120, (i) => `${'  '.repeat(i)}- item`)), true],
    ['prose with struck words', '# Title\n\nThe ~~old~~ word and ~that~.\n'.repeat(400), false],
    ['a long list three levels deep', lines(2000, () => '- a\n  - b\n    - c'), false],
    ['deeply indented code with no list markers', `\`\`\`\n${lines(5000, () => '\t\t\t\tx = 1;')}\n\`\`\``, false],
    ['a list line indented with tabs as people write', lines(300, (i) => `${'\t'.repeat(i % 4)}- item`), false],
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
