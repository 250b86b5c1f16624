import './render-dom-shim';
import { describe, expect, it } from 'vitest';
import { renderFile } from '../render';
import { bookPictureAddress, rewriteBookAddresses, rewriteSrcset } from '../render/bookAddresses';

const BOOK = 'korvane-book://book/';

describe('bookPictureAddress', () => {
  it.each([
    ['img/x.png', 'img/x.png'],
    ['./img/x.svg', 'img/x.svg'],
    ['x.png', 'x.png'],
    ['img/./deep/../x.png', 'img/x.png'],
    ['a/b/../../c.png', 'c.png'],
    ['img//x.png', 'img//x.png'],
    ['img/x.png?v=2', 'img/x.png'],
    ['img/x.png#part', 'img/x.png'],
    ['img/x.png?v=2#part?x', 'img/x.png'],
    ['img/my pic.png', 'img/my%20pic.png'],
    ['img/my%20pic.png', 'img/my%20pic.png'],
    ['%41.png', 'A.png'],
    ['%2541.png', '%2541.png'],
    ['50%.png', '50%25.png'],
    ['100%zz.png', '100%25zz.png'],
    ['a%2Fb.png', 'a%2Fb.png'],
    ['%FF.png', '%FF.png'],
    ['図/写真 1.png', '%E5%9B%B3/%E5%86%99%E7%9C%9F%201.png'],
    ['%E5%9B%B3/%E5%86%99%E7%9C%9F%201.png', '%E5%9B%B3/%E5%86%99%E7%9C%9F%201.png'],
    ["it's (1)+[2].png", 'it%27s%20%281%29%2B%5B2%5D.png'],
    ['a%23b%3Fc.png', 'a%23b%3Fc.png'],
    ['back\\slash.png', 'back%5Cslash.png'],
    ['  img/x.png\n', 'img/x.png'],
    ['img/\tx\n.png', 'img/x.png'],
    ['img/', 'img/'],
    ['img/..', ''],
  ])('reads %j inside the book as %j', (address, path) => {
    expect(bookPictureAddress(address)).toBe(BOOK + path);
  });

  it.each([
    ['https://example.com/x.png'],
    ['HTTP://example.com/x.png'],
    ['data:image/png;base64,iVBORw0KGgo='],
    ['blob:korvane://app/1234'],
    ['korvane-book://book/x.png'],
    ['//cdn.example.com/x.png'],
    ['/usr/share/pixmaps/x.png'],
    ['../outside.png'],
    ['img/../../outside.png'],
    ['%2e%2e/outside.png'],
    ['.%2E/outside.png'],
    ['#only-a-fragment'],
    ['?only=a-query'],
    [''],
    ['   '],
  ])('leaves %j as written', (address) => {
    expect(bookPictureAddress(address)).toBe(address);
  });
});

describe('rewriteSrcset', () => {
  it.each([
    ['x.png', `${BOOK}x.png`],
    ['x.png 1x, img/y.png 2x', `${BOOK}x.png 1x, ${BOOK}img/y.png 2x`],
    ['  a.png  480w ,b.png 800w  ', `${BOOK}a.png 480w, ${BOOK}b.png 800w`],
    ['a,b.png 2x', `${BOOK}a%2Cb.png 2x`],
    ['a.png,, b.png', `${BOOK}a.png, ${BOOK}b.png`],
    ['https://example.com/a.png 1x, ../b.png 2x, c.png 3x', `https://example.com/a.png 1x, ../b.png 2x, ${BOOK}c.png 3x`],
    ['', ''],
  ])('%j becomes %j', (value, rewritten) => {
    expect(rewriteSrcset(value)).toBe(rewritten);
  });
});

