// The renderer sends a document through the sanitiser only when it needs it. Whatever path a
// document takes, the page must get the same DOM as from the plain pipeline (marked with the
// renderer's rules, the sanitiser, then the book's picture addresses): checked here on a book
// that holds every construct and on documents written to slip something past the shortcut.
import './render-dom-shim';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderFile } from '../render';
import { rewriteBookAddresses } from '../render/book-addresses';
import { markdownToHtml } from '../render/markdown';
import { purifier, sanitizeDocument } from '../render/sanitize';
import { fileIdSlug } from '../render/slug';

afterEach(() => vi.restoreAllMocks());

const normalised = (html: string) => {
  const div = document.createElement('div');
  div.innerHTML = html;
  return div.innerHTML;
};

function plainPipeline(name: string, content: string): string {
  const slug = fileIdSlug(name);
  const anchor = `<a id="${slug}--__file__" class="kv-file-anchor" aria-hidden="true"></a>`;
  return anchor + rewriteBookAddresses(sanitizeDocument(markdownToHtml(content, slug).html));
}

const book: Record<string, string> = {
  'headings.md': '# Intro\n\n## Intro\n\nSetext\n===\n\n### `code` and **bold** [link](http://a.example)\n\n# __file__\n\n# user-content-x\n\n#### 日本語の見出し\n',
  'inline.md': 'Text with *em*, **strong**, ~~del~~, `<b>code</b>`, \\*escaped\\*, &copy; &amp; &#60;b&#62; "quotes" \'apostrophes\'  \nhard break, a\u00a0non-breaking space.\n',
  'links.md': [
    '[anchor](#intro) [web](https://example.com/a?b=1&c=2 "Title") [HTTP](HTTP://EXAMPLE.COM) [mail](mailto:a@b.example)',
    '[relative](other.md) [empty]() [tel](tel:+81) [proto-relative](//example.com) <https://auto.example/x>',
    'www.bare.example and a@b.example and https://bare.example/path.',
    '[ref link][r] and [collapsed][]',
    '',
    '[r]: https://ref.example "Ref title"',
    '[collapsed]: #inline',
  ].join('\n'),
  'odd-schemes.md': [
    '[js](javascript:alert(1)) [JS](JAVASCRIPT:alert(1)) [vb](vbscript:msgbox) [data](data:text/html,<b>x</b>)',
    '[entity](&#106;avascript:alert(1)) [tabbed](java&#9;script:alert(1)) [spaced]( javascript:alert(1))',
    '<javascript:alert(1)> [unknown](foo:bar) [custom](web+app:x)',
  ].join('\n'),
  'titles.md': [
    '[t1](http://a.example "a --> b") [t2](http://a.example "</style>") [t3](http://a.example "self />")',
    '[t4](http://a.example " padded ") [t5](http://a.example "url(#x)") [t6](#x "]>")',
  ].join('\n'),
  'images.md': [
    '![alt](pic.png "T") ![data](data:image/png;base64,iVBORw0KGgo=) ![svg](data:image/svg+xml,<svg/>)',
    '![js](javascript:alert(1)) ![url](url(#x)) ![alt with "quotes" & <tags>](p.png) ![](empty-alt.png)',
    '[![nested](n.png)](https://example.com)',
  ].join('\n'),
  'tables.md': '| none | left | center | right |\n| --- | :-- | :-: | --: |\n| a | [l](http://x.example) | `c` | **r** |\n\n| only head |\n| --- |\n',
  'lists.md': '- [ ] open\n- [x] done\n\n3. three\n4. four\n\n> quote\n> > nested\n>\n> - item in quote\n\n---\n\n1. a\n   - b\n     ```\n     code in list\n     ```\n',
  'code.md': [
    '```js\nconst a = "<b>";\n```', '```JSON\n{"a": 1}\n```', '```sh\necho "$HOME" > /dev/null\n```',
    '```dockerfile\nFROM debian\n```', '```\nfunction f() { return 1 < 2; }\n```', '    indented <code>\n',
    '```c#\nclass A {}\n```', '```text\nplain & simple\n```', '```mermaid\ngraph TD; A-->B["<b>"]\n```',
  ].join('\n\n'),
  'raw-html.md': '<div id="box" onclick="x()">raw <b>html</b></div>\n\n<script>alert(1)</script>\n\nInline <span style="color:red">span</span> and <a href="javascript:alert(1)">bad</a> and <img src=x onerror=alert(1)>.\n\n<!-- comment -->\n\n<label for="box">label</label>\n',
  'inline-tag.md': 'Only one inline <kbd>tag</kbd> here, with a [link](#x).\n',
  'comment-only.md': 'Text\n\n<!-- a comment is raw HTML too -->\n',
  'entities.md': 'Named &nbsp; &hellip; &unknown; numeric &#x27; &#0; &#1114112; and [link &amp; co](http://x.example/?a&amp;b "&quot;t&quot;")\n',
  'empty.md': '',
};

describe('the renderer against the plain pipeline', () => {
  it.each(Object.entries(book))('%s gives the same DOM', (name, content) => {
    const fast = renderFile({ name, content }).html;
    expect(normalised(fast)).toBe(normalised(plainPipeline(name, content)));
  });

  it('sanitises exactly the documents that carry raw HTML or a value the sanitiser would change', () => {
    const sanitize = vi.spyOn(purifier, 'sanitize');
    const sanitised: string[] = [];
    for (const [name, content] of Object.entries(book)) {
      const before = sanitize.mock.calls.length;
      renderFile({ name, content });
      if (sanitize.mock.calls.length > before) sanitised.push(name);
    }
    expect(sanitised.sort()).toEqual(
      ['comment-only.md', 'images.md', 'inline-tag.md', 'odd-schemes.md', 'raw-html.md', 'titles.md'].sort(),
    );
  });
});

describe('a document without raw HTML', () => {
  // Each of these values is one the sanitiser removes or rewrites, so the document must go
  // through it; a shortcut that let one pass would show a different page.
  it.each([
    ['script address', '[x](javascript:alert(1))'],
    ['script address in capitals with white space', '[x](\tJaVaScRiPt:alert(1))'],
    ['data address on a link', '[x](data:text/html;base64,PGI+)'],
    ['script address on an image', '![x](javascript:alert(1))'],
    ['title that closes a comment', '[x](http://a.example "-->")'],
    ['title that would end a style element', '[x](http://a.example "</STYLE>")'],
    ['title that closes a section', '[x](http://a.example "a]>")'],
    ['title with padding', '[x](http://a.example " t")'],
    ['local reference in a title', '[x](http://a.example "url(#a)")'],
    ['description that closes a comment', '![a --> b](p.png)'],
  ])('with a %s is sanitised, and comes out as the sanitiser writes it', (_, content) => {
    const sanitize = vi.spyOn(purifier, 'sanitize');
    const fast = renderFile({ name: 'd.md', content }).html;
    expect(sanitize).toHaveBeenCalledTimes(1);
    expect(normalised(fast)).toBe(normalised(plainPipeline('d.md', content)));
  });

  it('keeps the ids of its headings, without the own-id mark', () => {
    const sanitize = vi.spyOn(purifier, 'sanitize');
    const { html } = renderFile({ name: 'd.md', content: '# A\n\n# A\n\nSee [A](#a).' });
    expect(sanitize).not.toHaveBeenCalled();
    expect(html).not.toContain('data-kv-own');
    expect(html).toContain('<h1 id="d--a" class="kv-heading kv-h1">');
    expect(html).toContain('<h1 id="d--a-2" class="kv-heading kv-h1">');
  });
});
