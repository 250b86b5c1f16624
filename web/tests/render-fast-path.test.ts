// The renderer sends a document through the sanitiser only when it needs it. Whatever path a
// document takes, the page must get the same DOM as from the plain pipeline (marked with the
// renderer's rules, the sanitiser, then the book's picture addresses): checked here on a book
// that holds every construct and on documents written to slip something past the shortcut.
import './render-dom-shim';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { renderFile } from '../render';
import { purifier } from '../render/sanitize';
import { book } from './fixture-book';
import { normalised, plainPipeline } from './render-helpers';

afterEach(() => vi.restoreAllMocks());

describe('the renderer against the plain pipeline', () => {
  it.each(Object.entries(book))('%s gives the same DOM', (name, content) => {
    const fast = renderFile({ name, content }).html;
    expect(normalised(fast)).toBe(normalised(plainPipeline(name, content)));
  });

  it('sanitises exactly the documents that carry raw HTML or a value the sanitiser would change', () => {
    const sanitize = vi.spyOn(purifier(), 'sanitize');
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
    const sanitize = vi.spyOn(purifier(), 'sanitize');
    const fast = renderFile({ name: 'd.md', content }).html;
    expect(sanitize).toHaveBeenCalledTimes(1);
    expect(normalised(fast)).toBe(normalised(plainPipeline('d.md', content)));
  });

  it('keeps the ids of its headings, without the own-id mark', () => {
    const sanitize = vi.spyOn(purifier(), 'sanitize');
    const { html } = renderFile({ name: 'd.md', content: '# A\n\n# A\n\nSee [A](#a).' });
    expect(sanitize).not.toHaveBeenCalled();
    expect(html).not.toContain('data-kv-own');
    expect(html).toContain('<h1 id="d--a" class="kv-heading kv-h1">');
    expect(html).toContain('<h1 id="d--a-2" class="kv-heading kv-h1">');
  });
});
