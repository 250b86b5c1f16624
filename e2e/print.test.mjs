// The printed book on paper: A4 with the book's margins, CSS sizes printed true, nothing cut
// off at the paper's edge, every file of a long book, and an empty book. The same page through
// the real print dialog is in slow/print-dialog.test.mjs.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { chapters } from './lib/fixtures.mjs';
import { colourPixels, flatText, pageBrightness, pageCount, pageTexts, pageWords, pdfTitle, waitForPdf } from './lib/pdf.mjs';
import { LAST_CELL, LONG_CODE, PAPER_BOOK, assertPaper } from './lib/paper-book.mjs';
import { run } from './lib/processes.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

// The page's title, which the host gives the window too; a printed PDF is named after the book.
const PAGE_TITLE = 'Korvane — RE Divozu';
const PAPER_FOLDER = '紙の本 paper';

const screen = useDisplay();

/** The title of the program's main window (found once, as `windowId`) as the X server has it. */
async function windowTitle(app, windowId) {
  return (await run('xdotool', ['getwindowname', windowId ?? await app.windowId()],
    { env: { ...process.env, DISPLAY: app.display.display } })).trim();
}

/** The program for the tests of the enclosing describe, showing `files` as the last folder, set
 *  to print into book.pdf of its profile; started once every file's section is there. Answers the
 *  holder whose `app`, `profile` and `pdf` are set then. */
function showForPrinting(name, files, settings = {}) {
  const session = useKorvane(screen, {
    book: { name, files },
    settings,
    env: ({ profile }) => ({ KORVANE_PRINT_TO: join(profile.root, 'book.pdf') }),
    sections: Object.keys(files).length,
  });
  before(() => { session.pdf = join(session.profile.root, 'book.pdf'); });
  return session;
}

describe('printing to PDF', () => {
  const session = showForPrinting(PAPER_FOLDER, PAPER_BOOK, { bodyFontSize: 18 });
  before(async () => {
    await session.app.key('ctrl+p');
    await waitForPdf(session.pdf);
  });

  it('prints on A4 inside the book\'s margins, a 100 mm box 100 mm wide', async () => {
    await assertPaper(session.pdf);
  });

  it('names the PDF after the book\'s folder, and gives the page its title back', async () => {
    assert.equal(await pdfTitle(session.pdf), PAPER_FOLDER);
    await session.app.waitScript(`return document.title === ${JSON.stringify(PAGE_TITLE)}`, 'the page\'s title back after printing');
    assert.equal(await windowTitle(session.app), PAGE_TITLE);
  });

  it('prints an 18px body at 13.5 pt', async () => {
    // The same word's width on screen in CSS pixels and on paper in points: 0.75 pt per pixel
    // whatever the font.
    const screenWidth = await session.app.script(`
      const p = [...document.querySelectorAll('.kv-book p')].find((e) => e.textContent.trim() === 'Scalemark');
      const range = document.createRange();
      range.selectNodeContents(p);
      return range.getBoundingClientRect().width;`);
    const word = (await pageWords(session.pdf)).flatMap((page) => page.words).find((w) => w.text === 'Scalemark');
    assert.ok(word, 'the word is printed');
    const ratio = (word.xMax - word.xMin) / (screenWidth * 0.75);
    assert.ok(Math.abs(ratio - 1) < 0.02, `printed at 0.75 pt per CSS pixel (${ratio.toFixed(3)} of that)`);
  });

  it('prints every character of a long code line and of a wide table', async () => {
    const text = (await pageTexts(session.pdf)).map(flatText).join('');
    assert.ok(text.includes(LONG_CODE), 'the 300-character code line wraps and is printed whole');
    assert.equal([...text.matchAll(/Q/g)].length, LAST_CELL.length, 'the last column of the wide table is printed whole');
  });
});

// On screen the page lays out only the files near the view; paper gets every one of them.
describe('printing a long book', () => {
  const session = showForPrinting('long', chapters(30, { paragraphs: 20 }));
  before(async () => {
    await session.app.bookSettled();
  });

  it('prints the files far from the view too, every one whole', async () => {
    const far = await session.app.script("return document.querySelectorAll('.kv-book section.kv-file:not(.kv-near)').length");
    assert.ok(far >= 25, `files far from the view before printing: ${far}`);
    // The window keeps the host's title all the while the page is named after the book.
    const windowId = await session.app.windowId();
    const windowTitles = new Set();
    let printing = true;
    const watchTitle = (async () => {
      while (printing) windowTitles.add(await windowTitle(session.app, windowId));
    })();
    await session.app.key('ctrl+p');
    await waitForPdf(session.pdf, { timeout: 60000 }).finally(() => { printing = false; });
    await watchTitle;
    assert.deepEqual([...windowTitles], [PAGE_TITLE]);
    assert.equal(await pdfTitle(session.pdf), 'long');
    const text = flatText((await pageTexts(session.pdf)).join(''));
    const missing = Array.from({ length: 30 }, (_, i) => i + 1)
      .filter((n) => !text.includes(flatText(`第${n}章の節3、段落20。`)));
    assert.deepEqual(missing, [], 'the last paragraph of every file is printed');
  });
});

