// The books the benchmarks read: the generated 200-file / 10 MiB book, a realistic one of 40
// files / 1.6 MB with Japanese and English prose, lists, tables, a little raw HTML and code
// blocks of which about a third carry no fence word (so they go to automatic detection), and one
// file of that text, 50 KB.
import { benchBookFiles } from '../lib/bench-book.mjs';

// ---- the realistic book ---------------------------------------------------------------------

let seed = 0x5eed1234;
function random() {
  seed = (Math.imul(seed ^ (seed >>> 15), 0x2c1b3c6d) + 0x6d2b79f5) | 0;
  return ((seed ^ (seed >>> 13)) >>> 0) / 4294967296;
}
const pick = (list) => list[Math.floor(random() * list.length)];

const JA = ['設定ファイルは起動時に読み込まれ、変更はすぐに保存されます。', 'フォルダを開くと、その中の Markdown ファイルが名前順に並びます。',
  '見出しはサイドバーに表示され、読んでいる位置に合わせて強調されます。', 'この機能は既定で有効ですが、設定から無効にできます。',
  '詳しくは次の節の表を参照してください。', 'エラーが起きた場合は、画面上部に警告が表示されます。'];
const EN = ['The reader keeps every file of the folder in one scrolling view.', 'Links to other files jump inside the book.',
  'Code blocks are highlighted with the language named after the fence.', 'Settings are written at once, as one JSON file.',
  'See the table below for the limits that apply.', 'Use the keyboard shortcut to reload the folder after editing.'];

function prose() {
  const words = Array.from({ length: 2 + Math.floor(random() * 4) }, () => pick(random() < 0.5 ? JA : EN));
  if (random() < 0.3) words.push(`\`config.${pick(['json', 'toml', 'yaml'])}\``);
  if (random() < 0.25) words.push(`[${pick(['詳細', 'details', '参考'])}](https://example.com/docs/${Math.floor(random() * 100)})`);
  if (random() < 0.2) words.push(`**${pick(['注意', 'Note', '重要'])}**`);
  return words.join(' ');
}

const CODE = {
  python: 'import json\nfrom pathlib import Path\n\ndef load(path: Path) -> dict:\n    """Read the settings, or the defaults."""\n    try:\n        return json.loads(path.read_text(encoding="utf-8"))\n    except (OSError, ValueError):\n        return {}\n',
  javascript: "export async function openFolder(api, folder) {\n  const result = await api.readFolder(folder);\n  if (!result.ok) throw new Error(result.error ?? 'failed');\n  return result.files.filter((f) => f.name.endsWith('.md'));\n}\n",
  bash: '#!/bin/sh\nset -eu\nfor f in docs/*.md; do\n  printf "%s: %s\\n" "$f" "$(wc -l < "$f")"\ndone\n',
  json: '{\n  "darkMode": true,\n  "bodyFontSize": 16,\n  "lastFolder": "/home/user/notes",\n  "restoreLastFolder": true\n}\n',
  cpp: '#include <string>\n#include <vector>\n\nstd::vector<std::string> split(const std::string& s, char sep) {\n    std::vector<std::string> out(1);\n    for (char c : s) {\n        if (c == sep) out.emplace_back();\n        else out.back() += c;\n    }\n    return out;\n}\n',
  yaml: 'name: build\non: [push, pull_request]\njobs:\n  test:\n    runs-on: ubuntu-latest\n    steps:\n      - uses: actions/checkout@v4\n      - run: make test\n',
  sql: 'SELECT f.name, COUNT(h.id) AS headings\nFROM files AS f\nLEFT JOIN headings AS h ON h.file_id = f.id\nGROUP BY f.name\nORDER BY f.name;\n',
  go: 'package main\n\nimport (\n\t"fmt"\n\t"os"\n)\n\nfunc main() {\n\tfor _, arg := range os.Args[1:] {\n\t\tfmt.Println(arg)\n\t}\n}\n',
  rust: 'fn slug(text: &str) -> String {\n    text.chars()\n        .filter(|c| c.is_alphanumeric() || *c == \'-\')\n        .collect::<String>()\n        .to_lowercase()\n}\n',
  typescript: 'interface Settings {\n  darkMode: boolean;\n  bodyFontSize: number;\n}\n\nexport function clamp(value: number, min: number, max: number): number {\n  return Math.min(max, Math.max(min, value));\n}\n',
};
const FENCE_WORDS = { python: ['python', 'py'], javascript: ['js', 'javascript'], bash: ['bash', 'sh'], json: ['json'], cpp: ['cpp', 'c++'],
  yaml: ['yaml', 'yml'], sql: ['sql'], go: ['go'], rust: ['rust'], typescript: ['ts', 'typescript'] };

