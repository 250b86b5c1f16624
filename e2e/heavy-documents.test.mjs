// Documents that are slow or impossible to parse must not freeze the window: they are parsed in
// render workers, a file that takes too long is given up and shown as text with a notice, and
// every other file of the book renders. The large ones are in slow/large-documents.test.mjs.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { STALLING_DOCUMENTS } from './lib/fixtures.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';
import { wholeBookShown } from './lib/korvane.mjs';

const screen = useDisplay();

// Short files shaped to make the parser slow: they are parsed in a worker as the large ones are.
describe('a book of short documents that are slow to parse', () => {
  const book = useKorvane(screen, {
    book: {
      name: 'short-heavy',
      files: {
        '1-before.md': '# 前の章\n\n本文。\n',
        '2-stars.md': '*a'.repeat(32_000),
        '3-lists.md': `${'- '.repeat(10_000)}item\n`,
        '4-quotes.md': `${'> '.repeat(10_000)}quote\n`,
        '5-after.md': '# 後の章\n\n[リンク](https://example.com/)。\n',
      },
    },
  });

  it('shows every file, the slow ones rendered or as text with a notice', async () => {
    await book.app.waitScript(wholeBookShown(5), 'the book',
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
// minutes) when parsed on its thread: every file is parsed in a render worker.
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

  it('parses every file in render workers and shows every file', async () => {
    // Each render task handed to a worker, by the slug of its file.
    await session.app.script(`window.__renderTasks = [];
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (message, ...rest) {
        if (message && message.kind === 'render') window.__renderTasks.push(message.slug);
        return post.call(this, message, ...rest);
      };
      window.__korvaneHostEvent('menu:open-folder', null);`);
    await session.app.waitScript(wholeBookShown(5), 'the book',
      { timeout: 120000 });
    const { tasks, shown } = await session.app.script(`return {
      tasks: window.__renderTasks,
      shown: [...document.querySelectorAll('.kv-book section.kv-file')].map((s) => ({
        plain: !!s.querySelector('pre.kv-plain-text'), headings: s.querySelectorAll('.kv-heading').length,
        items: s.querySelectorAll('li').length })) }`);
    assert.deepEqual([...tasks].sort(), ['1-before', '2-tildes', '3-tab-stairs', '4-ordinals', '5-after']);
    assert.deepEqual([shown[0], shown[4]], [{ plain: false, headings: 1, items: 3 }, { plain: false, headings: 1, items: 2 }]);
  });
});
