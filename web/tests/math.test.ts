import { beforeAll, describe, expect, it } from 'vitest';
import { markdownToHtml } from '../render/markdown';
import { loadMathLibrary, takeMathWanted } from '../render/mathTypeset';
import { answerWithMath } from '../render/renderWorker';
import { sanitizeParsed } from '../render/sanitize';

const parse = (text: string) => markdownToHtml(text, 'f');
const html = (text: string) => parse(text).html;
/** The formulas' sources as the library wrote them down: each <math> element's text. */
const formulas = (out: string) => [...out.matchAll(/<math[^>]*>([\s\S]*?)<\/math>/g)].map((m) => m[1].replace(/<[^>]+>/g, ''));

describe('math before the library is loaded', () => {
  it('shows the source and asks for the library; the worker loads it and parses again', async () => {
    takeMathWanted();
    expect(html('Energy $E=mc^2$.')).toBe('<p>Energy <span class="kv-math-source">$E=mc^2$</span>.</p>\n');
    expect(takeMathWanted()).toBe(true);
    expect(takeMathWanted()).toBe(false);
    const reply = await answerWithMath({ kind: 'render', id: 1, slug: 'f', content: 'Energy $E=mc^2$.' });
    expect(reply?.kind === 'parsed' && reply.parsed.html).toMatch(/^<p>Energy <math>.*<mi>E<\/mi>.*<\/math>\.<\/p>\n$/);
  });
});

describe('a document without formulas', () => {
  it('asks for no math library, dollars and all', async () => {
    takeMathWanted();
    const reply = await answerWithMath({ kind: 'render', id: 2, slug: 'f', content: 'Prices $5 and $10, `$HOME`.\n\n```sh\n$ echo $x$\n```\n' });
    expect(reply?.kind === 'parsed' && reply.parsed.rawHtml).toBe(false);
    expect(takeMathWanted()).toBe(false);
  });
});

