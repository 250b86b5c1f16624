import './render-dom-shim';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  RENDER_BATCH_SIZE,
  buildNav,
  escapeHtml,
  renderFile,
  renderFiles,
  slugify,
  slugifyFileName,
  startBookRender,
  renderedFrom,
  type BookFile,
  type RenderedFile,
} from '../render/index';
import { finishDetection } from '../passes/detectionPass';
import { highlighter } from '../render/highlight';
import { HANDOVER_FRAME_BUDGET_MS } from '../render/handoverPace';

const hljs = highlighter();

const render = (content: string, name = 'doc.md') => renderFile({ name, path: `/b/${name}`, content });
const dom = (html: string) => {
  const div = document.createElement('div');
  div.innerHTML = html;
  return div;
};
/** The document's HTML without the file anchor in front, as the page's DOM writes it back (a
 *  document that needs no sanitising keeps the renderer's escapes, such as &quot; in text). */
const body = (content: string) => {
  const { html, fileId } = render(content);
  const anchor = `<a id="${fileId}" class="kv-file-anchor" aria-hidden="true"></a>`;
  expect(html.startsWith(anchor)).toBe(true);
  return dom(html.slice(anchor.length)).innerHTML;
};

/** The same, once the page has detected the languages of its code blocks, as it does after
 *  showing a book. */
const detectedBody = (content: string) => {
  const shown = dom(body(content));
  document.body.append(shown);
  finishDetection();
  shown.remove();
  return shown.innerHTML;
};

afterEach(() => vi.restoreAllMocks());

describe('slugify', () => {
  it.each([
    ['Hello World', 'hello-world'],
    ['日本語の見出し', '日本語の見出し'],
    ['API\u3000リファレンス', 'api-リファレンス'],
    ['Tips & Tricks!', 'tips-tricks'],
    ['  --Intro--  ', 'intro'],
    ['!!!', 'h'],
    ['', 'h'],
    ['version 1.2.3', 'version-123'],
    ['snake_case', 'snake_case'],
    ['_edge_', '_edge_'],
    ['Q&A — よくある質問', 'qa-よくある質問'],
    ['🚀 Launch', 'launch'],
    ['1. はじめに', '1-はじめに'],
    ['ラーメン・カタ（カナ）', 'ラーメンカタカナ'],
    ['Cafe\u0301 crème', 'cafe-crème'],
    ['İstanbul', 'istanbul'],
    ['𐐀𐐁 and 𠮷野家', '𐐨𐐩-and-𠮷野家'],
    ['x² ①② Ⅻ', 'x²-①②-ⅻ'],
    ['a\u00a0\tb\u2003c\u205fd', 'a-b-c-d'],
    ['\ufeffword\ufeff', 'word'],
    ['a\u0085b\u180ec', 'abc'],
    ['a - - b', 'a-b'],
  ])('%j gives %j', (input, slug) => {
    expect(slugify(input)).toBe(slug);
  });

  it('converts any value to text first', () => {
    expect(slugify(null)).toBe('null');
    expect(slugify(42)).toBe('42');
  });
});

describe('slugifyFileName', () => {
  it.each([
    ['README.md', 'readme'],
    ['01 Getting Started.MD', '01-getting-started'],
    ['notes.markdown', 'notesmarkdown'],
    ['a.md.md', 'amd'],
    ['.md', 'h'],
    ['docs/intro.md', 'docsintro'],
    ['設計メモ.Md', '設計メモ'],
  ])('%j gives %j', (name, slug) => {
    expect(slugifyFileName(name)).toBe(slug);
  });
});

describe('escapeHtml', () => {
  it.each([
    [`<a href="x">'&'</a>`, '&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;'],
    ['&amp;', '&amp;amp;'],
    ['plain ü', 'plain ü'],
    [null, ''],
    [undefined, ''],
    [0, '0'],
  ])('%j gives %j', (input, escaped) => {
    expect(escapeHtml(input)).toBe(escaped);
  });
});

