// A book shown before all its files are rendered: the first screen's files come first, the others
// are placeholders that fill in; a jump, a reload and printing get the files they need; a file
// the parser is very slow on is given up and never holds the rest of the book back.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { SCROLL_TO_ELEMENT } from './lib/korvane.mjs';
import { benchBookFiles } from './lib/bench-book.mjs';
import { chapters, editEveryFile } from './lib/fixtures.mjs';
import { flatText, pageTexts, waitForPdf } from './lib/pdf.mjs';
import { READING_PLACE } from './lib/reading-place.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const screen = useDisplay();

// In the page: marks the sections shown now as the old book's, then watches every frame until the
// next load has shown all its `arguments[0]` files and its progress line has gone. It keeps in
// window.__load what the reader saw: the first frame of the new book (which sections were
// pending, the sidebar's entries, the progress line, the first section's first paragraph), for
// each file the number of sections still pending in the frame it was first seen rendered, and the
// frames counted meanwhile.
const WATCH_LOAD = `const count = arguments[0];
  for (const s of document.querySelectorAll('.kv-book section.kv-file')) s.__oldBook = true;
  const load = window.__load = { frames: 0, shown: null, pendingWhenRendered: [], end: false };
  const tick = () => {
    load.frames++;
    const sections = [...document.querySelectorAll('.kv-book section.kv-file')].filter((s) => !s.__oldBook);
    const pending = sections.map((s) => s.classList.contains('kv-pending'));
    const progress = document.querySelector('.kv-progress')?.textContent.trim() ?? null;
    if (sections.length > 0 && !load.shown) {
      load.shown = {
        pending,
        files: document.querySelectorAll('.kv-nav-file').length,
        progress,
        firstText: pending[0] ? null : sections[0].querySelector('p')?.textContent ?? null,
      };
    }
    const left = pending.filter(Boolean).length;
    pending.forEach((p, i) => { if (!p) load.pendingWhenRendered[i] ??= left; });
    if (sections.length === count && left === 0 && progress === null) load.end = true;
    else requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);`;

// Page expressions: which sections of the book are pending now, in book order; how far the place
// `arguments[0]` lies below the view's top edge, in pixels.
const PENDING_NOW = "[...document.querySelectorAll('.kv-book section.kv-file')].map((s) => s.classList.contains('kv-pending'))";
const BELOW_VIEW_TOP = `(document.getElementById(arguments[0]).getBoundingClientRect().top
  - document.querySelector('.kv-book').getBoundingClientRect().top)`;

const load = (app) => app.script('return window.__load');
const waitShown = (app, what) => app.waitScript('return window.__load.shown', what, { timeout: 60000 });
const waitEnd = (app, what) => app.waitScript('return window.__load.end && window.__load', what, { timeout: 120000 });

/** Clicks the sidebar entry of the file `name`, as a reader does. */
async function clickSidebarEntry(app, name) {
  await app.driver.findElement({ css: `.kv-nav-filename[title="${name}"]` }).click();
}

// Files of the benchmark book: about 50 KiB of prose, lists, tables and code each, so that the
// workers take seconds over the whole book here.
const BIG_FILES = 24;
const bigBook = (count = BIG_FILES) => Object.fromEntries(Object.entries(benchBookFiles()).slice(0, count));
const chapterId = (n) => `chapter-${String(n).padStart(3, '0')}`;
// The file read when the book is read again, and the heading at the view's top.
const DEEP = 16;
const DEEP_HEADING = `${chapterId(DEEP)}--${DEEP}4-節の見出し`;

