// @vitest-environment node
// The page's folders form a strict order: a file may import from its own folder and from folders
// below it, never from one above. The graph is madge's reading of every script and component under
// web/ (the render worker, started by address, and the benchmark pages are files of it too).
import { fileURLToPath } from 'node:url';
import madge from 'madge';
import { describe, expect, it } from 'vitest';

/** Bottom to top. Styles and pictures import nothing; the entry, the benchmark pages and the tests
 *  sit above everything they load. */
const LAYERS: readonly (readonly string[])[] = [
  ['styles', 'assets'],
  ['shared'],
  ['render'],
  ['passes'],
  ['store'],
  ['ui'],
  ['book'],
  ['find'],
  ['components'],
  ['main.ts', 'bench', 'tests'],
];

/** The layer of a file named relative to web/; -1 for a file in no known folder. */
function layerOf(file: string): number {
  const top = file.split('/')[0];
  return LAYERS.findIndex((folders) => folders.includes(top));
}

/** What breaks the order in an import graph: files outside the known folders and imports that
 *  run up to a higher layer. */
function layerFaults(graph: Record<string, string[]>): string[] {
  const faults: string[] = [];
  for (const [file, imports] of Object.entries(graph)) {
    const from = layerOf(file);
    if (from < 0) faults.push(`${file}: in no known folder`);
    for (const target of imports) {
      const to = layerOf(target);
      if (to > from && from >= 0) faults.push(`${file} imports ${target}, a layer above it`);
    }
  }
  return faults;
}

describe('the order check itself', () => {
  it.each([
    ['an import downwards and within a folder', { 'book/MdBook.vue': ['book/readingLine.ts', 'store/index.ts'] }, []],
    ['an import upwards', { 'render/index.ts': ['store/index.ts'] }, ['render/index.ts imports store/index.ts, a layer above it']],
    ['find is above the book view', { 'book/MdBook.vue': ['find/useFind.ts'] }, ['book/MdBook.vue imports find/useFind.ts, a layer above it']],
    ['a file of no known folder', { 'misc/x.ts': [] }, ['misc/x.ts: in no known folder']],
  ])('%s', (_name, graph, faults) => {
    expect(layerFaults(graph)).toEqual(faults);
  });
});

describe('the page imports', () => {
  const web = fileURLToPath(new URL('..', import.meta.url));
  const reading = madge(web, { baseDir: web, fileExtensions: ['ts', 'vue'], tsConfig: fileURLToPath(new URL('../../tsconfig.json', import.meta.url)) });

  it('read every file, the render worker, the book view and find among them', async () => {
    const files = Object.keys((await reading).obj());
    expect(files).toEqual(expect.arrayContaining(['main.ts', 'render/renderWorker.ts', 'book/MdBook.vue', 'find/FindBar.vue']));
    expect((await reading).warnings().skipped).toEqual([]);
  });

  it('run only downwards, from files in the known folders', async () => {
    expect(layerFaults((await reading).obj())).toEqual([]);
  });

  it('hold no cycle', async () => {
    expect((await reading).circular()).toEqual([]);
  });
});