describe('renderFile', () => {
  it('keeps the book file fields and adds slug, anchor id, html and headings', () => {
    const file = { name: '01 Intro.md', path: '/b/01 Intro.md', content: 'text', truncated: true };
    const out = renderFile(file);
    expect(out).toMatchObject({ ...file, slug: '01-intro', fileId: '01-intro--__file__', headings: [] });
    expect(out.html).toBe('<a id="01-intro--__file__" class="kv-file-anchor" aria-hidden="true"></a><p>text</p>\n');
  });

  it.each([[''], [undefined]])('content %j gives the anchor alone', (content) => {
    const out = renderFile({ name: 'empty.md', content });
    expect(out.html).toBe('<a id="empty--__file__" class="kv-file-anchor" aria-hidden="true"></a>');
    expect(out.headings).toEqual([]);
  });

  it('writes headings with their anchor and inline HTML', () => {
    expect(body('## Setup *fast*')).toBe(
      '<h2 id="doc--setup-fast" class="kv-heading kv-h2"><a class="kv-anchor" href="#doc--setup-fast" aria-hidden="true">#</a>Setup <em>fast</em></h2>\n',
    );
  });

  it.each([
    [['Intro', 'Intro', 'Intro 2'], ['intro', 'intro-2', 'intro-2-2']],
    [['Intro', 'Intro 2', 'Intro'], ['intro', 'intro-2', 'intro-3']],
    [['A', 'A', 'A', 'a'], ['a', 'a-2', 'a-3', 'a-4']],
  ])('headings %j get ids %j, afresh in every file', (texts, ids) => {
    const content = texts.map((t) => `## ${t}`).join('\n\n');
    for (const name of ['one.md', 'two.md']) {
      const slug = slugifyFileName(name);
      expect(renderFile({ name, content }).headings.map((h) => h.id)).toEqual(ids.map((id) => `${slug}--${id}`));
    }
  });

  it.each([
    ['# Use `npm` **now**', 'use-npm-now', 'Use npm now'],
    ['## <em>Hi</em>', 'emhiem', 'Hi'],
    ['### <kbd>Ctrl</kbd>+<kbd>C</kbd> で<br>コピー', 'kbdctrlkbdkbdckbd-でbrコピー', 'Ctrl+C で コピー'],
    ['# [**太字** のリンク](02-setup.md "t") ~~古い~~ _新しい_', '太字-のリンク02-setupmd-t-古い-_新しい_', '太字 のリンク 古い 新しい'],
    ['# Tips &amp; Tricks&nbsp;&copy; &#x41; \\*x\\*', 'tips-amp-tricksnbspcopy-x41-x', 'Tips & Tricks © A *x*'],
    ['# `&amp;` and `<b>`', 'amp-and-b', '&amp; and <b>'],
    ['# Logo ![Korvane *logo*](logo.png) here', 'logo-korvane-logologopng-here', 'Logo here'],
    ['# ![only a picture](logo.png)', 'only-a-picturelogopng', '![only a picture](logo.png)'],
    ['# a <!-- note --> b', 'a-note-b', 'a b'],
  ])('lists %j as a reader sees it, with its id from the source', (source, slug, text) => {
    expect(render(source).headings).toEqual([{ id: `doc--${slug}`, text, level: source.indexOf(' ') }]);
  });

  it('gives a heading named __file__ an id of its own after the file anchor', () => {
    const out = render('# __file__\n\n# __file__');
    const ids = Array.from(dom(out.html).querySelectorAll('[id]'), (el) => [el.tagName, el.id]);
    expect(ids).toEqual([
      ['A', 'doc--__file__'],
      ['H1', 'doc--__file__-2'],
      ['H1', 'doc--__file__-3'],
    ]);
  });

  it('finds headings in quotes and lists, at every level', () => {
    const { headings, html } = render('> ### Quoted\n\n- #### In a list\n\n###### Six');
    expect(headings).toEqual([
      { id: 'doc--quoted', text: 'Quoted', level: 3 },
      { id: 'doc--in-a-list', text: 'In a list', level: 4 },
      { id: 'doc--six', text: 'Six', level: 6 },
    ]);
    expect(dom(html).querySelectorAll('blockquote h3.kv-heading, li h4.kv-heading').length).toBe(2);
  });

  it.each([
    ['[a](#setup)', '<a href="#setup" class="kv-link kv-link-anchor">a</a>'],
    ['[a](#setup "Go")', '<a href="#setup" title="Go" class="kv-link kv-link-anchor">a</a>'],
    [
      '[a](HTTPS://Example.com/x?q=1&r=2)',
      '<a href="HTTPS://Example.com/x?q=1&amp;r=2" class="kv-link kv-link-external" data-external="1" target="_blank" rel="noreferrer noopener">a</a>',
    ],
    [
      '<http://example.com>',
      '<a href="http://example.com" class="kv-link kv-link-external kv-link-bare" data-external="1" target="_blank" rel="noreferrer noopener">http://example.com</a>',
    ],
    [
      'https://example.com/a',
      '<a href="https://example.com/a" class="kv-link kv-link-external kv-link-bare" data-external="1" target="_blank" rel="noreferrer noopener">https://example.com/a</a>',
    ],
    [
      '[https://example.com](https://example.com)',
      '<a href="https://example.com" class="kv-link kv-link-external kv-link-bare" data-external="1" target="_blank" rel="noreferrer noopener">https://example.com</a>',
    ],
    [
      'www.example.com',
      '<a href="http://www.example.com" class="kv-link kv-link-external" data-external="1" target="_blank" rel="noreferrer noopener">www.example.com</a>',
    ],
    ['[mail](mailto:a@example.com)', '<a href="mailto:a@example.com" class="kv-link">mail</a>'],
    ['[next](other.md)', '<a href="other.md" class="kv-link">next</a>'],
    ['[none]()', '<a href="" class="kv-link">none</a>'],
    ['[**bold**](#b)', '<a href="#b" class="kv-link kv-link-anchor"><strong>bold</strong></a>'],
    ['[x](javascript:alert(1))', '<a class="kv-link">x</a>'],
  ])('link %j', (source, link) => {
    expect(body(source)).toBe(`<p>${link}</p>\n`);
  });

  it('writes links in headings and table cells the stock way', () => {
    const html = body('# See [site](https://example.com)\n\n| l |\n|---|\n| [x](#y) |');
    expect(html).toContain('#</a>See <a href="https://example.com">site</a></h1>');
    expect(html).toContain('<td align="left"><a href="#y">x</a></td>');
  });

  it('marks a bare web address in headings and table cells, and no other link', () => {
    const html = body('# See https://a.example/ and [b](https://b.example/)\n\n| l |\n|---|\n| <https://c.example/> [#d](#d) |');
    expect(html).toContain('See <a class="kv-link-bare" href="https://a.example/">https://a.example/</a> and <a href="https://b.example/">b</a></h1>');
    expect(html).toContain('<td align="left"><a class="kv-link-bare" href="https://c.example/">https://c.example/</a> <a href="#d">#d</a></td>');
  });

  it('writes tables with alignment, defaulting to left, and a body that is always there', () => {
    expect(body('| a | b | c |\n|:-:|--:|---|\n| 1 | **2** | 3 |')).toBe(
      '<div class="kv-table-wrap"><table class="kv-table"><thead><tr><th align="center">a</th><th align="right">b</th><th align="left">c</th></tr></thead>' +
        '<tbody><tr><td align="center">1</td><td align="right"><strong>2</strong></td><td align="left">3</td></tr></tbody></table></div>\n',
    );
    expect(body('| only |\n|---|')).toBe(
      '<div class="kv-table-wrap"><table class="kv-table"><thead><tr><th align="left">only</th></tr></thead><tbody></tbody></table></div>\n',
    );
  });
});

