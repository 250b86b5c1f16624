import './render-dom-shim';
import { describe, expect, it } from 'vitest';
import { bookLinkTarget, findPlace, isDeadLink } from '../book/bookLinks';
import { renderFiles } from '../render';

const files = await renderFiles(
  ['01-intro.md', '02-setup.md', '03 設定.MD', 'Guide.md', 'a.md', 'A.md'].map((name) => ({ name, content: `# ${name}` })),
);

describe('bookLinkTarget', () => {
  it.each([
    ['02-setup.md', '02-setup.md', ''],
    ['./02-setup.md', '02-setup.md', ''],
    ['chapters/../02-setup.md', '02-setup.md', ''],
    ['02-setup.md#インストール', '02-setup.md', 'インストール'],
    ['02-setup.md#%E3%82%A4', '02-setup.md', '%E3%82%A4'],
    ['02-setup.md?plain=1#x', '02-setup.md', 'x'],
    ['02-setup.html', '02-setup.md', ''],
    ['./02-setup.HTML#x', '02-setup.md', 'x'],
    ['03%20%E8%A8%AD%E5%AE%9A.MD', '03 設定.MD', ''],
    ['03 設定.md', '03 設定.MD', ''],
    ['03 設定.html', '03 設定.MD', ''],
    ['guide.md', 'Guide.md', ''],
    ['a.md', 'a.md', ''],
    ['A.md', 'A.md', ''],
    ['02-setup', '02-setup.md', ''],
    ['./02-setup#x', '02-setup.md', 'x'],
    ['guide', 'Guide.md', ''],
    ['/02-setup.md', '02-setup.md', ''],
  ])('%j leads to %j, fragment %j', (href, name, fragment) => {
    const target = bookLinkTarget(href, files);
    expect([target?.file.name, target?.fragment]).toEqual([name, fragment]);
  });

  it.each([
    ['a file not in the book', 'missing.md'],
    ['a name two files share but for case', 'a.MD'],
    ['a file in a sub-folder', 'chapters/02-setup.md'],
    ['a way out of the folder', '../02-setup.md'],
    ['a folder', '02-setup.md/'],
    ['another extension', '02-setup.txt'],
    ['a name without extension of a file not in the book', 'missing'],
    ['a shortened page extension', '02-setup.htm'],
    ['a page whose Markdown is not in the book', 'missing.html'],
    ['a bare extension', '.md'],
    ['a web address', 'https://example.com/02-setup.md'],
    ['a fragment alone', '#x'],
  ])('answers nothing for %s', (_, href) => {
    expect(bookLinkTarget(href, files)).toBeNull();
  });
});

describe('bookLinkTarget from the root of a site', () => {
  // The book is the folder "essentials" of a site's "guide" folder, as its pages link each other.
  const folder = '/home/u/site/src/guide/essentials';
  const site = files.slice(0, 2).map((file) => ({ ...file, path: `${folder}/${file.name}` }));

  it.each([
    ['/guide/essentials/02-setup', '02-setup.md', ''],
    ['/guide/essentials/02-setup.html#x', '02-setup.md', 'x'],
    ['/essentials/01-intro.md', '01-intro.md', ''],
    ['/src/guide/essentials/02-setup#y', '02-setup.md', 'y'],
    ['/01-intro', '01-intro.md', ''],
  ])('%j leads to %j, fragment %j', (href, name, fragment) => {
    const target = bookLinkTarget(href, site);
    expect([target?.file.name, target?.fragment]).toEqual([name, fragment]);
  });

  it.each([
    ['another folder of the site', '/guide/extras/02-setup'],
    ['folders that are not the last ones', '/guide/02-setup'],
    ['more folders than the path has', '/x/home/u/site/src/guide/essentials/02-setup'],
    ['a file not in the book', '/guide/essentials/missing'],
    ['a protocol-relative address', '//guide/essentials/02-setup'],
    ['the root itself', '/'],
  ])('answers nothing for %s', (_, href) => {
    expect(bookLinkTarget(href, site)).toBeNull();
  });
});

describe('isDeadLink', () => {
  it.each([
    ['missing.md', true],
    ['LICENSE', true],
    ['docs/', true],
    ['../01-intro.md', true],
    ['/usr/share/doc', true],
    ['02-setup.md', false],
    ['02-setup.html#x', false],
    ['#anywhere', false],
    ['mailto:someone@example.com', false],
    ['https://example.com/', false],
    ['', false],
  ])('%j: %j', (href, dead) => {
    expect(isDeadLink(href, files)).toBe(dead);
  });
});

describe('findPlace', () => {
  const book = document.createElement('article');
  book.innerHTML = [
    '<section><h1 id="a--raw-identifiers">Raw identifiers</h1><h2 id="a--インストール">x</h2></section>',
    '<section id="second"><span id="user-content-q--setup"></span><a name="user-content-n"></a>',
    '<h2 id="b--setup">Setup</h2><h2 id="b--raw-identifiers">x</h2></section>',
  ].join('');
  const second = book.querySelector<HTMLElement>('#second')!;
  const scopes: Record<string, HTMLElement> = { 'the book': book, 'the second file': second };
  const found = (scope: string, fragment: string) => {
    const place = findPlace(scopes[scope], fragment);
    return place ? place.id || place.getAttribute('name') : null;
  };

  it.each([
    ['the book', 'a--インストール', 'a--インストール'],
    ['the book', '%E3%82%A4%E3%83%B3%E3%82%B9%E3%83%88%E3%83%BC%E3%83%AB', 'a--インストール'],
    ['the book', 'Raw Identifiers', 'a--raw-identifiers'],
    ['the book', 'Raw%20Identifiers', 'a--raw-identifiers'],
    ['the book', 'RAW_identifiers', null],
    ['the book', 'setup', 'b--setup'],
    ['the book', 'n', 'user-content-n'],
    ['the book', '', null],
    ['the second file', 'Raw Identifiers', 'b--raw-identifiers'],
    ['the second file', 'インストール', null],
  ])('in %s, %j lands on %j', (scope, fragment, id) => {
    expect(found(scope, fragment)).toBe(id);
  });
});
