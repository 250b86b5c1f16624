import './render-dom-shim';
import { afterEach, describe, expect, it } from 'vitest';
import { renderFile } from '../render';
import { BookText } from '../find/bookText';
import { FindSearch } from '../find/findSearch';
import { foldCase, occurrences } from '../find/findText';
import { shownArticle } from './render-helpers';

afterEach(() => {
  document.body.innerHTML = '';
});

describe('case folding and occurrences', () => {
  it.each([
    ['Latin letters fold', 'Korvane LAZY Dog', 'korvane lazy dog'],
    ['accented and full-width Latin letters fold', 'ÉCOLE Ｋｏｒｖａｎｅ', 'école ｋｏｒｖａｎｅ'],
    ['kana, kanji and full-width digits stay as written', 'ひらがなカタカナ漢字１２３ｱｲｳ', 'ひらがなカタカナ漢字１２３ｱｲｳ'],
    // U+0130 lower-cases to two code units; it keeps its form so later offsets do not move.
    ['a letter whose lower case is longer stays', 'İSTANBUL X', 'İstanbul x'],
  ])('%s', (_, text, folded) => {
    expect(foldCase(text)).toBe(folded);
    expect(foldCase(text)).toHaveLength(text.length);
  });

  it.each([
    ['non-overlapping', 'aaaa', 'aa', [0, 2]],
    ['Japanese', '灯台と灯台守', '灯台', [0, 3]],
    ['none', 'abc', 'x', []],
    ['an empty query', 'abc', '', []],
  ])('finds %s occurrences', (_, text, query, found) => {
    expect(occurrences(text, query)).toEqual(found);
  });
});

describe('the book text', () => {
  it('leaves out heading anchors and code labels and maps matches back to the text nodes', () => {
    const book = new BookText(
      shownArticle({
        'a.md': [
          '# Title One',
          '',
          'Quick **brown** fox and `inline code`.',
          '',
          '```ts',
          'const fox = 1;',
          '```',
          '',
          '| 列 | Col |',
          '|---|---|',
          '| 灯台守 | FOX |',
        ].join('\n'),
        'b.md': '## Second\n\nThe end.',
      }),
    );
    expect(book.count).toBe(2);
    const text = book.text(0);
    expect(text).not.toContain('#');
    expect(text).not.toMatch(/ts\s*const/);
    expect(text.startsWith('title one')).toBe(true);
    // Each match, across element boundaries too, maps back to exactly the shown characters.
    for (const [query, shown] of [
      ['quick brown fox', 'Quick brown fox'],
      ['fox and inline', 'fox and inline'],
      ['const fox', 'const fox'],
      ['灯台守', '灯台守'],
      ['fox', 'fox'],
    ]) {
      const at = text.indexOf(foldCase(query));
      expect(at, query).toBeGreaterThanOrEqual(0);
      expect(book.range(0, at, query.length).toString()).toBe(shown);
    }
    expect(book.text(1)).toMatch(/^second\s+the end\.\s*$/);
  });

  it('reads a section again after it was invalidated, and all sections after a reset', () => {
    const el = shownArticle({ 'a.md': 'old text', 'b.md': 'more' });
    const book = new BookText(el);
    const text = () => book.text(0).trim();
    expect(text()).toBe('old text');
    el.querySelector('p')!.textContent = 'New Text';
    expect(text()).toBe('old text');
    book.invalidate(book.sectionOf(el.querySelector('p')));
    expect(text()).toBe('new text');
    el.innerHTML = `<section class="kv-file">${renderFile({ name: 'c.md', content: 'Other' }).html}</section>`;
    book.reset();
    expect([book.count, text()]).toEqual([1, 'other']);
  });
});

describe('a search through the book', () => {
  // Matches of "fox": file a at 0 and 2, file b none, file c at 0 (a match before and after the
  // start place of the search in file a).
  const files = { 'a.md': 'fox one\n\nfox two', 'b.md': 'nothing here', 'c.md': 'last fox' };

  it.each([
    ['from the book start', { section: 0, offset: 0 }, 1],
    ['from inside a file, after its first match', { section: 0, offset: 3 }, 2],
    ['from a file without matches', { section: 1, offset: 0 }, 3],
    ['from past the last match: wraps round to the first', { section: 2, offset: 8 }, 1],
  ])('starts at the first match on %s', (_, anchor, ordinal) => {
    const search = new FindSearch(new BookText(shownArticle(files)), 'FOX', anchor);
    search.step();
    expect([search.ordinal(), search.total]).toEqual([ordinal, 3]);
  });

  it('steps forward and back, wrapping round both ends of the book', () => {
    const search = new FindSearch(new BookText(shownArticle(files)), 'fox');
    search.step();
    const ordinals = [1];
    for (const direction of [1, 1, 1, -1, -1, -1] as const) {
      search.move(direction);
      ordinals.push(search.ordinal());
    }
    expect(ordinals).toEqual([1, 2, 3, 1, 3, 2, 1]);
  });

  it('gives the same answer when searched one section at a time', () => {
    const book = new BookText(shownArticle(files));
    const search = new FindSearch(book, 'fox', { section: 1, offset: 0 });
    let slices = 0;
    while (!search.step(() => true)) slices++;
    expect(slices).toBe(2);
    expect([search.ordinal(), search.total, search.done]).toEqual([3, 3, true]);
    expect(search.matchesBetween(0, 1, Infinity, 10)).toEqual([search.offsetOf({ section: 0, index: 1 })]);
  });

  it('finds nothing for a text that is nowhere, and moving finds nothing either', () => {
    const search = new FindSearch(new BookText(shownArticle(files)), 'zebra');
    search.step();
    expect([search.total, search.ordinal(), search.current, search.move(1)]).toEqual([0, 0, null, null]);
  });
});
