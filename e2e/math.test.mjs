// TeX formulas in the real window: typeset as MathML the engine draws, a formula that does not
// parse shown with its error, prices left as text, find across formulas, both schemes, paper.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { flatText, pageTexts, waitForPdf } from './lib/pdf.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const screen = useDisplay();

const MATH = `# 数式

質量とエネルギーは $E = mc^2$ で結ばれる。

二次方程式の解:

$$
x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}
$$

\`\`\`math
\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}
\`\`\`

値段は $5 と $10 のまま、\\$x\\$ も文字のまま。コード \`$y$\` もそのまま。

壊れた式 $\\frac{1$ はエラーになる。

$$
\\begin{matrix} a
$$

危ない式 $\\href{javascript:alert(1)}{x}$ と $\\htmlClass{kv-file}{y}$ は開かない。
`;

const PLAIN = '# 式のない本\n\n値段は $5 と $10、シェルでは `echo $HOME` と書く。\n';

describe('math', () => {
  const session = useKorvane(screen, {
    book: { name: 'math', files: { 'math.md': MATH } },
    env: ({ profile }) => ({ KORVANE_PRINT_TO: join(profile.root, 'book.pdf') }),
    sections: 1,
  });

  const shown = () => session.app.script(`const book = document.querySelector('.kv-book');
    const box = (el) => { const r = el.getBoundingClientRect(); return [Math.round(r.width), Math.round(r.height)]; };
    return {
      inline: [...book.querySelectorAll('p > math')].map((m) => ({ text: m.textContent, box: box(m) })),
      displayed: [...book.querySelectorAll('div.kv-math-display > math[display=block]')].map((m) => ({ text: m.textContent, box: box(m), frac: !!m.querySelector('mfrac'), root: !!m.querySelector('msqrt') })),
      errors: [...book.querySelectorAll('.kv-math-error')].map((e) => e.textContent),
      prices: [...book.querySelectorAll('p')].find((p) => p.textContent.startsWith('値段'))?.innerHTML,
      links: book.querySelectorAll('.kv-file a:not(.kv-anchor):not(.kv-file-anchor)').length,
      classes: [...book.querySelectorAll('math, math *')].map((e) => e.getAttribute('class')).filter((c) => c && /kv-/.test(c)),
    }`);

  it('typesets inline, displayed and fenced formulas, and shows the broken ones with their error', async () => {
    await session.app.waitScript("return document.querySelectorAll('.kv-book math').length === 3", 'three typeset formulas', { timeout: 30000 });
    const book = await shown();
    assert.equal(book.inline.length, 1);
    assert.equal(book.inline[0].text, 'E=mc2');
    assert.ok(book.inline[0].box[0] > 30 && book.inline[0].box[1] > 10, JSON.stringify(book.inline[0].box));
    assert.equal(book.displayed.length, 2);
    assert.ok(book.displayed.every((d) => d.frac), 'both displayed formulas hold a fraction');
    assert.ok(book.displayed[0].root, 'the square root is there');
    // A typeset fraction stands taller than a line of text.
    assert.ok(book.displayed.every((d) => d.box[1] > 35), JSON.stringify(book.displayed.map((d) => d.box)));
    assert.equal(book.errors.length, 4, JSON.stringify(book.errors));
    assert.match(book.errors[0], /^\$\\frac\{1\$数式エラー: .*end of input/);
    assert.match(book.errors[1], /^数式エラー: [^\n]+\n\n\\begin\{matrix\} a$/);
    assert.match(book.errors[2], /^\$\\href\{javascript:alert\(1\)\}\{x\}\$数式エラー: /);
    assert.match(book.errors[3], /^\$\\htmlClass\{kv-file\}\{y\}\$数式エラー: /);
    assert.equal(book.links, 0, 'no link made of a formula');
    assert.deepEqual(book.classes, []);
    assert.equal(book.prices, '値段は $5 と $10 のまま、$x$ も文字のまま。コード <code>$y$</code> もそのまま。');
    await session.app.screenshot('math-dark');
  });

  it('finds text on both sides of a formula', async () => {
    await session.app.key('ctrl+f');
    const field = await session.app.driver.findElement({ css: '.kv-find-input' });
    await field.sendKeys('で結ばれる');
    await session.app.waitScript("return document.querySelector('.kv-find-count')?.textContent === '1 / 1'", 'one match after the formula');
    await field.clear();
    await field.sendKeys('エネルギーは');
    await session.app.waitScript("return document.querySelector('.kv-find-count')?.textContent === '1 / 1'", 'one match before the formula');
    await session.app.key('Escape');
  });

  it('draws in the light scheme in the text colour', async () => {
    await (await session.app.driver.findElement({ css: '.kv-header-right .kv-dd-trigger' })).click();
    await (await session.app.driver.findElement({ xpath: "//*[contains(@class,'kv-menu-row')][contains(normalize-space(.),'ダークモード')]" })).click();
    await session.app.waitScript("return document.documentElement.classList.contains('kv-light')", 'light mode');
    await session.app.script("document.querySelector('.kv-header-right .kv-dd-trigger').click()");
    const colours = await session.app.script(`const p = document.querySelector('.kv-book p');
      return [getComputedStyle(document.querySelector('.kv-book math mi')).color, getComputedStyle(p).color]`);
    assert.equal(colours[0], colours[1]);
    await session.app.screenshot('math-light');
  });

  it('prints the typeset formulas', async () => {
    const pdf = join(session.profile.root, 'book.pdf');
    await session.app.key('ctrl+p');
    await waitForPdf(pdf);
    const text = flatText((await pageTexts(pdf)).join(' '));
    // The text comes off the paper without spaces; a superscript comes in place or after its
    // line, as the math font places it.
    assert.match(text, /エネルギーはE=mc2?で結ばれる。/);
    assert.ok(!text.includes('mc^2'), 'no TeX source of a good formula on paper');
    assert.ok(text.includes('n(n+1)'), text);
    assert.ok(!text.includes('\\frac{-b'), 'no TeX source of a good formula on paper');
    assert.ok(text.includes('値段は$5と$10'), text);
  });
});

describe('a book without formulas', () => {
  const session = useKorvane(screen, {
    book: { name: 'plain', files: { 'plain.md': PLAIN } },
    env: ({ profile }) => ({ KORVANE_PAGE_LOG: join(profile.root, 'page.log') }),
    sections: 1,
  });
  /** The paths the page and its workers have asked the program for so far. */
  const requested = () => readFileSync(join(session.profile.root, 'page.log'), 'utf8').split('\n').filter(Boolean);
  const MATH_LIBRARY = /\/temml-[\w-]+\.js$/;

  it('shows prices as text', async () => {
    const text = await session.app.script("return document.querySelector('.kv-book p').textContent");
    assert.equal(text, '値段は $5 と $10、シェルでは echo $HOME と書く。');
    assert.equal(await session.app.script("return document.querySelectorAll('.kv-book math, .kv-book .kv-math-source').length"), 0);
  });

  it('never loads the math library, which a formula added to the book then loads', async () => {
    const plain = requested();
    // The render worker asked for its script: the log holds the workers' requests too.
    assert.ok(plain.some((path) => /\/renderWorker-[\w-]+\.js$/.test(path)), plain.join('\n'));
    assert.deepEqual(plain.filter((path) => MATH_LIBRARY.test(path)), []);
    writeFileSync(join(session.folder, 'formula.md'), '# 式\n\n$E = mc^2$\n');
    await session.app.waitScript("return document.querySelectorAll('.kv-book math').length === 1", 'the formula typeset', { timeout: 30000 });
    const added = requested().filter((path) => !plain.includes(path));
    assert.equal(added.filter((path) => MATH_LIBRARY.test(path)).length, 1, added.join('\n'));
  });
});
