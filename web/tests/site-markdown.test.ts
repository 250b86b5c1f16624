// What folders written for the code-hosting site and its site generators use: front matter,
// alerts and containers, footnotes, emoji short codes, fence words, custom heading ids and
// hard-wrapped CJK lines.
import './render-dom-shim';
import { describe, expect, it } from 'vitest';
import { renderFile } from '../render';
import { markdownToHtml } from '../render/markdown';
import { findPlace } from '../book/bookLinks';
import { plainPipeline, shownArticle } from './render-helpers';

const html = (content: string) => markdownToHtml(content, 'f').html;
/** The HTML without the own-id marks, which change with every page. */
const shown = (content: string) => renderFile({ name: 'f.md', content }).html;

describe('front matter', () => {
  it.each([
    ['YAML', '---\ntitle: 設定ガイド\ntags: [setup, config]\n---\n# 本文\n', ['<th>title</th><td>設定ガイド</td>', '<th>tags</th><td>setup, config</td>']],
    ['block list and nested map', '---\nauthors:\n  - 花子\n  - "太郎"\nmeta:\n  draft: true # comment\n---\ntext\n', ['<td>花子, 太郎</td>', '<th>meta</th><td><table><tbody><tr><th>draft</th><td>true</td>']],
    ['block scalar', "---\ndescription: |\n  two\n  lines\nquote: 'it''s'\n---\n", ['<td>two\nlines</td>', "<td>it&#39;s</td>"]],
    ['TOML', '+++\ntitle = "Guide"\ndate = 2024-01-02\n[params]\nshow = true\n+++\ntext\n', ['<th>title</th><td>Guide</td>', '<th>date</th><td>2024-01-02</td>', '<th>params</th><td><table']],
  ])('%s: a quiet table first, no heading, no rule', (_, content, cells) => {
    const parsed = markdownToHtml(content, 'f');
    expect(parsed.html.startsWith('<div class="kv-front-matter"><table><tbody>')).toBe(true);
    for (const cell of cells) expect(parsed.html).toContain(cell);
    expect(parsed.html).not.toContain('<hr');
    expect(parsed.headings.map((h) => h.text)).toEqual(content.includes('# 本文') ? ['本文'] : []);
  });

  it.each([
    ['not YAML', '---\nJust some text\n---\n'],
    ['a heading and a rule', '---\n# Title\n---\n'],
    ['never closed', '---\ntitle: x\n\nmore'],
    ['not at the very start', '\n---\ntitle: x\n---\n'],
    ['an anchor, which the subset does not read', '---\nbase: &b x\n---\n'],
    ['a broken quote', '---\ntitle: "open\n---\n'],
    ['TOML without equals', '+++\ntitle\n+++\n'],
  ])('%s: renders as before', (_, content) => {
    expect(html(content)).not.toContain('kv-front-matter');
  });
});

describe('alerts and containers', () => {
  it.each([
    ['> [!NOTE]\n> 本文', 'note', '注記'],
    ['> [!TIP]\n> 本文', 'tip', 'ヒント'],
    ['> [!IMPORTANT]\n> 本文', 'important', '重要'],
    ['> [!WARNING]\n> 本文', 'warning', '警告'],
    ['> [!CAUTION]\n> 本文', 'caution', '注意'],
    ['::: tip\n本文\n:::', 'tip', 'ヒント'],
    [':::warning\n本文\n:::', 'warning', '警告'],
    ['::: danger\n本文\n:::', 'caution', '注意'],
    ['::: info\n本文\n:::', 'note', '注記'],
    ['::: note\n本文\n:::', 'note', '注記'],
    ['::: tip 自分の題 <b>\n本文\n:::', 'tip', '自分の題 &lt;b&gt;'],
  ])('%j is an alert of its kind with icon and label', (source, kind, label) => {
    const out = html(source);
    expect(out).toContain(`<div class="kv-alert kv-alert-${kind}">`);
    expect(out).toMatch(new RegExp(`<p class="kv-alert-title"><svg[^]*</svg>${label}</p>`));
    expect(out).toContain('<p>本文</p>');
    expect(out).not.toContain('[!');
    expect(out).not.toContain(':::');
  });

  it('a details container is a details element with its title; containers nest', () => {
    const out = html('::: details 開く\n外\n\n::: warning\n中\n:::\n\n:::\n');
    expect(out).toMatch(/^<details class="kv-details"><summary>開く<\/summary>\n<p>外<\/p>\n<div class="kv-alert kv-alert-warning">[^]*<p>中<\/p>\n<\/div>\n<\/details>/);
  });

  it.each([
    ['an unknown word', '::: spoiler\ntext\n:::'],
    ['an unclosed container', '::: tip\ntext'],
    ['an unknown alert', '> [!FOO]\n> text'],
    ['a marker later in the quote', '> text\n> [!NOTE]'],
  ])('%s stays as it was', (_, source) => {
    expect(html(source)).not.toContain('kv-alert');
  });
});