describe('a big book', () => {
  // Opened from the menu, not at start, so that the watch is in place before the load begins.
  const session = useKorvane(screen, {
    book: { name: 'big', files: bigBook() },
    restore: false,
    env: ({ folder }) => ({ KORVANE_FOLDER_PICK: folder }),
  });

  it('shows its first file while the others are placeholders, and fills them all in', async () => {
    const { app } = session;
    await app.script(WATCH_LOAD, BIG_FILES);
    await app.script("window.__korvaneHostEvent('menu:open-folder', null)");
    const { shown } = await waitEnd(app, 'the whole book');
    assert.match(shown.firstText ?? '', /この段落は第1章の1節です/, 'the first file\'s text is shown at once');
    const pendingLater = shown.pending.slice(1).filter(Boolean).length;
    assert.ok(pendingLater >= BIG_FILES / 2, `later files pending when the book is shown: ${pendingLater} of ${BIG_FILES - 1}`);
    assert.equal(shown.files, BIG_FILES, 'the sidebar lists every file from the start');
    assert.match(shown.progress ?? '', new RegExp(`^パース中… \\d+ / ${BIG_FILES}$`));

    // Each heading begins with its permalink mark.
    const titles = await app.script(`return [...document.querySelectorAll('.kv-book section.kv-file')]
      .map((s) => s.querySelector('h1')?.textContent.replace(/^#/, '').trim() ?? null)`);
    assert.deepEqual(titles, Array.from({ length: BIG_FILES }, (_, i) => `第${i + 1}章 ベンチマーク用の章`));
    assert.equal(await app.script("return document.querySelectorAll('.kv-book [aria-busy]').length"), 0);
  });

  it('renders a file jumped to from the sidebar before the files between', async () => {
    const { app } = session;
    const last = `${chapterId(BIG_FILES)}.md`;
    await app.script(WATCH_LOAD, BIG_FILES);
    editEveryFile(session.folder);
    await app.script("window.__korvaneHostEvent('menu:reload', null)");
    await waitShown(app, 'the book read again');
    const pendingAtClick = await app.script(`return ${PENDING_NOW}`);
    await clickSidebarEntry(app, last);
    assert.equal(pendingAtClick.at(-1), true, 'the last file is pending when the reader jumps');
    // In book order the last file would come last, with nothing left pending.
    const between = pendingAtClick.slice(1, -1).filter(Boolean).length;
    assert.ok(between >= 4, `files between pending at the jump: ${between}`);
    const { pendingWhenRendered } = await waitEnd(app, 'the whole book');
    assert.ok(pendingWhenRendered.at(-1) >= between / 2,
      `files still pending when the last was rendered: ${pendingWhenRendered.at(-1)} of ${between} (order: ${pendingWhenRendered})`);
  });

  // Every file above it has been filled in since the jump: the view stays with the reader, where
  // the same jump puts it in the finished book.
  it('leaves the file jumped to at the view\'s top once the files above are in', async () => {
    const { app } = session;
    const anchor = `${chapterId(BIG_FILES)}--__file__`;
    await app.bookSettled();
    const below = await app.script(`return ${BELOW_VIEW_TOP}`, anchor);
    await app.script("document.querySelector('.kv-book').scrollTop = 0");
    await app.bookSettled();
    await clickSidebarEntry(app, `${chapterId(BIG_FILES)}.md`);
    await app.waitScript(`return Math.abs(${BELOW_VIEW_TOP}) < 200`, 'the jump in the finished book', { args: [anchor] });
    await app.bookSettled();
    const finished = await app.script(`return ${BELOW_VIEW_TOP}`, anchor);
    assert.ok(Math.abs(below - finished) <= 1, `the last file is ${below} px from the view's top; the same jump in the finished book: ${finished} px`);
  });

  it('reads the book again rendering the file being read first', async () => {
    const { app } = session;
    const id = DEEP_HEADING;
    await app.driver.executeAsyncScript(`${SCROLL_TO_ELEMENT}
      scrollToElement(document.getElementById(arguments[0])).then(arguments[arguments.length - 1]);`, id);
    await app.bookSettled();
    await app.script(`const book = document.querySelector('.kv-book');
      book.scrollTop += document.getElementById(arguments[0]).getBoundingClientRect().top - book.getBoundingClientRect().top + 37;`, id);
    await app.bookSettled();
    const place = await app.script(READING_PLACE);
    assert.equal(place?.id, id, 'the heading read before the reload');
    assert.ok(Math.abs(place.offset - 37) <= 1, `37 px into it before the reload: ${place.offset} px`);

    await app.script(WATCH_LOAD, BIG_FILES);
    editEveryFile(session.folder);
    await app.script("window.__korvaneHostEvent('menu:reload', null)");
    const { shown } = await waitEnd(app, 'the book read again');
    assert.deepEqual([shown.pending[0], shown.pending[DEEP - 1]], [true, false],
      'shown with the file read rendered and the first file still pending');
  });

  it('is back at the reading place once the files above it are in', async () => {
    const { app } = session;
    await app.bookSettled();
    const kept = await app.script(READING_PLACE);
    assert.equal(kept?.id, DEEP_HEADING, 'the heading read is at the view\'s top again');
    assert.ok(Math.abs(kept.offset - 37) <= 1, `at ${kept.offset} px, was 37 px`);
  });
});

