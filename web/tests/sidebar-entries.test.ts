import { describe, expect, it } from 'vitest';
import type { RenderedFile } from '../render';
import {
  chapterTitle,
  filterEntries,
  firstFound,
  keptSidebarEntries,
  showsTitles,
  sidebarEntries,
  type SidebarEntry,
} from '../components/sidebarEntries';

const h = (id: string, text: string, level = 1) => ({ id, text, level });

function file(name: string, extra: Partial<RenderedFile> = {}): RenderedFile {
  return { name, slug: name, fileId: `${name}--file`, html: '', headings: [], ...extra };
}

describe('chapter titles', () => {
  const withTable = [file('ch01.md', { title: '第1章 はじめに', headings: [h('x', 'Getting started')] }), file('notes.md')];
  const plain = [file('a.md', { headings: [h('a', '  Installation  ')] }), file('b.md', { pending: true })];

  it('takes the table\'s link text, else the first heading, else the name', () => {
    expect([...withTable, ...plain].map(chapterTitle)).toEqual(['第1章 はじめに', 'notes.md', 'Installation', 'b.md']);
  });

  it.each([
    ['auto', withTable, true],
    ['auto', plain, false],
    ['on', plain, true],
    ['off', withTable, false],
  ] as const)('%s with %#: titles %s', (setting, files, shown) => {
    expect(showsTitles(setting, files)).toBe(shown);
  });

  it('labels entries by title only in titles mode', () => {
    const nav = plain.map((f) => ({ id: f.fileId, name: f.name, headings: f.headings }));
    expect(sidebarEntries(nav, plain, true).map((e) => e.label)).toEqual(['Installation', 'b.md']);
    expect(sidebarEntries(nav, plain, false).map((e) => e.label)).toEqual(['a.md', 'b.md']);
  });
});

describe('kept sidebar entries', () => {
  it('keeps a file\'s entry while its record and the titles mode stay', () => {
    const entriesOf = keptSidebarEntries();
    const files = [file('a.md', { headings: [h('a1', 'A'), h('a4', 'deep', 4)] }), file('b.md', { pending: true })];
    const first = entriesOf(files, false);
    expect(first.map((e) => [e.label, e.headings.map((x) => x.id)])).toEqual([['a.md', ['a1']], ['b.md', []]]);

    const rendered = [files[0], file('b.md', { headings: [h('b1', 'B')] })];
    const second = entriesOf(rendered, false);
    expect(second[0]).toBe(first[0]);
    expect(second[1]).not.toBe(first[1]);
    expect(second[1].headings.map((x) => x.id)).toEqual(['b1']);

    const titled = entriesOf(rendered, true);
    expect(titled.map((e) => e.label)).toEqual(['A', 'B']);
    expect(entriesOf(rendered, true)[0]).toBe(titled[0]);
  });
});

describe('the sidebar filter', () => {
  const entries: SidebarEntry[] = [
    { id: 'f1', name: 'ch01-intro.md', label: 'はじめに', headings: [h('h1', 'Rust のインストール'), h('h2', 'Hello, World!', 2)] },
    { id: 'f2', name: 'ch02-guessing.md', label: '数当てゲーム', headings: [h('h3', 'Processing a Guess')] },
    { id: 'f3', name: 'appendix-a.md', label: 'Appendix A: Keywords', headings: [] },
  ];
  const shown = (query: string) =>
    filterEntries(entries, query)?.map((f) => [f.entry.id, f.fileMatches, f.headings.map((x) => x.id)]);

  it.each([
    ['keeps everything for an empty or blank query', '  ', undefined],
    ['matches headings case-insensitively, the file listed for them', 'hello', [['f1', false, ['h2']]]],
    ['matches Japanese in labels', '数当て', [['f2', true, []]]],
    ['matches file names as well as labels', 'APPENDIX-A', [['f3', true, []]]],
    ['matches full-width Latin as ASCII', 'ｇｕｅｓｓ', [['f2', true, ['h3']]]],
    ['matches Japanese in headings', 'インストール', [['f1', false, ['h1']]]],
    ['finds nothing', 'zzz', []],
  ])('%s', (_, query, expected) => {
    expect(shown(query)).toEqual(expected);
  });

  it('jumps on Enter to the first file that matches, else to its first matching heading', () => {
    expect(firstFound(filterEntries(entries, 'world')!)).toBe('h2');
    expect(firstFound(filterEntries(entries, 'ch02')!)).toBe('f2');
    expect(firstFound(filterEntries(entries, 'zzz')!)).toBeNull();
  });
});