describe('rewriteBookAddresses', () => {
  it.each([
    ['a Markdown-made image', '<p><img src="img/x.png" alt="a"></p>', `<p><img src="${BOOK}img/x.png" alt="a"></p>`],
    ['attributes in any order and case', '<IMG alt="a" SRC="x.png" title="t">', `<IMG alt="a" SRC="${BOOK}x.png" title="t">`],
    ['an escaped ampersand, decoded once', '<img src="a&amp;b.png">', `<img src="${BOOK}a%26b.png">`],
    [
      'srcset of an image and of a picture source',
      '<picture><source srcset="w.png 2x"><img src="n.png" srcset="n.png 1x, w.png 2x"></picture>',
      `<picture><source srcset="${BOOK}w.png 2x"><img src="${BOOK}n.png" srcset="${BOOK}n.png 1x, ${BOOK}w.png 2x"></picture>`,
    ],
    ['a web picture', '<img src="https://example.com/x.png">', '<img src="https://example.com/x.png">'],
  ])('rewrites %s', (_, html, rewritten) => {
    expect(rewriteBookAddresses(html)).toBe(rewritten);
  });

  it.each([
    ['links and other elements', '<a href="x.png">x</a> <svg><image href="x.png"></image></svg> <video src="x.png"></video>'],
    ['a picture tag inside an attribute value', '<p title="<img src=x.png>">t</p><span data-x=\'<img src="y.png">\'></span>'],
    ['a picture tag in a value after a name holding a quote', '<p data-a"b="<img src=&quot;x.png&quot;>">t</p>'],
    ['a picture tag inside a comment', '<!-- <img src="x.png"> --><p>after</p>'],
    ['a picture tag inside raw text', '<textarea><img src="x.png"></textarea><noscript><img src=y.png></noscript>'],
    ['escaped text', '<p>&lt;img src="x.png"&gt;</p>'],
    ['an attribute named like src on another element', '<iframe src="x.png"></iframe>'],
    ['values in single or no quotes, which the serialiser never writes', "<img src='a.png'><img src=b.png alt=x>"],
    ['markup cut short', '<img src="x.png'],
    ['an end tag and a doctype', '<!doctype html></img src="x.png">'],
  ])('leaves %s alone', (_, html) => {
    expect(rewriteBookAddresses(html)).toBe(html);
  });

  it('finds pictures again after raw text and comments end', () => {
    expect(rewriteBookAddresses('<textarea><img src="a.png"></TEXTAREA><!-- x --><img src="b.png">')).toBe(
      `<textarea><img src="a.png"></TEXTAREA><!-- x --><img src="${BOOK}b.png">`,
    );
  });
});

describe('pictures in a rendered file', () => {
  const parse = (html: string) => {
    const div = document.createElement('div');
    div.innerHTML = html;
    return div;
  };

  it('points relative pictures at the book after sanitising and keeps the source text', () => {
    const content = [
      '![一](img/one.png) ![二](<./図 2.svg> "題") ![三](https://example.com/3.png)',
      '',
      '<img src="deep/dir/3.jpg?raw=1" onerror="alert(1)" srcset="deep/dir/3.jpg 1x, deep/dir/3@2x.jpg 2x">',
      '',
      '<img src="javascript:alert(2)"> <img src="../../etc/x.png">',
    ].join('\n');
    const file = renderFile({ name: 'a.md', content });
    expect(file.content).toBe(content);
    const images = [...parse(file.html).querySelectorAll('img')].map((img) => [
      img.getAttribute('src'),
      img.getAttribute('srcset'),
      img.getAttribute('onerror'),
    ]);
    expect(images).toEqual([
      [`${BOOK}img/one.png`, null, null],
      [`${BOOK}%E5%9B%B3%202.svg`, null, null],
      ['https://example.com/3.png', null, null],
      [`${BOOK}deep/dir/3.jpg`, `${BOOK}deep/dir/3.jpg 1x, ${BOOK}deep/dir/3%402x.jpg 2x`, null],
      [null, null, null],
      ['../../etc/x.png', null, null],
    ]);
  });
});
