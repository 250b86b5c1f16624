// A reader's tools in the real window: the copy buttons of code blocks (read back from the X
// clipboard), the zoom keys of the 表示 menu keeping the reading place, back and forward over
// jumps, and the reading place kept across starts (and a named file that wins over it).
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { chapters } from './lib/fixtures.mjs';
import { waitFor } from './lib/poll.mjs';
import { run } from './lib/processes.mjs';
import { READING_PLACE, readPlaceAt } from './lib/reading-place.mjs';
import { wholeBookShown } from './lib/korvane.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const screen = useDisplay();

// Code with what a copy must keep as written: markup signs, a tab, a blank line, Japanese.
const CODE = "const s = '<灯>' && a < b;\n\tif (x) return \"&amp;\";\n\n// 日本語";
const DIAGRAM = 'graph TD\n  A --> ((broken';
const TARGET = '第6章-節2';

function navigationBook() {
  const files = chapters(8, { paragraphs: 8 });
  files['chapter2.md'] = files['chapter2.md'].replace('## 第2章 節3\n\n', `## 第2章 節3\n\n[六章の節2へ](chapter6.md#${TARGET})\n\n`);
  files['chapter7.md'] += '\n\n灯台守の合言葉はここにあります。\n';
  files['chapter2.md'] += `\n\n[コードの前のリンク](#top)\n\n\`\`\`js\n${CODE}\n\`\`\`\n\n\`\`\`mermaid\n${DIAGRAM}\n\`\`\`\n`;
  return files;
}

