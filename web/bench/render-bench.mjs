// Render benchmark: renders a generated book of 200 files / 10 MiB of varied Markdown with the
// page's renderer under Node (happy-dom supplies the DOM the sanitiser needs) and prints the
// throughput beside marked alone on the same text, with the share of the renderer's time spent
// highlighting named languages and detecting languages. The sanitiser is timed apart (see below).
// Node has no Web Workers, so the renderer runs on one thread here; the figures in the web view's
// own engine, workers included, come from e2e/bench/engine-bench.mjs.
//
//   node web/bench/render-bench.mjs [--runs N] [--files N] [--mib N]
//
// The renderer is TypeScript with bundler-style imports, so it is first bundled with Vite's
// library build into a temporary folder.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { performance } from 'node:perf_hooks';

const ROOT = fileURLToPath(new URL('../..', import.meta.url));
function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? Math.max(1, Number(process.argv[i + 1]) || fallback) : fallback;
}
const FILES = option('--files', 200);
const BOOK_BYTES = option('--mib', 10) * 1024 * 1024;
const RUNS = option('--runs', 3);

async function bundleRenderer() {
  const { build } = await import('vite');
  const outDir = mkdtempSync(join(tmpdir(), 'korvane-render-bench-'));
  await build({
    configFile: false,
    root: ROOT,
    logLevel: 'error',
    build: {
      outDir,
      emptyOutDir: true,
      minify: false,
      target: 'node20',
      lib: { entry: join(ROOT, 'web/bench/render-bench-entry.ts'), formats: ['es'], fileName: () => 'render-bench.mjs' },
    },
  });
  return outDir;
}

async function installDom() {
  const { Window } = await import('happy-dom');
  const window = new Window({ url: 'https://korvane.invalid/' });
  globalThis.window = window;
  globalThis.document = window.document;
  return window;
}

// ---- the book ----------------------------------------------------------------------------------