// Find typed as soon as a big book is shown, for a word only in a late file: that file is still a
// placeholder when the word is typed, and the view goes to the match once the file is in, and
// stays there once the files after it are in, also where the load holds a place to set again when
// the book is whole (a reload keeps the reading place). More files than the book above: a reload
// finds the workers warm and renders a file in tens of milliseconds, which the typing must outpace.
describe('find typed while a big book arrives', () => {
  const FILES = 64;
  const session = useKorvane(screen, {
    book: { name: 'arriving', files: bigBook(FILES) },
    restore: false,
    env: ({ folder }) => ({ KORVANE_FOLDER_PICK: folder }),
  });
  // Rendered before the last files: the book is whole only after the view went to the match.
  const late = FILES - 3;
  const word = `第${late}章`;
  const lateFile = `${chapterId(late)}--__file__`;
  // In the page: whether the late file's section is still a placeholder when the whole word is
  // typed (its search begins in the next frame).
  const WATCH_TYPED = `window.__latePendingWhenTyped = null;
    document.querySelector('.kv-find-input').addEventListener('input', (event) => {
      if (event.target.value !== arguments[0]) return;
      window.__latePendingWhenTyped = document.getElementById(arguments[1]).closest('section').classList.contains('kv-pending');
    });`;
  // The current match, when it is the word, in the late file and inside the view.
  const MATCH_IN_VIEW = `const mark = CSS.highlights.get('kv-find-current');
    if (!mark || mark.size !== 1) return false;
    const range = [...mark][0];
    const r = range.getBoundingClientRect();
    const view = document.querySelector('.kv-book').getBoundingClientRect();
    const file = range.startContainer.parentElement.closest('section.kv-file').querySelector('.kv-file-anchor').id;
    return range.toString() === arguments[0] && file === arguments[1] && r.height > 0 && r.top >= view.top && r.bottom <= view.bottom;`;

  const loads = [
    ['opened from the folder picker', 'menu:open-folder'],
    ['read again with the view at its top', 'menu:reload'],
  ];
  for (const [name, event] of loads) {
    it(`lands on a match in a file not rendered yet, ${name}`, async () => {
      const { app } = session;
      if (await app.script("return !!document.querySelector('.kv-find')")) {
        await app.script("document.querySelector('.kv-find-input').focus()");
        await app.key('Escape');
        await app.waitScript("return !document.querySelector('.kv-find')", 'the find bar closed');
      }
      await app.script("document.querySelector('.kv-book').scrollTop = 0");
      await app.script(WATCH_LOAD, FILES);
      // Read again, every file edited: a reload keeps the files it finds unchanged.
      if (event === 'menu:reload') editEveryFile(session.folder);
      await app.script(`window.__korvaneHostEvent('${event}', null)`);
      await waitShown(app, 'the book shown');
      await app.script("window.__korvaneHostEvent('menu:find', null)");
      await app.waitScript("return document.activeElement?.classList.contains('kv-find-input')", 'the find field');
      await app.script(WATCH_TYPED, word, lateFile);
      await (await app.driver.findElement({ css: '.kv-find-input' })).sendKeys(word);
      assert.equal(await app.script('return window.__latePendingWhenTyped'), true, 'its file is a placeholder when the word is typed');
      await app.waitScript(MATCH_IN_VIEW, 'the match in view', { args: [word, lateFile], timeout: 60000 });
      await waitEnd(app, 'the whole book');
      await app.bookSettled();
      assert.equal(await app.script(MATCH_IN_VIEW, word, lateFile), true, 'the match is still in view once every file is in');
    });
  }
});

// Underscores opening emphasis with no closer: this engine parses them for far longer than the
// render time limit of a short file.
const CRAFTED = '_a'.repeat(30_000);
const SHOWN_AS_TEXT = '「2-crafted.md」は Markdown として表示できないため、テキストのまま表示しました';
// Each longer than a screen, so that a jump brings any of them to the view's top.
const ordinary = chapters(3, { paragraphs: 12 });
const LAST_PARAGRAPH = '第3章の節3、段落12。Korvane は Markdown のフォルダを一冊の本として表示します。';

