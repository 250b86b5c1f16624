// Live reload: edits to the shown folder's Markdown files reach the screen by themselves and the
// reading place stays; other files, sub-folders and a reload's own bursts are handled as such.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { chapters } from './lib/fixtures.mjs';
import { sleep, waitFor } from './lib/poll.mjs';
import { run } from './lib/processes.mjs';
import { READING_PLACE, readPlaceAt } from './lib/reading-place.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

// Counts the times the book's article is replaced (one per load shown).
const COUNT_LOADS = `const article = document.querySelector('.kv-book-inner');
  window.__loadsShown = 0;
  new MutationObserver((records) => {
    if (records.some((r) => [...r.addedNodes].some((n) => n.classList?.contains('kv-file')))) window.__loadsShown++;
  }).observe(article, { childList: true });`;

describe('live reload', () => {
  const screen = useDisplay();
  const session = useKorvane(screen, {
    book: { name: 'notes', files: { ...chapters(6, { paragraphs: 8 }), 'notes.txt': 'not a chapter', sub: { dir: true } } },
    sections: 6,
  });
  before(async () => { await session.app.script(COUNT_LOADS); });

  const readingPlace = () => session.app.script(READING_PLACE);
  // The place as painted once the page has let the engine lay out the sections that came near.
  const paintedPlace = async () => {
    await session.app.bookSettled();
    return readingPlace();
  };
  const loadsShown = () => session.app.script('return window.__loadsShown');
  const navNames = () => session.app.script("return [...document.querySelectorAll('.kv-nav-filename')].map((e) => e.textContent)");
  const bookHas = (text) => session.app.waitScript(`return document.querySelector('.kv-book-inner').textContent.includes(${JSON.stringify(text)})`,
    `"${text}" on screen`);

  const readAt = (text, offset) => readPlaceAt(session.app, text, offset);

  async function assertPlaceKept(expected, what) {
    const place = await paintedPlace();
    assert.equal(place?.id, expected.id, `the reading place after ${what}`);
    assert.ok(Math.abs(place.offset - expected.offset) <= 1,
      `the offset after ${what}: ${place.offset} px, was ${expected.offset} px`);
  }

  it('an appended heading in the file being read shows, the place stays', async () => {
    const place = await readAt('第3章 節2', 37);
    await session.app.screenshot('i15-live-reload-before');
    const before = await loadsShown();
    appendFileSync(join(session.folder, 'chapter3.md'), '\n## 追記した見出し\n\n追記した段落。\n');
    await bookHas('追記した見出し');
    assert.equal(await session.app.script("return [...document.querySelectorAll('.kv-nav-h')].some((h) => h.textContent.trim() === '追記した見出し') || document.querySelectorAll('.kv-nav-h').length === 0"), true);
    await assertPlaceKept(place, 'the append');
    await session.app.screenshot('i15-live-reload-after-append');
    assert.equal(await loadsShown(), before + 1);
  });

  it('a renamed and a deleted file of the book follow, the place stays', async () => {
    const place = await readAt('第3章 節2', 37);
    renameSync(join(session.folder, 'chapter5.md'), join(session.folder, 'chapter9.md'));
    await waitFor(async () => (await navNames()).includes('chapter9.md'), { what: 'the renamed file in the sidebar' });
    await assertPlaceKept(place, 'the rename');
    rmSync(join(session.folder, 'chapter4.md'));
    await waitFor(async () => !(await navNames()).includes('chapter4.md'), { what: 'the deleted file to go' });
    assert.deepEqual(await navNames(), ['chapter1.md', 'chapter2.md', 'chapter3.md', 'chapter6.md', 'chapter9.md']);
    await assertPlaceKept(place, 'the deletion');
  });

  it('the file being read, renamed, leaves the view at the next file, or the previous one at the end', async () => {
    const cases = [
      ['第6章 節2', 'chapter6.md', 'chapter0.md', 'chapter9--__file__'],
      // chapter9.md is the last file, and stays last as chapter10.md.
      ['第5章 節2', 'chapter9.md', 'chapter10.md', 'chapter3--__file__'],
    ];
    for (const [heading, from, to, expected] of cases) {
      await readAt(heading, 37);
      renameSync(join(session.folder, from), join(session.folder, to));
      await waitFor(async () => (await navNames()).includes(to), { what: `${to} in the sidebar` });
      await session.app.waitScript(`return !!document.getElementById(${JSON.stringify(expected)})`, 'the reloaded book');
      await session.app.bookSettled();
      const top = await session.app.script(`return document.getElementById(arguments[0]).getBoundingClientRect().top
        - document.querySelector('.kv-book').getBoundingClientRect().top`, expected);
      assert.ok(Math.abs(top) <= 1, `after the rename of ${from}, ${expected} is ${top} px from the view's top`);
    }
    assert.deepEqual(await navNames(), ['chapter0.md', 'chapter1.md', 'chapter2.md', 'chapter3.md', 'chapter10.md']);
  });

  it('a change of the body font size or of the window size keeps the place', async () => {
    const xenv = { env: { ...process.env, DISPLAY: screen.display.display } };
    const windowId = await session.app.windowId();
    const changes = [
      ['a larger body font', async () => {
        await session.app.driver.findElement({ css: '.kv-header-right .kv-dd-trigger' }).then((b) => b.click());
        await session.app.driver.findElement({ xpath: "//*[contains(@class,'kv-menu-item')][contains(.,'フォント設定')]" }).then((b) => b.click());
        await session.app.waitScript("return !!document.querySelector('.kv-modal')", 'the font dialog');
        await session.app.script("document.querySelector('.kv-modal input.kv-range').focus()");
        await session.app.key('Right', 'Right', 'Right', 'Right', 'Right');
        await session.app.waitScript("return getComputedStyle(document.querySelector('.kv-book-inner')).fontSize === '20px'", 'the text at 20px');
        await session.app.driver.findElement({ css: '.kv-modal .kv-btn-primary' }).then((b) => b.click());
        await session.app.waitScript("return !document.querySelector('.kv-modal')", 'the dialog to close');
      }],
      // Narrow enough for the text column to wrap its lines anew.
      ['a narrower window', async () => {
        const width = await session.app.script("return document.querySelector('.kv-book-inner').clientWidth");
        await run('xdotool', ['windowsize', '--sync', windowId, '700', '600'], xenv);
        await session.app.waitScript(`return document.querySelector('.kv-book-inner').clientWidth < ${width}`, 'a narrower text column');
      }],
    ];
    for (const [what, change] of changes) {
      const place = await readAt('第3章 節2', 37);
      await change();
      await assertPlaceKept(place, what);
    }
  });

  it('many quick writes above the place are read once or twice, and the place stays', async () => {
    const place = await readAt('第3章 節2', 37);
    const before = await loadsShown();
    const path = join(session.folder, 'chapter1.md');
    for (let i = 1; i <= 20; i++) {
      appendFileSync(path, `\n書き込み ${i} 回目の段落。\n`);
      await sleep(25);
    }
    await bookHas('書き込み 20 回目');
    const loads = (await loadsShown()) - before;
    assert.ok(loads >= 1 && loads <= 2, `20 writes 25 ms apart shown in ${loads} loads`);
    await assertPlaceKept(place, 'the writes');
  });

  it('a removed heading leaves the view at the nearest earlier place of its file', async () => {
    await readAt('第3章 節2', 37);
    const path = join(session.folder, 'chapter3.md');
    writeFileSync(path, readFileSync(path, 'utf8').replace('## 第3章 節2', '本文になった行'));
    await bookHas('本文になった行');
    const place = await paintedPlace();
    const heading = await session.app.script('return document.getElementById(arguments[0]).textContent', place.id);
    assert.ok(heading.includes('第3章 節1'), `the view is at ${place.id} (${heading})`);
    assert.ok(Math.abs(place.offset) <= 1, `at the heading's top: ${place.offset} px`);
  });

  it('other files, sub-folders and what lies in them change nothing', async () => {
    const before = await loadsShown();
    writeFileSync(join(session.folder, 'notes.txt'), 'changed');
    writeFileSync(join(session.folder, 'sub', 'inside.md'), '# Inside\n');
    mkdirSync(join(session.folder, 'folder.md'));
    // Nothing can show that nothing happens: wait well past the quiet time and a load.
    await sleep(2000);
    assert.equal(await loadsShown(), before);
    assert.ok(!(await navNames()).includes('inside.md'));
  });

  it('Ctrl+R shows a file edited meanwhile and keeps the place too; with nothing changed, it leaves the book as it is', async () => {
    const place = await readAt('第2章 節3', 120);
    const before = await loadsShown();
    // Each section shown now is marked; a section put in its place has no mark.
    await session.app.script("for (const s of document.querySelectorAll('.kv-book section.kv-file')) s.__shownBefore = true");
    const newSections = () => session.app.script(`return [...document.querySelectorAll('.kv-book section.kv-file')]
      .filter((s) => !s.__shownBefore).map((s) => s.querySelector('.kv-file-anchor').id)`);
    appendFileSync(join(session.folder, 'chapter3.md'), '\n\nCtrl+R の前に書き足した段落。\n');
    await session.app.key('ctrl+r');
    await bookHas('Ctrl+R の前に書き足した段落。');
    await assertPlaceKept(place, 'Ctrl+R');
    // The edit's own notice reads the folder again a moment later and finds it as shown.
    await sleep(2000);
    assert.equal(await loadsShown(), before + 1, 'the book shown once more');
    assert.deepEqual(await newSections(), ['chapter3--__file__'], 'only the edited file\'s section is new');

    await session.app.key('ctrl+r');
    await sleep(2000);
    assert.equal(await loadsShown(), before + 1, 'nothing shown again for an unchanged folder');
    await assertPlaceKept(place, 'Ctrl+R with nothing changed');
  });

  // One case, since the return needs the folder gone first. The book holds whatever files the
  // cases before left, so the sidebar is compared with what it showed before the move.
  it('a folder that goes away shows the error banner and the book stays; renamed back, it is read and watched again', async () => {
    const shown = await navNames();
    renameSync(session.folder, `${session.folder}-moved`);
    const banner = await session.app.waitScript("return document.querySelector('.kv-banner-error')?.textContent.trim()",
      'the error banner');
    assert.equal(banner, 'フォルダが見つかりません');
    assert.deepEqual(await navNames(), shown);

    renameSync(`${session.folder}-moved`, session.folder);
    // Read again and found unchanged: the banner goes, the book stays as it is.
    await session.app.waitScript("return !document.querySelector('.kv-banner-error')", 'the book read again');
    assert.deepEqual(await navNames(), shown);
    appendFileSync(join(session.folder, 'chapter1.md'), '\n## 戻ってからの節\n\n戻ってからの本文\n');
    await bookHas('戻ってからの本文');
  });
});