// A fixed seed: every run renders the same book.
let seed = 0x4b6f7276;
function random() {
  seed = (Math.imul(seed ^ (seed >>> 15), 0x2c1b3c6d) + 0x6d2b79f5) | 0;
  return ((seed ^ (seed >>> 13)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];

const WORDS = (
  'the reader shows every file of a folder as one book with headings code tables and links ' +
  'settings are written at once fonts and sizes follow the choice of the user while the sidebar ' +
  'follows the reading position ドキュメント 設定 フォルダ 見出し 表示 読み込み 更新 確認 段落 ' +
  'リンク コード 図 表 印刷 検索 目次 文字 大きさ 日本語 テキスト 変更 保存'
).split(' ');

function sentence() {
  const n = 8 + Math.floor(random() * 14);
  const words = [];
  for (let i = 0; i < n; i++) {
    let w = pick(WORDS);
    const r = random();
    if (r < 0.04) w = `**${w}**`;
    else if (r < 0.07) w = `*${w}*`;
    else if (r < 0.1) w = `\`${w}()\``;
    else if (r < 0.12) w = `[${w}](https://example.com/${w.length}/${i})`;
    else if (r < 0.13) w = `[${w}](#${w})`;
    words.push(w);
  }
  const text = words.join(' ');
  return text[0].toUpperCase() + text.slice(1) + '.';
}

const paragraph = () => Array.from({ length: 2 + Math.floor(random() * 4) }, sentence).join(' ');

const CODE = {
  js: 'export async function load(folder) {\n  const result = await window.api.readFolder(folder);\n  if (!result.ok) throw new Error(result.error);\n  return result.files.map((f, i) => ({ ...f, index: i }));\n}\n',
  python: 'def natural_key(name: str) -> list:\n    parts = re.split(r"(\\d+)", name.lower())\n    return [int(p) if p.isdigit() else p for p in parts]\n\nfor f in sorted(files, key=natural_key):\n    print(f)\n',
  bash: '#!/bin/sh\nset -eu\nfor f in docs/*.md; do\n  echo "checking $f"\n  grep -c "^#" "$f" || true\ndone\n',
  json: '{\n  "version": "1.4.2",\n  "notes": "Fixes and improvements",\n  "platforms": { "mac": { "url": "https://example.com/k.dmg" }, "win": "https://example.com/k.exe" }\n}\n',
  c: '#include <stdio.h>\n\nstatic int count_lines(FILE *f) {\n  int c, n = 0;\n  while ((c = fgetc(f)) != EOF) if (c == \'\\n\') n++;\n  return n;\n}\n',
  go: 'package main\n\nimport "fmt"\n\nfunc main() {\n\tfor i, name := range []string{"a.md", "b.md"} {\n\t\tfmt.Println(i, name)\n\t}\n}\n',
  rust: 'fn slug(text: &str) -> String {\n    text.chars()\n        .filter(|c| c.is_alphanumeric() || *c == \'-\')\n        .collect::<String>()\n        .to_lowercase()\n}\n',
  yaml: 'name: build\non: [push]\njobs:\n  test:\n    runs-on: ubuntu-latest\n    steps:\n      - run: make test\n',
  sql: 'SELECT f.name, COUNT(h.id) AS headings\nFROM files f LEFT JOIN headings h ON h.file_id = f.id\nWHERE f.size < 1048576\nGROUP BY f.name ORDER BY f.name;\n',
  ts: 'interface Settings { darkMode: boolean; bodyFontSize: number }\nexport function clamp(v: number, min: number, max: number): number {\n  return Math.min(max, Math.max(min, v));\n}\n',
};
const LANGUAGE_WORDS = Object.keys(CODE);

const stats = { named: 0, unnamed: 0, tables: 0, headings: 0 };

function codeBlock() {
  const lang = pick(LANGUAGE_WORDS);
  const lines = CODE[lang].repeat(1 + Math.floor(random() * 3));
  // About one block in three carries no language word and goes to automatic detection.
  if (random() < 1 / 3) {
    stats.unnamed++;
    return '```\n' + lines + '```';
  }
  stats.named++;
  return '```' + lang + '\n' + lines + '```';
}

function table() {
  stats.tables++;
  const cols = 2 + Math.floor(random() * 3);
  const head = `| ${Array.from({ length: cols }, () => pick(WORDS)).join(' | ')} |`;
  const rule = `|${Array.from({ length: cols }, () => pick([' --- ', ':---', ':---:', '---:'])).join('|')}|`;
  const rows = Array.from({ length: 3 + Math.floor(random() * 6) }, () => `| ${Array.from({ length: cols }, () => pick(WORDS)).join(' | ')} |`);
  return [head, rule, ...rows].join('\n');
}

function list() {
  const ordered = random() < 0.4;
  return Array.from({ length: 3 + Math.floor(random() * 5) }, (_, i) =>
    `${ordered ? `${i + 1}.` : random() < 0.2 ? '- [ ]' : '-'} ${sentence()}`,
  ).join('\n');
}

function heading() {
  stats.headings++;
  return `${'#'.repeat(1 + Math.floor(random() * 3))} ${pick(WORDS)} ${pick(WORDS)}`;
}

function document(targetBytes) {
  const blocks = [`# ${pick(WORDS)} ${pick(WORDS)}`];
  let bytes = 0;
  while (bytes < targetBytes) {
    const r = random();
    const block = r < 0.45 ? paragraph() : r < 0.6 ? heading() : r < 0.75 ? list() : r < 0.93 ? codeBlock() : table();
    blocks.push(block);
    bytes += Buffer.byteLength(block) + 2;
  }
  return blocks.join('\n\n') + '\n';
}

function makeBook() {
  const per = Math.floor(BOOK_BYTES / FILES);
  return Array.from({ length: FILES }, (_, i) => ({
    name: `${String(i + 1).padStart(3, '0')} chapter.md`,
    path: `/book/${String(i + 1).padStart(3, '0')} chapter.md`,
    content: document(per - 200),
  }));
}

// ---- timing ------------------------------------------------------------------------------------

function timeMethod(owner, name, bucket) {
  const original = owner[name];
  owner[name] = function timed(...args) {
    const start = performance.now();
    try {
      return original.apply(this, args);
    } finally {
      bucket.ms += performance.now() - start;
      bucket.calls++;
    }
  };
  return () => (owner[name] = original);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mbps = (bytes, ms) => (bytes / (1024 * 1024) / (ms / 1000)).toFixed(2);

// happy-dom parses HTML one to two orders of magnitude slower than a browser engine and keeps
// every document it parsed, so sanitising 10 MiB under it would take minutes and run out of
// memory. The full book is therefore rendered with the sanitiser's work set aside (its input is
// kept), and the sanitiser is timed on a sample of that input. Its figure is happy-dom's, not the
// page's, so it is printed apart and never mixed into the shares of the renderer's own time.
const SANITIZE_SAMPLE_BYTES = 512 * 1024;

async function main() {
  const outDir = await bundleRenderer();
  try {
    await installDom();
    const mod = await import(pathToFileURL(join(outDir, 'render-bench.mjs')).href);
    const book = makeBook();
    const bytes = book.reduce((sum, f) => sum + Buffer.byteLength(f.content), 0);
    console.log(
      `book: ${book.length} files, ${(bytes / 1024 / 1024).toFixed(2)} MiB; ` +
        `${stats.headings} headings, ${stats.tables} tables, ${stats.named} code blocks with a language word, ${stats.unnamed} without`,
    );

    const sanitize = mod.DOMPurify.sanitize;
    const sanitizerInput = [];
    mod.DOMPurify.sanitize = (html, config) => {
      sanitizerInput.push([html, config]);
      return html;
    };

    // Warm-up, then the measured runs.
    for (const f of book.slice(0, 20)) mod.plainMarked.parse(f.content);
    await mod.renderFiles(book.slice(0, 20));

    const markedTimes = [];
    const renderTimes = [];
    for (let run = 0; run < RUNS; run++) {
      let start = performance.now();
      for (const f of book) mod.plainMarked.parse(f.content);
      markedTimes.push(performance.now() - start);
      sanitizerInput.length = 0;
      start = performance.now();
      await mod.renderFiles(book);
      renderTimes.push(performance.now() - start);
    }
    const htmlBytes = sanitizerInput.reduce((sum, [html]) => sum + Buffer.byteLength(html), 0);

    // One more run with the highlighter timed.
    const buckets = { named: { ms: 0, calls: 0 }, auto: { ms: 0, calls: 0 } };
    const restore = [timeMethod(mod.hljs, 'highlight', buckets.named), timeMethod(mod.hljs, 'highlightAuto', buckets.auto)];
    let start = performance.now();
    await mod.renderFiles(book);
    const splitMs = performance.now() - start;
    restore.forEach((undo) => undo());

    // The sanitiser on a sample of its real input (only documents that need it reach it).
    mod.DOMPurify.sanitize = sanitize;
    let sampleBytes = 0;
    let sampleMs = 0;
    for (const [html, config] of sanitizerInput) {
      if (sampleBytes >= SANITIZE_SAMPLE_BYTES) break;
      start = performance.now();
      mod.DOMPurify.sanitize(html, config);
      sampleMs += performance.now() - start;
      sampleBytes += Buffer.byteLength(html);
    }

    const markedMs = median(markedTimes);
    const renderMs = median(renderTimes);
    // Shares of the measured run they were taken in: the renderer without the sanitiser.
    const pct = (ms) => `${((100 * ms) / splitMs).toFixed(1)}%`;
    const rest = splitMs - buckets.named.ms - buckets.auto.ms;
    console.log(`runs: ${RUNS} (median)`);
    console.log(`marked alone:                       ${markedMs.toFixed(0)} ms  ${mbps(bytes, markedMs)} MB/s`);
    console.log(`renderFiles without the sanitiser:  ${renderMs.toFixed(0)} ms  ${mbps(bytes, renderMs)} MB/s ` +
      `(${(markedMs / renderMs).toFixed(2)}x marked alone)`);
    console.log(`shares of renderFiles without the sanitiser (${splitMs.toFixed(0)} ms, timed run):`);
    console.log(`  highlighting named languages: ${pct(buckets.named.ms)} (${buckets.named.ms.toFixed(0)} ms, ${buckets.named.calls} blocks)`);
    console.log(`  automatic detection:          ${pct(buckets.auto.ms)} (${buckets.auto.ms.toFixed(0)} ms, ${buckets.auto.calls} blocks)`);
    console.log(`  marked, rules, ids, yields:   ${pct(rest)} (${rest.toFixed(0)} ms)`);
    console.log(
      `documents that need the sanitiser: ${sanitizerInput.length} of ${book.length}` +
        (sampleBytes > 0
          ? `; under happy-dom it runs at ${mbps(sampleBytes, sampleMs)} MB/s of HTML (sample ${(sampleBytes / 1024).toFixed(0)} KiB of ${(htmlBytes / 1024 / 1024).toFixed(2)} MiB)`
          : ''),
    );
  } finally {
    rmSync(outDir, { recursive: true, force: true });
  }
}

await main();
