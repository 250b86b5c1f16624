// A book's sections are laid out only near the view: reading upwards into sections never laid out
// keeps the text in view moving with the scroll alone while they get their real heights, and a
// jump made as soon as the book is shown lands on its target and stays there.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { Key } from 'selenium-webdriver';
import { SCROLL_TO_ELEMENT, wholeBookShown } from './lib/korvane.mjs';
import { editEveryFile } from './lib/fixtures.mjs';
import { waitFor } from './lib/poll.mjs';
import { startKorvane, useDisplay, useKorvane } from './lib/session.mjs';

const FILES = 40;

// Files of different lengths, so no estimate of a section's height is exact.
function chapter(n) {
  const paragraphs = [];
  for (let i = 0; i < 80 + (n % 7) * 30; i++) {
    paragraphs.push(i % 3 === 0
      ? `段落 ${n}-${i}：読みやすさのために、長い本も一冊として続けて表示します。${'文章'.repeat(i % 20)}`
      : `Paragraph ${n}-${i} of the chapter, long enough to wrap over a line or two in the view. ${'words '.repeat(i % 25)}`);
    if (i % 40 === 39) paragraphs.push(`## 節 ${n}-${i}`);
  }
  const link = n === 1 ? `\n[最後の章へ](c${FILES}.md#最後の節)\n` : '';
  // File 5 ends with a link and then a long tail without one, so the next file is far from the
  // view while that link has the focus, beyond the screens laid out ahead of the reader.
  const tail = Array.from({ length: 150 }, (_, i) => `Closing paragraph ${i}, with no link in it at all.`);
  const closing = n === 5 ? `\n[第 5 章の終わり](#第-5-章)\n\n${tail.join('\n\n')}\n` : '';
  // The jump's target has a whole file's text below it, so it can come to the view's top.
  const target = n === FILES ? '\n## 最後の節\n\nここが目的地です。\n' : '';
  return `# 第 ${n} 章\n${link}${target}\n${paragraphs.join('\n\n')}\n${closing}`;
}

const SHOWN = wholeBookShown(FILES);

const screen = useDisplay();