describe('footnotes', () => {
  it('numbers references by first use, lists the notes at the end of the file, links both ways', () => {
    const out = html('B[^b] A[^a] B again[^b].\n\n[^a]: note a\n[^b]: note b\n    more b\n\n# Later\n');
    const refs = [...out.matchAll(/<sup class="kv-fnref"><a data-kv-own="\w+" id="([^"]+)" href="#([^"]+)"[^>]*>(\d)<\/a><\/sup>/g)];
    expect(refs.map((m) => [m[1], m[2], m[3]])).toEqual([
      ['f--fnref-b', 'f--fn-b', '1'],
      ['f--fnref-a', 'f--fn-a', '2'],
      ['f--fnref-b-2', 'f--fn-b', '1'],
    ]);
    const notes = out.slice(out.indexOf('<section class="kv-footnotes">'));
    expect(out.indexOf('id="f--later"')).toBeLessThan(out.indexOf('kv-footnotes'));
    expect(notes).toMatch(/id="f--fn-b"><p>note b\nmore b <a href="#f--fnref-b"[^>]*>↩<\/a> <a href="#f--fnref-b-2"[^>]*>↩<sup>2<\/sup><\/a><\/p><\/li>\n<li data-kv-own="\w+" id="f--fn-a"><p>note a <a href="#f--fnref-a"/);
  });

  it('keeps the text of a note that is a link, which a link definition would have eaten', () => {
    const out = html('Hash[^siphash].\n\n[^siphash]: [https://example.com/siphash](https://example.com/siphash)\n');
    expect(out).toContain('<li data-kv-own');
    expect(out).toMatch(/id="f--fn-siphash"><p><a href="https:\/\/example.com\/siphash"[^>]*>https:\/\/example.com\/siphash<\/a>/);
  });

  it('gives two files with the same label ids of their own', () => {
    const article = shownArticle({ 'one.md': 'x[^1]\n\n[^1]: first', 'two.md': 'y[^1]\n\n[^1]: second' });
    const ids = Array.from(article.querySelectorAll('[id]'), (el) => el.id);
    expect(ids).toEqual(expect.arrayContaining(['one--fn-1', 'one--fnref-1', 'two--fn-1', 'two--fnref-1']));
    expect(new Set(ids).size).toBe(ids.length);
    article.remove();
  });

  it.each([
    ['a reference to no note', 'x[^none]', '[^none]'],
    ['a reference in code', '`x[^1]`\n\n[^1]: n', '<code>x[^1]</code>'],
  ])('%s stays text', (_, source, text) => {
    const out = html(source);
    expect(out).toContain(text);
    expect(out).not.toContain('kv-fnref');
  });

  it('a reference in a heading or a table cell is numbered too, and the sidebar text leaves it out', () => {
    const parsed = markdownToHtml('# Title[^1]\n\n| a |\n|---|\n| b[^2] |\n\n[^1]: one\n[^2]: two\n', 'f');
    expect(parsed.html.match(/kv-fnref/g)).toHaveLength(2);
    expect(parsed.headings[0].text).toBe('Title');
  });
});

describe('running text', () => {
  it.each([
    ['Ship it :rocket: :+1:', 'Ship it 🚀 👍'],
    ['10:30:rocket: and :no_such_emoji:', '10:30🚀 and :no_such_emoji:'],
    ['`:rocket:` stays code', '<code>:rocket:</code> stays code'],
    ['かかるほど\n深い', 'かかるほど深い'],
    ['全角、\n「括弧」', '全角、「括弧」'],
    ['English\nwords', 'English\nwords'],
    ['日本語\nEnglish', '日本語\nEnglish'],
    ['한국어\n문장', '한국어\n문장'],
  ])('%j', (source, text) => {
    expect(html(source)).toBe(`<p>${text}</p>\n`);
  });

  it('an emoji short code in a fenced block stays', () => {
    expect(html('```\n:rocket:\n```')).toContain(':rocket:');
  });
});

