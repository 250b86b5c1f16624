// A book restored at start, reloaded, opened over the limits, failing; its links and its print.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { renameSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeFolder } from './lib/fixtures.mjs';
import { waitFor } from './lib/poll.mjs';
import { pageTexts, pageBrightness, flatText, waitForPdf } from './lib/pdf.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';
import { wholeBookShown } from './lib/korvane.mjs';

const MiB = 1024 * 1024;

const INTRO = `# はじめに

本文には [外部リンク](https://example.com/page?x=1) と [別の章](other.md) があります。

大文字のスキーム: [大文字](HTTPS://EXAMPLE.COM/UPPER)、[混在](Http://example.com/mixed)、<a href="HTTPS://EXAMPLE.NET/RAW">生の HTML</a>。
隠し文字: <a href="https://example.com/&#x202E;gpj.exe">逆向き</a>、<a href="https://exa&#9;mple.com/tab">タブ入り</a>。

## 使い方

| 列 | リンク |
|---|---|
| 表 | [表の中のリンク](https://example.org/cell) |

\`\`\`js
const greeting = "Hello, Korvane";
\`\`\`

### 詳細

## 使い方
`;

/** Exactly 1 MiB of ordinary Markdown paragraphs (whole characters only). */
function oneMiBOfText(label) {
  const line = `${label} の段落です。Korvane は大きなフォルダも上限までは読み込みます。\n\n`;
  const text = line.repeat(Math.floor(MiB / Buffer.byteLength(line)));
  return text + 'x'.repeat(MiB - Buffer.byteLength(text));
}

const screen = useDisplay();

