// The printed book on paper: A4 with the book's margins, CSS sizes printed true, nothing cut
// off at the paper's edge, every file of a long book, an empty book, and the same page through
// the real print dialog.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { startDisplay } from './lib/display.mjs';
import { makeProfile } from './lib/profile.mjs';
import { launchKorvane } from './lib/korvane.mjs';
import { startDesktop } from './lib/desktop.mjs';
import { chapters, makeFolder } from './lib/fixtures.mjs';
import { waitFor } from './lib/poll.mjs';
import { PT_PER_MM, colourPixels, flatText, inkBox, pageBrightness, pageCount, pageTexts, pageWords, pdfTitle, waitForPdf } from './lib/pdf.mjs';
import { run } from './lib/processes.mjs';

// The page's title, which the host gives the window too; a printed PDF is named after the book.
const PAGE_TITLE = 'Korvane — RE Divozu';
const PAPER_FOLDER = '紙の本 paper';

const A4 = { width: 210 * PT_PER_MM, height: 297 * PT_PER_MM };
const MARGIN = { top: 14 * PT_PER_MM, bottom: 14 * PT_PER_MM, left: 16 * PT_PER_MM, right: 16 * PT_PER_MM };

const LONG_CODE = '0123456789'.repeat(30); // 300 characters with nowhere to break
const PROSE_WORDS = ['ab', 'cd', 'ef', 'gh'];
// The letter Q appears nowhere else in the book: counting it finds the whole last column.
const LAST_CELL = 'Q'.repeat(12);

const BOOK = {
  // Alone on its page, so that its ink is the box's.
  '1-box.md': '<div style="width:100mm;height:20mm;background:#000"></div>\n',
  '2-wide.md': [
    'Scalemark', '',
    '```', LONG_CODE, '```', '',
    `| ${'abcdefgh'.split('').join(' | ')} |`,
    `|${'---|'.repeat(8)}`,
    `| ${[...'abcdefg'].map((c) => c.repeat(30)).join(' | ')} | ${LAST_CELL} |`, '',
  ].join('\n'),
  // One paragraph over several pages: its lines reach every edge of the printable area.
  '3-prose.md': `${Array(1200).fill(PROSE_WORDS.join(' ')).join(' ')}\n`,
};

/** The pages of the one long paragraph, each filled to the bottom (the last one is not). */
function prosePages(pages) {
  return pages.filter((page) => page.words.length > 0 && page.words.every((w) => PROSE_WORDS.includes(w.text)));
}

/** Checks the paper: A4, every word inside the margins, and the margins neither wider. */
async function assertPaper(pdf) {
  const pages = await pageWords(pdf);
  const edge = { left: MARGIN.left, right: A4.width - MARGIN.right, top: MARGIN.top, bottom: A4.height - MARGIN.bottom };
  for (const [i, page] of pages.entries()) {
    assert.ok(Math.abs(page.width - A4.width) < 1 && Math.abs(page.height - A4.height) < 1,
      `page ${i + 1} is A4 (${page.width} × ${page.height} pt)`);
    for (const w of page.words) {
      const inside = w.xMin >= edge.left - 0.5 && w.xMax <= edge.right + 0.5 && w.yMin >= edge.top - 0.5 && w.yMax <= edge.bottom + 0.5;
      assert.ok(inside, `"${w.text}" on page ${i + 1} lies inside the margins (${JSON.stringify(w)}, printable ${JSON.stringify(edge)})`);
    }
  }
  const prose = prosePages(pages);
  assert.ok(prose.length >= 3, `the paragraph fills several pages (${prose.length})`);
  const words = prose.flatMap((page) => page.words);
  const extent = {
    left: Math.min(...words.map((w) => w.xMin)),
    right: Math.max(...words.map((w) => w.xMax)),
    top: Math.min(...words.map((w) => w.yMin)),
    bottom: Math.min(...prose.slice(0, -1).map((page) => Math.max(...page.words.map((w) => w.yMax)))),
  };
  // A line starts at the margin and ends within a word of it; the top line sits within its
  // leading of the margin, and a full page ends within about a line of the bottom margin.
  assert.ok(Math.abs(extent.left - edge.left) < 1, `lines start at the left margin (${extent.left} pt, want ${edge.left})`);
  assert.ok(extent.right > edge.right - 25, `lines reach the right margin (${extent.right} pt, want near ${edge.right})`);
  assert.ok(extent.top < edge.top + 15, `text starts at the top margin (${extent.top} pt, want near ${edge.top})`);
  assert.ok(extent.bottom > edge.bottom - 40, `full pages reach the bottom margin (${extent.bottom} pt, want near ${edge.bottom})`);

  // The 100 mm box prints 100 mm wide, at the top left corner of the printable area.
  const box = await inkBox(pdf, 1);
  assert.ok(box, 'the box is printed');
  assert.ok(Math.abs(box.xMax - box.xMin - 100 * PT_PER_MM) < 1.5, `the box is 100 mm wide (${(box.xMax - box.xMin) / PT_PER_MM} mm)`);
  assert.ok(Math.abs(box.xMin - edge.left) < 1 && Math.abs(box.yMin - edge.top) < 1,
    `the box starts at the margins (${box.xMin}, ${box.yMin} pt)`);
}