describe('math syntax', () => {
  beforeAll(async () => {
    expect(await loadMathLibrary()).toBe(true);
  });

  it.each([
    ['inline', 'a $x^2$ b', /^<p>a <math><msup><mi>x<\/mi><mn[^>]*>2<\/mn><\/msup><\/math> b<\/p>\n$/, ['x2']],
    ['inline next to Japanese text', '式$x$は', /^<p>式<math>.*<\/math>は<\/p>\n$/, ['x']],
    ['inline holding an escaped dollar', '$a\\$b$', /^<p><math>.*<\/math><\/p>\n$/, ['a$b']],
    ['inline with backticks', 'cost $`a_1 * b_1`$ now', /^<p>cost <math>.*<\/math> now<\/p>\n$/, ['a1∗b1']],
    ['two formulas in a line', '$a$ and $b$', /^<p><math>.*<\/math> and <math>.*<\/math><\/p>\n$/, ['a', 'b']],
    ['displayed within a paragraph', 'see $$a+b$$ here', /^<p>see <span class="kv-math-display"><math display="block".*<\/math><\/span> here<\/p>\n$/, ['a+b']],
    ['displayed on lines of its own', 'x\n\n$$\n\\sum_i i\n$$\n\ny', /^<p>x<\/p>\n<div class="kv-math-display"><math display="block"[^>]*>.*<\/math><\/div>\n<p>y<\/p>\n$/, ['∑ii']],
    ['a $$ line right after text', 'text\n$$\na\n$$', /^<p>text\n<span class="kv-math-display"><math display="block".*<\/math><\/span><\/p>\n$/, ['a']],
    ['a list-like line inside $$ lines', '$$\na\n+ b\n$$\n', /^<div class="kv-math-display"><math display="block".*<\/math><\/div>\n$/, ['a+b']],
    ['a math fence', '```math\n\\frac{1}{2}\n```\n', /^<div class="kv-math-display"><math display="block".*<mfrac>.*<\/math><\/div>\n$/, ['12']],
    ['in a heading', '# Mass $m$\n', /<h1 .*>Mass <math>.*<\/math><\/h1>/, ['m']],
    ['in a link label and a table cell', '[$a$](b.md)\n\n| $c$ |\n|---|\n', /<a href="b.md"[^>]*><math>.*<\/math><\/a>.*<th align="left"><math>/s, ['a', 'c']],
  ])('typesets %s', (_, text, shape, sources) => {
    const parsed = parse(text);
    expect(parsed.html).toMatch(shape);
    expect(formulas(parsed.html)).toEqual(sources);
    expect(parsed.rawHtml).toBe(true);
  });

  it.each([
    ['dollar amounts', '$5 and $10', '<p>$5 and $10</p>\n'],
    ['dollar amounts with cents and words', 'from $3.50 to $20, or US$5.', '<p>from $3.50 to $20, or US$5.</p>\n'],
    ['a dollar followed by a space', 'pay $ 5 or $6 $ today', '<p>pay $ 5 or $6 $ today</p>\n'],
    ['a closing dollar before a digit', 'between $1 and 2$3', '<p>between $1 and 2$3</p>\n'],
    ['a closing dollar after a space', '$a $ b', '<p>$a $ b</p>\n'],
    ['escaped dollars', '\\$x\\$ and \\$\\$y\\$\\$', '<p>$x$ and $$y$$</p>\n'],
    ['a code span', '`$x$` and `$$y$$`', '<p><code>$x$</code> and <code>$$y$$</code></p>\n'],
    ['empty and blank formulas', '$$$$ and $$ $$ and $ $', '<p>$$$$ and $$ $$ and $ $</p>\n'],
    ['a shell variable', 'run `echo $HOME` or $HOME/bin', '<p>run <code>echo $HOME</code> or $HOME/bin</p>\n'],
    ['$$ lines never closed', '$$\na\n', '<p>$$\na</p>\n'],
  ])('leaves %s as text', (_, text, expected) => {
    const parsed = parse(text);
    expect(parsed.html).toBe(expected);
    expect(parsed.rawHtml).toBe(false);
  });

  it('leaves dollars in code blocks alone', () => {
    const out = html('```sh\n$ echo $x$\n```\n\n    $$\n    y\n    $$\n');
    expect(out).not.toContain('<math');
    expect(out).toContain('$x$');
    expect(out).toContain('$$\ny\n$$');
  });

  it('reads a heading with a formula in the sidebar as its source', () => {
    expect(parse('# Mass $m_0$ at rest\n').headings.map((h) => h.text)).toEqual(['Mass m_0 at rest']);
  });

  it.each([
    ['inline', 'a $\\frac{1$ b', /^<p>a <span class="kv-math-error"><code>\$\\frac\{1\$<\/code><span class="kv-math-error-text">数式エラー: [^<]*end of input<\/span><\/span> b<\/p>\n$/],
    ['displayed in a paragraph', 'a $$\\left( x$$', /^<p>a <span class="kv-math-error"><code>\$\$\\left\( x\$\$<\/code><span class="kv-math-error-text">数式エラー: [^<]+<\/span><\/span><\/p>\n$/],
    ['a block', '$$\n\\begin{matrix} a\n$$\n', /^<pre class="kv-math-error">数式エラー: [^<]+\n\n\\begin\{matrix\} a<\/pre>\n$/],
    ['an unknown command in a fence', '```math\n\\nosuch{x}\n```\n', /^<pre class="kv-math-error">数式エラー: [^\n]*\\nosuch[^\n]*\n\n\\nosuch\{x\}<\/pre>\n$/],
  ])('shows a formula that does not parse (%s) as its source with the error', (_, text, shape) => {
    expect(html(text)).toMatch(shape);
  });
});

describe('long paragraphs', () => {
  beforeAll(async () => {
    expect(await loadMathLibrary()).toBe(true);
  });

  // The inline rule carries what it saw from one position of a paragraph to the next; a long
  // paragraph of these pieces, or many paragraphs of them, must read exactly as each piece alone.
  it.each([
    ['prices', '$5 and $10,'],
    ['a formula after prices', '$5 or $x$ now'],
    ['runs of dollars', '$$$x$ $$$$ $$y$$'],
    ['formulas next to each other', '$a$$b$ $c$'],
    ['escaped dollars before formulas', '\\$$x$ and \\$ $y$'],
    ['marks and no dollar', 'a_b* c\\d [e] `f` <g'],
    ['formulas in emphasis and a link label', '*$a$* [$b$](u) **$$c$$**'],
    ['a dollar as the last character', 'cost 5$'],
  ])('%s', (_, piece) => {
    const one = html(piece);
    const times = 300;
    const inner = one.slice('<p>'.length, -'</p>\n'.length);
    expect(html(Array(times).fill(piece).join(' '))).toBe(`<p>${Array(times).fill(inner).join(' ')}</p>\n`);
    expect(html(Array(times).fill(piece).join('\n\n'))).toBe(one.repeat(times));
  });
});

describe('hostile formulas', () => {
  beforeAll(async () => {
    await loadMathLibrary();
  });

  const HOSTILE = [
    '$\\href{javascript:alert(1)}{x}$',
    '$\\url{javascript:alert(1)}$',
    '$\\htmlClass{kv-file}{x}$ $\\htmlId{kv-book}{x}$ $\\htmlStyle{position:fixed}{x}$ $\\htmlData{a=b}{x}$',
    '$\\includegraphics{https://tracker.example/a.png}$',
    '$<img src=x onerror=alert(1)>$ $</math><script>alert(1)</script>$',
    '$$\n\\text{</math><img src=x onerror=alert(1)>}\n$$',
    '$\\color{url(https://tracker.example/a)}{x}$ $\\rule{100000em}{100000em}$',
    '$\\def\\a{\\a\\a}\\a$',
  ].join('\n\n');

  it('makes nothing but sanitised math and error text of them', () => {
    const parsed = parse(HOSTILE);
    expect(parsed.rawHtml).toBe(true);
    const out = sanitizeParsed(parsed);
    const doc = document.createElement('div');
    doc.innerHTML = out;
    expect(doc.querySelectorAll('script, img, a, [onerror], [href], [src], [id]')).toHaveLength(0);
    // Their source shows as text, but no attribute holds any of it.
    const attributes = [...doc.querySelectorAll('*')].flatMap((el) => [...el.attributes].map((a) => `${a.name}=${a.value}`));
    expect(attributes.filter((a) => /javascript|tracker|fixed|kv-file|kv-book|a=b/.test(a))).toEqual([]);
    // The size of a rule is bounded.
    expect(out).not.toContain('100000');
    expect(doc.querySelectorAll('math').length).toBeGreaterThan(0);
    expect(doc.querySelectorAll('.kv-math-error').length).toBeGreaterThan(4);
  });
});
