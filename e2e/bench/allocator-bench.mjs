// The web engine's allocator on the 10 MiB benchmark book (200 files), in the real window: the
// program as it runs (the engine's own allocator) beside the C library's (Malloc=1 in the
// environment, which the web process takes). For each:
//
//   first load     the open-folder action (the folder picked at once) to the whole book ready
//   reloads        five reloads as Ctrl+R delivers them, each after every file was edited (so the
//                  whole book is rendered again), from the event to the whole book ready, the view
//                  in the middle of the book
//   RSS            the web process's VmRSS after the first load and after the five reloads, each
//                  read once every code block is highlighted, and their ratio
//
// A reload not ready within the limit of one load ends that allocator's series. The allocator
// each web process runs with is read from its environment, so a program that sets Malloc itself
// is told apart from one whose figures merely match. Usage:
//   KORVANE_BIN=<build>/korvane node e2e/bench/allocator-bench.mjs [series]
// KORVANE_BENCH_ALLOCATOR=shipped (or c-library) runs that allocator alone.
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { makeBenchFolder, BENCH_FILES } from '../lib/bench-book.mjs';
import { arrivalAfter, close, launched, LOAD_LIMIT_MS, reloadEdited } from './window-runs.mjs';
import { engineMallocOf, memory } from './process-memory.mjs';

const SERIES = Number(process.argv[2] ?? 1);
const RELOADS = 5;
const ALLOCATORS = [
  { key: 'shipped', name: "engine's own (as shipped)", env: {}, malloc: '' },
  { key: 'c-library', name: 'C library (Malloc=1)', env: { Malloc: '1' }, malloc: '1' },
].filter((a) => !process.env.KORVANE_BENCH_ALLOCATOR || a.key === process.env.KORVANE_BENCH_ALLOCATOR);
if (ALLOCATORS.length === 0) throw new Error('KORVANE_BENCH_ALLOCATOR: shipped or c-library');

const seconds = (ms) => (ms === null ? `> ${LOAD_LIMIT_MS / 1000} s` : `${(ms / 1000).toFixed(1)} s`);

async function webRssOnceHighlighted(app) {
  await app.waitScript("return !document.querySelector('.kv-book code[data-kv-detect]')", 'every code block highlighted',
    { timeout: LOAD_LIMIT_MS });
  return memory(app.pid).web;
}

/** One series: a fresh program with `allocator`, the book opened, then reloaded RELOADS times. */
async function series(display, folder, allocator) {
  const run = await launched(display, { KORVANE_FOLDER_PICK: folder, ...allocator.env });
  try {
    const { app } = run;
    const malloc = engineMallocOf(app.pid);
    if (malloc.length === 0 || malloc.some((m) => m !== allocator.malloc)) {
      throw new Error(`${allocator.name}: the web process runs with Malloc=${JSON.stringify(malloc)}, ` +
        `not ${JSON.stringify(allocator.malloc)}`);
    }
    const opened = await arrivalAfter(app, 'menu:open-folder', BENCH_FILES);
    if (opened === null) return { load: null, reloads: [], before: NaN, after: NaN };
    const before = await webRssOnceHighlighted(app);
    await app.script("const b = document.querySelector('.kv-book'); b.scrollTop = Math.round((b.scrollHeight - b.clientHeight) / 2);");
    const reloads = [];
    for (let i = 0; i < RELOADS; i++) {
      const arrived = await reloadEdited(app, folder, BENCH_FILES);
      reloads.push(arrived?.wholeReady ?? null);
      console.log(`  ${allocator.name}: reload ${i + 1} ${seconds(reloads.at(-1))}, web RSS ${Math.round(memory(app.pid).web)} MB`);
      if (arrived === null) break;
    }
    const after = reloads.includes(null) ? NaN : await webRssOnceHighlighted(app);
    return { load: opened.wholeReady, reloads, before, after };
  } finally {
    await close(run);
  }
}

const display = await startDisplay();
const work = makeProfile();
try {
  const { folder } = makeBenchFolder(work.root);
  const results = new Map(ALLOCATORS.map((a) => [a, []]));
  // The allocators alternate, so a machine busier at one time burdens both.
  for (let s = 0; s < SERIES; s++) {
    for (const allocator of ALLOCATORS) results.get(allocator).push(await series(display, folder, allocator));
  }
  console.log(`\nweb engine's allocator, 10 MiB book, ${SERIES} series each, ${RELOADS} reloads a series`);
  for (const [allocator, runs] of results) {
    for (const r of runs) {
      const ratio = r.after / r.before;
      console.log(`${allocator.name}\n  first load ${seconds(r.load)}; reloads ${r.reloads.map(seconds).join(', ')}\n` +
        `  web RSS after the first load ${Math.round(r.before)} MB, after the reloads ` +
        `${Number.isFinite(r.after) ? `${Math.round(r.after)} MB` : 'n/a'}` +
        `${Number.isFinite(ratio) ? ` (${ratio.toFixed(2)}x, goal ≤ 1.3)` : ''}`);
    }
  }
} finally {
  work.remove();
  await display.stop();
}
