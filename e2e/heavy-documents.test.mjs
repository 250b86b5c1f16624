// Documents that are slow or impossible to parse must not freeze the window: they are parsed in
// render workers, a file that takes too long is given up and shown as text with a notice, and
// every other file of the book renders.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { STALLING_DOCUMENTS } from './lib/fixtures.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const screen = useDisplay();

/** Opens a book of `files` in a fresh program for the tests of the enclosing describe. */
const openBook = (name, files) => useKorvane(screen, { book: { name, files } });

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
  const book = openBook('heavy', heavyBook());

  it('keeps the page running while the book is parsed, and shows every file', async () => {
    // The page answers scripts while the workers parse; on its own thread it could not.
    const seenWhileLoading = await book.app.waitScript(
      "return document.querySelector('.kv-progress') ? document.querySelector('.kv-progress').textContent.trim() : null",
      'the progress line', { timeout: 30000 });
    assert.match(seenWhileLoading, /^パース中… \d+ \/ 5$/);
    await book.app.waitScript("return document.querySelectorAll('.kv-book section.kv-file').length === 5", 'the book',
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

// Short files shaped to make the parser slow: they are parsed in a worker as the large ones are.
describe('a book of short documents that are slow to parse', () => {
  const book = openBook('short-heavy', {
      '1-before.md': '# 前の章\n\n本文。\n',
      '2-stars.md': '*a'.repeat(32_000),
      '3-lists.md': `${'- '.repeat(10_000)}item\n`,
      '4-quotes.md': `${'> '.repeat(10_000)}quote\n`,
      '5-after.md': '# 後の章\n\n[リンク](https://example.com/)。\n',
    });

  it('shows every file, the slow ones rendered or as text with a notice', async () => {
    await book.app.waitScript("return document.querySelectorAll('.kv-book section.kv-file').length === 5", 'the book',
      { timeout: 120000 });
    const { shown, notices } = await book.app.script(`return {
      shown: [...document.querySelectorAll('.kv-book section.kv-file')].map((s) => ({
        plain: !!s.querySelector('pre.kv-plain-text'), headings: s.querySelectorAll('.kv-heading').length,
        text: s.textContent })),
      notices: [...document.querySelectorAll('.kv-banner-warn')].map((b) => b.textContent.trim()) }`);
    assert.deepEqual([shown[0], shown[4]].map((s) => [s.plain, s.headings]), [[false, 1], [false, 1]]);
    assert.ok(shown[1].text.length >= 32_000, 'the stars file shows all its text');
    assert.ok(shown[2].text.includes('item'), 'the nested list shows its item');
    assert.ok(shown[3].text.includes('quote'), 'the nested quotes show their text');
    assert.equal(notices.length, shown.filter((s) => s.plain).length);
  });
});

// Short files of shapes that held the page for about two seconds each (a book of 150 of them for
// minutes) when parsed on its thread; ordinary files of the same book stay there.
describe('short documents shaped to stall the parser', () => {
  const session = useKorvane(screen, {
    book: {
      name: 'stalling',
      files: {
        '1-before.md': '# 前の章\n\n- 一\n  - 二\n    - 三\n\n~~消した~~ 言葉。\n',
        '2-tildes.md': STALLING_DOCUMENTS['tildes-64kib'],
        '3-tab-stairs.md': STALLING_DOCUMENTS['tab-stairs'],
        '4-ordinals.md': STALLING_DOCUMENTS['nested-ordinals'],
        '5-after.md': '# 後の章\n\n- 一\n\t- タブで字下げした二\n',
      },
    },
    // Opened from the menu once the page watches its workers.
    restore: false,
    env: ({ folder }) => ({ KORVANE_FOLDER_PICK: folder }),
  });
  before(async () => {
    await session.app.waitScript("return !!document.querySelector('.kv-book-empty')", 'the empty book view');
  });

  it('parses them in render workers, the ordinary files on the page, and shows every file', async () => {
    // Each render task handed to a worker, by the slug of its file.
    await session.app.script(`window.__renderTasks = [];
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (message, ...rest) {
        if (message && message.kind === 'render') window.__renderTasks.push(message.slug);
        return post.call(this, message, ...rest);
      };
      window.__korvaneHostEvent('menu:open-folder', null);`);
    await session.app.waitScript("return document.querySelectorAll('.kv-book section.kv-file').length === 5", 'the book',
      { timeout: 120000 });
    const { tasks, shown } = await session.app.script(`return {
      tasks: window.__renderTasks,
      shown: [...document.querySelectorAll('.kv-book section.kv-file')].map((s) => ({
        plain: !!s.querySelector('pre.kv-plain-text'), headings: s.querySelectorAll('.kv-heading').length,
        items: s.querySelectorAll('li').length })) }`);
    assert.deepEqual([...tasks].sort(), ['2-tildes', '3-tab-stairs', '4-ordinals']);
    assert.deepEqual([shown[0], shown[4]], [{ plain: false, headings: 1, items: 3 }, { plain: false, headings: 1, items: 2 }]);
  });
});

describe('a one-file book of 20,000 headings', () => {
  const book = openBook('headings', { 'headings.md': '# a\n'.repeat(20_000) });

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