function codeBlock() {
  const language = pick(Object.keys(CODE));
  const word = random() < 1 / 3 ? '' : pick(FENCE_WORDS[language]);
  return '```' + word + '\n' + CODE[language] + '```';
}

function table() {
  const cols = 2 + Math.floor(random() * 3);
  const cell = () => pick(['有効', '無効', 'bodyFontSize', '16px', '既定値', 'default', '`true`', '1 MiB']);
  const align = () => pick([' --- ', ':---', ':---:', '---:']);
  const row = () => `| ${Array.from({ length: cols }, cell).join(' | ')} |`;
  return [row(), `|${Array.from({ length: cols }, align).join('|')}|`, ...Array.from({ length: 3 + Math.floor(random() * 6) }, row)].join('\n');
}

function list() {
  const ordered = random() < 0.4;
  return Array.from({ length: 3 + Math.floor(random() * 4) }, (_, i) => `${ordered ? `${i + 1}.` : random() < 0.15 ? '- [x]' : '-'} ${prose()}`).join('\n');
}

const RAW_HTML = ['<details><summary>補足</summary>\n\n折りたたまれた説明です。\n\n</details>', 'キーは <kbd>Ctrl</kbd>+<kbd>R</kbd> です。', '<br>'];

function realisticFile(n, bytes) {
  const blocks = [`# 第${n}章 ${pick(['はじめに', 'Settings', '使い方', 'Reference', 'トラブルシューティング'])}`];
  let size = 0;
  for (let b = 0; size < bytes; b++) {
    const r = random();
    const block = r < 0.38 ? prose() : r < 0.5 ? `${'#'.repeat(2 + Math.floor(random() * 2))} ${pick(['概要', 'Options', '手順', 'Example', '注意点'])} ${n}.${b}`
      : r < 0.64 ? list() : r < 0.84 ? codeBlock() : r < 0.94 ? table() : r < 0.97 ? `> ${prose()}` : n % 4 === 0 ? pick(RAW_HTML) : prose();
    blocks.push(block);
    size += Buffer.byteLength(block) + 2;
  }
  return blocks.join('\n\n') + '\n';
}

/** { name: content } of the realistic book: 40 files, about 1.6 MB. */
export function realisticBook() {
  seed = 0x5eed1234;
  const files = {};
  for (let i = 1; i <= 40; i++) files[`${String(i).padStart(2, '0')}-chapter.md`] = realisticFile(i, 40_000);
  return files;
}

/** { name: content } of a book of one file of the realistic book's text, about 50 KB: the book
 *  whose first text the larger books' first text is held against. */
export function oneFileBook() {
  seed = 0x5eed1234;
  return { '01-chapter.md': realisticFile(1, 50_000) };
}

// KORVANE_BENCH_BOOKS=realistic (a list separated by commas) runs only the books named.
const ONLY = process.env.KORVANE_BENCH_BOOKS?.split(',');

export const BOOKS = [
  { name: 'benchmark (200 files, 10 MiB)', key: 'benchmark', make: benchBookFiles },
  { name: 'realistic (40 files, 1.6 MB)', key: 'realistic', make: realisticBook },
].filter((book) => !ONLY || ONLY.includes(book.key));

/** The book of one file, always run: the larger books' first text is held against its own. */
export const ONE_FILE_BOOK = { name: 'one file (50 KB)', key: 'one-file', make: oneFileBook };