// A table of operators whose columns all fit the paper with whole words.
const OPERATOR_TABLE = [
  '| Operator | Example | Explanation | Overloadable? |',
  '|---|---|---|---|',
  '| `!` | `ident!(...)`, `ident!{...}`, `ident![...]` | Macro expansion | |',
  '| `!=` | `expr != expr` | Nonequality comparison | `PartialEq` |',
  '| `%=` | `var %= expr` | Arithmetic remainder and assignment | `RemAssign` |',
  '| `&` | `&type`, `&mut type`, `&\'a type`, `&\'a mut type` | Borrowed pointer type | |',
  '| `*` | `expr * expr` | Arithmetic multiplication | `Mul` |',
  '| `<=` | `expr <= expr` | Less than or equal to comparison | `PartialOrd` |',
].join('\n');
const OPERATOR_WORDS = ['Operator', 'Example', 'Explanation', 'Overloadable?', 'Nonequality', 'PartialEq', 'RemAssign',
  'multiplication', 'PartialOrd', 'comparison'];

// A box fixed to the window's corner and one placed at its container's corner.
const RED = [0xb0, 0x00, 0x20];
const BLUE = [0x00, 0x00, 0xb0];
const POSITIONED_BOXES = [
  '<div style="position:fixed;top:0;left:0;width:40mm;height:40mm;background:#b00020"></div>',
  '<div style="position:absolute;top:0;right:0;width:30mm;height:30mm;background:#0000b0"></div>',
].join('\n');

/**
 * Files that each fill a page and end with a block just above the page's end: a grey box of the
 * printable height less k millimetres, then the block, k growing by a millimetre from one file to
 * the next. For some k the block fits and its bottom margin does not; for larger k everything fits.
 */
function pageEndFiles() {
  const PRINTABLE_HEIGHT_MM = 297 - 2 * 14;
  const endings = {
    paragraph: 'Last line.',
    list: '- one\n- two',
    'loose-list': '- one\n\n- two',
    quote: '> quoted',
    code: '```\ncode\n```',
    table: '| a |\n|---|\n| b |',
  };
  const files = {};
  for (const [name, ending] of Object.entries(endings)) {
    for (let k = 4; k <= 30; k++) {
      const order = String(Object.keys(files).length + 1).padStart(3, '0');
      files[`${order}-${name}-${k}.md`] = `<div style="height:${PRINTABLE_HEIGHT_MM - k}mm;background:#ccc"></div>\n\n${ending}\n`;
    }
  }
  return files;
}

// More than a hundred files, with tables, code and files ending just above a page's end.
describe('printing a large book', () => {
  const session = showForPrinting('large', {
    '000-operators.md': `# Operators\n\n${OPERATOR_TABLE}\n`,
    '000-positioned.md': `# Positioned\n\n${POSITIONED_BOXES}\n`,
    ...pageEndFiles(),
  });
  before(async () => {
    await session.app.key('ctrl+p');
    await waitForPdf(session.pdf, { timeout: 120000 });
  });

  it('prints the words of a table that fits the paper whole', async () => {
    const words = new Set((await pageWords(session.pdf)).flatMap((page) => page.words.map((w) => w.text)));
    assert.deepEqual(OPERATOR_WORDS.filter((w) => !words.has(w)), [], 'words missing whole from the table');
  });

  it('prints what a document positions on its own file\'s page', async () => {
    const on = async (page) => [await colourPixels(session.pdf, page, RED), await colourPixels(session.pdf, page, BLUE)];
    assert.deepEqual(await on(1), [0, 0], 'nothing red or blue on the first file\'s page');
    const [red, blue] = await on(2);
    assert.ok(red > 100 && blue > 100, `the boxes print on their file's page (${red} red, ${blue} blue pixels)`);
  });

  it('leaves no page blank, between files nor at the end', async () => {
    const texts = await pageTexts(session.pdf);
    const blank = (await pageBrightness(session.pdf))
      .map((page, i) => (page.whiteShare === 1 && flatText(texts[i]) === '' ? i + 1 : null))
      .filter((page) => page !== null);
    assert.deepEqual(blank, [], `blank pages of ${texts.length}`);
  });
});