describe('a book laid out near the view', () => {
  const files = {};
  for (let n = 1; n <= FILES; n++) files[`c${String(n).padStart(2, '0')}.md`] = chapter(n);
  // Opened from the menu: nothing is restored at the start.
  const session = useKorvane(screen, {
    book: { name: 'long-book', files }, restore: false, env: ({ folder }) => ({ KORVANE_FOLDER_PICK: folder }),
  });
  before(async () => {
    await session.app.script("window.__korvaneHostEvent('menu:open-folder', null)");
    await session.app.waitScript(`${SHOWN} && !!document.querySelector('.kv-book .kv-near')`, 'the book drawn');
  });

  it('keeps the height a file was laid out with once it is far from the view again', async () => {
    const first = "document.querySelector('.kv-book section.kv-file')";
    const laidOut = await session.app.script(`return ${first}.getBoundingClientRect().height`);
    const estimate = await session.app.script(`return parseFloat(${first}.style.getPropertyValue('contain-intrinsic-size'))`);
    // The case means something only if the estimate was not the real height.
    assert.ok(Math.abs(laidOut - estimate) > 50, `laid out ${laidOut} px, estimated ${estimate} px`);
    await session.app.script("const book = document.querySelector('.kv-book'); book.scrollTop = book.scrollHeight / 2;");
    await session.app.bookSettled();
    const far = await session.app.script(`return [${first}.classList.contains('kv-near'), ${first}.getBoundingClientRect().height]`);
    assert.equal(far[0], false, 'the first file is far from the view');
    assert.ok(Math.abs(far[1] - laidOut) <= 1, `its height far from the view: ${far[1]} px, laid out: ${laidOut} px`);
    await session.app.script("document.querySelector('.kv-book').scrollTop = 0");
    await session.app.bookSettled();
  });

  // Drags the view to 60 % of the book, as a reader dragging the scroll bar would, then reads
  // upwards in wheel-sized steps across several files never laid out. Every step answers how far
  // the text at the view's top moved against the scroll itself, once the frame is painted.
  it('moves the text in view with the scroll alone while sections above it are laid out', async () => {
    const result = await session.app.driver.executeAsyncScript(`const done = arguments[0];
      const book = document.querySelector('.kv-book');
      const sections = [...document.querySelectorAll('.kv-book section.kv-file')];
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      // A frame painted, the observers after it run, and the frame they caused painted too.
      const painted = async () => { await frame(); await frame(); await new Promise((r) => setTimeout(r, 0)); };
      (async () => {
        book.scrollTop = Math.round(book.scrollHeight * 0.6);
        await painted();
        const view = book.getBoundingClientRect();
        const fileAtTop = () => sections.findIndex((s) => s.getBoundingClientRect().bottom > view.top);
        const startFile = fileAtTop();
        const neverNear = sections.slice(0, startFile).filter((s) => !s.classList.contains('kv-near')).length;
        let worst = 0;
        while (book.scrollTop > 0 && fileAtTop() > startFile - 3) {
          const shown = document.elementFromPoint(view.left + view.width / 2, view.top + 120);
          const before = shown.getBoundingClientRect().top;
          const step = Math.min(300, book.scrollTop);
          book.scrollTop -= step;
          await painted();
          worst = Math.max(worst, Math.abs(shown.getBoundingClientRect().top - before - step));
        }
        done({ neverNear, files: startFile - fileAtTop(), worst });
      })();`);
    // The case means something only if files above the view had not been laid out.
    assert.ok(result.neverNear > 3, `files above the view never laid out: ${result.neverNear}`);
    assert.equal(result.files, 3);
    assert.ok(result.worst <= 1, `the text moved ${result.worst} px more or less than the scroll`);
  });

  // A reader dragging the view into the middle of file 20, then going up a little: while the
  // view stands still, the file above it, more than a screen away, is laid out too, and the text
  // in view stays where it is although that file above it took its real height meanwhile.
  it('lays out the file above the view while a reader going up pauses, the text in view staying put', async () => {
    await session.app.script("document.querySelector('.kv-book').scrollTop = 0");
    await session.app.bookSettled();
    const placed = await session.app.driver.executeAsyncScript(`const done = arguments[0];
      const book = document.querySelector('.kv-book');
      const sections = [...document.querySelectorAll('.kv-book section.kv-file')];
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      (async () => {
        const view = book.getBoundingClientRect();
        const wasNear = sections[19].classList.contains('kv-near');
        book.scrollTop += sections[20].getBoundingClientRect().top - view.top + 1.6 * view.height;
        await frame(); await frame();
        book.scrollTop -= 100;
        await frame();
        window.__shown = document.elementFromPoint(view.left + view.width / 2, view.top + view.height / 2);
        done({ wasNear, shownTop: window.__shown.getBoundingClientRect().top });
      })();`);
    assert.equal(placed.wasNear, false, 'file 19 was never laid out');
    await session.app.waitScript("return document.querySelectorAll('.kv-book section.kv-file')[19].classList.contains('kv-near')",
      'the file above the view laid out');
    await session.app.bookSettled();
    const after = await session.app.script(`const view = document.querySelector('.kv-book').getBoundingClientRect();
      const above = document.querySelectorAll('.kv-book section.kv-file')[19].getBoundingClientRect();
      return { gap: view.top - above.bottom, height: view.height, shownTop: window.__shown.getBoundingClientRect().top };`);
    // It lies beyond the observer's screen above the view: the pause laid it out, not the scroll.
    assert.ok(after.gap > after.height, `file 19 ends ${after.gap} px above the view (${after.height} px high)`);
    assert.ok(Math.abs(after.shownTop - placed.shownTop) <= 1,
      `the text in view moved from ${placed.shownTop} to ${after.shownTop} px`);
  });

  it('moves the focus with Tab from a file\'s last link into the next file, far from the view', async () => {
    const link = "[...document.querySelectorAll('.kv-book a.kv-link')].find((a) => a.textContent === '第 5 章の終わり')";
    const nextFile = "document.querySelectorAll('.kv-book section.kv-file')[5]";
    await session.app.driver.executeAsyncScript(`${SCROLL_TO_ELEMENT}
      const done = arguments[0];
      const link = ${link};
      scrollToElement(link, 'center').then(() => { link.focus(); done(); });`);
    await session.app.bookSettled();
    assert.equal(await session.app.script(`return ${nextFile}.classList.contains('kv-near')`), false, 'the next file is far from the view');
    await session.app.driver.actions().sendKeys(Key.TAB).perform();
    // Its first focusable element: the anchor of its title.
    await waitFor(() => session.app.script(`return document.activeElement === ${nextFile}.querySelector('h1 .kv-anchor')`),
      { what: 'the focus on the next file\'s title' });
    await session.app.bookSettled();
    const inView = await session.app.script(`const view = document.querySelector('.kv-book').getBoundingClientRect();
      const box = document.activeElement.getBoundingClientRect();
      return box.top >= view.top && box.bottom <= view.bottom;`);
    assert.ok(inView, 'the focused title is in view');
  });

  it('lands a jump made as soon as the book is shown on its target, and keeps it there', async () => {
    await session.app.script("document.querySelector('.kv-book').scrollTop = 0");
    editEveryFile(session.folder);
    await session.app.script(`window.__oldBook = document.querySelector('.kv-book section');
      window.__korvaneHostEvent('menu:reload', null)`);
    await session.app.waitScript(`${SHOWN} && document.querySelector('.kv-book section') !== window.__oldBook
      && document.querySelector('.kv-book').scrollTop === 0`, 'the book shown again');
    await session.app.script("document.querySelector('.kv-book a[href$=\"#最後の節\"]').click()");
    const targetTop = () => session.app.script(`const view = document.querySelector('.kv-book').getBoundingClientRect();
      const target = [...document.querySelectorAll('.kv-book h2')].find((h) => h.textContent.includes('最後の節'));
      return Math.round(target.getBoundingClientRect().top - view.top);`);
    // Headings stop 70 px below the view's top edge (their scroll margin).
    await waitFor(async () => Math.abs((await targetTop()) - 70) <= 2, { what: 'the target heading at the top of the view' });
    await session.app.bookSettled();
    const last = await targetTop();
    assert.ok(Math.abs(last - 70) <= 2, `the target heading is ${last} px below the view's top once the book settled`);
  });

  const scrollTop = () => session.app.script("return document.querySelector('.kv-book').scrollTop");

  it('names in the font stacks only the families the system has, and sets the text as the full stacks do', async () => {
    await session.app.waitScript("return document.documentElement.style.getPropertyValue('--kv-font-sans') !== ''",
      'the font stacks cut down');
    const stacks = await session.app.script(`const root = document.documentElement;
      const paragraph = document.querySelector('.kv-book section.kv-near p');
      const range = document.createRange();
      range.selectNodeContents(paragraph);
      const out = {};
      const body = root.style.getPropertyValue('--kv-body-font');
      for (const stack of ['--kv-font-sans', '--kv-font-mono']) {
        const kept = root.style.getPropertyValue(stack);
        root.style.setProperty('--kv-body-font', 'var(' + stack + ')');
        const keptWidth = range.getBoundingClientRect().width;
        root.style.removeProperty(stack);
        const theme = getComputedStyle(root).getPropertyValue(stack).trim();
        const themeWidth = range.getBoundingClientRect().width;
        root.style.setProperty(stack, kept);
        out[stack] = { kept: kept.split(',').length, theme: theme.split(',').length, keptWidth, themeWidth };
      }
      root.style.setProperty('--kv-body-font', body);
      return out;`);
    for (const [stack, { kept, theme, keptWidth, themeWidth }] of Object.entries(stacks)) {
      // No system has every family the theme names for several systems.
      assert.ok(kept < theme, `${stack}: ${kept} families kept of the theme's ${theme}`);
      assert.ok(Math.abs(keptWidth - themeWidth) < 0.5, `${stack}: a paragraph ${keptWidth} px wide, ${themeWidth} px with the theme's stack`);
    }
  });

  it('goes to the top of the book on Ctrl+Home and to its very end on Ctrl+End', async () => {
    await session.app.key('ctrl+Home');
    await waitFor(async () => (await scrollTop()) === 0, { what: 'the top of the book' });
    // Far from the view again, so Ctrl+End has the last file to lay out before it can go there.
    await session.app.bookSettled();
    const last = "[...document.querySelectorAll('.kv-book section.kv-file')].at(-1)";
    assert.equal(await session.app.script(`return ${last}.classList.contains('kv-near')`), false, 'the last file is far from the view');
    await session.app.key('ctrl+End');
    await session.app.bookSettled();
    const end = await session.app.script(`const book = document.querySelector('.kv-book');
      const view = book.getBoundingClientRect();
      const lastLine = [...${last}.querySelectorAll('p')].at(-1).getBoundingClientRect();
      return { gap: book.scrollHeight - book.clientHeight - book.scrollTop,
        lastLineInView: lastLine.height > 0 && lastLine.top >= view.top && lastLine.bottom <= view.bottom };`);
    assert.ok(end.gap <= 1, `${end.gap} px left below the view`);
    assert.equal(end.lastLineInView, true, 'the last paragraph of the book is in view');
  });
});

