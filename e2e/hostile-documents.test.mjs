// Documents written to attack the window: covering it, reading it with style rules, taking over
// the book's ids, overflowing the parser's stack; and the sidebar following a long book.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { startDisplay } from './lib/display.mjs';
import { makeProfile } from './lib/profile.mjs';
import { launchKorvane, SCROLL_TO_ELEMENT } from './lib/korvane.mjs';
import { chapters, makeFolder } from './lib/fixtures.mjs';
import { waitFor } from './lib/poll.mjs';

let display;
before(async () => { display = await startDisplay(); });
after(async () => { await display?.stop(); });

/** A web server on 127.0.0.1 that records every path asked for and answers 404. */
function startRecordingServer() {
  const server = createServer((req, res) => {
    server.requests.push(req.url);
    res.writeHead(404, { 'Cache-Control': 'no-store' }).end();
  });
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

const restore = (folder) => ({ lastFolder: folder, restoreLastFolder: true, hasOpenedFolder: true });

describe('a book of hostile documents', () => {
  let server;
  let profile;
  let app;
  before(async () => {
    server = await startRecordingServer();
    profile = makeProfile();
    const folder = makeFolder(profile.root, 'hostile', hostileBook(server.base));
    profile.writeSettings(restore(folder));
    app = await launchKorvane(display, profile);
    await app.waitPage();
    await app.waitScript("return document.querySelectorAll('.kv-book section.kv-file').length === 6", 'the hostile book',
      { timeout: 60000 });
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
    await new Promise((resolve) => server?.close(resolve));
  });

  // Whether the element on top at the middle of each named element belongs to it.
  const onTop = (selectors) => app.script(`return Object.fromEntries(arguments[0].map((sel) => {
      const el = document.querySelector(sel);
      if (!el) return [sel, 'missing'];
      const r = el.getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return [sel, el.contains(hit) ? true : (hit ? hit.className || hit.tagName : null)];
    }))`, selectors);

  it('lets nothing in a document cover the header, the sidebar, the banners or a dialog', async () => {
    const cover = await app.script(`const el = document.querySelector('.kv-book .cover');
      return el && getComputedStyle(el).position`);
    assert.equal(cover, 'fixed', 'the covering div is in the book, fixed');
    assert.deepEqual(await onTop(['.kv-header', '.kv-header-folder', '.kv-sidebar-body', '.kv-banner-warn']), {
      '.kv-header': true, '.kv-header-folder': true, '.kv-sidebar-body': true, '.kv-banner-warn': true,
    });

    await app.driver.findElement({ css: '.kv-dd-trigger' }).click();
    await app.driver.findElement({ xpath: "//button[contains(@class,'kv-menu-item') and contains(., 'フォント設定')]" }).click();
    await app.waitScript("return !!document.querySelector('.kv-modal')", 'the font dialog');
    assert.deepEqual(await onTop(['.kv-modal']), { '.kv-modal': true });
    await app.driver.findElement({ css: '.kv-modal [aria-label="閉じる"]' }).click();
    await app.waitScript("return !document.querySelector('.kv-modal')", 'the font dialog to close');
    await app.screenshot('hostile-cover');
  });

  it('keeps simple inline styles', async () => {
    const styled = await app.script(`const s = getComputedStyle(document.querySelector('.kv-book .styled'));
      return [s.color, s.width, s.textAlign]`);
    assert.deepEqual(styled, ['rgb(200, 0, 0)', '120px', 'right']);
  });

  it('applies no style rule of a document: the server hears of the picture only', async () => {
    await app.driver.executeAsyncScript(`${SCROLL_TO_ELEMENT}
      scrollToElement(document.querySelector('.kv-book .leak'), 'center').then(arguments[0]);`);
    await waitFor(() => server.requests.includes('/control.png'), { what: 'the picture to be asked for' });
    await app.screenshot('hostile-leak');
    assert.deepEqual(server.requests, ['/control.png']);
    assert.equal(await app.script("return document.querySelectorAll('.kv-book style').length"), 0);
  });

  it('takes every sidebar jump to its own file', async () => {
    const navIds = await app.script("return [...document.querySelectorAll('.kv-nav-filebtn')].map((b) => b.dataset.navId)");
    assert.deepEqual(navIds, ['a--__file__', 'a-2--__file__', 'cover--__file__', 'deep--__file__', 'hijack--__file__',
      'zz-target--__file__']);
    const ids = await app.script("return [...document.querySelectorAll('.kv-book [id]')].map((el) => el.id)");
    assert.equal(new Set(ids).size, ids.length, `no id twice in the book: ${ids.join(' ')}`);

    for (const [index, title] of [[5, '本当の行き先'], [1, '小文字の a'], [0, '大文字の A']]) {
      const id = navIds[index];
      const slug = id.slice(0, -'--__file__'.length);
      await app.driver.findElement({ css: `.kv-nav-filebtn[data-nav-id="${id}"]` }).click();
      // The jump scrolls smoothly; it has landed when the book's current place is in that file
      // and the book stands still.
      let lastTop = -1;
      await waitFor(async () => {
        const [inFile, top] = await app.script(`const active = document.querySelector('.kv-sidebar .active');
          return [!!active && active.dataset.navId.startsWith(arguments[0] + '--'), document.querySelector('.kv-book').scrollTop]`,
        slug);
        const settled = inFile && top === lastTop;
        lastTop = top;
        return settled;
      }, { what: `the jump to ${id}` });
      const shown = await app.script(`const place = document.getElementById(document.querySelector('.kv-sidebar .active').dataset.navId);
        return place.closest('section').querySelector('h1').textContent`);
      assert.equal(shown, `#${title}`);
    }
  });

  it('shows a file that overflows the parser as its text, with a notice, and renders the others', async () => {
    const deep = await app.script(`const section = document.getElementById('deep--__file__').closest('section');
      const block = section.querySelector('pre.kv-plain-text');
      return { text: block && block.textContent.length, headings: section.querySelectorAll('.kv-heading').length }`);
    assert.deepEqual(deep, { text: 50_000, headings: 0 });
    const warnings = await app.script("return [...document.querySelectorAll('.kv-banner-warn')].map((b) => b.textContent.trim())");
    assert.deepEqual(warnings, ['「deep.md」は Markdown として表示できないため、テキストのまま表示しました']);
    const headings = await app.script("return [...document.querySelectorAll('.kv-book h1.kv-heading')].map((h) => h.id)");
    assert.deepEqual(headings, ['a--大文字の-a', 'a-2--小文字の-a', 'cover--表紙', 'hijack--__file__-2', 'zz-target--本当の行き先']);
  });

  it('sends lone surrogates to the host as U+FFFD', async () => {
    const answer = await app.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      window.api.saveSettings({ s: '\\ud800x' }).then(() => done('saved'), (e) => done('failed: ' + e));`);
    assert.equal(answer, 'saved');
    assert.equal(JSON.parse(profile.settingsText()).s, '\ufffdx');
  });
});

/** Diagrams whose own config carries style rules that read the page and ask the server. */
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
  let server;
  let profile;
  let app;
  before(async () => {
    server = await startRecordingServer();
    profile = makeProfile();
    const folder = makeFolder(profile.root, 'diagrams', diagramBook(server.base));
    profile.writeSettings(restore(folder));
    app = await launchKorvane(display, profile);
    await app.waitPage();
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
    await new Promise((resolve) => server?.close(resolve));
  });

  it('draws every diagram, and the server hears of the picture only', async () => {
    await app.waitScript("return document.querySelectorAll('.kv-book .kv-mermaid-wrap svg').length === 4", 'the four diagrams',
      { timeout: 60000 });
    await waitFor(() => server.requests.includes('/control.png'), { what: 'the picture to be asked for' });
    // Style sheets apply on the next frames; give a request from them time to arrive.
    await app.driver.executeAsyncScript(`const done = arguments[0];
      requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 500)));`);
    await app.screenshot('hostile-diagrams');
    assert.deepEqual(server.requests, ['/control.png']);
    const labels = await app.script("return [...document.querySelectorAll('.kv-book .kv-mermaid-wrap')].map((w) => w.textContent.includes('終わり'))");
    assert.deepEqual(labels, [true, true, true, true]);
  });
});

describe('the sidebar of a long book', () => {
  let profile;
  let app;
  before(async () => {
    profile = makeProfile();
    const folder = makeFolder(profile.root, 'long', chapters(40, { paragraphs: 3 }));
    profile.writeSettings(restore(folder));
    app = await launchKorvane(display, profile);
    await app.waitPage();
    await app.waitScript("return document.querySelectorAll('.kv-book section.kv-file').length === 40", 'the long book',
      { timeout: 60000 });
    await app.driver.findElement({ css: '.kv-toc-toggle' }).click();
    await app.waitScript("return document.querySelectorAll('.kv-nav-headings').length === 40", 'every outline unfolded');
    // The cases check that only the sidebar scrolls; a section laid out for the first time above
    // the view also moves the book's offset, to keep the text in view in place
    // (book-layout.test.mjs). So the book is read through once first: every section then has its
    // real height.
    await app.waitScript("return !!document.querySelector('.kv-book .kv-near')", 'the book drawn');
    await app.driver.executeAsyncScript(`const done = arguments[0];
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
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  // Scrolls the book (instantly, as a reader's wheel does), lets three frames pass and answers
  // where the current entry stands against the sidebar's visible part, and both scroll offsets.
  const scrollBook = (how) => app.driver.executeAsyncScript(`${SCROLL_TO_ELEMENT}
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
    const list = await app.script(`const l = document.querySelector('.kv-sidebar-body'); return [l.scrollHeight, l.clientHeight]`);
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
    await app.screenshot('sidebar-follows');
  });
});
