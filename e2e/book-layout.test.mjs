// A newly shown book is laid out section by section after it is on screen: the text in view
// stays where it is while the sections above it get their real heights, a jump made at once
// lands on its target, and in the end every section is laid out.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startDisplay } from './lib/display.mjs';
import { makeProfile } from './lib/profile.mjs';
import { launchKorvane } from './lib/korvane.mjs';
import { makeFolder } from './lib/fixtures.mjs';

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
  // The jump's target has a whole file's text below it, so it can come to the view's top.
  const target = n === FILES ? '\n## 最後の節\n\nここが目的地です。\n' : '';
  return `# 第 ${n} 章\n${link}${target}\n${paragraphs.join('\n\n')}\n`;
}

const SHOWN = `return document.querySelectorAll('.kv-book section.kv-file').length === ${FILES}`;
const LAID_OUT = "return !document.querySelector('.kv-book .kv-layout-later')";

let display;
before(async () => { display = await startDisplay(); });
after(async () => { await display?.stop(); });

describe('a book laid out after it is shown', () => {
  let profile;
  let app;
  before(async () => {
    profile = makeProfile();
    const files = {};
    for (let n = 1; n <= FILES; n++) files[`c${String(n).padStart(2, '0')}.md`] = chapter(n);
    const folder = makeFolder(profile.root, 'long-book', files);
    app = await launchKorvane(display, profile, { env: { KORVANE_FOLDER_PICK: folder } });
    await app.waitPage();
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  // Opens the folder; once the new book is painted, the view is dragged to 60 % of the book, as a
  // reader dragging the scroll bar would. Answers what the next frame showed.
  async function openAndDrag() {
    return app.driver.executeAsyncScript(`const done = arguments[0];
      const book = document.querySelector('.kv-book');
      const article = document.querySelector('.kv-book-inner');
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      const observer = new MutationObserver(async () => {
        if (article.querySelectorAll('section.kv-file').length !== ${FILES}) return;
        observer.disconnect();
        await frame();
        book.scrollTop = Math.round(book.scrollHeight * 0.6);
        // Measured after that frame is painted: within a frame, a section laid out by the page
        // has its height before the view is moved to make up for it.
        await frame();
        await new Promise((r) => setTimeout(r, 0));
        const view = book.getBoundingClientRect();
        const shown = document.elementFromPoint(view.left + view.width / 2, view.top + 120).closest('p, h1, h2');
        const waitingAbove = [...article.querySelectorAll('section.kv-layout-later')]
          .filter((s) => s.getBoundingClientRect().bottom <= view.top).length;
        window.__shown = shown;
        done({ text: shown.textContent.slice(0, 40), offset: shown.getBoundingClientRect().top - view.top, waitingAbove });
      });
      observer.observe(article, { childList: true });
      window.__korvaneHostEvent('menu:open-folder', null);`);
  }

  it('keeps the text in view where it is while the sections above it are laid out', async () => {
    const before = await openAndDrag();
    // The case means something only if sections above the view were still waiting.
    assert.ok(before.waitingAbove > 0, `sections above the view still waiting: ${before.waitingAbove}`);
    await app.waitScript(LAID_OUT, 'every section laid out', { timeout: 60000 });
    const after = await app.script(`const view = document.querySelector('.kv-book').getBoundingClientRect();
      return { text: window.__shown.textContent.slice(0, 40), offset: window.__shown.getBoundingClientRect().top - view.top };`);
    assert.equal(after.text, before.text);
    assert.ok(Math.abs(after.offset - before.offset) <= 2, `moved from ${before.offset} to ${after.offset} px`);
  });

  it('lands a jump made as soon as the book is shown on its target, and keeps it there', async () => {
    await app.script("document.querySelector('.kv-book').scrollTop = 0");
    await app.script("window.__korvaneHostEvent('menu:reload', null)");
    await app.waitScript(`${SHOWN} && !!document.querySelector('.kv-book .kv-layout-later')
      && document.querySelector('.kv-book').scrollTop === 0`, 'the book shown again, not yet laid out');
    await app.script("document.querySelector('.kv-book a[href$=\"#最後の節\"]').click()");
    const targetTop = () => app.script(`const view = document.querySelector('.kv-book').getBoundingClientRect();
      const target = [...document.querySelectorAll('.kv-book h2')].find((h) => h.textContent.includes('最後の節'));
      return Math.round(target.getBoundingClientRect().top - view.top);`);
    let last = null;
    await app.waitScript(LAID_OUT, 'every section laid out', { timeout: 60000 });
    // The smooth scroll has ended when two reads 300 ms apart agree.
    for (;;) {
      const now = await targetTop();
      if (now === last) break;
      last = now;
      await new Promise((r) => setTimeout(r, 300));
    }
    // Headings stop 70 px below the view's top edge (their scroll margin).
    assert.ok(Math.abs(last - 70) <= 2, `the target heading is ${last} px below the view's top`);
  });
});
