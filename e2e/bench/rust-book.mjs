// The real book the scrolling benchmarks read: 112 Markdown files of the samples'
// rust-by-example, in the order of its SUMMARY.md (then by path), copied from its sub-folders
// into one folder, each named after its path (flow_control/for.md → flow_control-for.md).
// Pictures are left out.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { makeFolder } from '../lib/fixtures.mjs';

const SOURCE = '/work/shared/samples/rust-by-example/src';
const FILE_COUNT = 112;

/** Every Markdown file under `folder`, sorted by path. */
function markdownUnder(folder) {
  return readdirSync(folder, { recursive: true })
    .filter((path) => path.endsWith('.md') && statSync(join(folder, path)).isFile())
    .sort();
}

/** The book as one folder's { name: content }: the program reads only the files directly in the
 *  folder it opens. */
export function rustBook() {
  const summary = readFileSync(join(SOURCE, 'SUMMARY.md'), 'utf8');
  const listed = [...summary.matchAll(/\]\(([^)\s]+\.md)\)/g)].map((m) => m[1].replace(/^\.\//, ''))
    .filter((path) => existsSync(join(SOURCE, path)));
  const paths = [...new Set([...listed, ...markdownUnder(SOURCE).filter((p) => p !== 'SUMMARY.md')])]
    .slice(0, FILE_COUNT);
  if (paths.length < FILE_COUNT) throw new Error(`${SOURCE} holds only ${paths.length} Markdown files`);
  const files = {};
  for (const path of paths) files[path.replaceAll('/', '-')] = readFileSync(join(SOURCE, path));
  return files;
}

/** Runs `use({ display, folder, count })` with a display of its own and the book in a
 *  throw-away folder, both gone afterwards. */
export async function withRustBook(use) {
  const display = await startDisplay();
  const work = makeProfile();
  try {
    const files = rustBook();
    return await use({ display, folder: makeFolder(work.root, 'rust-by-example', files), count: Object.keys(files).length });
  } finally {
    work.remove();
    await display.stop();
  }
}