describe('heading id numbering', () => {
  // Numbering as it has always been: for every heading, count from 2 until an id is free.
  function countingFromTwo(fileId: string, bases: string[]): string[] {
    const used = new Set([fileId]);
    return bases.map((base) => {
      let id = base;
      for (let n = 2; used.has(id); n++) id = `${base}-${n}`;
      used.add(id);
      return id;
    });
  }

  it.each([
    [['Intro', 'Intro', 'Intro 2']],
    [['Intro', 'Intro 2', 'Intro']],
    [['a 2', 'a', 'a', 'a']],
    [['a', 'a', 'a 3', 'a', 'a']],
    [['a-2', 'a', 'a', 'a-2', 'a 2', 'a 2 2', 'a']],
    [['x', 'x 2', 'x 2', 'x', 'x 3', 'x', 'x 2 2', 'x 2']],
    [['__file__', '__file__', '__file__ 2']],
    [['設定', '設定', '設定 2', '設定']],
  ])('%j numbers as counting from 2 does', (texts) => {
    const out = render(texts.map((t) => `## ${t}`).join('\n\n'));
    const bases = texts.map((t) => `doc--${slugify(t)}`);
    expect(out.headings.map((h) => h.id)).toEqual(countingFromTwo(out.fileId, bases));
  });

  it('looks up each id a bounded number of times, however many headings repeat', () => {
    const count = 600;
    const has = Set.prototype.has;
    let lookups = 0;
    Set.prototype.has = function (this: Set<unknown>, value: unknown) {
      lookups++;
      return has.call(this, value);
    };
    let out;
    try {
      out = render('# a\n'.repeat(count));
    } finally {
      Set.prototype.has = has;
    }
    expect(out.headings.at(-1)!.id).toBe(`doc--a-${count}`);
    // Counting from 2 for every heading takes count² / 2 (180,000) lookups.
    expect(lookups).toBeLessThan(20 * count);
  }, 60_000);
});