// Right after a book is shown, by any of the ways a reader opens one, the keys scroll it: no click
// in the text first.
describe('a book just shown takes the keys', () => {
  const ways = [
    ['opened with Ctrl+O', { restore: false, env: ({ folder }) => ({ KORVANE_FOLDER_PICK: folder }) }, (app) => app.key('ctrl+o')],
    ['named on the command line', { restore: false, args: ({ folder }) => [folder] }, async () => {}],
    ['restored from the last session', {}, async () => {}],
  ];
  const files = {};
  for (let n = 1; n <= 3; n++) files[`c${n}.md`] = chapter(n);
  for (const [way, options, open] of ways) {
    it(`scrolls with Page Down, Space, Down and End in a book ${way}`, async () => {
      const session = await startKorvane(screen.display, { book: { name: 'book', files }, ...options });
      const { app } = session;
      const scrollTop = () => app.script("return document.querySelector('.kv-book').scrollTop");
      try {
        await open(app);
        await app.waitScript(wholeBookShown(3), 'the book');
        for (const key of ['Next', 'space', 'Down', 'End']) {
          const before = await scrollTop();
          await app.key(key);
          await waitFor(async () => (await scrollTop()) > before, { what: `${key} to scroll the book down` });
        }
      } finally {
        await session.stop();
      }
    });
  }
});
