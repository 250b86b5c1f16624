// Folders written for the code-hosting site and its site generators, in the real window: front
// matter, alerts and containers, footnotes in two files, emoji, hard-wrapped Japanese, custom
// heading ids and links numbered from "-1"; on screen in both schemes and on paper.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { flatText, pageTexts, waitForPdf } from './lib/pdf.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const screen = useDisplay();

const GUIDE = `---
title: 設定ガイド
tags: [setup, config]
---
# 設定ガイド

灯りの設定は時間が
かかるほど深い。 :rocket:

> [!NOTE]
> 注記の本文、検索語は潮見台。

> [!TIP]
> ヒントの本文。

> [!IMPORTANT]
> 重要の本文。

> [!WARNING]
> 警告の本文。

> [!CAUTION]
> 注意の本文。

::: details 詳しく
折りたたみの中身。
:::

ハッシュには SipHash を使います[^1]。[二つ目の同じ見出し](#繰り返し-1)、[独自の ID](#my-id)。

## 繰り返し

## 繰り返し

${'本文の行。\n\n'.repeat(40)}
## 独自の見出し {#my-id}

${'本文の行。\n\n'.repeat(40)}
[^1]: [https://example.com/siphash](https://example.com/siphash) 脚注の語は浮標灯。
`;

const MORE = `# 続き

二つ目のファイルの注[^1]。

[^1]: 二つ目のファイルの脚注。
`;

