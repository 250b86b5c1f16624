import './render-dom-shim';
import { afterEach, describe, expect, it } from 'vitest';
import { renderFile } from '../render';
import { BookText } from '../find/bookText';
import { FindSearch } from '../find/findSearch';
import { excerpt, fileResults, type FileResults } from '../find/findResults';
import { lineHeights, linesInView, type ResultLine } from '../find/resultLines';
import { shownArticle } from './render-helpers';

afterEach(() => {
  document.body.innerHTML = '';
});

/** The results of every file of a shown book for `query`, as the list builds them: the headings
 *  of levels 1–3 group (those the sidebar lists), the file's name is its label. */
function results(files: Record<string, string>, query: string, limit = 20): FileResults[] {
  const book = new BookText(shownArticle(files));
  const search = new FindSearch(book, query);
  return Object.entries(files).flatMap(([name, content], section) => {
    const matches = search.matchesIn(section);
    if (matches.length === 0) return [];
    const titles = new Map(renderFile({ name, content }).headings.filter((h) => h.level <= 3).map((h) => [h.id, h.text]));
    const file = { text: book.writtenText(section), headings: book.headings(section), matches, length: search.length, titles };
    return [fileResults(section, name, file, limit)];
  });
}

/** A file's results as [heading title, excerpts as "before[match]after"] pairs. */
const shown = (file: FileResults) =>
  file.headings.map((group) => [group.title, group.rows.map((row) => `${row.before}[${row.match}]${row.after}`)]);

const LONG_JA = '夏の夕方、港の北には古い石積みの堤防があり、その先端に白い灯台守の小屋が建っていて、毎晩九時になると明かりがともる。その光は遠く沖の船からもよく見える。嵐の夜も、雪の夜も、その明かりが消えたことは一度もない。';
const LONG_EN = 'The old harbour wall runs north from the quay and at its far end stands the Lighthouse keeper cottage where a light is lit every night of the year for the boats.';

describe('the results of a file', () => {
  it.each([
    [
      'Japanese in a long paragraph, cut on both sides',
      { 'a.md': `# 港\n\n${LONG_JA}` },
      '灯台守',
      [[['港', ['…港の北には古い石積みの堤防があり、その先端に白い[灯台守]の小屋が建っていて、毎晩九時になると明かりがともる。その光は遠く沖の船からもよく見える。嵐の夜も、雪の夜も、その…']]]],
    ],
    [
      'English, cut at word edges and shown in its own letter case',
      { 'a.md': `# Harbour\n\n${LONG_EN}` },
      'lighthouse',
      [[['Harbour', ['…its far end stands the [Lighthouse] keeper cottage where a light is lit every night of the…']]]],
    ],
    [
      'a match at the very start and at the very end of the text, before any heading',
      { 'a.md': '灯台は丘の上の灯台' },
      '灯台',
      [[['', ['[灯台]は丘の上の灯台', '灯台は丘の上の[灯台]']]]],
    ],
    [
      'a match inside a heading, excerpted from the heading alone',
      { 'a.md': '# 前書き\n\n本文。\n\n## 灯台の歴史\n\n石の話。' },
      '灯台',
      [[['灯台の歴史', ['[灯台]の歴史']]]],
    ],
    [
      'many matches in one paragraph and one in its heading, each its own row, the text after a heading not reaching back into it',
      { 'a.md': '## Keys\n\nkey one, key two, key three.' },
      'key',
      [[['Keys', ['[Key]s', '[key] one, key two, key three.', 'key one, [key] two, key three.', 'key one, key two, [key] three.']]]],
    ],
    [
      'two files with the same headings, each under its own file',
      { 'a.md': '# 概要\n\n灯台A', 'b.md': '# 概要\n\n灯台B' },
      '灯台',
      [[['概要', ['[灯台]A']]], [['概要', ['[灯台]B']]]],
    ],
    [
      'a heading the sidebar does not list groups nothing, but bounds the excerpt',
      { 'a.md': '## 節\n\n一つ目の灯台。\n\n#### 小見出し\n\n二つ目の灯台。' },
      '灯台',
      [[['節', ['一つ目の[灯台]。', '二つ目の[灯台]。']]]],
    ],
  ])('%s', (_, files, query, expected) => {
    expect(results(files, query).map(shown)).toEqual(expected);
  });

  it('gives each file its label and total, and the rows of the first matches only', () => {
    const [a, b] = results({ 'a.md': '# 一\n\n' + '灯、'.repeat(30), 'b.md': '灯' }, '灯', 20);
    expect([a.label, a.total, a.headings[0].rows.length, a.section]).toEqual(['a.md', 30, 20, 0]);
    expect([b.label, b.total, b.section]).toEqual(['b.md', 1, 1]);
  });

  it('keeps the groups that follow the headings when headings hold no match', () => {
    const [file] = results({ 'a.md': '## 一\n\n灯\n\n## 二\n\n何もない\n\n## 三\n\n灯' }, '灯');
    expect(file.headings.map((group) => group.title)).toEqual(['一', '三']);
    // The group's id is the heading's, so choosing its place needs nothing else.
    expect(file.headings[0].id).toMatch(/^a--/);
  });
});

describe('an excerpt', () => {
  it.each([
    // 'a' and twenty faces: 24 code units before the match start in the middle of a face.
    ['never cuts a character in two', `a${'😀'.repeat(20)}X`, 41, 1, `…${'😀'.repeat(12)}`, ''],
    ['makes line ends and runs of spaces one space', 'one\n\n  two X three\nfour', 11, 1, 'one two ', ' three four'],
    ['is plain text, markup signs and all', '<b>&amp;</b> X <i>', 13, 1, '<b>&amp;</b> ', ' <i>'],
  ])('%s', (_, text, offset, length, before, after) => {
    const found = excerpt(text, offset, length);
    expect([found.before, found.after]).toEqual([before, after]);
  });
});

describe('the lines of the list in view', () => {
  // A file line (30 px) then rows (26 px each): row n begins at 30 + 26 (n - 1).
  const lines = (rows: number): ResultLine[] => [
    { kind: 'file', key: 'f', label: 'a.md', total: rows },
    ...Array.from({ length: rows }, (_, i) => ({ kind: 'row' as const, key: `r${i + 1}`, section: 0, row: { offset: i, before: '', match: 'x', after: '' } })),
  ];
  const keysInView = (count: number, scrollTop: number, viewHeight: number) => {
    const all = lines(count);
    const shown = linesInView(all, lineHeights(all), scrollTop, viewHeight);
    return [shown[0]?.line.key, shown.at(-1)?.line.key, shown[0]?.top];
  };

  it.each([
    ['at the top, the view and 400 px below', 1000, 0, 520, ['f', 'r35', 0]],
    ['scrolled, 400 px above and below the view too', 1000, 2630, 520, ['r85', 'r136', 2214]],
    ['at the end', 1000, 26030 - 520, 520, ['r965', 'r1000', 25094]],
    ['not laid out yet: as if 600 px tall', 1000, 0, 0, ['f', 'r38', 0]],
    ['a list shorter than its view, whole', 3, 0, 520, ['f', 'r3', 0]],
    ['a file line alone', 0, 0, 520, ['f', 'f', 0]],
  ])('%s', (_, count, scrollTop, viewHeight, expected) => {
    expect(keysInView(count, scrollTop, viewHeight)).toEqual(expected);
  });

  it('gives the whole height last', () => {
    expect(lineHeights(lines(3)).at(-1)).toBe(30 + 3 * 26);
  });
});
