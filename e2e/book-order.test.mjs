// Books as their authors lay them out: a table of contents (SUMMARY.md) that gives the reading
// order and the chapters' titles, a README.md that opens the folder, a sidebar that can be made
// wider and filtered among a hundred files, and links written as site generators write them.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Key, Origin } from 'selenium-webdriver';
import { chapters } from './lib/fixtures.mjs';
import { waitFor } from './lib/poll.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const screen = useDisplay();

// The file ids of the sections in the book view, in order, and the sidebar's files as
// [shown text, tooltip].
const SECTIONS = "return [...document.querySelectorAll('.kv-book .kv-file-anchor')].map((a) => a.id)";
const SIDEBAR = `return [...document.querySelectorAll('.kv-nav-filename')]
  .map((el) => [el.textContent.trim(), el.getAttribute('title')])`;

const page = (title, more = '') => `# ${title}\n\n${title}の本文。\n${more}`;

const SUMMARY = `# The Book

[Title page](title-page.md)
[Foreword](foreword.md)

- [Getting started](ch01-start.md)
    - [Installing](./ch01-install.md)
- [Appendix A: Keywords](appendix-00.md)
`;

describe('a book with a table of contents', () => {
  const session = useKorvane(screen, {
    book: {
      name: 'the-book',
      files: {
        'SUMMARY.md': SUMMARY,
        'appendix-00.md': page('Appendix A', '\n## Keywords\n\nキーワードの一覧。\n'),
        'ch01-install.md': page('Installation', '\n詳しくは [キーワード](./appendix-00#keywords) を参照。\n'),
        'ch01-start.md': page('Getting Started'),
        'foreword.md': page('Foreword'),
        // Long enough that the appendix before it can come to the top.
        'notes.md': page('Notes', Array.from({ length: 60 }, (_, i) => `\n覚え書き ${i + 1}。\n`).join('')),
        'title-page.md': page('The Book'),
      },
    },
    sections: 6,
    drawn: true,
  });

  it('reads in the order of the table, the files it does not name after, the table itself not shown', async () => {
    assert.deepEqual(await session.app.script(SECTIONS), [
      'title-page--__file__', 'foreword--__file__', 'ch01-start--__file__', 'ch01-install--__file__',
      'appendix-00--__file__', 'notes--__file__',
    ]);
  });

  it('names the files by the table\'s titles, else their first heading, with the file name on hover', async () => {
    const listed = await session.app.waitScript(`const names = ${SIDEBAR.replace(/^return /, '')};
      return names.at(-1)[0] === 'Notes' && names;`, 'the titles in the sidebar');
    assert.deepEqual(listed, [
      ['Title page', 'Title page\ntitle-page.md'],
      ['Foreword', 'Foreword\nforeword.md'],
      ['Getting started', 'Getting started\nch01-start.md'],
      ['Installing', 'Installing\nch01-install.md'],
      ['Appendix A: Keywords', 'Appendix A: Keywords\nappendix-00.md'],
      ['Notes', 'Notes\nnotes.md'],
    ]);
  });

  it('follows a link written without an extension to its place', async () => {
    const link = await session.app.driver.findElement({ xpath: "//article//a[normalize-space()='キーワード']" });
    await session.app.script("arguments[0].scrollIntoView({ block: 'center' })", link);
    await link.click();
    await session.app.waitScript(`const view = document.querySelector('.kv-book');
      const h = document.getElementById('appendix-00--keywords');
      return Math.abs(h.getBoundingClientRect().top - view.getBoundingClientRect().top) < 80;`,
    'the appendix\'s heading at the top');
  });

  it('follows a change of the table when the folder changes', async () => {
    writeFileSync(join(session.folder, 'SUMMARY.md'), '- [Notes first](notes.md)\n- [Then the title](title-page.md)\n');
    const order = await session.app.waitScript(`const ids = ${SECTIONS.replace(/^return /, '')};
      return ids[0] === 'notes--__file__' && ids;`, 'the new order', { timeout: 20000 });
    assert.deepEqual(order.slice(0, 3), ['notes--__file__', 'title-page--__file__', 'appendix-00--__file__']);
  });
});

