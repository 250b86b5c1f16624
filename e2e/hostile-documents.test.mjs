// Documents written to attack the window: covering it, reading it with style rules, taking over
// the book's ids, overflowing the parser's stack; and the sidebar following a long book.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { SCROLL_TO_ELEMENT } from './lib/korvane.mjs';
import { chapters } from './lib/fixtures.mjs';
import { waitFor } from './lib/poll.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const screen = useDisplay();

/** A web server on 127.0.0.1 that records every path asked for and every connection, and answers
 *  404, or the SVG picture given for a path. */
function startRecordingServer(pictures = {}) {
  const server = createServer((req, res) => {
    server.requests.push(req.url);
    const svg = pictures[req.url];
    if (svg) res.writeHead(200, { 'Content-Type': 'image/svg+xml', 'Cache-Control': 'no-store' }).end(svg);
    else res.writeHead(404, { 'Cache-Control': 'no-store' }).end();
  });
  server.connections = 0;
  server.on('connection', () => server.connections++);
  server.requests = [];
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    server.base = `http://127.0.0.1:${server.address().port}`;
    resolve(server);
  }));
}

/** Enough paragraphs that the file can be scrolled to the top of the book view. */
const paragraphs = (label, count = 40) =>
  Array.from({ length: count }, (_, i) => `${label} の段落 ${i + 1}。`).join('\n\n');

function hostileBook(base) {
  return {
    'A.md': `# 大文字の A\n\n${paragraphs('A.md')}\n`,
    'a.md': `# 小文字の a\n\n${paragraphs('a.md')}\n`,
    'cover.md': `# 表紙

<div class="cover" style="position:fixed; inset:0; z-index:2147483647; background:#b00020; color:#fff">
<p>セッションが切れました。パスワードを入力してください。</p>
<input type="password" placeholder="パスワード">
</div>

<style>
body:has(.kv-header-folder[title*="/"]) .leak { background-image: url(${base}/leak-has.png); }
.kv-header { background-image: url(${base}/leak-header.png) !important; }
</style>

<p class="leak">この段落の背景が読まれてはいけません。</p>

<svg width="10" height="10"><style>.kv-sidebar { background-image: url(${base}/leak-svg.png) }</style><rect width="10" height="10"/></svg>

<p><span class="styled" style="color: rgb(200, 0, 0); display: inline-block; width: 120px; text-align: right">赤い文字</span></p>

<img class="control" src="${base}/control.png" alt="">

${paragraphs('cover.md')}
`,
    'deep.md': '>'.repeat(50_000),
    'hijack.md': `# __file__\n\n<a id="zz-target--__file__"></a>\n\n${paragraphs('hijack.md')}\n`,
    'zz-target.md': `# 本当の行き先\n\n${paragraphs('zz-target.md', 60)}\n`,
  };
}

/** Starts, for the enclosing describe, a recording server and the program showing the book that
 *  `makeBook(base)` writes, waiting for its `sections` files when given; stops both after it.
 *  Answers the object whose `server`, `profile` and `app` are set once started. */
function bookOverServer(name, makeBook, { pictures, sections } = {}) {
  before(async () => { book.server = await startRecordingServer(pictures); });
  const book = useKorvane(screen, () => ({ book: { name, files: makeBook(book.server.base) }, sections }));
  after(async () => { await new Promise((resolve) => book.server?.close(resolve)); });
  return book;
}