describe('a book restored at start', () => {
  const session = useKorvane(screen, {
    book: {
      name: 'notes',
      files: {
        '01-intro.md': INTRO,
        '02-second.md': '# Second Chapter\n\nThe second file starts on its own page.\n',
        '10-last.md': '# Last\n\nEnd of the book.\n',
        'ignored.txt': '# not a chapter',
      },
    },
    env: ({ profile }) => {
      const files = {};
      for (let i = 1; i <= 201; i++) files[`p${String(i).padStart(3, '0')}.md`] = i <= 11 ? oneMiBOfText(`p${i}`) : `# p${i}\n`;
      return { KORVANE_PRINT_TO: join(profile.root, 'book.pdf'), KORVANE_FOLDER_PICK: makeFolder(profile.root, 'over-limit', files) };
    },
  });
  const sections = () => session.app.script(`return [...document.querySelectorAll('.kv-book section.kv-file')].map((s) => {
      const anchor = s.querySelector('a.kv-file-anchor');
      return { fileId: anchor && anchor.id, headings: [...s.querySelectorAll('.kv-heading')].map((h) => h.id) };
    })`);
  const banners = () => session.app.script(`return {
      warn: [...document.querySelectorAll('.kv-banner-warn')].map((b) => b.textContent.trim()),
      error: [...document.querySelectorAll('.kv-banner-error')].map((b) => b.textContent.trim()) }`);

  it('shows the restored folder as one book with file and heading ids', async () => {
    await session.app.waitScript(wholeBookShown(3), 'the restored book');
    assert.deepEqual(await sections(), [
      { fileId: '01-intro--__file__', headings: ['01-intro--はじめに', '01-intro--使い方', '01-intro--詳細', '01-intro--使い方-2'] },
      { fileId: '02-second--__file__', headings: ['02-second--second-chapter'] },
      { fileId: '10-last--__file__', headings: ['10-last--last'] },
    ]);
    assert.deepEqual(await banners(), { warn: [], error: [] });
    assert.equal(await session.app.script("return document.querySelector('.kv-header-folder').textContent.trim()"), 'notes');
  });

  it('reads the folder again on Ctrl+R', async () => {
    // The written file also makes the folder's watch reload the book a moment later; the next
    // tests click into the article, so this one ends when the article has stopped changing.
    await session.app.script(`window.__kvLastSwap = Date.now();
      new MutationObserver(() => { window.__kvLastSwap = Date.now(); })
        .observe(document.querySelector('.kv-book-inner'), { childList: true });`);
    writeFileSync(join(session.folder, '03-added.md'), '# Added\n\nWritten after the start.\n');
    await session.app.key('ctrl+r');
    await session.app.waitScript(wholeBookShown(4), 'the reloaded book');
    assert.deepEqual((await sections()).map((s) => s.fileId),
      ['01-intro--__file__', '02-second--__file__', '03-added--__file__', '10-last--__file__']);
    await session.app.waitScript('return Date.now() - window.__kvLastSwap > 1500', 'the article to stay the same for 1.5 s');
  });

  it('hands web links to the system opener and stays on the page for relative links', async () => {
    await session.app.script('window.__kvE2eMarker = 7');
    const link = (text) => session.app.driver.findElement({ xpath: `//div[contains(@class,'kv-book')]//a[normalize-space()='${text}']` });
    // Refused by the host first: had they been opened, they would be in the log before the others.
    for (const text of ['別の章', '逆向き', 'タブ入り', '外部リンク', '表の中のリンク', '大文字', '混在', '生の HTML']) {
      await (await link(text)).click();
    }
    await waitFor(() => session.profile.opened().length >= 5, { what: 'the opener to be called five times' });
    assert.deepEqual(session.profile.opened().sort(), [
      'HTTPS://EXAMPLE.COM/UPPER', 'HTTPS://EXAMPLE.NET/RAW', 'Http://example.com/mixed',
      'https://example.com/page?x=1', 'https://example.org/cell',
    ]);
    const page = await session.app.script("return [window.__kvE2eMarker, location.pathname.endsWith('other.md')]");
    assert.deepEqual(page, [7, false]);
  });

  it('refuses addresses with control or bidirectional formatting characters in the host', async () => {
    for (const url of ['https://example.com/\u202Egpj.exe', 'https://example.com/\u2066x', 'https://exa\u0000mple.com/',
      'https://example.com/\u007F', 'HTTPS://example.com/\r\nx']) {
      const answer = await session.app.bridge('platform:open_url', { url });
      assert.deepEqual([answer.ok, answer.error], [false, 'platform:open_url: address not allowed'], JSON.stringify(url));
    }
    assert.equal(session.profile.opened().length, 5, 'nothing more was opened');
  });

  it('prints the book to white pages, one file per page start, without header or sidebar', async () => {
    const pdf = join(session.profile.root, 'book.pdf');
    await session.app.key('ctrl+p');
    await waitForPdf(pdf);

    const pages = (await pageTexts(pdf)).map(flatText);
    for (const heading of ['SecondChapter', 'Added', 'Last']) {
      assert.ok(pages.some((page) => page.startsWith(heading)), `a page starts with "${heading}" (pages: ${JSON.stringify(pages)})`);
    }
    const all = pages.join('');
    assert.ok(all.includes('外部リンク(https://example.com/page?x=1)'), 'the external link prints its address');
    for (const absent of ['REDIVOZU', 'REDivozu', '01-intro.md', '10-last.md']) {
      assert.ok(!all.includes(absent), `"${absent}" (header or sidebar) is not printed`);
    }
    for (const [i, page] of (await pageBrightness(pdf)).entries()) {
      assert.deepEqual(page.corners, [255, 255, 255, 255], `page ${i + 1} corners are white`);
      assert.ok(page.whiteShare > 0.9, `page ${i + 1} is mostly white (${page.whiteShare})`);
    }
  });

  it('shows the error banner when the shown folder has gone, keeping the book', async () => {
    renameSync(session.folder, `${session.folder}-moved`);
    await session.app.key('ctrl+r');
    await session.app.waitScript("return document.querySelectorAll('.kv-banner-error').length === 1", 'the error banner');
    assert.deepEqual((await banners()).error, ['フォルダが見つかりません']);
    assert.equal(await session.app.script("return document.querySelectorAll('.kv-book section.kv-file').length"), 4);
  });

  it('opens a folder over the limits from Ctrl+O with both warnings shown and remembers it', async () => {
    await session.app.key('ctrl+o');
    await session.app.waitScript("return document.querySelectorAll('.kv-banner-warn').length === 2", 'the two warning banners',
      { timeout: 60000 });
    assert.deepEqual((await banners()).warn, [
      'ファイル数が 200 を超えるため、先頭 200 件のみ読み込みました（全 201 件中）',
      '合計サイズが 10MB を超えたため、10/200 ファイルで打ち切りました',
    ]);
    await session.app.waitScript(wholeBookShown(10), 'the ten files read',
      { timeout: 60000 });
    await waitFor(() => JSON.parse(session.profile.settingsText() ?? '{}').lastFolder === join(session.profile.root, 'over-limit'), { what: 'lastFolder to be saved' });
  });
});