describe('fence words', () => {
  const rust = 'fn main() { let a = 1; }';
  const script = 'const a = 1;';
  const template = '<template><div>{{ a }}</div></template>';
  it.each([
    ['rust,ignore', 'rust', rust],
    ['rust,should_panic', 'rust', rust],
    ['js{6}', 'js', script],
    ['ts:line-numbers', 'ts', script],
    ['vue', 'vue', template],
    ['vue-html', 'vue-html', template],
  ])('%s is labelled %s and highlighted', (word, label, code) => {
    const out = html(`\`\`\`${word}\n${code}\n\`\`\``);
    expect(out).toContain(`<div class="kv-code-lang">${label}</div>`);
    expect(out).toContain(`language-${label}"><span class="hljs-`);
  });
});

describe('heading anchors written for other sites', () => {
  it('a custom id leaves the text and the sidebar and becomes a second anchor', () => {
    const parsed = markdownToHtml('## 見出し {#my-id}\n\n## `code {#x}`\n\n## a {b}\n', 'f');
    expect(parsed.headings.map((h) => [h.id, h.text])).toEqual([
      ['f--見出し', '見出し'],
      ['f--code-x', 'code {#x}'],
      ['f--a-b', 'a {b}'],
    ]);
    expect(parsed.html).toMatch(/<h2 data-kv-own="\w+" id="f--見出し" [^>]*><a class="kv-anchor"[^>]*>#<\/a><span data-kv-own="\w+" id="f--my-id"><\/span>見出し<\/h2>/);
  });

  it.each([
    ['#dup-1', 'f--dup-2'],
    // Korvane's own spelling comes first.
    ['#dup-2', 'f--dup-2'],
    ['#dup', 'f--dup'],
    ['#my-id', 'f--my-id'],
    ['#f--dup-2', 'f--dup-2'],
  ])('the link %s lands on %s', (href, id) => {
    const article = shownArticle({ 'f.md': '# Dup\n\n# Dup\n\n# Dup\n\n## 見出し {#my-id}\n' });
    expect(findPlace(article, href.slice(1))?.id).toBe(id);
    article.remove();
  });

  it('a heading whose own text ends in a number keeps its link', () => {
    const article = shownArticle({ 'f.md': '# Step\n\n# Step\n\n# Step-1\n' });
    expect(findPlace(article, 'step-1')?.id).toBe('f--step-1');
    article.remove();
  });
});

describe('the sanitiser', () => {
  it('keeps what the new blocks write, with and without raw HTML in the file', () => {
    const source =
      '---\ntitle: t\n---\n> [!TIP]\n> tip[^1] :rocket:\n\n::: details 題\nx\n:::\n\n## h {#c}\n\n[^1]: note\n';
    for (const content of [source, `${source}\n<span>raw</span>\n`]) {
      expect(shown(content)).toBe(plainPipeline('f.md', content));
    }
    const withRaw = shown(`${source}\n<span>raw</span>\n`);
    for (const kept of ['<svg', 'kv-alert-tip', '<details', 'id="f--fn-1"', 'id="f--fnref-1"', 'id="f--c"', 'kv-front-matter']) {
      expect(withRaw).toContain(kept);
    }
  });

  // Raw HTML inside the new blocks must still send the file through the sanitiser.
  it.each([
    ['a footnote', 'text[^1]\n\n[^1]: <img src=x onerror=alert(1)>\n'],
    ['an alert', '> [!NOTE]\n> <img src=x onerror=alert(1)>\n'],
    ['a container', '::: tip\n<img src=x onerror=alert(1)>\n:::\n'],
    ['front matter', '---\ntitle: "<img src=x onerror=alert(1)>"\n---\ntext\n'],
  ])('drops an event handler written in %s', (_, content) => {
    const template = document.createElement('template');
    template.innerHTML = shown(content);
    expect(template.content.querySelector('[onerror]')).toBeNull();
  });
});