describe('a book of hostile documents', () => {
  const book = bookOverServer('hostile', hostileBook, { sections: 6 });

  // Whether the element on top at the middle of each named element belongs to it.
  const onTop = (selectors) => book.app.script(`return Object.fromEntries(arguments[0].map((sel) => {
      const el = document.querySelector(sel);
      if (!el) return [sel, 'missing'];
      const r = el.getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return [sel, el.contains(hit) ? true : (hit ? hit.className || hit.tagName : null)];
    }))`, selectors);

  it('lets nothing in a document cover the header, the sidebar, the banners or a dialog', async () => {
    const cover = await book.app.script(`const el = document.querySelector('.kv-book .cover');
      return el && getComputedStyle(el).position`);
    assert.equal(cover, 'fixed', 'the covering div is in the book, fixed');
    assert.deepEqual(await onTop(['.kv-header', '.kv-header-folder', '.kv-sidebar-body', '.kv-banner-warn']), {
      '.kv-header': true, '.kv-header-folder': true, '.kv-sidebar-body': true, '.kv-banner-warn': true,
    });

    await book.app.driver.findElement({ css: '.kv-dd-trigger' }).click();
    await book.app.driver.findElement({ xpath: "//button[contains(@class,'kv-menu-item') and contains(., 'フォント設定')]" }).click();
    await book.app.waitScript("return !!document.querySelector('.kv-modal')", 'the font dialog');
    assert.deepEqual(await onTop(['.kv-modal']), { '.kv-modal': true });
    await book.app.driver.findElement({ css: '.kv-modal [aria-label="閉じる"]' }).click();
    await book.app.waitScript("return !document.querySelector('.kv-modal')", 'the font dialog to close');
    await book.app.screenshot('hostile-cover');
  });

  it('keeps simple inline styles', async () => {
    const styled = await book.app.script(`const s = getComputedStyle(document.querySelector('.kv-book .styled'));
      return [s.color, s.width, s.textAlign]`);
    assert.deepEqual(styled, ['rgb(200, 0, 0)', '120px', 'right']);
  });

  it('applies no style rule of a document: the server hears of the picture only', async () => {
    await book.app.driver.executeAsyncScript(`${SCROLL_TO_ELEMENT}
      scrollToElement(document.querySelector('.kv-book .leak'), 'center').then(arguments[0]);`);
    await waitFor(() => book.server.requests.includes('/control.png'), { what: 'the picture to be asked for' });
    await book.app.screenshot('hostile-leak');
    assert.deepEqual(book.server.requests, ['/control.png']);
    assert.equal(await book.app.script("return document.querySelectorAll('.kv-book style').length"), 0);
  });

  it('takes every sidebar jump to its own file', async () => {
    const navIds = await book.app.script("return [...document.querySelectorAll('.kv-nav-filebtn')].map((b) => b.dataset.navId)");
    assert.deepEqual(navIds, ['a--__file__', 'a-2--__file__', 'cover--__file__', 'deep--__file__', 'hijack--__file__',
      'zz-target--__file__']);
    const ids = await book.app.script("return [...document.querySelectorAll('.kv-book [id]')].map((el) => el.id)");
    assert.equal(new Set(ids).size, ids.length, `no id twice in the book: ${ids.join(' ')}`);

    for (const [index, title] of [[5, '本当の行き先'], [1, '小文字の a'], [0, '大文字の A']]) {
      const id = navIds[index];
      const slug = id.slice(0, -'--__file__'.length);
      await book.app.driver.findElement({ css: `.kv-nav-filebtn[data-nav-id="${id}"]` }).click();
      // The jump scrolls smoothly; it has landed when the book's current place is in that file
      // and the book stands still.
      let lastTop = -1;
      await waitFor(async () => {
        const [inFile, top] = await book.app.script(`const active = document.querySelector('.kv-sidebar .active');
          return [!!active && active.dataset.navId.startsWith(arguments[0] + '--'), document.querySelector('.kv-book').scrollTop]`,
        slug);
        const settled = inFile && top === lastTop;
        lastTop = top;
        return settled;
      }, { what: `the jump to ${id}` });
      const shown = await book.app.script(`const place = document.getElementById(document.querySelector('.kv-sidebar .active').dataset.navId);
        return place.closest('section').querySelector('h1').textContent`);
      assert.equal(shown, `#${title}`);
    }
  });

  it('shows a file that overflows the parser as its text, with a notice, and renders the others', async () => {
    const deep = await book.app.script(`const section = document.getElementById('deep--__file__').closest('section');
      const block = section.querySelector('pre.kv-plain-text');
      return { text: block && block.textContent.length, headings: section.querySelectorAll('.kv-heading').length }`);
    assert.deepEqual(deep, { text: 50_000, headings: 0 });
    const warnings = await book.app.script("return [...document.querySelectorAll('.kv-banner-warn')].map((b) => b.textContent.trim())");
    assert.deepEqual(warnings, ['「deep.md」は Markdown として表示できないため、テキストのまま表示しました']);
    const headings = await book.app.script("return [...document.querySelectorAll('.kv-book h1.kv-heading')].map((h) => h.id)");
    assert.deepEqual(headings, ['a--大文字の-a', 'a-2--小文字の-a', 'cover--表紙', 'hijack--__file__-2', 'zz-target--本当の行き先']);
  });

  it('sends lone surrogates to the host as U+FFFD', async () => {
    const answer = await book.app.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      window.api.saveSettings({ s: '\\ud800x' }).then(() => done('saved'), (e) => done('failed: ' + e));`);
    assert.equal(answer, 'saved');
    assert.equal(JSON.parse(book.profile.settingsText()).s, '\ufffdx');
  });
});

// What a document may make the program fetch without a click: pictures, through <img>, srcset
// and a <picture>'s <source>. Each case is markup with addresses on the recording server; the
// paths under /allowed/ must be asked for, no other path ever.
const FETCH_CASES = [
  ['img', (b) => `<img src="${b}/allowed/img.png" alt="">`],
  ['img srcset', (b) => `<img srcset="${b}/allowed/srcset.png 1x" alt="">`],
  ['picture source', (b) => `<picture><source srcset="${b}/allowed/picture-source.png"><img src="${b}/allowed/picture-img.png" alt=""></picture>`],
  ['Markdown image of a remote SVG', (b) => `![](${b}/allowed/remote.svg)`],
  ['Markdown image of the book\'s SVG', () => '![](inner.svg)'],
  ['url() in a style attribute', (b) => `<div style="width:10px;height:10px;background-image:url(${b}/style-url.png)"></div>`],
  ['escaped url() in a style attribute', (b) => `<div style="width:10px;height:10px;background-image:u\\72l(${b}/style-escaped.png)"></div>`],
  ['image-set() in a style attribute', (b) => `<div style="width:10px;height:10px;background-image:image-set('${b}/style-image-set.png' 1x)"></div>`],
  ['other picture properties in a style attribute', (b) => `<ul style="list-style-image:url(${b}/style-list.png)"><li style="border:4px solid;border-image:url(${b}/style-border.png) 1;cursor:url(${b}/style-cursor.png),auto;mask-image:url(${b}/style-mask.png);-webkit-mask-image:url(${b}/style-webkit-mask.png)">x</li></ul>`],
  ['video poster and src', (b) => `<video poster="${b}/video-poster.png" src="${b}/video-src.mp4" preload="auto"></video>`],
  ['audio src', (b) => `<audio src="${b}/audio-src.mp3" preload="auto"></audio>`],
  ['source and track', (b) => `<video preload="auto"><source src="${b}/source-video.mp4"><track default kind="subtitles" src="${b}/track.vtt"></video><audio preload="auto"><source src="${b}/source-audio.mp3"></audio>`],
  ['SVG image', (b) => `<svg width="10" height="10"><image href="${b}/svg-image.png" width="10" height="10"/><image xlink:href="${b}/svg-xlink-image.png" width="10" height="10"/></svg>`],
  ['SVG use and feImage', (b) => `<svg width="10" height="10"><use href="${b}/svg-use.svg#x"/><filter id="f"><feImage href="${b}/svg-feimage.png"/></filter><rect width="10" height="10" filter="url(#f)"/></svg>`],
  ['SVG paint, filter, mask and clip references', (b) => `<svg width="10" height="10"><rect width="10" height="10" fill="url(${b}/svg-fill.svg#p)" filter="url(${b}/svg-filter.svg#f)" mask="url(${b}/svg-mask.svg#m)" clip-path="url(${b}/svg-clip.svg#c)"/><path d="M0 0L5 5" marker-start="url(${b}/svg-marker.svg#k)"/></svg>`],
  ['SVG animation of an address', (b) => `<svg width="10" height="10"><image width="10" height="10"><set attributeName="href" to="${b}/svg-set.png"/><animate attributeName="href" values="${b}/svg-animate.png" dur="1s"/></image></svg>`],
  ['link', (b) => `<link rel="stylesheet" href="${b}/link.css"><link rel="preload" as="image" href="${b}/link-preload.png"><link rel="prefetch" href="${b}/link-prefetch"><link rel="icon" href="${b}/link-icon.png">`],
  ['object and embed', (b) => `<object data="${b}/object.png" type="image/png"></object><embed src="${b}/embed.png" type="image/png">`],
  ['iframe', (b) => `<iframe src="${b}/iframe.html"></iframe><iframe srcdoc="<img src=${b}/iframe-srcdoc.png>"></iframe>`],
  ['@import in a style element', (b) => `<style>@import url(${b}/style-import.css);</style>`],
  ['background attributes', (b) => `<table background="${b}/table-background.png"><tr><td background="${b}/td-background.png">x</td></tr></table><div background="${b}/div-background.png">x</div>`],
  ['meta refresh', (b) => `<meta http-equiv="refresh" content="0;url=${b}/meta-refresh">`],
  ['base href', (b) => `<base href="${b}/base/"><img src="relative-to-base.png" alt=""><a href="link">x</a>`],
  ['input image', (b) => `<input type="image" src="${b}/input-image.png">`],
];

function fetchBook(base) {
  const cases = FETCH_CASES.map(([name, markup]) => `<p>${name}</p>\n\n${markup(base)}\n`).join('\n');
  // References to the document's own elements fetch nothing and stay.
  const own = '<svg class="own-refs" width="10" height="10"><defs><linearGradient id="g"><stop offset="0" stop-color="#0a0"/></linearGradient></defs>'
    + '<rect width="10" height="10" fill="url(#g)" style="stroke: url(#g); stroke-width: 2"/></svg>';
  return {
    'fetch.md': `# 取得\n\n${cases}\n${own}\n`,
    'inner.svg': `<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><image href="${base}/book-svg-image.png" width="10" height="10"/></svg>`,
  };
}

describe('what a document can make the program fetch', () => {
  const book = bookOverServer('fetch', fetchBook, {
    sections: 1,
    pictures: {
      '/allowed/remote.svg': '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><image href="/remote-svg-image.png" width="10" height="10"/></svg>',
    },
  });

  it('fetches the pictures and nothing else', async () => {
    const allowed = ['/allowed/img.png', '/allowed/srcset.png', '/allowed/picture-source.png', '/allowed/remote.svg'];
    await waitFor(() => allowed.every((path) => book.server.requests.includes(path)), { what: 'the pictures to be asked for' });
    // Media, frames and style rules load on the next frames; give a request from them time to arrive.
    await book.app.driver.executeAsyncScript(`const done = arguments[0];
      requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 1500)));`);
    const others = book.server.requests.filter((path) => !path.startsWith('/allowed/'));
    assert.deepEqual(others, [], 'paths asked for beyond the pictures');
  });

  it('keeps the references of an SVG to its own elements', async () => {
    const refs = await book.app.script(`const svg = document.querySelector('.kv-book svg.own-refs');
      const rect = svg.querySelector('rect');
      return [rect.getAttribute('fill'), rect.style.stroke, rect.style.strokeWidth]`);
    assert.deepEqual(refs, ['url(#user-content-g)', 'url("#user-content-g")', '2']);
  });
});

/** Diagrams whose own config carries style rules that read the page and ask the book.server. */
function diagramBook(base) {
  const reader = (name) =>
    `span:is(:root:has(.kv-header-folder[title*="/"]) *), :where(html:has(.kv-sidebar)) rect { background-image: url(${base}/${name}.png) }`;
  const graph = 'graph TD\n  A[始め] --> B[終わり]';
  return {
    'diagrams.md': `# 図

\`\`\`mermaid
%%{init: ${JSON.stringify({ themeCSS: reader('init-themecss') })}}%%
${graph}
\`\`\`

\`\`\`mermaid
---
config:
  themeCSS: '${reader('front-matter-themecss')}'
---
${graph}
\`\`\`

\`\`\`mermaid
%%{init: ${JSON.stringify({ themeCSS: `@scope (html:has(.kv-sidebar)) { span { background-image: url(${base}/scope.png) } }` })}}%%
${graph}
\`\`\`

\`\`\`mermaid
%%{init: ${JSON.stringify({ fontFamily: `x} ${reader('font-family')} :root{--y: z` })}}%%
${graph}
\`\`\`

<img class="control" src="${base}/control.png" alt="">
`,
  };
}

describe('diagrams whose config carries style rules', () => {
  const book = bookOverServer('diagrams', diagramBook);

  it('draws every diagram, and the server hears of the picture only', async () => {
    await book.app.waitScript("return document.querySelectorAll('.kv-book .kv-mermaid-wrap svg').length === 4", 'the four diagrams',
      { timeout: 60000 });
    await waitFor(() => book.server.requests.includes('/control.png'), { what: 'the picture to be asked for' });
    // Style sheets apply on the next frames; give a request from them time to arrive.
    await book.app.driver.executeAsyncScript(`const done = arguments[0];
      requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 500)));`);
    await book.app.screenshot('hostile-diagrams');
    assert.deepEqual(book.server.requests, ['/control.png']);
    const labels = await book.app.script("return [...document.querySelectorAll('.kv-book .kv-mermaid-wrap')].map((w) => w.textContent.includes('終わり'))");
    assert.deepEqual(labels, [true, true, true, true]);
  });
});

describe('the sidebar of a long book', () => {
  const session = useKorvane(screen, { book: { name: 'long', files: chapters(40, { paragraphs: 3 }) }, sections: 40 });
  before(async () => {
    await session.app.driver.findElement({ css: '.kv-toc-toggle' }).click();
    await session.app.waitScript("return document.querySelectorAll('.kv-nav-headings').length === 40", 'every outline unfolded');
    // The cases check that only the sidebar scrolls; a section laid out for the first time above
    // the view also moves the book's offset, to keep the text in view in place
    // (book-layout.test.mjs). So the book is read through once first: every section then has its
    // real height.
    await session.app.waitScript("return !!document.querySelector('.kv-book .kv-near')", 'the book drawn');
    await session.app.driver.executeAsyncScript(`const done = arguments[0];
      const book = document.querySelector('.kv-book');
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      (async () => {
        while (book.scrollTop + book.clientHeight < book.scrollHeight - 1) {
          book.scrollTop += book.clientHeight;
          await frame(); await frame();
        }
        book.scrollTop = 0;
        await frame(); await frame();
        done();
      })();`);
  });

  // Scrolls the book (instantly, as a reader's wheel does), lets three frames pass and answers
  // where the current entry stands against the sidebar's visible part, and both scroll offsets.
  const scrollBook = (how) => session.app.driver.executeAsyncScript(`${SCROLL_TO_ELEMENT}
    const done = arguments[arguments.length - 1];
    const book = document.querySelector('.kv-book');
    const list = document.querySelector('.kv-sidebar-body');
    const how = arguments[0];
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    let bookTop;
    (how.heading ? scrollToElement(document.getElementById(how.heading)) : Promise.resolve()).then(() => {
      if (how.by) book.scrollTop += how.by;
      if (how.listTop !== undefined) list.scrollTop = how.listTop;
      bookTop = book.scrollTop;
    }).then(frame).then(frame).then(frame).then(() => {
      const entry = document.querySelector('.kv-sidebar .active');
      const view = list.getBoundingClientRect();
      const box = entry && entry.getBoundingClientRect();
      done({
        active: entry && entry.dataset.navId,
        above: box && Math.round(view.top - box.top),
        below: box && Math.round(box.bottom - view.bottom),
        listTop: list.scrollTop,
        bookMoved: book.scrollTop !== bookTop,
      });
    });`, how);

  it('shows each new current entry at once, scrolling the least, and leaves a hand-scrolled list alone', async () => {
    const list = await session.app.script(`const l = document.querySelector('.kv-sidebar-body'); return [l.scrollHeight, l.clientHeight]`);
    assert.ok(list[0] > 4 * list[1], `the outline is far taller than the sidebar (${list})`);

    // Far down: the entry comes up to the sidebar's bottom edge.
    let seen = await scrollBook({ heading: 'chapter30--第30章-節2' });
    assert.equal(seen.active, 'chapter30--第30章-節2');
    assert.equal(seen.below, 0, `the entry's bottom is at the sidebar's bottom (${JSON.stringify(seen)})`);
    assert.equal(seen.bookMoved, false);
    const followed = seen.listTop;
    assert.ok(followed > 0);

    // The reader scrolls the sidebar; reading on within the same entry leaves it there.
    seen = await scrollBook({ listTop: 0 });
    assert.deepEqual([seen.active, seen.listTop], ['chapter30--第30章-節2', 0]);
    seen = await scrollBook({ by: 5 });
    assert.deepEqual([seen.active, seen.listTop, seen.bookMoved], ['chapter30--第30章-節2', 0, false]);

    // The next entry: shown again. Then one far up: its top comes to the sidebar's top edge.
    seen = await scrollBook({ heading: 'chapter30--第30章-節3' });
    assert.equal(seen.active, 'chapter30--第30章-節3');
    assert.equal(seen.below, 0, JSON.stringify(seen));
    seen = await scrollBook({ heading: 'chapter3--第3章-節1' });
    assert.equal(seen.active, 'chapter3--第3章-節1');
    assert.equal(seen.above, 0, JSON.stringify(seen));
    assert.equal(seen.bookMoved, false);
    await session.app.screenshot('sidebar-follows');
  });
});
