// Find in the book in the real window: the menu's keys, the find bar's count and keys, the
// painted matches, the current match scrolled into view, wrap-around, closing, and another book
// clearing the find state.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { chapters } from './lib/fixtures.mjs';
import { READING_PLACE } from './lib/reading-place.mjs';
import { waitFor } from './lib/poll.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const SCREENS = process.env.KORVANE_SCREENS_DIR; // where to keep the bar's screenshots, if anywhere

const screen = useDisplay();

/** Twelve chapters; 灯台守 and "lighthouse" (in three letter cases) each occur three times: in a
 *  paragraph of chapter 2, a code block of chapter 7 and a table of chapter 11. "keeper" occurs
 *  twice in the code block and once in the table. 合言葉 is once in a closed <details> of chapter 12. */
function findBook() {
  const files = chapters(12, { paragraphs: 6 });
  files['chapter2.md'] += '\n\n灯台守は Lighthouse の番人です。\n';
  files['chapter7.md'] += "\n\n```js\nconst keeper = '灯台守'; // lighthouse keeper\n```\n";
  files['chapter11.md'] += '\n\n| 名前 | 英語 |\n|---|---|\n| 灯台守 | LIGHTHOUSE keeper |\n';
  files['chapter12.md'] += '\n\n<details><summary>補足</summary>\n\n隠れた合言葉はここです。\n\n</details>\n';
  return files;
}

