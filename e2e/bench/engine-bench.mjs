// The renderer's stages in the web view's own engine, per book: marked alone (untouched), the
// renderer on the page's thread split into marked with its rules, highlighting of named and of
// detected languages and sanitising, renderFiles as the page runs it (large files in render
// workers; it and marked alone are each timed cold, in a fresh page, so their ratio compares
// like with like), inserting + laying out + painting the finished HTML with the program's stylesheet,
// and the language detection after the book is shown (code blocks without a known fence word). The page
// (web/bench/engine) runs in the bare WebKitGTK window of static_floor.cpp, served from 127.0.0.1.
//
// Usage: node e2e/bench/engine-bench.mjs   (after `make build`, which makes the stylesheet)
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { startProcess, stopProcess } from '../lib/processes.mjs';
import { BOOKS } from './books.mjs';
import { bareWindowEnv, buildBareWindow } from './bare-window.mjs';

const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const PAGE_ASSETS = join(ROOT, 'build', 'assets-build', 'assets-build');
const RESULT_LIMIT_MS = Number(process.env.KORVANE_BENCH_LIMIT_S ?? 900) * 1000;

async function buildPage() {
  const { build } = await import('vite');
  const outDir = mkdtempSync(join(tmpdir(), 'korvane-engine-bench-'));
  await build({
    configFile: false,
    root: join(ROOT, 'web/bench/engine'),
    base: '/',
    logLevel: 'error',
    worker: { format: 'es' },
    build: { outDir, emptyOutDir: true, reportCompressedSize: false, chunkSizeWarningLimit: 8192 },
  });
  return outDir;
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json' };

function serve(pageDir, pageCss) {
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://x').pathname;
    if (req.method === 'POST' && path === '/result') {
      let body = '';
      req.on('data', (chunk) => (body += chunk));
      req.on('end', () => {
        res.end();
        server.onResult?.(JSON.parse(body));
      });
      return;
    }
    if (path === '/book.json') return res.writeHead(200, { 'Content-Type': TYPES['.json'] }).end(server.book);
    if (path === '/page.css') return res.writeHead(200, { 'Content-Type': TYPES['.css'] }).end(pageCss);
    const file = join(pageDir, normalize(path === '/' ? '/index.html' : path));
    try {
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(readFileSync(file));
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function runPage(window, server, display, profile, query) {
  const child = startProcess(window, [`http://127.0.0.1:${server.address().port}/index.html${query}`],
    { env: bareWindowEnv(display, profile) });
  let timer;
  try {
    return await new Promise((resolve) => {
      server.onResult = resolve;
      timer = setTimeout(() => resolve({ error: `no result within ${RESULT_LIMIT_MS / 1000} s\n${child.output}` }), RESULT_LIMIT_MS);
      child.exited.then(() => resolve({ error: `the window ended\n${child.output}` }));
    });
  } finally {
    // A pending limit would keep the benchmark's process alive for its whole length.
    clearTimeout(timer);
    await stopProcess(child);
  }
}

const s = (ms) => `${(ms / 1000).toFixed(2)} s`;
const pct = (part, whole) => `${((100 * part) / whole).toFixed(0)}%`;

export async function engineFigures(display, profile) {
  const pageDir = await buildPage();
  const pageCss = readdirSync(PAGE_ASSETS).filter((f) => f.endsWith('.css')).map((f) => readFileSync(join(PAGE_ASSETS, f), 'utf8')).join('\n');
  const server = await serve(pageDir, pageCss);
  const window = buildBareWindow();
  const all = {};
  try {
    for (const book of BOOKS) {
      const files = Object.entries(book.make()).map(([name, content]) => ({ name, path: `/book/${name}`, content }));
      server.book = JSON.stringify(files);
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
