// The sidebar following the book, the settings popover and font dialog writing settings.json,
// and quitting from the page after the confirmation.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { chapters } from './lib/fixtures.mjs';
import { waitFor } from './lib/poll.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const screen = useDisplay();

describe('sidebar, popover and font dialog', () => {
  // The restored book; a restart waits for it again.
  const session = useKorvane(screen, { book: { name: 'novel', files: chapters(3, { paragraphs: 8 }) }, sections: 3 });

  const click = async (css) => (await session.app.driver.findElement({ css })).click();
  const clickText = async (css, text) =>
    (await session.app.driver.findElement({ xpath: cssToXpathWithText(css, text) })).click();
  const activeEntries = () => session.app.script(
    "return [...document.querySelectorAll('.kv-sidebar .active[data-nav-id]')].map((e) => e.dataset.navId)");
  const headingOffset = (id) => session.app.script(`const book = document.querySelector('.kv-book');
      const h = document.getElementById(arguments[0]);
      return Math.round(h.getBoundingClientRect().top - book.getBoundingClientRect().top);`, id);
  const openPopover = async () => {
    if (!(await session.app.script("return !!document.querySelector('.kv-header-right .kv-dd-menu')"))) {
      await click('.kv-header-right .kv-dd-trigger');
    }
    await session.app.waitScript("return !!document.querySelector('.kv-header-right .kv-dd-menu')", 'the settings popover');
  };

  it('starts folded and unfolds everything from the head button', async () => {
    const toggle = async () => session.app.script("return document.querySelector('.kv-toc-toggle').getAttribute('aria-label')");
    assert.equal(await toggle(), 'すべて展開');
    assert.equal(await session.app.script("return document.querySelectorAll('.kv-nav-h').length"), 0);
    await click('.kv-toc-toggle');
    await session.app.waitScript("return document.querySelectorAll('.kv-nav-h').length === 12", 'all headings listed');
    assert.equal(await toggle(), 'すべてたたむ');
    assert.deepEqual(await activeEntries(), ['chapter1--__file__']);
  });

  it('scrolls the book to a heading clicked in the sidebar and marks it', async () => {
    const id = 'chapter2--第2章-節3';
    await click(`.kv-nav-h[data-nav-id="${id}"] button`);
    await session.app.waitScript(`return document.querySelector('.kv-nav-h[data-nav-id="${id}"]').classList.contains('active')`,
      'the clicked heading to be current');
    // The heading comes to rest at its 70px scroll margin below the book's top edge.
    await waitFor(async () => Math.abs((await headingOffset(id)) - 70) <= 2,
      { what: `heading ${id} at the top of the book` });
    assert.deepEqual(await activeEntries(), [id]);
  });

  it('marks the sidebar entry of the place scrolled to', async () => {
    const id = 'chapter3--第3章-節2';
    await session.app.script(`const book = document.querySelector('.kv-book');
      const h = document.getElementById(arguments[0]);
      book.scrollTop += h.getBoundingClientRect().top - book.getBoundingClientRect().top - 20;`, id);
    await session.app.waitScript(`return document.querySelector('.kv-nav-h[data-nav-id="${id}"]').classList.contains('active')`,
      'the scrolled-to heading to be current');
    assert.deepEqual(await activeEntries(), [id]);
  });

  it('marks the folded file of the place, and its heading again once unfolded', async () => {
    await click('.kv-toc-toggle');
    await session.app.waitScript("return document.querySelectorAll('.kv-nav-h').length === 0", 'all files folded');
    assert.deepEqual(await activeEntries(), ['chapter3--__file__']);
    await click('.kv-toc-toggle');
    await session.app.waitScript("return document.querySelectorAll('.kv-nav-h').length === 12", 'all headings listed');
    assert.deepEqual(await activeEntries(), ['chapter3--第3章-節2']);
  });

  it('switches to light mode from the popover at once and saves darkMode false', async () => {
    const background = () => session.app.script('return getComputedStyle(document.body).backgroundColor');
    const darkBackground = await background();
    // The reading place: the text 100 px below the view's top edge, and where it lies.
    await session.app.bookSettled();
    const place = () => session.app.script(`const view = document.querySelector('.kv-book').getBoundingClientRect();
      window.__readAt ??= document.elementFromPoint(view.left + view.width / 2, view.top + 100);
      return [window.__readAt.textContent.slice(0, 30), Math.round(window.__readAt.getBoundingClientRect().top - view.top)];`);
    const before = await place();
    await session.app.screenshot('ui-dark');
    await openPopover();
    await clickText('.kv-menu-row', 'ダークモード');
    await session.app.waitScript("return document.documentElement.classList.contains('kv-light')", 'the light class');
    assert.equal(await session.app.script("return document.documentElement.classList.contains('kv-dark')"), false);
    assert.notEqual(await background(), darkBackground);
    assert.ok(luminance(await background()) > 200, `light background (${await background()})`);
    await session.app.bookSettled();
    assert.deepEqual(await place(), before, 'the reading place stays');
    assert.ok(await session.app.script("return [...document.querySelectorAll('.kv-menu-row')].some((r) => r.textContent.includes('ライトモード'))"),
      'the switch names the mode now shown');
    await waitFor(() => /"darkMode": false/.test(session.profile.settingsText() ?? ''), { what: 'darkMode false in settings.json' });
    await session.app.screenshot('ui-light');
  });

  it('applies a body size set in the font dialog at once and saves it on closing', async () => {
    await openPopover();
    await clickText('.kv-menu-item', 'フォント設定…');
    await session.app.waitScript("return !!document.querySelector('.kv-modal')", 'the font dialog');
    const slider = await session.app.driver.findElement({ css: '.kv-modal input.kv-range' });
    // A user moves the slider five steps to the right with the keyboard.
    await session.app.script('arguments[0].focus()', slider);
    await session.app.key('Right', 'Right', 'Right', 'Right', 'Right');
    await session.app.waitScript("return getComputedStyle(document.querySelector('.kv-book-inner')).fontSize === '20px'",
      'the book text at 20px');
    assert.equal(await session.app.script("return getComputedStyle(document.querySelector('.kv-font-preview-p')).fontSize"), '20px');
    assert.equal(JSON.parse(session.profile.settingsText()).bodyFontSize, 15, 'nothing saved while the dialog is open');
    await clickText('.kv-modal .kv-btn-primary', '閉じる');
    await session.app.waitScript("return !document.querySelector('.kv-modal')", 'the dialog to close');
    await waitFor(() => JSON.parse(session.profile.settingsText()).bodyFontSize === 20, { what: 'bodyFontSize 20 in settings.json' });
  });

  it('undoes and redoes typing in a font field with Ctrl+Z, Shift+Ctrl+Z and Ctrl+Y', async () => {
    await openPopover();
    await clickText('.kv-menu-item', 'フォント設定…');
    await session.app.waitScript("return !!document.querySelector('.kv-modal')", 'the font dialog');
    await session.app.script("document.querySelector('.kv-modal input.kv-input').focus()");
    const state = () => session.app.script(`return [document.activeElement.value,
      document.documentElement.style.getPropertyValue('--kv-body-font').includes('serif')]`);
    const expectAfter = async (keys, value) => {
      await session.app.key(...keys);
      // The page hears the change as an input: the field and the applied font agree.
      let seen;
      await waitFor(async () => JSON.stringify(seen = await state()) === JSON.stringify([value, value.includes('serif')]),
        { what: `"${value}" after ${keys.join(' ')}` })
        .catch((err) => { throw new Error(`${err.message}; field and font: ${JSON.stringify(seen)}`); });
    };
    await expectAfter(['s', 'e', 'r', 'i', 'f'], 'serif');
    await expectAfter(['ctrl+z'], '');
    await expectAfter(['shift+ctrl+z'], 'serif');
    await expectAfter(['ctrl+z'], '');
    await expectAfter(['ctrl+y'], 'serif');
    // The web view's own editing keys still reach the field.
    await expectAfter(['ctrl+a', 'x'], 'x');
    await expectAfter(['ctrl+a', 'BackSpace'], '');
    // The find keys are not the book's while the dialog is open: no find bar under the backdrop,
    // and the typing stays in the dialog's field.
    await session.app.key('ctrl+f');
    await expectAfter(['s', 'e', 'r', 'i', 'f'], 'serif');
    await session.app.key('F3', 'ctrl+g');
    assert.equal(await session.app.script("return !!document.querySelector('.kv-find')"), false, 'no find bar');
    await expectAfter(['ctrl+a', 'BackSpace'], '');
    await clickText('.kv-modal .kv-btn-primary', '閉じる');
    await session.app.waitScript("return !document.querySelector('.kv-modal')", 'the dialog to close');
  });

  it('keeps the font size and light mode after a restart', async () => {
    await session.restart();
    await session.app.waitScript("return document.documentElement.classList.contains('kv-light')", 'light mode');
    assert.equal(await session.app.script("return getComputedStyle(document.querySelector('.kv-book-inner')).fontSize"), '20px');
  });

  it('quits with status 0 only after the confirmation is accepted', async () => {
    await openPopover();
    await clickText('.kv-menu-item', 'アプリを終了');
    let alert = await waitFor(() => session.app.driver.switchTo().alert(), { what: 'the confirmation' });
    assert.equal(await alert.getText(), 'アプリを終了しますか？');
    await alert.dismiss();
    assert.ok(await session.app.script("return !!document.querySelector('.kv-header-right .kv-dd-menu')"), 'still running, panel open');
    assert.equal(session.app.exitStatus(), null);

    await clickText('.kv-menu-item', 'アプリを終了');
    alert = await waitFor(() => session.app.driver.switchTo().alert(), { what: 'the confirmation' });
    await alert.accept().catch(() => {}); // the session may end with the program
    assert.equal(await session.app.waitExit(), 0);
  });
});

function cssToXpathWithText(css, text) {
  // Only the simple forms used above: ".a .b.c" → descendant steps matching every class.
  const steps = css.trim().split(/\s+/).map((step) => {
    const classes = step.split('.').filter(Boolean);
    return `//*[${classes.map((c) => `contains(concat(' ', normalize-space(@class), ' '), ' ${c} ')`).join(' and ')}]`;
  });
  return `${steps.join('')}[contains(normalize-space(.), '${text}')]`;
}

function luminance(rgb) {
  const [r, g, b] = rgb.match(/\d+(\.\d+)?/g).map(Number);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