describe('a reader\'s tools', () => {
  const session = useKorvane(screen, { book: { name: 'navigation', files: navigationBook() }, sections: 8, drawn: true });
  const xenv = () => ({ env: { ...process.env, DISPLAY: session.app.display.display } });
  const clipboard = () => execFileSync('xclip', ['-o', '-selection', 'clipboard'], { ...xenv(), timeout: 5000 }).toString();
  // Something else on the clipboard first, so a copy that does nothing is seen.
  const fillClipboard = () => new Promise((resolve) => {
    const child = spawn('xclip', ['-i', '-selection', 'clipboard'], { ...xenv(), stdio: ['pipe', 'ignore', 'ignore'] });
    child.stdin.end('before');
    setTimeout(resolve, 300);
  });
  const waitClipboard = (text) => waitFor(() => clipboard() === text, { what: `the clipboard to hold ${JSON.stringify(text)}` });
  const bringIntoView = (selector) => session.app.script(`document.querySelector(${JSON.stringify(selector)}).scrollIntoView({ block: 'center' })`);
  const buttonState = (selector) => session.app.script(`const b = document.querySelector(${JSON.stringify(selector)});
    return { opacity: getComputedStyle(b).opacity, copied: getComputedStyle(b, '::before').content,
      focused: document.activeElement === b, noPrint: b.hasAttribute('data-no-print') }`);

  describe('copy buttons', () => {
    before(async () => {
      await session.app.waitScript("return !!document.querySelector('.kv-book pre.kv-mermaid-error .kv-copy')", 'the diagram\'s error block');
      await session.app.focusWindow();
    });

    for (const [what, block, expected] of [
      ['a highlighted block', '.kv-book .kv-code-wrap', CODE],
      ['a diagram shown as an error', '.kv-book pre.kv-mermaid-error', DIAGRAM],
    ]) {
      it(`copies the exact text of ${what} on a click, shown on hover`, async () => {
        await fillClipboard();
        await bringIntoView(block);
        await session.app.bookSettled();
        const button = `${block} > .kv-copy`;
        await session.app.driver.actions().move({ x: 1, y: 1 }).perform();
        await session.app.waitScript(`return getComputedStyle(document.querySelector(${JSON.stringify(button)})).opacity === '0'`, 'hidden until the pointer comes');
        const centre = await session.app.script(`const r = document.querySelector(${JSON.stringify(block)}).getBoundingClientRect();
          return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) }`);
        await session.app.driver.actions().move(centre).perform();
        await session.app.waitScript(`return getComputedStyle(document.querySelector(${JSON.stringify(button)})).opacity === '1'`, 'the button shown');
        await (await session.app.driver.findElement({ css: button })).click();
        await waitClipboard(expected);
        const state = await buttonState(button);
        assert.deepEqual([state.copied, state.noPrint], ['"コピーしました"', true]);
        await session.app.waitScript(`return !document.querySelector(${JSON.stringify(button)}).hasAttribute('data-copied')`, 'the note gone');
      });
    }

    it('is reached with Tab and copies with Enter', async () => {
      await fillClipboard();
      await session.app.driver.actions().move({ x: 1, y: 1 }).perform();
      await session.app.script("document.querySelector('.kv-book a[href=\"#top\"]').focus()");
      await session.app.key('Tab');
      assert.equal((await buttonState('.kv-book .kv-code-wrap > .kv-copy')).focused, true);
      await session.app.waitScript("return getComputedStyle(document.querySelector('.kv-book .kv-code-wrap > .kv-copy')).opacity === '1'", 'the focused button shown');
      await session.app.key('Return');
      await waitClipboard(CODE);
    });
  });

  describe('zoom keys', () => {
    const bodySize = () => session.app.script("return getComputedStyle(document.querySelector('.kv-book-inner')).fontSize");
    const savedSize = () => JSON.parse(readFileSync(session.profile.settingsPath, 'utf8')).bodyFontSize;

    it('grows, shrinks and resets the body text, keeps the place and saves the size', async () => {
      let place = await readPlaceAt(session.app, '第5章 節2', 40);
      for (const [key, size] of [['ctrl+equal', 16], ['ctrl+plus', 17], ['ctrl+minus', 16], ['ctrl+minus', 15], ['ctrl+minus', 14], ['ctrl+0', 15]]) {
        await session.app.key(key);
        await session.app.waitScript(`return getComputedStyle(document.querySelector('.kv-book-inner')).fontSize === '${size}px'`, `${size}px after ${key}`);
        await session.app.bookSettled();
        const now = await session.app.script(READING_PLACE);
        assert.equal(now?.id, place.id, `the place after ${key}`);
        assert.ok(Math.abs(now.offset - place.offset) <= 1, `the offset after ${key}: ${now.offset}, before ${place.offset}`);
        place = now;
        await waitFor(() => savedSize() === size, { what: `${size} saved after ${key}` });
      }
      assert.equal(await bodySize(), '15px');
    });
  });

  describe('back and forward', () => {
    const place = () => session.app.script(READING_PLACE);
    /** Waits until a jump has brought the heading `id` to the top (it rests at its scroll margin
     *  below the view's top edge); answers the reading place there. */
    const waitJumpedTo = async (id, what) => {
      const marginTop = `const book = document.querySelector('.kv-book');
        const h = document.getElementById(arguments[0]);
        return h && Math.round(h.getBoundingClientRect().top - book.getBoundingClientRect().top)`;
      await waitFor(async () => (await session.app.script(marginTop, id)) === 70, { what });
      await session.app.bookSettled();
      assert.equal(await session.app.script(marginTop, id), 70, what);
      return place();
    };
    /** Waits until the view rests at `expected` (within a pixel or two). */
    const waitPlace = async (expected, what) => {
      await waitFor(async () => {
        const now = await place();
        return now?.id === expected.id && Math.abs(now.offset - expected.offset) <= 2;
      }, { what });
      await session.app.bookSettled();
      const now = await place();
      assert.equal(now?.id, expected.id, what);
      assert.ok(Math.abs(now.offset - expected.offset) <= 2, `${what}: ${now.offset} px`);
    };
    // Pressed over the book, as a reader does.
    const mouseButton = async (button) => {
      await run('xdotool', ['mousemove', '--window', await session.app.windowId(), '700', '500', 'click', String(button)], xenv());
    };
    const scrollTop = () => session.app.script("return document.querySelector('.kv-book').scrollTop");
    const waitTop = async (what) => {
      await waitFor(async () => (await scrollTop()) === 0, { what });
      await session.app.bookSettled();
      assert.equal(await scrollTop(), 0, what);
    };
    const TARGET_ID = `chapter6--${TARGET}`;

    it('Alt+Left after a link returns to the place left, Alt+Right goes on again', async () => {
      const before = await readPlaceAt(session.app, '第2章 節3', 20);
      await session.app.key('alt+Left');
      await session.app.bookSettled();
      assert.deepEqual(await place(), before, 'nothing to go back to yet');
      await (await session.app.driver.findElement({ css: `.kv-book a[href="chapter6.md#${TARGET}"]` })).click();
      const arrived = await waitJumpedTo(TARGET_ID, 'the link\'s heading');
      await session.app.key('alt+Left');
      await waitPlace(before, 'back where the link was followed');
      await session.app.key('alt+Right');
      await waitPlace(arrived, 'forward to the link\'s heading');
    });

    it('Alt+Left after find moved the view returns to where the search began', async () => {
      const before = await readPlaceAt(session.app, '第1章 節2', 20);
      await session.app.key('ctrl+f');
      await session.app.waitScript("return document.activeElement?.classList.contains('kv-find-input')", 'the find field');
      await (await session.app.driver.findElement({ css: '.kv-find-input' })).sendKeys('合言葉');
      await waitFor(async () => (await place())?.id.startsWith('chapter7--'), { what: 'the view at the match' });
      await session.app.key('Escape');
      await session.app.key('alt+Left');
      await waitPlace(before, 'back where the search began');
    });

    it('the mouse\'s back and forward buttons do the same, also over the back-to-top button', async () => {
      const from = await readPlaceAt(session.app, '第4章 節1', 25);
      await (await session.app.driver.findElement({ css: '.kv-to-top' })).click();
      await waitTop('the top');
      await mouseButton(8);
      await waitPlace(from, 'back from the top');
      await mouseButton(9);
      await waitTop('forward to the top again');
    });
  });
});

