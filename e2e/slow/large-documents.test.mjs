// Large documents that are slow or impossible to parse (hundreds of kilobytes of openers, lists
// nested 100,000 deep, 20,000 headings): the window keeps running while render workers parse
// them, and every file is shown. Slow: each book takes the workers tens of seconds.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { useDisplay, useKorvane } from '../lib/session.mjs';
import { wholeBookShown } from '../lib/korvane.mjs';

const screen = useDisplay();

const nestedList = `${'- '.repeat(100_000)}item`;

function heavyBook() {
  return {
    '1-before.md': '# 前の章\n\n```\nfunction f(a) { return a * 2; }\n```\n',
    // Emphasis openers with no closer: marked rescans the rest of the line for each one.
    '2-stars.md': '*a'.repeat(200_000),
    '3-nested.md': `${nestedList}\n\n${'> '.repeat(100_000)}quote\n`,
    '4-headings.md': '# 同じ見出し\n\n'.repeat(20_000),
    '5-after.md': '# 後の章\n\n[リンク](https://example.com/) と `code`。\n',
  };
}

describe('a book of heavy documents', () => {
  const book = useKorvane(screen, { book: { name: 'heavy', files: heavyBook() } });

  it('keeps the page running while the book is parsed, and shows every file', async () => {
    // The page answers scripts while the workers parse; on its own thread it could not.
    const seenWhileLoading = await book.app.waitScript(
      "return document.querySelector('.kv-progress') ? document.querySelector('.kv-progress').textContent.trim() : null",
      'the progress line', { timeout: 30000 });
    assert.match(seenWhileLoading, /^パース中… \d+ \/ 5$/);
    await book.app.waitScript(wholeBookShown(5), 'the book',
      { timeout: 120000 });
    const shown = await book.app.script(`return [...document.querySelectorAll('.kv-book section.kv-file')].map((s) => ({
      plain: !!s.querySelector('pre.kv-plain-text'), headings: s.querySelectorAll('.kv-heading').length,
      text: s.textContent.length }))`);
    assert.deepEqual(shown.map((s) => s.headings), [1, 0, 0, 20000, 1]);
    assert.equal(shown[0].plain, false);
    assert.equal(shown[4].plain, false);
    // The stars file is either rendered or given up and shown as its text; either way all of it.
    assert.ok(shown[1].text >= 200_000, `the stars file shows its whole text (${shown[1].text})`);
    const ids = await book.app.script("return [...document.querySelectorAll('section.kv-file')][3].querySelectorAll('[id]').length");
    assert.equal(ids, 20001, 'every heading of the repeated-heading file has an id of its own');
  });

  it('names each file shown as text in a notice', async () => {
    const { plainFiles, notices } = await book.app.script(`return {
      plainFiles: [...document.querySelectorAll('section.kv-file')].filter((s) => s.querySelector('pre.kv-plain-text'))
        .map((s) => s.querySelector('.kv-file-anchor').id),
      notices: [...document.querySelectorAll('.kv-banner-warn')].map((b) => b.textContent.trim()) }`);
    // Lists nested 100,000 deep overflow the parser wherever it runs: that file is always given up.
    assert.ok(plainFiles.includes('3-nested--__file__'), `the nested file is shown as text (${plainFiles})`);
    const named = notices.map((notice) => /^「(\d-\w+)\.md」は Markdown として表示できないため、テキストのまま表示しました$/.exec(notice)?.[1]);
    assert.deepEqual(named.sort(), plainFiles.map((id) => id.slice(0, -'--__file__'.length)).sort());
  });
});

describe('a one-file book of 20,000 headings', () => {
  const book = useKorvane(screen, { book: { name: 'headings', files: { 'headings.md': '# a\n'.repeat(20_000) } } });

  it('shows the book and then lists every heading in the sidebar, in order, with its own id', async () => {
    await book.app.waitScript("return document.querySelectorAll('.kv-book .kv-heading').length === 20000", 'the book',
      { timeout: 120000 });
    await book.app.waitScript("return document.querySelectorAll('.kv-nav-h').length === 20000", 'the whole list',
      { timeout: 120000 });
    const { listed, headings } = await book.app.script(`return {
      listed: [...document.querySelectorAll('.kv-nav-h')].map((e) => e.dataset.navId),
      headings: [...document.querySelectorAll('.kv-book .kv-heading')].map((e) => e.id) }`);
    assert.deepEqual(listed, headings);
    assert.equal(new Set(listed).size, 20000);
  });
});
