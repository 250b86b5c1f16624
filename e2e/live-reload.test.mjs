// Live reload: edits to the shown folder's Markdown files reach the screen by themselves and the
// reading place stays; other files, sub-folders and a reload's own bursts are handled as such.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDisplay } from './lib/display.mjs';
import { makeProfile } from './lib/profile.mjs';
import { launchKorvane, SCROLL_TO_ELEMENT } from './lib/korvane.mjs';
import { chapters, makeFolder } from './lib/fixtures.mjs';
import { BENCH_BOOK_SHOWN, makeBenchFolder, WATCH_NEXT_ARTICLE } from './lib/bench-book.mjs';
import { sleep, waitFor } from './lib/poll.mjs';
import { run } from './lib/processes.mjs';

// The place at the view's top edge and how far the edge lies below it, as a reader sees it. A
// place within a pixel below the edge (layout positions are fractional) counts as at it. The
// places are looked for in the file section at the edge: the engine lays out only the sections
// near the view, and gives no place to what lies in the others.
const READING_PLACE = `const book = document.querySelector('.kv-book');
  const edge = book.getBoundingClientRect().top;
  const places = (section) => [...section.querySelectorAll('.kv-heading[id], .kv-file-anchor[id]')];
  let section = null;
  for (const s of book.querySelectorAll('section.kv-file')) {
    if (s.getBoundingClientRect().top <= edge + 1) section = s; else break;
  }
  let found = null;
  for (const place of section ? places(section) : []) {
    if (place.getBoundingClientRect().top <= edge + 1) found = place; else break;
  }
  return found && { id: found.id, offset: Math.round(edge - found.getBoundingClientRect().top) };`;

// Counts the times the book's article is replaced (one per load shown).
const COUNT_LOADS = `const article = document.querySelector('.kv-book-inner');
  window.__loadsShown = 0;
  new MutationObserver((records) => {
    if (records.some((r) => [...r.addedNodes].some((n) => n.classList?.contains('kv-file')))) window.__loadsShown++;
  }).observe(article, { childList: true });`;