describe('what folders written for other sites use', () => {
  const session = useKorvane(screen, {
    book: { name: 'site', files: { '01-guide.md': GUIDE, '02-more.md': MORE } },
    env: ({ profile }) => ({ KORVANE_PRINT_TO: join(profile.root, 'book.pdf') }),
    sections: 2,
  });
  before(async () => {
    await (await session.app.driver.findElement({ css: '.kv-toc-toggle' })).click();
  });

  /** Waits until the element of this id is shown near the top of the book's view. */
  const landsOn = (id, what) => session.app.waitScript(`const el = document.getElementById(${JSON.stringify(id)});
    const top = el.getBoundingClientRect().top - document.querySelector('.kv-book').getBoundingClientRect().top;
    return top >= -2 && top < 120`, what);
  /** Waits until the element of this id is in the book's view (a raised footnote number may
   *  stand a few pixels above the line the jump aligns with the view's top). */
  const inView = (id, what) => session.app.waitScript(`const r = document.getElementById(${JSON.stringify(id)}).getBoundingClientRect();
    const view = document.querySelector('.kv-book').getBoundingClientRect();
    return r.height > 0 && r.top >= view.top - 10 && r.bottom <= view.bottom`, what);

  it('lists no front matter in the sidebar and shows it as a table, not a heading', async () => {
    const shown = await session.app.script(`return {
      sidebar: [...document.querySelectorAll('.kv-sidebar [data-nav-id]')].map((e) => e.textContent.trim()),
      table: document.querySelector('.kv-front-matter')?.innerText,
      rules: document.querySelectorAll('section.kv-file:first-of-type > hr').length }`);
    assert.deepEqual(shown.sidebar, ['01-guide.md', '設定ガイド', '繰り返し', '繰り返し', '独自の見出し', '02-more.md', '続き']);
    assert.match(shown.table, /title\s+設定ガイド/);
    assert.match(shown.table, /tags\s+setup, config/);
    assert.equal(shown.rules, 0);
  });

  it('shows the five alerts and the details block with their labels and own colours', async () => {
    const alerts = await session.app.script(`return [...document.querySelectorAll('.kv-alert')].map((a) => ({
      label: a.querySelector('.kv-alert-title').textContent, icon: !!a.querySelector('.kv-alert-title svg'),
      bar: getComputedStyle(a).borderLeftColor, label_colour: getComputedStyle(a.querySelector('.kv-alert-title')).color }))`);
    assert.deepEqual(alerts.map((a) => a.label), ['注記', 'ヒント', '重要', '警告', '注意']);
    assert.ok(alerts.every((a) => a.icon && a.bar === a.label_colour), JSON.stringify(alerts));
    assert.equal(new Set(alerts.map((a) => a.bar)).size, 5, 'five colours');
    assert.equal(await session.app.script("return document.querySelector('details.kv-details > summary').textContent"), '詳しく');
    assert.ok(await session.app.script("return document.querySelector('section.kv-file').textContent.includes('深い。 🚀')"));
  });

  it('links footnotes both ways, with ids of their own in each file', async () => {
    const ids = await session.app.script(`const ids = [...document.querySelectorAll('.kv-book [id]')].map((e) => e.id);
      return { all: ids.length, distinct: new Set(ids).size, notes: ids.filter((id) => /--fn(ref)?-1$/.test(id)) }`);
    assert.equal(ids.distinct, ids.all);
    assert.deepEqual(ids.notes.sort(), ['01-guide--fn-1', '01-guide--fnref-1', '02-more--fn-1', '02-more--fnref-1']);
    assert.match(await session.app.script("return document.getElementById('01-guide--fn-1').textContent"),
      /^https:\/\/example\.com\/siphash 脚注の語は浮標灯。/);
    await session.app.script("document.querySelector('.kv-book').scrollTop = 0; document.getElementById('01-guide--fnref-1').click()");
    await inView('01-guide--fn-1', 'the note in view');
    await session.app.script("document.getElementById('01-guide--fn-1').querySelector('.kv-fn-back').click()");
    await inView('01-guide--fnref-1', 'the reference in view again');
  });

  it('finds words inside a footnote, an alert and across a joined Japanese line', async () => {
    await session.app.key('ctrl+f');
    await session.app.waitScript("return document.activeElement?.classList.contains('kv-find-input')", 'the find field');
    const field = await session.app.driver.findElement({ css: '.kv-find-input' });
    for (const [word, count] of [['浮標灯', '1 / 1'], ['潮見台', '1 / 1'], ['かかるほど深い', '1 / 1'], ['時間がかかる', '1 / 1']]) {
      await session.app.script("const f = document.querySelector('.kv-find-input'); f.value = ''; f.dispatchEvent(new Event('input'))");
      await field.sendKeys(word);
      await session.app.waitScript(`return document.querySelector('.kv-find-count')?.textContent === ${JSON.stringify(count)}`,
        `${word}: ${count}`);
    }
    await session.app.key('Escape');
  });

  it('follows #繰り返し-1 to the second repeated heading and #my-id to its heading', async () => {
    for (const [href, heading] of [['#繰り返し-1', '01-guide--繰り返し-2'], ['#my-id', '01-guide--独自の見出し']]) {
      await session.app.script(`document.querySelector('.kv-book').scrollTop = 0;
        document.querySelector('a[href="${href}"]').click()`);
      await landsOn(heading, `${href} lands on its heading`);
    }
    const heading = await session.app.script("return document.getElementById('01-guide--独自の見出し').textContent");
    assert.equal(heading, '#独自の見出し');
  });

  it('looks right in both schemes', async () => {
    await session.app.script("document.querySelector('.kv-book').scrollTop = 0");
    const dark = await session.app.script("return document.documentElement.classList.contains('kv-dark')");
    await session.app.screenshot(dark ? 'site-markdown-dark' : 'site-markdown-light');
    await (await session.app.driver.findElement({ css: '.kv-header-right .kv-dd-trigger' })).click();
    await (await session.app.driver.findElement({ xpath: "//*[contains(@class,'kv-menu-row')][contains(normalize-space(.),'ダークモード')]" })).click();
    await session.app.waitScript(`return document.documentElement.classList.contains('${dark ? 'kv-light' : 'kv-dark'}')`, 'the other scheme');
    await session.app.script("document.querySelector('.kv-header-right .kv-dd-trigger').click()");
    const colours = await session.app.script("return getComputedStyle(document.querySelector('.kv-alert-note')).borderLeftColor");
    await session.app.screenshot(dark ? 'site-markdown-light' : 'site-markdown-dark');
    assert.notEqual(colours, '', 'the alert has its colour in the other scheme');
  });

  it('prints the alerts, the footnotes, the front matter and what a folded block holds', async () => {
    // Folded, as a reader leaves it: paper shows what it holds all the same.
    await session.app.script("document.querySelector('details.kv-details').open = false");
    await session.app.key('ctrl+p');
    const pdf = join(session.profile.root, 'book.pdf');
    await waitForPdf(pdf);
    const text = flatText((await pageTexts(pdf)).join(''));
    for (const word of ['設定ガイド', '注記', 'ヒント', '重要', '警告', '注意', '詳しく', '折りたたみの中身', '脚注の語は浮標灯', '二つ目のファイルの脚注']) {
      assert.ok(text.includes(word), `"${word}" is printed`);
    }
    assert.ok(!text.includes('[!NOTE]') && !text.includes('title: '), 'no markers on paper');
    assert.ok(!text.includes('[!NOTE]') && !text.includes('[^1]'), 'no markers on paper');
    await session.app.waitScript("return !document.querySelector('details.kv-details').open", 'the block folded again after printing');
  });
});