describe('the reading place kept across starts', () => {
  const placesFile = (profile) => join(profile.appDataDir, 'reading-places.json');
  const keptPlaces = (profile) => (existsSync(placesFile(profile)) ? JSON.parse(readFileSync(placesFile(profile), 'utf8')).folders : []);

  describe('a restart', () => {
    const session = useKorvane(screen, { book: { name: 'kept', files: chapters(8, { paragraphs: 8 }) }, sections: 8, drawn: true });

    it('opens the book at the place left', async () => {
      const left = await readPlaceAt(session.app, '第5章 節2', 30);
      await waitFor(() => keptPlaces(session.profile)[0]?.place?.id === left.id, { what: 'the place kept' });
      assert.equal(keptPlaces(session.profile)[0].folder, session.folder);
      await session.restart();
      await session.app.waitScript(wholeBookShown(8), 'the book again', { timeout: 60000 });
      await session.app.bookSettled();
      const now = await session.app.script(READING_PLACE);
      assert.equal(now?.id, left.id);
      assert.ok(Math.abs(now.offset - left.offset) <= 1, `at ${now.offset} px, left at ${left.offset}`);
    });
  });

  describe('a named file', () => {
    const session = useKorvane(screen, {
      book: { name: 'named', files: chapters(8, { paragraphs: 8 }) },
      restore: false,
      // A place kept in chapter 5; the command line names chapter 3.
      prepare: ({ profile, folder }) => {
        mkdirSync(profile.appDataDir, { recursive: true });
        writeFileSync(placesFile(profile), JSON.stringify({
          folders: [{ folder, place: { file: 'chapter5.md', id: 'chapter5--第5章-節2', offset: 30 } }] }));
      },
      args: ({ folder }) => [join(folder, 'chapter3.md')],
      sections: 8,
      drawn: true,
    });

    it('opens the book at that file, not at the place kept', async () => {
      await session.app.bookSettled();
      const now = await session.app.script(READING_PLACE);
      assert.match(now?.id ?? '', /^chapter3--/);
    });
  });
});
