// The renderer's stages in the web view's own engine, per book: marked alone (untouched), the
// renderer on the page's thread split into marked with its rules, highlighting of named and of
// detected languages and sanitising, renderFiles as the page runs it (large files in render
// workers; it and marked alone are each timed cold, in a fresh page, so their ratio compares
// like with like), inserting + laying out + painting the finished HTML with the program's stylesheet,
// and the language detection after the book is shown (code blocks without a known fence word). The page
// (web/bench/engine) runs in the bare WebKitGTK window of static_floor.cpp, served from 127.0.0.1.
//
// Usage: node e2e/bench/engine-bench.mjs   (after `make build`, which makes the stylesheet)
import { rmSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { BOOKS } from './books.mjs';
import { buildBareWindow } from './bare-window.mjs';
import { buildPage, programCss, runPage, serve } from './bench-page.mjs';

const s = (ms) => `${(ms / 1000).toFixed(2)} s`;
const pct = (part, whole) => `${((100 * part) / whole).toFixed(0)}%`;

export async function engineFigures(display, profile) {
  const pageDir = await buildPage('web/bench/engine');
  const server = await serve(pageDir, programCss());
  const window = buildBareWindow();
  const all = {};
  try {
    for (const book of BOOKS) {
      const files = Object.entries(book.make()).map(([name, content]) => ({ name, path: `/book/${name}`, content }));
      server.data = { '/book.json': JSON.stringify(files) };
      const marked = await runPage(window, server, display, profile, '?stage=marked');
      const renderer = await runPage(window, server, display, profile, '?stage=renderFiles');
      const stages = await runPage(window, server, display, profile, '');
      const failed = [marked, renderer, stages].find((f) => f.error);
      all[book.key] = failed ?? { ...marked, ...renderer, ...stages };
    }
  } finally {
    server.close();
    rmSync(pageDir, { recursive: true, force: true });
  }
  return all;
}

export function printEngineFigures(all) {
  for (const book of BOOKS) {
    const f = all[book.key];
    console.log(`\n${book.name}, in the web view's engine:`);
    if (f.error) {
      console.log(`  failed: ${f.error}`);
      continue;
    }
    const rows = [
      ['marked alone (untouched), cold: first pass in a fresh page', s(f.markedAloneMs), ''],
      ['marked with the sticky-rule patch', s(f.patchedMarkedMs), ''],
      ['renderer on the page thread, after one pass of marked', s(f.inThreadMs), '100%'],
      ['  marked + the renderer\'s rules, ids', s(f.markedAndRulesMs), pct(f.markedAndRulesMs, f.inThreadMs)],
      [`  highlighting named (${f.namedBlocks} blocks)`, s(f.namedMs), pct(f.namedMs, f.inThreadMs)],
      [`  highlighting detected while parsing (${f.detectedBlocks} blocks)`, s(f.detectedMs), pct(f.detectedMs, f.inThreadMs)],
      [`  sanitising (${f.sanitisedFiles} of ${BOOKS.length && Object.keys(book.make()).length} files need it)`, s(f.sanitiseMs), pct(f.sanitiseMs, f.inThreadMs)],
      ['renderFiles as the page runs it (large or costly files in workers), cold: first pass in a fresh page', s(f.renderFilesMs), ''],
      [`insert + style + layout + paint, every file (${f.elements} elements, ${f.plainSpans} spans in code)`, s(f.insertMs), ''],
      [`detection after showing (${f.deferredBlocks} blocks) if done on the page thread`, s(f.detectInThreadMs), ''],
      [`detection pass as the page runs it (render workers; ${f.highlightSpans} spans in code after)`, s(f.detectPassMs), ''],
      ['  longest frame meanwhile', `${Math.round(f.longestFrameMs)} ms`, ''],
    ];
    const width = Math.max(...rows.map((r) => r[0].length));
    for (const [name, value, share] of rows) console.log(`  ${name.padEnd(width)}  ${value.padStart(9)}  ${share.padStart(5)}`);
    console.log(`  pipeline speed against marked alone: ${(f.markedAloneMs / f.renderFilesMs).toFixed(2)}x as the page runs it ` +
      `(both cold), ${(f.markedAloneMs / f.inThreadMs).toFixed(2)}x on the page thread (its pass after marked's)`);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const display = await startDisplay();
  const profile = makeProfile();
  try {
    printEngineFigures(await engineFigures(display, profile));
  } finally {
    profile.remove();
    await display.stop();
  }
}
