// Folders of Markdown files made for one test, in a temporary folder of the test's profile.
import { appendFileSync, mkdirSync, readdirSync, writeFileSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';

/**
 * Writes `entries` into a new folder `name` under `parent` and answers its path. An entry's value
 * is the file's content (string or Buffer); { dir: true } makes a sub-folder, { link: target } a
 * symbolic link.
 */
export function makeFolder(parent, name, entries) {
  const folder = join(parent, name);
  mkdirSync(folder, { recursive: true });
  for (const [file, value] of Object.entries(entries)) {
    const path = join(folder, file);
    const special = typeof value === 'object' && !Buffer.isBuffer(value);
    if (special && value.dir) mkdirSync(path, { recursive: true });
    else if (special && value.link) symlinkSync(value.link, path);
    else writeFileSync(path, value);
  }
  return folder;
}

let edits = 0;
/** Adds a paragraph to the end of every Markdown file directly in `folder`: a reload after it
 *  renders every file again (one keeps the files it finds as they were shown). */
export function editEveryFile(folder) {
  edits++;
  for (const name of readdirSync(folder)) {
    if (name.endsWith('.md')) appendFileSync(join(folder, name), `\n\n改訂 ${edits}\n`);
  }
}

/** A book of `count` chapters, each with a few headings and paragraphs. */
export function chapters(count, { paragraphs = 6 } = {}) {
  const files = {};
  for (let i = 1; i <= count; i++) {
    const body = [];
    for (let s = 1; s <= 3; s++) {
      body.push(`## 第${i}章 節${s}`, '');
      for (let p = 0; p < paragraphs; p++) {
        body.push(`第${i}章の節${s}、段落${p + 1}。Korvane は Markdown のフォルダを一冊の本として表示します。`, '');
      }
    }
    files[`chapter${i}.md`] = `# 第${i}章\n\n${body.join('\n')}`;
  }
  return files;
}

/** Short documents shaped to hold the Markdown parser for seconds (about two each when parsed on
 *  the page's thread), by case name. */
export const STALLING_DOCUMENTS = {
  // Strike-through openers with no closer.
  'tildes-64kib': '~a'.repeat(32_000),
  // 250 list lines, each one tab deeper than the last.
  'tab-stairs': Array.from({ length: 250 }, (_, i) => `${'\t'.repeat(i)}- item`).join('\n'),
  // 200 lines, each 85 ordered lists deep.
  'nested-ordinals': Array.from({ length: 200 }, () => `${'1. '.repeat(85)}x`).join('\n'),
};