describe('live reload', () => {
  let display;
  let profile;
  let app;
  let folder;
  before(async () => {
    display = await startDisplay();
    profile = makeProfile();
    folder = makeFolder(profile.root, 'notes', {
      ...chapters(6, { paragraphs: 8 }),
      'notes.txt': 'not a chapter',
      sub: { dir: true },
    });
    profile.writeSettings({ lastFolder: folder, restoreLastFolder: true, hasOpenedFolder: true });
    app = await launchKorvane(display, profile);
    await app.waitPage();
    await app.waitScript("return document.querySelectorAll('.kv-book section.kv-file').length === 6", 'the book');
    await app.script(COUNT_LOADS);
  });
  after(async () => {
    await app?.stop();
    await display?.stop();
    profile?.remove();
  });

  const readingPlace = () => app.script(READING_PLACE);
  // The place as painted once the page has let the engine lay out the sections that came near.
  const paintedPlace = async () => {
    await app.bookSettled();
    return readingPlace();
  };
  const loadsShown = () => app.script('return window.__loadsShown');
  const navNames = () => app.script("return [...document.querySelectorAll('.kv-nav-filename')].map((e) => e.textContent)");
  const bookHas = (text) => app.waitScript(`return document.querySelector('.kv-book-inner').textContent.includes(${JSON.stringify(text)})`,
    `"${text}" on screen`);

  /** Puts the heading with `text` about `offset` px above the view's top edge; answers the place. */
  async function readAt(text, offset) {
    // The heading is brought into view first and the book left to settle, so that the engine has
    // laid out the sections around it before the place is set, as it has when a reader gets there.
    const id = await app.driver.executeAsyncScript(`${SCROLL_TO_ELEMENT}
      const done = arguments[arguments.length - 1];
      const heading = [...document.querySelectorAll('.kv-book .kv-heading')]
        .find((h) => h.textContent.includes(arguments[0]));
      scrollToElement(heading).then(() => done(heading.id));`, text);
    await app.bookSettled();
    await app.script(`const book = document.querySelector('.kv-book');
      book.scrollTop += document.getElementById(arguments[0]).getBoundingClientRect().top - book.getBoundingClientRect().top + arguments[1];`,
    id, offset);
    await app.bookSettled();
    const place = await readingPlace();
    assert.equal(place?.id, id, `reading ${text}`);
    assert.ok(Math.abs(place.offset - offset) <= 1, `reading ${text} at ${place.offset} px`);
    return place;
  }

  async function assertPlaceKept(expected, what) {
    const place = await paintedPlace();
    assert.equal(place?.id, expected.id, `the reading place after ${what}`);
    assert.ok(Math.abs(place.offset - expected.offset) <= 1,
      `the offset after ${what}: ${place.offset} px, was ${expected.offset} px`);
  }

  it('an appended heading in the file being read shows, the place stays', async () => {
    const place = await readAt('第3章 節2', 37);
    await app.screenshot('i15-live-reload-before');
    const before = await loadsShown();
    appendFileSync(join(folder, 'chapter3.md'), '\n## 追記した見出し\n\n追記した段落。\n');
    await bookHas('追記した見出し');
    assert.equal(await app.script("return [...document.querySelectorAll('.kv-nav-h')].some((h) => h.textContent.trim() === '追記した見出し') || document.querySelectorAll('.kv-nav-h').length === 0"), true);
    await assertPlaceKept(place, 'the append');
    await app.screenshot('i15-live-reload-after-append');
    assert.equal(await loadsShown(), before + 1);
  });

  it('a renamed and a deleted file of the book follow, the place stays', async () => {
    const place = await readAt('第3章 節2', 37);
    renameSync(join(folder, 'chapter5.md'), join(folder, 'chapter9.md'));
    await waitFor(async () => (await navNames()).includes('chapter9.md'), { what: 'the renamed file in the sidebar' });
    await assertPlaceKept(place, 'the rename');
    rmSync(join(folder, 'chapter4.md'));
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
      renameSync(join(folder, from), join(folder, to));
      await waitFor(async () => (await navNames()).includes(to), { what: `${to} in the sidebar` });
      await app.waitScript(`return !!document.getElementById(${JSON.stringify(expected)})`, 'the reloaded book');
      await app.bookSettled();
      const top = await app.script(`return document.getElementById(arguments[0]).getBoundingClientRect().top
        - document.querySelector('.kv-book').getBoundingClientRect().top`, expected);
      assert.ok(Math.abs(top) <= 1, `after the rename of ${from}, ${expected} is ${top} px from the view's top`);
    }
    assert.deepEqual(await navNames(), ['chapter0.md', 'chapter1.md', 'chapter2.md', 'chapter3.md', 'chapter10.md']);
  });

  it('a change of the body font size or of the window size keeps the place', async () => {
    const xenv = { env: { ...process.env, DISPLAY: display.display } };
    const windowId = await app.windowId();
    const changes = [
      ['a larger body font', async () => {
        await app.driver.findElement({ css: '.kv-header-right .kv-dd-trigger' }).then((b) => b.click());
        await app.driver.findElement({ xpath: "//*[contains(@class,'kv-menu-item')][contains(.,'フォント設定')]" }).then((b) => b.click());
        await app.waitScript("return !!document.querySelector('.kv-modal')", 'the font dialog');
        await app.script("document.querySelector('.kv-modal input.kv-range').focus()");
        await app.key('Right', 'Right', 'Right', 'Right', 'Right');
        await app.waitScript("return getComputedStyle(document.querySelector('.kv-book-inner')).fontSize === '20px'", 'the text at 20px');
        await app.driver.findElement({ css: '.kv-modal .kv-btn-primary' }).then((b) => b.click());
        await app.waitScript("return !document.querySelector('.kv-modal')", 'the dialog to close');
      }],
      // Narrow enough for the text column to wrap its lines anew.
      ['a narrower window', async () => {
        const width = await app.script("return document.querySelector('.kv-book-inner').clientWidth");
        await run('xdotool', ['windowsize', '--sync', windowId, '700', '600'], xenv);
        await app.waitScript(`return document.querySelector('.kv-book-inner').clientWidth < ${width}`, 'a narrower text column');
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
    const path = join(folder, 'chapter1.md');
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
    const path = join(folder, 'chapter3.md');
    writeFileSync(path, readFileSync(path, 'utf8').replace('## 第3章 節2', '本文になった行'));
    await bookHas('本文になった行');
    const place = await paintedPlace();
    const heading = await app.script('return document.getElementById(arguments[0]).textContent', place.id);
    assert.ok(heading.includes('第3章 節1'), `the view is at ${place.id} (${heading})`);
    assert.ok(Math.abs(place.offset) <= 1, `at the heading's top: ${place.offset} px`);
  });

  it('other files, sub-folders and what lies in them change nothing', async () => {
    const before = await loadsShown();
    writeFileSync(join(folder, 'notes.txt'), 'changed');
    writeFileSync(join(folder, 'sub', 'inside.md'), '# Inside\n');
    mkdirSync(join(folder, 'folder.md'));
    // Nothing can show that nothing happens: wait well past the quiet time and a load.
    await sleep(2000);
    assert.equal(await loadsShown(), before);
    assert.ok(!(await navNames()).includes('inside.md'));
  });

  it('Ctrl+R keeps the place too', async () => {
    const place = await readAt('第2章 節3', 120);
    const before = await loadsShown();
    await app.key('ctrl+r');
    await waitFor(async () => (await loadsShown()) === before + 1, { what: 'the reload' });
    await assertPlaceKept(place, 'Ctrl+R');
  });

  // One case, since the return needs the folder gone first. The book holds whatever files the
  // cases before left, so the sidebar is compared with what it showed before the move.
  it('a folder that goes away shows the error banner and the book stays; renamed back, it is read and watched again', async () => {
    const shown = await navNames();
    renameSync(folder, `${folder}-moved`);
    const banner = await app.waitScript("return document.querySelector('.kv-banner-error')?.textContent.trim()",
      'the error banner');
    assert.equal(banner, 'フォルダが見つかりません');
    assert.deepEqual(await navNames(), shown);

    const before = await loadsShown();
    renameSync(`${folder}-moved`, folder);
    await waitFor(async () => (await loadsShown()) > before, { what: 'the book read again' });
    assert.equal(await app.script("return document.querySelector('.kv-banner-error')"), null);
    appendFileSync(join(folder, 'chapter1.md'), '\n## 戻ってからの節\n\n戻ってからの本文\n');
    await bookHas('戻ってからの本文');
  });
});

// The 10 MiB benchmark book read again while the reader is in its middle: the second big article
// replacing the first once made the engine's allocator churn for many minutes.
describe('live reload of a large book', () => {
  const LIMIT_MS = 600000;
  let display;
  let profile;
  let app;
  let folder;
  before(async () => {
    display = await startDisplay();
    profile = makeProfile();
    ({ folder } = makeBenchFolder(profile.root));
    profile.writeSettings({ lastFolder: folder, restoreLastFolder: true, hasOpenedFolder: true });
    app = await launchKorvane(display, profile);
    await app.waitPage();
    await app.driver.manage().setTimeouts({ script: LIMIT_MS });
    await app.waitScript(BENCH_BOOK_SHOWN, 'the book', { timeout: LIMIT_MS });
  });
  after(async () => {
    await app?.stop();
    await display?.stop();
    profile?.remove();
  });

  it('an edit shows, and the place in the middle of the book stays', { timeout: 2 * LIMIT_MS }, async () => {
    await app.script("const book = document.querySelector('.kv-book'); book.scrollTop = book.scrollHeight / 2;");
    // The place as painted: the engine lays out the part of the book scrolled to at its next frame.
    await app.driver.executeAsyncScript('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');
    await sleep(500);
    const place = await app.script(READING_PLACE);
    assert.ok(place, 'a place in the middle');
    const text = 'large-book-edit';
    // One call that waits in the page: polling a page busy with a large article can go unanswered.
    await app.script(WATCH_NEXT_ARTICLE, text);
    appendFileSync(join(folder, 'chapter-100.md'), `\n${text}\n`);
    await app.driver.executeAsyncScript('window.__shown.then(arguments[0])');
    const after = await app.script(READING_PLACE);
    assert.equal(after?.id, place.id, 'the reading place after the reload');
    assert.ok(Math.abs(after.offset - place.offset) <= 1, `the offset: ${after.offset} px, was ${place.offset} px`);
  });
});
