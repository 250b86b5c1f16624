// The benchmark book: 200 generated chapters of Japanese and English prose, lists, tables and
// code, 10 MiB in all, the folder reader's limits filled to the edge.
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { makeFolder } from './fixtures.mjs';

export const BENCH_FILES = 200;
const BYTES_PER_FILE = Math.floor((10 * 1024 * 1024) / BENCH_FILES) - 64; // the whole folder stays within 10 MiB

function chapter(n) {
  const parts = [`# 第${n}章 ベンチマーク用の章\n\n`];
  for (let s = 1; ; s++) {
    const section = [
      `## ${n}.${s} 節の見出し\n\n`,
      `この段落は第${n}章の${s}節です。Korvane は Markdown のフォルダを一冊の本として表示します。`,
      `The quick brown fox jumps over the lazy dog; **強調**、\`inline code\`、[リンク](https://example.com/${n}/${s})。\n\n`,
      `- 項目 ${s}-1\n- 項目 ${s}-2 と *斜体*\n- 項目 ${s}-3\n\n`,
      s % 3 === 0
        ? `| 列A | 列B | 列C |\n|---|:-:|--:|\n| ${n} | ${s} | 値 |\n| 二行目 | ${s * 2} | 値 |\n\n`
        : '```ts\n' + `export function section${s}(input: number): string {\n  const label = "第${n}章";\n  return \`\${label} \${input * ${s}}\`;\n}\n` + '```\n\n',
      `> 引用文 ${n}.${s}: 読みやすさを確かめるための文章です。\n\n`,
    ].join('');
    const size = Buffer.byteLength(parts.join('') + section);
    if (size > BYTES_PER_FILE) break;
    parts.push(section);
  }
  return parts.join('');
}

/** The benchmark book's files: name → text. */
export function benchBookFiles() {
  const files = {};
  for (let i = 1; i <= BENCH_FILES; i++) files[`chapter-${String(i).padStart(3, '0')}.md`] = chapter(i);
  return files;
}

/** Writes the benchmark book into `parent`; answers its folder and its size in bytes. */
export function makeBenchFolder(parent) {
  const folder = makeFolder(parent, 'bench-book', benchBookFiles());
  const total = readdirSync(folder).reduce((sum, f) => sum + statSync(join(folder, f)).size, 0);
  return { folder, total };
}

/** A page script: whether the benchmark book is shown, its progress line gone. */
export const BENCH_BOOK_SHOWN = `return document.querySelectorAll('.kv-book section.kv-file').length === ${BENCH_FILES}
  && !document.querySelector('.kv-book section.kv-pending') && !document.querySelector('.kv-progress')`;

// In the page: keeps in window.__shown a promise of the time the next article containing `text`
// (any article when empty) is on screen. A file's text may come into its section after the
// article is shown, so the sections changed are looked at too.
export const WATCH_NEXT_ARTICLE = `const text = arguments[0];
  const article = document.querySelector('.kv-book-inner');
  window.__shown = new Promise((resolve) => {
    let replaced = false;
    const observer = new MutationObserver((records) => {
      replaced ||= records.some((r) => r.target === article);
      const holds = (node) => node.textContent.includes(text);
      if (!replaced || (text && !records.some((r) => holds(r.target === article ? article : r.target)))) return;
      observer.disconnect();
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(Date.now())));
    });
    observer.observe(article, { childList: true, subtree: true });
  });`;