let display;
before(async () => { display = await startDisplay(); });
after(async () => { await display?.stop(); });

/** The title of the program's main window (found once, as `windowId`) as the X server has it. */
async function windowTitle(app, windowId) {
  return (await run('xdotool', ['getwindowname', windowId ?? await app.windowId()],
    { env: { ...process.env, DISPLAY: app.display.display } })).trim();
}

/** Starts the program on `files` as the last folder, set to print into book.pdf of `profile`;
 *  answers once every file's section is there. */
async function showForPrinting(profile, name, files, settings = {}) {
  const folder = makeFolder(profile.root, name, files);
  profile.writeSettings({ lastFolder: folder, restoreLastFolder: true, hasOpenedFolder: true, ...settings });
  const pdf = join(profile.root, 'book.pdf');
  const app = await launchKorvane(display, profile, { env: { KORVANE_PRINT_TO: pdf } });
  await app.waitPage();
  const count = Object.keys(files).length;
  await app.waitScript(`return document.querySelectorAll('.kv-book section.kv-file').length === ${count}`, 'the book');
  return { app, pdf };
}

describe('printing to PDF', () => {
  let profile;
  let app;
  let pdf;
  before(async () => {
    profile = makeProfile();
    ({ app, pdf } = await showForPrinting(profile, PAPER_FOLDER, BOOK, { bodyFontSize: 18 }));
    await app.key('ctrl+p');
    await waitForPdf(pdf);
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  it('prints on A4 inside the book\'s margins, a 100 mm box 100 mm wide', async () => {
    await assertPaper(pdf);
  });

  it('names the PDF after the book\'s folder, and gives the page its title back', async () => {
    assert.equal(await pdfTitle(pdf), PAPER_FOLDER);
    await app.waitScript(`return document.title === ${JSON.stringify(PAGE_TITLE)}`, 'the page\'s title back after printing');
    assert.equal(await windowTitle(app), PAGE_TITLE);
  });

  it('prints an 18px body at 13.5 pt', async () => {
    // The same word's width on screen in CSS pixels and on paper in points: 0.75 pt per pixel
    // whatever the font.
    const screenWidth = await app.script(`
      const p = [...document.querySelectorAll('.kv-book p')].find((e) => e.textContent.trim() === 'Scalemark');
      const range = document.createRange();
      range.selectNodeContents(p);
      return range.getBoundingClientRect().width;`);
    const word = (await pageWords(pdf)).flatMap((page) => page.words).find((w) => w.text === 'Scalemark');
    assert.ok(word, 'the word is printed');
    const ratio = (word.xMax - word.xMin) / (screenWidth * 0.75);
    assert.ok(Math.abs(ratio - 1) < 0.02, `printed at 0.75 pt per CSS pixel (${ratio.toFixed(3)} of that)`);
  });

  it('prints every character of a long code line and of a wide table', async () => {
    const text = (await pageTexts(pdf)).map(flatText).join('');
    assert.ok(text.includes(LONG_CODE), 'the 300-character code line wraps and is printed whole');
    assert.equal([...text.matchAll(/Q/g)].length, LAST_CELL.length, 'the last column of the wide table is printed whole');
  });
});

// On screen the page lays out only the files near the view; paper gets every one of them.
describe('printing a long book', () => {
  let profile;
  let app;
  let pdf;
  before(async () => {
    profile = makeProfile();
    ({ app, pdf } = await showForPrinting(profile, 'long', chapters(30, { paragraphs: 20 })));
    await app.bookSettled();
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  it('prints the files far from the view too, every one whole', async () => {
    const far = await app.script("return document.querySelectorAll('.kv-book section.kv-file:not(.kv-near)').length");
    assert.ok(far >= 25, `files far from the view before printing: ${far}`);
    // The window keeps the host's title all the while the page is named after the book.
    const windowId = await app.windowId();
    const windowTitles = new Set();
    let printing = true;
    const watchTitle = (async () => {
      while (printing) windowTitles.add(await windowTitle(app, windowId));
    })();
    await app.key('ctrl+p');
    await waitForPdf(pdf, { timeout: 60000 }).finally(() => { printing = false; });
    await watchTitle;
    assert.deepEqual([...windowTitles], [PAGE_TITLE]);
    assert.equal(await pdfTitle(pdf), 'long');
    const text = flatText((await pageTexts(pdf)).join(''));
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
  let profile;
  let app;
  let pdf;
  before(async () => {
    profile = makeProfile();
    const files = {
      '000-operators.md': `# Operators\n\n${OPERATOR_TABLE}\n`,
      '000-positioned.md': `# Positioned\n\n${POSITIONED_BOXES}\n`,
      ...pageEndFiles(),
    };
    ({ app, pdf } = await showForPrinting(profile, 'large', files));
    await app.key('ctrl+p');
    await waitForPdf(pdf, { timeout: 120000 });
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  it('prints the words of a table that fits the paper whole', async () => {
    const words = new Set((await pageWords(pdf)).flatMap((page) => page.words.map((w) => w.text)));
    assert.deepEqual(OPERATOR_WORDS.filter((w) => !words.has(w)), [], 'words missing whole from the table');
  });

  it('prints what a document positions on its own file\'s page', async () => {
    const on = async (page) => [await colourPixels(pdf, page, RED), await colourPixels(pdf, page, BLUE)];
    assert.deepEqual(await on(1), [0, 0], 'nothing red or blue on the first file\'s page');
    const [red, blue] = await on(2);
    assert.ok(red > 100 && blue > 100, `the boxes print on their file's page (${red} red, ${blue} blue pixels)`);
  });

  it('leaves no page blank, between files nor at the end', async () => {
    const texts = await pageTexts(pdf);
    const blank = (await pageBrightness(pdf))
      .map((page, i) => (page.whiteShare === 1 && flatText(texts[i]) === '' ? i + 1 : null))
      .filter((page) => page !== null);
    assert.deepEqual(blank, [], `blank pages of ${texts.length}`);
  });
});

// Dark mode, a code font and the font dialog open when printing starts: paper gets the book alone,
// its diagram in the light theme, its code in the chosen font and each link's address once.
describe('printing a dark book while a dialog is open', () => {
  const CODE_FONT = 'DejaVu Serif';
  let profile;
  let app;
  let pdf;
  before(async () => {
    profile = makeProfile();
    ({ app, pdf } = await showForPrinting(profile, 'dark', {
      'book.md': [
        '# 見出し [仕様](https://spec.example/heading)', '',
        '```js', 'const codeFontMark = 1;', '```', '',
        '```mermaid', 'graph TD', '  A[始め] --> B[終わり]', '```', '',
        'https://bare.example/page', '',
        '[名前付き](https://named.example/page)', '',
        '| 列 |', '|---|', '| [表のリンク](https://cell.example/page) |', '',
      ].join('\n'),
    }, { darkMode: true, codeFontFamily: CODE_FONT }));
    await app.waitScript("return !!document.querySelector('.kv-book .kv-mermaid-wrap svg')", 'the diagram');
    await app.driver.findElement({ css: '.kv-dd-trigger' }).click();
    await app.driver.findElement({ xpath: "//button[contains(@class,'kv-menu-item') and contains(., 'フォント設定')]" }).click();
    await app.waitScript("return !!document.querySelector('.kv-modal')", 'the font dialog');
    await app.script("window.__korvaneHostEvent('menu:print', null)");
    await waitForPdf(pdf);
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  it('prints the book alone, not the dialog nor its backdrop', async () => {
    const texts = await pageTexts(pdf);
    assert.equal(texts.length, 1, `one page (${texts.map(flatText).join(' / ')})`);
    assert.ok(!flatText(texts[0]).includes('フォント設定'), 'the dialog is not printed');
    assert.ok(flatText(texts[0]).includes('codeFontMark'), 'the book is printed');
  });

  it('prints each external address once, in headings and table cells too', async () => {
    const text = flatText((await pageTexts(pdf)).join(''));
    const count = (address) => text.split(address).length - 1;
    assert.deepEqual(
      ['https://bare.example/page', 'https://named.example/page', 'https://spec.example/heading', 'https://cell.example/page'].map(count),
      [1, 1, 1, 1]);
  });

  it('sets code blocks in the code font, on screen and on paper', async () => {
    const family = await app.script("return getComputedStyle(document.querySelector('.kv-book pre.kv-pre code')).fontFamily");
    assert.ok(family.startsWith(`"${CODE_FONT}"`), `the code block's font: ${family}`);
    const fonts = await run('pdffonts', [pdf]);
    assert.match(fonts, /DejaVuSerif/, fonts);
  });

  it('prints the diagram in the light theme and draws it dark again on screen', async () => {
    // The light theme fills its boxes lavender; the dark one never uses it.
    assert.ok(await colourPixels(pdf, 1, [0xec, 0xec, 0xff], { tolerance: 6 }) > 100, 'the diagram is printed light');
    await app.waitScript(`const svg = document.querySelector('.kv-book .kv-mermaid-wrap svg');
      return !!svg && !svg.outerHTML.toLowerCase().includes('#ececff')`, 'the diagram drawn dark again');
  });
});

describe('printing an empty book', () => {
  let profile;
  let app;
  before(async () => {
    profile = makeProfile();
    app = await launchKorvane(display, profile, { env: { KORVANE_PRINT_TO: join(profile.root, 'empty.pdf') } });
    await app.waitPage();
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  it('prints one blank page, without the empty-book text', async () => {
    const pdf = join(profile.root, 'empty.pdf');
    await app.key('ctrl+p');
    await waitForPdf(pdf);
    assert.equal(await pageCount(pdf), 1);
    assert.equal(flatText((await pageTexts(pdf)).join('')), '');
    assert.equal((await pageBrightness(pdf))[0].whiteShare, 1);
    assert.equal(await pdfTitle(pdf), PAGE_TITLE, 'with no book the PDF keeps the page\'s title');
  });

  it('names the printed manual after its label', async () => {
    const pdf = join(profile.root, 'empty.pdf');
    rmSync(pdf, { force: true });
    await app.script("window.__korvaneHostEvent('menu:manual', null)");
    await app.waitScript("return document.querySelectorAll('.kv-book section.kv-file').length > 0", 'the manual', { timeout: 30000 });
    await app.key('ctrl+p');
    await waitForPdf(pdf, { timeout: 60000 });
    assert.equal(await pdfTitle(pdf), '(取扱説明書)');
    await app.waitScript(`return document.title === ${JSON.stringify(PAGE_TITLE)}`, 'the page\'s title back after printing');
  });
});

describe('printing through the print dialog', () => {
  let profile;
  let program;
  before(async () => {
    profile = makeProfile();
    const folder = makeFolder(profile.root, 'paper', BOOK);
    profile.writeSettings({ lastFolder: folder, restoreLastFolder: true, hasOpenedFolder: true, bodyFontSize: 18 });
    // Only GTK's file printer, so that the dialog lists exactly one printer whatever the machine has.
    mkdirSync(join(profile.configHome, 'gtk-3.0'), { recursive: true });
    writeFileSync(join(profile.configHome, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-print-backends=file\n');
    program = startDesktop(display, profile);
  });
  after(async () => {
    await program?.stop();
    profile?.remove();
  });

  it('prints the same page as the PDF path', async () => {
    // The file printer writes output.pdf into the home folder.
    const pdf = join(profile.home, 'output.pdf');
    const main = await program.mainWindow();
    // A press before the page has subscribed to the menu is lost (as it is for a person):
    // press again until the dialog is there. Printing a book not yet shown prints nothing of
    // it; then print again.
    const printOnce = async () => {
      rmSync(pdf, { force: true });
      const dialog = await waitFor(async () => {
        await program.keys(main, 'ctrl+p');
        return program.findWindow('^Print$', { timeout: 5000 }).catch(() => undefined);
      }, { timeout: 60000, interval: 0, what: 'the print dialog' });
      // The one printer, then print.
      await program.keys(dialog, 'Down', 'Return');
      await waitForPdf(pdf);
      return flatText((await pageTexts(pdf)).join('')).includes('Scalemark');
    };
    await waitFor(printOnce, { timeout: 120000, interval: 0, what: 'the book printed from the dialog' });
    assert.ok(existsSync(pdf));
    assert.equal(await pdfTitle(pdf), 'paper', 'the print job is named after the book');
    await assertPaper(pdf);
  });
});