// Dark mode, a code font and the font dialog open when printing starts: paper gets the book alone,
// its diagram in the light theme, its code in the chosen font and each link's address once.
describe('printing a dark book while a dialog is open', () => {
  const CODE_FONT = 'DejaVu Serif';
  const session = showForPrinting('dark', {
    'book.md': [
      '# 見出し [仕様](https://spec.example/heading)', '',
      '```js', 'const codeFontMark = 1;', '```', '',
      '```mermaid', 'graph TD', '  A[始め] --> B[終わり]', '```', '',
      'https://bare.example/page', '',
      '[名前付き](https://named.example/page)', '',
      '| 列 |', '|---|', '| [表のリンク](https://cell.example/page) |', '',
    ].join('\n'),
  }, { darkMode: true, codeFontFamily: CODE_FONT });
  before(async () => {
    await session.app.waitScript("return !!document.querySelector('.kv-book .kv-mermaid-wrap svg')", 'the diagram');
    await session.app.driver.findElement({ css: '.kv-dd-trigger' }).click();
    await session.app.driver.findElement({ xpath: "//button[contains(@class,'kv-menu-item') and contains(., 'フォント設定')]" }).click();
    await session.app.waitScript("return !!document.querySelector('.kv-modal')", 'the font dialog');
    await session.app.script("window.__korvaneHostEvent('menu:print', null)");
    await waitForPdf(session.pdf);
  });

  it('prints the book alone, not the dialog nor its backdrop', async () => {
    const texts = await pageTexts(session.pdf);
    assert.equal(texts.length, 1, `one page (${texts.map(flatText).join(' / ')})`);
    assert.ok(!flatText(texts[0]).includes('フォント設定'), 'the dialog is not printed');
    assert.ok(flatText(texts[0]).includes('codeFontMark'), 'the book is printed');
  });

  it('prints each external address once, in headings and table cells too', async () => {
    const text = flatText((await pageTexts(session.pdf)).join(''));
    const count = (address) => text.split(address).length - 1;
    assert.deepEqual(
      ['https://bare.example/page', 'https://named.example/page', 'https://spec.example/heading', 'https://cell.example/page'].map(count),
      [1, 1, 1, 1]);
  });

  it('sets code blocks in the code font, on screen and on paper', async () => {
    const family = await session.app.script("return getComputedStyle(document.querySelector('.kv-book pre.kv-pre code')).fontFamily");
    assert.ok(family.startsWith(`"${CODE_FONT}"`), `the code block's font: ${family}`);
    const fonts = await run('pdffonts', [session.pdf]);
    assert.match(fonts, /DejaVuSerif/, fonts);
  });

  it('prints the diagram in the light theme and draws it dark again on screen', async () => {
    // The light theme fills its boxes lavender; the dark one never uses it.
    assert.ok(await colourPixels(session.pdf, 1, [0xec, 0xec, 0xff], { tolerance: 6 }) > 100, 'the diagram is printed light');
    await session.app.waitScript(`const svg = document.querySelector('.kv-book .kv-mermaid-wrap svg');
      return !!svg && !svg.outerHTML.toLowerCase().includes('#ececff')`, 'the diagram drawn dark again');
  });
});

describe('printing an empty book', () => {
  const session = useKorvane(screen, { env: ({ profile }) => ({ KORVANE_PRINT_TO: join(profile.root, 'empty.pdf') }) });

  it('prints one blank page, without the empty-book text', async () => {
    const pdf = join(session.profile.root, 'empty.pdf');
    await session.app.key('ctrl+p');
    await waitForPdf(pdf);
    assert.equal(await pageCount(pdf), 1);
    assert.equal(flatText((await pageTexts(pdf)).join('')), '');
    assert.equal((await pageBrightness(pdf))[0].whiteShare, 1);
    assert.equal(await pdfTitle(pdf), PAGE_TITLE, 'with no book the PDF keeps the page\'s title');
  });

  it('names the printed manual after its label', async () => {
    const pdf = join(session.profile.root, 'empty.pdf');
    rmSync(pdf, { force: true });
    await session.app.script("window.__korvaneHostEvent('menu:manual', null)");
    await session.app.waitScript("return document.querySelectorAll('.kv-book section.kv-file').length > 0", 'the manual', { timeout: 30000 });
    await session.app.key('ctrl+p');
    await waitForPdf(pdf, { timeout: 60000 });
    assert.equal(await pdfTitle(pdf), '(取扱説明書)');
    await session.app.waitScript(`return document.title === ${JSON.stringify(PAGE_TITLE)}`, 'the page\'s title back after printing');
  });
});