// The crafted file second, after an ordinary first file that fills the first screen, or one so
// short that the crafted file's start is on the first screen too.
const CRAFTED_BOOKS = [
  ['after a first file that fills the screen', chapters(1, { paragraphs: 80 })['chapter1.md'], {}],
  ['right below a short first file', '# 第1章\n\n第1章の節1、段落1。短い最初のファイルです。\n', {}],
];

for (const [name, firstFile, options] of CRAFTED_BOOKS) {
  describe(`a file the parser is very slow on, ${name}`, () => {
    const files = {
      '1-first.md': firstFile,
      '2-crafted.md': CRAFTED,
      '3-third.md': ordinary['chapter1.md'],
      '4-fourth.md': ordinary['chapter2.md'],
      '5-last.md': ordinary['chapter3.md'],
    };
    const count = Object.keys(files).length;
    const session = useKorvane(screen, {
      book: { name: 'crafted', files },
      restore: false,
      env: ({ folder, profile }) => ({ KORVANE_FOLDER_PICK: folder, KORVANE_PRINT_TO: join(profile.root, 'book.pdf') }),
    });

    it('never holds back the other files nor the page, and is shown as text in the end', options, async () => {
      const { app } = session;
      await app.script(WATCH_LOAD, count);
      await app.script("window.__korvaneHostEvent('menu:open-folder', null)");
      const shown = await waitShown(app, 'the book');
      assert.match(shown.firstText ?? '', /第1章の節1、段落1。/, 'the first file\'s text is shown at once');
      assert.equal(shown.pending[1], true, 'the crafted file is pending when the book is shown');
      await app.waitScript(`return ${PENDING_NOW}.join() === [false, true, false, false, false].join()`, 'the ordinary files rendered');

      // The page answers: frames go on, and a jump to the last file lands.
      const frames = (await load(app)).frames;
      await clickSidebarEntry(app, '5-last.md');
      // Where exactly it lands is the case of the big book above; here, that it goes.
      await app.waitScript(`return ${BELOW_VIEW_TOP} < 2000
        && document.querySelector('.kv-nav .active')?.closest('.kv-nav-file')?.querySelector('.kv-nav-filebtn').dataset.navId
          === arguments[0]`, 'the jump to the last file',
      { args: ['5-last--__file__'] });
      await app.waitScript('return window.__load.frames > arguments[0]', 'the page to draw frames', { args: [frames] });
      assert.equal((await app.script(`return ${PENDING_NOW}`))[1], true, 'the crafted file was pending all the while');

      await waitEnd(app, 'the whole book');
      const crafted = await app.script(`const s = document.querySelectorAll('.kv-book section.kv-file')[1];
        return s.querySelector('pre.kv-plain-text')?.textContent ?? null`);
      assert.equal(crafted, CRAFTED, 'the crafted file is shown as its text');
      const notices = await app.script("return [...document.querySelectorAll('.kv-banner-warn')].map((b) => b.textContent.trim())");
      assert.deepEqual(notices, [SHOWN_AS_TEXT]);
    });

    it('prints every file when printing starts while one is pending', options, async () => {
      const { app } = session;
      const pdf = join(session.profile.root, 'book.pdf');
      await app.script(WATCH_LOAD, count);
      // Read again unchanged: the crafted file, shown as text, is the one rendered again.
      await app.script("window.__korvaneHostEvent('menu:reload', null)");
      await waitShown(app, 'the book read again');
      const pendingAtPrint = await app.script(`const pending = ${PENDING_NOW};
        window.__korvaneHostEvent('menu:print', null);
        return pending`);
      assert.equal(pendingAtPrint[1], true, 'the crafted file is pending when printing starts');
      await waitForPdf(pdf, { timeout: 60000 });
      const text = flatText((await pageTexts(pdf)).join(''));
      assert.ok(text.includes(flatText(LAST_PARAGRAPH)), 'the last file is printed');
      assert.ok(text.includes(CRAFTED.slice(0, 2000)), 'the crafted file is printed as its text');
    });
  });
}