describe('a folder with a README.md', () => {
  const session = useKorvane(screen, {
    book: {
      name: 'project',
      files: {
        'api.md': page('API リファレンス'),
        'changelog.md': page('変更履歴'),
        'README.md': page('プロジェクトの概要'),
      },
    },
    sections: 3,
    drawn: true,
  });

  it('opens on the README, the others after in natural order, listed by file name', async () => {
    assert.deepEqual(await session.app.script(SECTIONS), ['readme--__file__', 'api--__file__', 'changelog--__file__']);
    assert.deepEqual((await session.app.script(SIDEBAR)).map(([text]) => text), ['README.md', 'api.md', 'changelog.md']);
  });

  it('shows the first headings once titles are switched on in the settings menu, and keeps the choice', async () => {
    await (await session.app.driver.findElement({ css: '.kv-dd-trigger' })).click();
    await (await session.app.driver.findElement({ css: '.kv-menu-titles' })).click();
    const listed = await session.app.waitScript(`const names = ${SIDEBAR.replace(/^return /, '')};
      return names[0][0] !== 'README.md' && names;`, 'the headings in the sidebar');
    assert.deepEqual(listed, [
      ['プロジェクトの概要', 'プロジェクトの概要\nREADME.md'],
      ['API リファレンス', 'API リファレンス\napi.md'],
      ['変更履歴', '変更履歴\nchangelog.md'],
    ]);
    await waitFor(() => JSON.parse(session.profile.settingsText() ?? '{}').chapterTitles === 'on',
      { what: 'the choice saved' });
  });
});

describe('the sidebar of a book of 112 files', () => {
  const session = useKorvane(screen, {
    book: { name: 'large', files: { ...chapters(112, { paragraphs: 1 }), 'chapter87.md': '# 並行処理の基本\n\n## スレッドを使う\n\n本文。\n' } },
    sections: 112,
    drawn: true,
  });

  const sidebarWidth = () => session.app.script(
    "return Math.round(document.querySelector('.kv-sidebar').getBoundingClientRect().width)");

  it('finds a chapter by its heading in the filter and jumps to it on Enter', async () => {
    await session.app.driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('f')
      .keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    const field = await session.app.driver.findElement({ css: '.kv-sidebar-filter-field' });
    await waitFor(() => session.app.script("return document.activeElement?.classList.contains('kv-sidebar-filter-field')"),
      { what: 'the filter field focused' });
    await field.sendKeys('スレッド');
    const shown = await session.app.waitScript(`const ids = [...document.querySelectorAll('.kv-nav [data-nav-id]')]
      .map((el) => el.getAttribute('data-nav-id'));
      return ids.length === 2 && ids;`, 'one chapter left');
    assert.deepEqual(shown, ['chapter87--__file__', 'chapter87--スレッドを使う']);
    await field.sendKeys(Key.ENTER);
    await session.app.waitScript(`const view = document.querySelector('.kv-book');
      const h = document.getElementById('chapter87--スレッドを使う');
      return !!h && Math.abs(h.getBoundingClientRect().top - view.getBoundingClientRect().top) < 80;`,
    'chapter 87\'s heading at the top', { timeout: 20000 });
    await field.sendKeys(Key.ESCAPE);
    assert.equal(await session.app.script("return document.querySelectorAll('.kv-nav-filebtn').length"), 112);
  });

  it('takes a dragged width, keeps it over a restart and goes back to the default on a double click', async () => {
    assert.equal(await sidebarWidth(), 260);
    const edge = await session.app.driver.findElement({ css: '.kv-sidebar-resizer' });
    await session.app.driver.actions().move({ origin: edge }).press().move({ origin: Origin.POINTER, x: 140, y: 0 })
      .release().perform();
    await waitFor(async () => (await sidebarWidth()) === 400, { what: 'the sidebar 400 px wide' });
    await waitFor(() => JSON.parse(session.profile.settingsText() ?? '{}').sidebarWidth === 400, { what: 'the width saved' });

    await session.restart();
    await session.app.waitScript("return document.querySelectorAll('.kv-nav-filebtn').length === 112", 'the book again');
    assert.equal(await sidebarWidth(), 400);

    await session.app.driver.actions().doubleClick(await session.app.driver.findElement({ css: '.kv-sidebar-resizer' })).perform();
    await waitFor(async () => (await sidebarWidth()) === 260, { what: 'the default width' });
  });
});