describe('ids from a document', () => {
  const ids = (html: string) => Array.from(dom(html).querySelectorAll('[id]'), (el) => el.id);

  it("moves ids and names from the document's HTML under user-content-", () => {
    const out = render(
      [
        '# Intro',
        '',
        '<a id="zz-target--__file__"></a> <a name="n">n</a> <a id="user-content-kept">k</a>',
        '',
        '<h1 id="doc--intro" class="kv-heading kv-h1">fake</h1>',
        '',
        '<h2 data-kv-own="guess" id="doc--x">forged mark</h2>',
      ].join('\n'),
    );
    expect(ids(out.html)).toEqual([
      'doc--__file__',
      'doc--intro',
      'user-content-zz-target--__file__',
      'user-content-user-content-kept',
      'user-content-doc--intro',
      'user-content-doc--x',
    ]);
    expect(dom(out.html).querySelector('a[name]')!.getAttribute('name')).toBe('user-content-n');
    expect(out.html).not.toContain('data-kv-own');
    expect(out.headings.map((h) => h.id)).toEqual(['doc--intro']);
  });

  it('moves references to those ids along, and leaves link addresses to the book view', () => {
    const doc = dom(
      body(
        [
          '<label for="f">F</label><input id="f"> <td headers="h1 h2"></td>',
          '',
          '<svg><defs><linearGradient id="g"></linearGradient><path id="p" d="M0 0"></path></defs>' +
            '<rect fill="url(#g)" stroke="url( \'#g\' )"></rect><text><textPath href="#p">t</textPath></text></svg>',
          '',
          '<a href="#f">to f</a> <img src="m.png" usemap="#m">',
        ].join('\n'),
      ),
    );
    expect(doc.querySelector('label')!.getAttribute('for')).toBe('user-content-f');
    expect(doc.querySelector('rect')!.getAttribute('fill')).toBe('url(#user-content-g)');
    expect(doc.querySelector('rect')!.getAttribute('stroke')).toBe("url( '#user-content-g' )");
    expect(doc.querySelector('textPath')!.getAttribute('href')).toBe('#user-content-p');
    expect(doc.querySelector('a[href]')!.getAttribute('href')).toBe('#f');
    expect(doc.querySelector('img')!.getAttribute('usemap')).toBe('#user-content-m');
  });

  it('never lets a file id begin like an id from a document', () => {
    for (const [name, fileId] of [
      ['user-content.md', '_user-content--__file__'],
      ['User Content Notes.md', '_user-content-notes--__file__'],
      ['user-contents.md', 'user-contents--__file__'],
    ]) {
      const out = renderFile({ name, content: '# A' });
      expect([out.fileId, out.headings[0].id]).toEqual([fileId, fileId.replace('__file__', 'a')]);
    }
  });
});

