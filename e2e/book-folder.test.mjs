// A documentation folder as people write them: pictures beside the chapters and in sub-folders,
// links from one chapter to another, headings with inline markup. Its pictures show (and print),
// its links between files jump like the sidebar, and the sidebar lists headings as they read.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { png, svg, JPEG_41x17 } from './lib/pictures.mjs';
import { waitFor } from './lib/poll.mjs';
import { colourPixels, pdfImages, waitForPdf } from './lib/pdf.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const SVG_GREEN = [0x22, 0xaa, 0x88]; // the fill of pictures.mjs's SVG

const filler = (topic, count) => Array.from({ length: count },
  (_, i) => `${topic}の説明、段落${i + 1}。設定ファイルはホームフォルダに置かれ、起動のたびに読み込まれます。`).join('\n\n');

const INTRO = `# はじめに

![赤い図](img/red.png)

![構成図](./diagram.svg "構成")

<img src="photos/deep/photo.jpg?v=2" alt="写真">

![画面](<img/画面 1.png>)

次は [セットアップ](02-setup.md)、詳しくは [インストール手順](02-setup.md#インストール) と
[設定のページ](./02-setup.html#%E8%A8%AD%E5%AE%9A)、それに [注意事項](<#Notes And Caveats>)。
ライセンスは [LICENSE.txt](LICENSE.txt) にあります。

## Use \`npm\` **now**

${filler('npm', 3)}

### <em>Hi</em> &amp; welcome

## Notes and caveats

${filler('注意', 3)}
`;

const SETUP = `# セットアップ

${filler('準備', 6)}

## インストール

${filler('インストール', 8)}

## 設定

${filler('設定', 8)}
`;

const screen = useDisplay();

describe('a documentation folder with pictures and links between files', () => {
  const session = useKorvane(screen, {
    book: {
      name: 'docs',
      files: {
        '01-intro.md': INTRO,
        '02-setup.md': SETUP,
        '03-reference.md': `# リファレンス\n\n${filler('リファレンス', 40)}\n`,
        'LICENSE.txt': 'MIT',
        'img': { dir: true },
        'img/red.png': png(120, 80),
        'img/画面 1.png': png(64, 40, [40, 90, 200]),
        'diagram.svg': svg(90, 60),
        'photos/deep': { dir: true },
        'photos/deep/photo.jpg': JPEG_41x17,
      },
    },
    env: ({ profile }) => ({ KORVANE_PRINT_TO: join(profile.root, 'book.pdf') }),
    sections: 3,
    // Clicks need the book on screen: on a busy machine the page can take a while to draw it,
    // and until then its sections are not laid out and no link in them can be clicked.
    drawn: true,
  });
  const link = (text) => session.app.driver.findElement({ xpath: `//article//a[normalize-space()='${text}']` });

  // Offset of the element's top below the book view's top.
  const offsetOf = (id) => session.app.script(`const view = document.querySelector('.kv-book');
    return Math.round(document.getElementById(arguments[0]).getBoundingClientRect().top - view.getBoundingClientRect().top);`, id);

  // Brings the book to its top at once, also while a smooth scroll is still under way.
  async function toTop() {
    let atTop = 0;
    await waitFor(async () => {
      const top = await session.app.script("const v = document.querySelector('.kv-book'); v.scrollTo({ top: 0, behavior: 'instant' }); return v.scrollTop");
      atTop = top === 0 ? atTop + 1 : 0;
      return atTop >= 3;
    }, { what: 'the book at its top' });
  }

  const nextFrames = () => session.app.driver.executeAsyncScript(
    'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');

  const activeEntries = () => session.app.script(
    "return [...document.querySelectorAll('.kv-sidebar .active')].map((el) => el.getAttribute('data-nav-id'))");

  it('shows the folder\'s PNG, SVG and pictures in sub-folders at their natural sizes', async () => {
    const pictures = await session.app.waitScript(`const imgs = [...document.querySelectorAll('.kv-book img')];
      return imgs.every((img) => img.complete) &&
        imgs.map((img) => [img.alt, img.getAttribute('src'), img.naturalWidth, img.naturalHeight]);`, 'the pictures to load');
    assert.deepEqual(pictures, [
      ['赤い図', 'korvane-book://book/img/red.png', 120, 80],
      ['構成図', 'korvane-book://book/diagram.svg', 90, 60],
      ['写真', 'korvane-book://book/photos/deep/photo.jpg', 41, 17],
      ['画面', 'korvane-book://book/img/%E7%94%BB%E9%9D%A2%201.png', 64, 40],
    ]);
  });

  it('lists headings as they read, keeping their ids', async () => {
    await (await session.app.driver.findElement({ css: '.kv-toc-toggle' })).click();
    const listed = await session.app.waitScript(`const file = document.querySelector('.kv-nav-file');
      const headings = [...file.querySelectorAll('.kv-nav-h')];
      return headings.length > 0 && headings.map((h) => [h.getAttribute('data-nav-id'), h.textContent.trim()]);`,
    'the first file\'s headings in the sidebar');
    assert.deepEqual(listed, [
      ['01-intro--はじめに', 'はじめに'],
      ['01-intro--use-npm-now', 'Use npm now'],
      ['01-intro--emhiem-amp-welcome', 'Hi & welcome'],
      ['01-intro--notes-and-caveats', 'Notes and caveats'],
    ]);
  });

  // A heading comes to rest at its scroll margin below the top; a file's anchor sits just above
  // its first heading, which comes to the very top and is then the current place.
  for (const [text, id, shown, offset] of [
    ['セットアップ', '02-setup--__file__', '02-setup--セットアップ', 0],
    ['インストール手順', '02-setup--インストール', '02-setup--インストール', 70],
    ['設定のページ', '02-setup--設定', '02-setup--設定', 70],
    ['注意事項', '01-intro--notes-and-caveats', '01-intro--notes-and-caveats', 70],
  ]) {
    it(`jumps from the link "${text}" to ${id}, brought to the top and marked in the sidebar`, async () => {
      await toTop();
      await (await link(text)).click();
      let seen;
      await waitFor(async () => (seen = await offsetOf(shown)) === offset, { what: `${shown} at ${offset} px below the top` })
        .catch((err) => { throw new Error(`${err.message}; it rests at ${seen} px`); });
      await waitFor(async () => JSON.stringify(await activeEntries()) === JSON.stringify([shown]),
        { what: `${shown} marked in the sidebar` });
    });
  }

  it('does nothing for a link to a file outside the book, and shows its address', async () => {
    await toTop();
    await session.app.script('window.__kvE2eMarker = 9');
    const license = await link('LICENSE.txt');
    assert.equal(await license.getAttribute('title'), 'LICENSE.txt');
    await license.click();
    await nextFrames();
    assert.deepEqual(await session.app.script("return document.querySelector('.kv-book').scrollTop"), 0);
    assert.deepEqual(await session.app.script('return [window.__kvE2eMarker, location.href.includes("LICENSE")]'), [9, false]);
  });

  it('prints the pictures', async () => {
    const pdf = join(session.profile.root, 'book.pdf');
    await session.app.key('ctrl+p');
    await waitForPdf(pdf);
    const rasters = (await pdfImages(pdf)).filter((i) => i.type === 'image').map((i) => [i.page, i.width, i.height]);
    assert.deepEqual(rasters, [[1, 120, 80], [1, 41, 17], [1, 64, 40]]);
    // The SVG prints as drawing, not as a picture: its green fills about 44 × 30 pixels at 48 dpi.
    assert.ok(await colourPixels(pdf, 1, SVG_GREEN) > 600, 'the SVG is drawn on the first page');
  });
});