describe('find in the book', () => {
  const session = useKorvane(screen, { book: { name: 'harbour', files: findBook() }, sections: 12 });
  before(async () => {
    // Every heading listed, so the sidebar's current entry can be seen to follow.
    await (await session.app.driver.findElement({ css: '.kv-toc-toggle' })).click();
  });

  const bar = () => session.app.script(`const bar = document.querySelector('.kv-find');
    const field = bar && bar.querySelector('.kv-find-input');
    return bar && { value: field.value, placeholder: field.placeholder, focused: document.activeElement === field,
      selected: [field.selectionStart, field.selectionEnd],
      count: bar.querySelector('.kv-find-count').textContent,
      countColor: getComputedStyle(bar.querySelector('.kv-find-count')).color,
      noPrint: bar.hasAttribute('data-no-print') }`);
  const waitCount = (text) => session.app.waitScript(
    `return document.querySelector('.kv-find-count')?.textContent === ${JSON.stringify(text)}`, `the count "${text}"`);
  // The current match as painted: its text, its section and where it lies in the book's view.
  const current = () => session.app.script(`const mark = CSS.highlights.get('kv-find-current');
    if (!mark || mark.size !== 1) return null;
    const range = [...mark][0];
    const r = range.getBoundingClientRect();
    const view = document.querySelector('.kv-book').getBoundingClientRect();
    const section = range.startContainer.parentElement.closest('section.kv-file');
    return { text: range.toString(), file: section.querySelector('.kv-file-anchor').id,
      inView: r.height > 0 && r.top >= view.top + 60 && r.bottom <= view.bottom,
      painted: CSS.highlights.get('kv-find')?.size ?? 0 }`);
  const typeInField = async (text) => {
    const field = await session.app.driver.findElement({ css: '.kv-find-input' });
    await field.sendKeys(text);
  };
  const scrollTop = () => session.app.script("return document.querySelector('.kv-book').scrollTop");
  const paintedCount = () => session.app.script(
    "return ['kv-find', 'kv-find-current'].reduce((n, name) => n + (CSS.highlights.get(name)?.size ?? 0), 0)");
  // The colour on screen at the middle of the current match (the window's picture includes the
  // menu bar above the page).
  const currentPlace = () => session.app.script(`const range = [...CSS.highlights.get('kv-find-current')][0];
    const r = range.getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2), pageHeight: window.innerHeight }`);
  const colourAt = (file, { x, y, pageHeight }) => {
    const height = Number(execFileSync('identify', ['-format', '%h', file]).toString());
    const text = execFileSync('convert', [file, '-format', `%[pixel:p{${x},${y + height - pageHeight}}]`, 'info:']).toString();
    return text.match(/\d+/g).slice(0, 3).map(Number);
  };

  it('opens the bar on Ctrl+F with the field focused and nothing counted', async () => {
    assert.equal(await bar(), null, 'no bar before Ctrl+F');
    await session.app.key('ctrl+f');
    await session.app.waitScript("return document.activeElement?.classList.contains('kv-find-input')", 'the focused field');
    const shown = await bar();
    assert.deepEqual([shown.value, shown.placeholder, shown.count, shown.noPrint], ['', 'ページ内を検索', '', true]);
  });

  it('finds a Japanese word in text, code and a table, and scrolls the current match into view', async () => {
    await typeInField('灯台守');
    // 灯台 alone also has three matches: the whole word's match is awaited, not the count alone.
    const first = await waitFor(async () => {
      const m = await current();
      return m?.inView && m.text === '灯台守' && m;
    }, { what: 'the whole word matched and in view' });
    await waitCount('1 / 3');
    assert.equal(first.file, 'chapter2--__file__');
    await session.app.waitScript(`return [...document.querySelectorAll('.kv-sidebar .active[data-nav-id]')]
      .some((e) => e.dataset.navId.startsWith('chapter2--'))`, 'the sidebar to mark chapter 2');
  });

  it('steps with Enter and Shift+Enter and the menu keys, wrapping round both ends', async () => {
    const steps = [
      ['Return', '2 / 3', 'chapter7--__file__'],
      ['Return', '3 / 3', 'chapter11--__file__'],
      ['Return', '1 / 3', 'chapter2--__file__'],
      ['shift+Return', '3 / 3', 'chapter11--__file__'],
      ['F3', '1 / 3', 'chapter2--__file__'],
      ['shift+F3', '3 / 3', 'chapter11--__file__'],
      ['ctrl+g', '1 / 3', 'chapter2--__file__'],
      ['shift+ctrl+g', '3 / 3', 'chapter11--__file__'],
      ['shift+ctrl+g', '2 / 3', 'chapter7--__file__'],
    ];
    for (const [key, count, file] of steps) {
      await session.app.key(key);
      await waitCount(count);
      const match = await waitFor(async () => {
        const m = await current();
        return m?.inView && m.file === file && m;
      }, { what: `the match of ${file} in view after ${key}` });
      assert.equal(match.text, '灯台守');
      await session.app.waitScript(`return [...document.querySelectorAll('.kv-sidebar .active[data-nav-id]')]
        .some((e) => e.dataset.navId.startsWith(${JSON.stringify(file.replace('__file__', ''))}))`,
      `the sidebar to follow to ${file}`);
    }
  });

  it('selects the text on Ctrl+F while open and finds a Latin word in another case', async () => {
    await session.app.key('ctrl+f');
    await waitFor(async () => (await bar()).selected.join() === '0,3', { what: 'the field text selected' });
    // Typing on searches from the current match (chapter 7's), so the match there comes first.
    await typeInField('LIGHTHOUSE');
    // Each letter typed is searched for, so the whole word's match is awaited, not just any.
    const inView = () => waitFor(async () => {
      const m = await current();
      return m?.inView && m.text.toLowerCase() === 'lighthouse' && m;
    }, { what: 'a match of the whole word in view' });
    const match = await inView();
    await waitCount('2 / 3');
    assert.deepEqual([match.text, match.file], ['lighthouse', 'chapter7--__file__']);
    assert.equal(match.painted, 0, 'the other two matches are far from the view and not painted');
    await session.app.key('Return');
    await waitCount('3 / 3');
    assert.equal((await inView()).text, 'LIGHTHOUSE');
    await session.app.key('Return');
    await waitCount('1 / 3');
    assert.equal((await inView()).text, 'Lighthouse');
  });

  it('shows the bar in dark and light, with "見つかりません" in the error colour', async () => {
    const keep = async (name) => {
      const file = await session.app.screenshot(name);
      if (SCREENS) {
        mkdirSync(SCREENS, { recursive: true });
        copyFileSync(file, join(SCREENS, `${name}.png`));
      }
      return file;
    };
    await keep('find-dark');
    await (await session.app.driver.findElement({ css: '.kv-header-right .kv-dd-trigger' })).click();
    const row = await session.app.driver.findElement({ xpath: "//*[contains(@class,'kv-menu-row')][contains(normalize-space(.),'ダークモード')]" });
    await row.click();
    await session.app.waitScript("return document.documentElement.classList.contains('kv-light')", 'the light look');
    await (await session.app.driver.findElement({ css: '.kv-header-right .kv-dd-trigger' })).click(); // close the popover
    await session.app.waitScript("return !document.querySelector('.kv-header-right .kv-dd-menu')", 'the popover to close');
    await session.app.key('ctrl+f');
    await typeInField('Keeper');
    await waitFor(async () => (await current())?.text === 'keeper', { what: 'the first "keeper" as the current match' });
    await waitCount('1 / 3');
    const place = await currentPlace();
    const marked = colourAt(await keep('find-light'), place);
    await session.app.key('ctrl+f'); // selects the field's text, which the typing replaces
    await typeInField('xyzzy'); // a word that is nowhere
    await waitCount('見つかりません');
    assert.equal((await bar()).countColor, 'rgb(210, 56, 56)', 'the error colour');
    assert.equal(await current(), null, 'no current match');
    assert.equal(await paintedCount(), 0);
    // The old current match is painted over on screen too, not only left out of the highlights.
    const unmarked = colourAt(await keep('find-light-none'), place);
    assert.ok(marked[0] > 200 && marked[2] < 120, `the current match is orange (${marked})`);
    assert.ok(Math.min(...unmarked) > 200 || Math.max(...unmarked) < 100, `no orange left there (${unmarked})`);
  });

  it('closes on Escape, keeping the reading place and giving the book the focus', async () => {
    // Searched from the top of the view, where chapter 7's code block is.
    await session.app.key('ctrl+f');
    await typeInField('灯台守');
    await waitCount('2 / 3');
    const place = await scrollTop();
    await session.app.key('Escape');
    await session.app.waitScript("return !document.querySelector('.kv-find')", 'the bar to close');
    assert.equal(await session.app.script("return document.activeElement?.classList.contains('kv-book')"), true);
    assert.equal(await paintedCount(), 0);
    assert.equal(await scrollTop(), place);
    // Find next with the bar closed goes on from the last match, not from the view's top.
    await session.app.key('F3');
    await waitCount('3 / 3');
    await session.app.key('Escape');
    await session.app.waitScript("return !document.querySelector('.kv-find')", 'the bar to close again');
  });

  it('finds in file sections that are laid out only when shown (content-visibility)', async () => {
    await session.app.script(`for (const s of document.querySelectorAll('.kv-book section.kv-file')) {
        s.style.contentVisibility = 'auto';
        s.style.containIntrinsicSize = 'auto 600px';
      }
      document.querySelector('.kv-book').scrollTop = 0;`);
    await session.app.key('ctrl+f');
    await waitCount('1 / 3');
    for (const [key, count, file] of [['shift+Return', '3 / 3', 'chapter11--__file__'], ['shift+Return', '2 / 3', 'chapter7--__file__']]) {
      await session.app.key(key);
      await waitCount(count);
      const match = await waitFor(async () => { const m = await current(); return m?.inView && m.file === file && m; },
        { what: `the match of ${file} in view` });
      assert.equal(match.text, '灯台守');
    }
  });

  it('opens the closed <details> that holds the current match', async () => {
    const opened = "return document.querySelector('.kv-book details').open";
    assert.equal(await session.app.script(opened), false);
    await session.app.key('ctrl+f');
    await typeInField('合言葉');
    await waitCount('1 / 1');
    await waitFor(async () => (await current())?.inView, { what: 'the match in view' });
    assert.equal(await session.app.script(opened), true);
    await session.app.key('ctrl+f');
    await typeInField('灯台守');
    await waitCount('1 / 3');
  });

  it('lists every match by file and heading, and a match chosen in another file is a jump Alt+Left goes back from', async () => {
    const place = () => session.app.script(READING_PLACE);
    await session.app.key('ctrl+f');
    await typeInField('灯台守');
    await waitCount('1 / 3');
    await waitFor(async () => (await current())?.inView, { what: 'the first match in view' });
    await session.app.bookSettled();
    const before = await place();
    await session.app.key('alt+Return');
    // The list's lines in order, grouped under the file lines (the id of each row to click it).
    const list = () => session.app.script(`const files = [];
      for (const line of document.querySelectorAll('.kv-fr-line')) {
        if (line.classList.contains('kv-fr-file-name')) {
          files.push({ file: line.querySelector('.kv-fr-file-label').textContent, headings: [], rows: [], marked: [], ids: [] });
        } else if (line.classList.contains('kv-fr-heading')) files.at(-1).headings.push(line.textContent.trim());
        else {
          files.at(-1).rows.push(line.textContent);
          files.at(-1).ids.push(line.id);
          files.at(-1).marked.push(...[...line.querySelectorAll('.kv-fr-match')].map((mark) => mark.textContent));
        }
      }
      return files;`);
    await session.app.waitScript("return document.querySelector('.kv-find-results-head')?.textContent === '3 件'", 'the list counted');
    const shown = await list();
    assert.deepEqual(shown.map((f) => [f.file, f.headings, f.marked]), [
      ['chapter2.md', ['第2章 節3'], ['灯台守']],
      ['chapter7.md', ['第7章 節3'], ['灯台守']],
      ['chapter11.md', ['第11章 節3'], ['灯台守']],
    ]);
    assert.ok(shown[0].rows[0].endsWith('灯台守は Lighthouse の番人です。'), shown[0].rows[0]);
    assert.ok(shown[1].rows[0].includes("const keeper = '灯台守'; // lighthouse keeper"), shown[1].rows[0]);
    await (await session.app.driver.findElement({ id: shown[2].ids[0] })).click();
    await session.app.waitScript("return !document.querySelector('.kv-find-results')", 'the list to close');
    await waitCount('3 / 3');
    const chosen = await waitFor(async () => {
      const m = await current();
      return m?.inView && m.file === 'chapter11--__file__' && m;
    }, { what: 'the chosen match in view' });
    assert.equal(chosen.text, '灯台守');
    await session.app.bookSettled();
    await session.app.key('alt+Left');
    await waitFor(async () => {
      const now = await place();
      return now?.id === before.id && Math.abs(now.offset - before.offset) <= 2;
    }, { what: `back at ${before.id}, ${before.offset} px` });
  });

  it('clears the find state when another book is shown, keeping the bar open', async () => {
    assert.equal((await bar()).value, '灯台守');
    await session.app.script("window.__korvaneHostEvent('menu:manual', null)");
    await session.app.waitScript("return document.querySelector('.kv-header-folder')?.textContent.includes('取扱説明書')", 'the manual');
    const after = await waitFor(async () => { const b = await bar(); return b?.value === '' && b; }, { what: 'an empty field' });
    assert.equal(after.count, '');
    assert.equal(await paintedCount(), 0);
  });

});