describe('a book whose files give the same slug', () => {
  it('gives every file ids of its own, in book order', async () => {
    const names = ['A.md', 'a.md', 'a-2.md', 'B.md', 'b.MD'];
    const out = await renderFiles(names.map((name) => ({ name, content: '# T' })));
    expect(out.map((f) => [f.fileId, f.headings[0].id])).toEqual([
      ['a--__file__', 'a--t'],
      ['a-2--__file__', 'a-2--t'],
      ['a-2-2--__file__', 'a-2-2--t'],
      ['b--__file__', 'b--t'],
      ['b-2--__file__', 'b-2--t'],
    ]);
    expect(out.map((f) => f.html.match(/id="([^"]+)"/)![1])).toEqual(out.map((f) => f.fileId));
  });
});

describe('a file that cannot be rendered', () => {
  it('shows its text as it is, and every other file renders', async () => {
    const deep = '>'.repeat(50_000) + ' <img src=x onerror=alert(1)>';
    const out = await renderFiles([
      { name: 'a.md', content: '# A' },
      { name: 'deep.md', path: '/b/deep.md', content: deep },
      { name: 'c.md', content: '# C' },
    ]);
    expect(out.map((f) => f.headings.map((h) => h.id))).toEqual([['a--a'], [], ['c--c']]);
    expect(out.map((f) => f.renderFailed)).toEqual([undefined, true, undefined]);
    expect(out[1]).toMatchObject({ name: 'deep.md', path: '/b/deep.md', fileId: 'deep--__file__' });
    const block = dom(out[1].html).querySelector('pre.kv-plain-text')!;
    expect(block.textContent).toBe(deep);
    expect(dom(out[1].html).querySelector('img')).toBeNull();
  });
});

describe('code blocks', () => {
  const wrap = (label: string, cls: string, code: string) =>
    `<div class="kv-code-wrap">${label && `<div class="kv-code-lang">${label}</div>`}<pre class="kv-pre"><code class="hljs language-${cls}">${code}</code></pre></div>\n`;

  it.each([
    ['JS', 'const a = 1;', 'JS', '<span class="hljs-keyword">const</span> a = <span class="hljs-number">1</span>;'],
    ['JSON  with words', '{"a": 1}', 'JSON', '<span class="hljs-punctuation">{</span><span class="hljs-attr">"a"</span><span class="hljs-punctuation">:</span> <span class="hljs-number">1</span><span class="hljs-punctuation">}</span>'],
    ['text', 'if (a < b) return;', 'text', 'if (a &lt; b) return;'],
    ['c', 'int main(void) { return 0; }', 'c', '<span class="hljs-type">int</span> <span class="hljs-title function_">main</span><span class="hljs-params">(<span class="hljs-type">void</span>)</span> { <span class="hljs-keyword">return</span> <span class="hljs-number">0</span>; }'],
  ])('fence word %j highlights as named and stays as the label', (info, code, label, html) => {
    expect(body('```' + info + '\n' + code + '\n```')).toBe(wrap(label, label, html));
  });

  it.each([['dockerfile'], ['Mermaid'], ['a&b'], ['']])('fence word %j is detected, with no label', (word) => {
    const html = detectedBody('```' + word + '\nSELECT id FROM users WHERE id = 1;\n```');
    expect(html).toMatch(/^<div class="kv-code-wrap"><pre class="kv-pre"><code class="hljs language-">SELECT <span class="hljs-/);
  });

  it('detects indented code too', () => {
    expect(detectedBody('    SELECT 1;')).toMatch(/^<div class="kv-code-wrap"><pre class="kv-pre"><code class="hljs language-">/);
  });

  it('writes a mermaid block as an escaped diagram placeholder, whatever follows the word', () => {
    expect(body('```mermaid  title here\ngraph TD; A-->B["<b>"]\n```')).toBe(
      '<pre class="mermaid kv-mermaid" data-kv-mermaid="1">graph TD; A--&gt;B["&lt;b&gt;"]</pre>\n',
    );
  });

  it('highlights each block exactly once, detecting languages only after the book is shown', () => {
    const named = vi.spyOn(hljs, 'highlight');
    const auto = vi.spyOn(hljs, 'highlightAuto');
    const source = '```js\nlet a\n```\n\n```\nlet b\n```\n\n> ```py\n> x = 1\n> ```\n\n```mermaid\ngraph TD\n```';
    body(source);
    expect([named.mock.calls.map((c) => c[0]), auto.mock.calls.length]).toEqual([['let a', 'x = 1'], 0]);
    named.mockClear();
    detectedBody(source);
    expect(named).toHaveBeenCalledTimes(2);
    expect(auto.mock.calls.map((c) => c[0])).toEqual(['let b']);
  });

  it.each([
    ['highlight', '```js\na < b\n```', 'js'],
    ['highlightAuto', '```\na < b\n```', ''],
  ] as const)('shows the escaped source when %s throws', (method, source, label) => {
    vi.spyOn(hljs, method).mockImplementation(() => {
      throw new Error('broken');
    });
    expect(detectedBody(source)).toBe(wrap(label, label, 'a &lt; b'));
  });
});

describe('sanitising', () => {
  it('removes scripts, event handlers and script addresses from raw HTML', () => {
    const html = body(
      '<script>alert(1)</script>\n\n<img src="x.png" onerror="alert(2)">\n\n<a href="javascript:alert(3)" onclick="x()">j</a>\n\n<p>after</p>',
    );
    expect(html).not.toMatch(/script|onerror|onclick|alert/);
    const doc = dom(html);
    expect(doc.querySelector('img')?.getAttribute('src')).toBe('korvane-book://book/x.png');
    expect(doc.querySelector('a')?.textContent).toBe('j');
    expect(doc.textContent).toContain('after');
  });

  // (A <style> inside <svg> is checked in the real window: happy-dom's parser drops all after it.)
  it('removes style elements and popovers, and keeps style attributes', () => {
    const html = body(
      [
        '<style>body { display: none }</style>',
        '',
        '<div popover id="p" style="color: red; text-align: center; width: 50%">x</div>',
        '<button popovertarget="p" popovertargetaction="show">b</button>',
      ].join('\n'),
    );
    expect(html).not.toMatch(/<style|display: none|popover/);
    expect(dom(html).querySelector('div')!.getAttribute('style')).toBe('color: red; text-align: center; width: 50%');
  });

  it("keeps the renderer's own attributes", () => {
    const doc = dom(render('# T\n\n[e](https://e.com)\n\n```mermaid\ngraph TD\n```').html);
    expect(doc.querySelector('a.kv-link-external')?.getAttributeNames()).toEqual([
      'href',
      'class',
      'data-external',
      'target',
      'rel',
    ]);
    expect(doc.querySelector('.kv-anchor')?.getAttribute('aria-hidden')).toBe('true');
    expect(doc.querySelector('pre.mermaid')?.getAttribute('data-kv-mermaid')).toBe('1');
  });

  it.each([
    ['a colour input', '<input type="color" value="#ff0000">', ''],
    ['a text input with no type', '<input value="x" name="q">', ''],
    ['an image input', '<input type="image" src="https://e.com/a.png">', ''],
    ['a hidden input', '<input type="HIDDEN" value="x">', ''],
    ['a select keeps its options as text', '<select><option>one</option><optgroup label="g"><option>two</option></optgroup></select>', 'onetwo'],
    ['a text area keeps its text', '<textarea>note</textarea>', 'note'],
    ['a button keeps its label', '<button type="submit" formaction="https://e.com">send</button>', 'send'],
    ['a form keeps its content', '<form action="https://e.com" method="post"><p>inside</p></form>', 'inside'],
    ['a data list', '<datalist id="d"><option value="v">v</option></datalist>', 'v'],
  ])('removes a form control from raw HTML: %s', (_name, html, text) => {
    const doc = dom(body(`<p>before</p>\n${html}\n<p>after</p>`));
    expect(doc.querySelector('input, select, option, optgroup, textarea, button, form, datalist')).toBeNull();
    expect(doc.textContent!.replace(/\s/g, '')).toBe(`before${text}after`);
  });

  it.each([
    ['a task list', '- [x] done\n- [ ] todo\n\n<b>raw</b>', [true, false]],
    ['a check box written as HTML', '<input type="checkbox" checked> <input type="Checkbox">', [true, false]],
  ])('keeps check boxes, disabled: %s', (_name, source, checked) => {
    const boxes = Array.from(dom(body(source)).querySelectorAll('input'));
    expect(boxes.map((b) => [b.type, b.checked, b.disabled])).toEqual(checked.map((c) => ['checkbox', c, true]));
  });

  // (happy-dom's parser mangles text before "-->", hence the plain line in the fixture)
  it('lets a raw <pre class="mermaid"> through as a placeholder', () => {
    expect(body('<pre class="mermaid">graph LR; a---b</pre>')).toBe('<pre class="mermaid">graph LR; a---b</pre>');
  });
});

describe('renderFiles', () => {
  const files = (n: number): BookFile[] => Array.from({ length: n }, (_, i) => ({ name: `f${i}.md`, content: `# F${i}` }));

  it.each([
    [0, ['progress 0/0']],
    [5, ['progress 5/5']],
    [6, ['progress 5/6', 'progress 6/6']],
    [10, ['progress 5/10', 'progress 10/10']],
    [12, ['progress 5/12', 'progress 10/12', 'progress 12/12']],
  ])('%i files report whole batches, then the end: %j', async (n, expected) => {
    const log: string[] = [];
    const out = await renderFiles(files(n), (done, total) => log.push(`progress ${done}/${total}`));
    expect(log).toEqual(expected);
    expect(out.map((f) => f.fileId)).toEqual(files(n).map((_, i) => `f${i}--__file__`));
    expect(RENDER_BATCH_SIZE).toBe(5);
  });

  it('works without a progress callback', async () => {
    expect(await renderFiles(files(7))).toHaveLength(7);
  });

  it('lets the page run between files', async () => {
    // Files go into the view in animation frames; here a frame comes every 16 ms, as on screen.
    vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => setTimeout(() => cb(performance.now()), 16));
    let ticks = 0;
    const timer = setInterval(() => ticks++, 0);
    const seen: number[] = [];
    await renderFiles(files(11), () => seen.push(ticks));
    clearInterval(timer);
    vi.unstubAllGlobals();
    expect(seen[1]).toBeGreaterThan(seen[0]);
  });

  // What a file costs the page is mostly the view's work after the handover: a frame takes as
  // many files as the last ones' cost fits in its budget, one at least, a few at most.
  it.each([
    ['files costing more than a frame\'s budget', HANDOVER_FRAME_BUDGET_MS + 5, [1, 1, 1, 1, 1, 1]],
    ['files costing a quarter of it', HANDOVER_FRAME_BUDGET_MS / 4 + 1, [1, 3, 2]],
    ['files costing nothing', 0, [1, 5]],
  ])('hands over per frame as many %s as fit', async (_, costMs, perFrame) => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => frames.push(cb));
    const counts: number[] = [];
    const render = startBookRender(files(6), {
      pool: null,
      onRendered() {
        counts[counts.length - 1]++;
        const until = performance.now() + costMs;
        while (performance.now() < until);
      },
    });
    while (frames.length > 0) {
      counts.push(0);
      frames.shift()!(performance.now());
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    await render.done;
    vi.unstubAllGlobals();
    expect(counts).toEqual(perFrame);
  });
});

describe('a book read again', () => {
  const file = (name: string, content: string, more: Record<string, unknown> = {}): BookFile => ({ name, path: `/b/${name}`, content, ...more });
  const shownBook = () => [file('a.md', '# A'), file('b.md', '# B', { title: 'B' })].map((f) => renderFile(f));

  it.each([
    ['read exactly as before', (f: BookFile) => f, true],
    ['its text changed', (f: BookFile) => ({ ...f, content: '# A2' }), false],
    ['a field of the host changed', (f: BookFile) => ({ ...f, title: 'Other' }), false],
    ['a field of the host added', (f: BookFile) => ({ ...f, truncated: true }), false],
    ['a field of the host gone', ({ path: _, ...f }: BookFile) => f, false],
  ])('a file %s keeps its record: %s', (_, change, kept) => {
    const [a] = shownBook();
    const again = change(file('a.md', '# A'));
    expect(renderedFrom(a, again, a.slug)).toBe(kept);
  });

  it.each([
    ['under other ids', (r: RenderedFile) => r, 'a-2'],
    ['shown as text', (r: RenderedFile) => ({ ...r, renderFailed: true as const }), undefined],
    ['not rendered yet', (r: RenderedFile) => ({ ...r, pending: true as const }), undefined],
  ])('a record %s is not kept', (_, state, slug) => {
    const [a] = shownBook();
    expect(renderedFrom(state(a), file('a.md', '# A'), slug ?? a.slug)).toBe(false);
  });

  it('hands over only the files that changed; the others are their records from the start', async () => {
    const shown = shownBook();
    const rendered: number[] = [];
    const render = startBookRender([file('a.md', '# A'), file('b.md', '# B changed', { title: 'B' })], {
      pool: null,
      shown,
      onRendered: (i) => rendered.push(i),
    });
    expect(render.placeholders[0]).toBe(shown[0]);
    expect(render.placeholders[1].pending).toBe(true);
    await render.done;
    expect(rendered).toEqual([1]);
  });
});

describe('buildNav', () => {
  it('lists every file with its headings of levels 1 to 3', () => {
    const rendered = [render('# A\n\n#### deep\n\n### C', 'a.md'), render('', 'b.md')];
    expect(buildNav(rendered)).toEqual([
      {
        id: 'a--__file__',
        name: 'a.md',
        headings: [
          { id: 'a--a', text: 'A', level: 1 },
          { id: 'a--c', text: 'C', level: 3 },
        ],
      },
      { id: 'b--__file__', name: 'b.md', headings: [] },
    ]);
  });
});
