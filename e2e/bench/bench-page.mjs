// A benchmark page (a folder of web/bench) built with Vite, served from 127.0.0.1 with the
// program's stylesheet, and shown in the bare WebKitGTK window of static_floor.cpp, which posts
// its figures back.
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startProcess, stopProcess } from '../lib/processes.mjs';
import { bareWindowEnv } from './bare-window.mjs';

const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const PAGE_ASSETS = join(ROOT, 'build', 'assets-build', 'assets-build');
const RESULT_LIMIT_MS = Number(process.env.KORVANE_BENCH_LIMIT_S ?? 900) * 1000;

/** The program's stylesheet as `make build` made it. */
export function programCss() {
  return readdirSync(PAGE_ASSETS).filter((f) => f.endsWith('.css')).map((f) => readFileSync(join(PAGE_ASSETS, f), 'utf8')).join('\n');
}

/** The page of `folder` (below the worktree) built by Vite into a temporary folder. */
export async function buildPage(folder) {
  const { build } = await import('vite');
  const outDir = mkdtempSync(join(tmpdir(), 'korvane-bench-page-'));
  await build({
    configFile: false,
    root: join(ROOT, folder),
    base: '/',
    logLevel: 'error',
    worker: { format: 'es' },
    build: { outDir, emptyOutDir: true, reportCompressedSize: false, chunkSizeWarningLimit: 8192 },
  });
  return outDir;
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json', '.woff2': 'font/woff2' };

/** Serves the built page on 127.0.0.1, the program's stylesheet as /page.css and each JSON text of
 *  `server.data` at its path; a POST to /result hands its JSON to `server.onResult`. */
export function serve(pageDir, pageCss) {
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
    if (server.data && Object.hasOwn(server.data, path)) return res.writeHead(200, { 'Content-Type': TYPES['.json'] }).end(server.data[path]);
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

/** Shows the page with `query` in a fresh bare window; answers what it posted to /result, after
 *  `shown(child)` (a screenshot, a print) is done with the window. */
export async function runPage(window, server, display, profile, query, env = {}, shown = null) {
  const child = startProcess(window, [`http://127.0.0.1:${server.address().port}/index.html${query}`],
    { env: { ...bareWindowEnv(display, profile), ...env } });
  let timer;
  try {
    const result = await new Promise((resolve) => {
      server.onResult = resolve;
      timer = setTimeout(() => resolve({ error: `no result within ${RESULT_LIMIT_MS / 1000} s\n${child.output}` }), RESULT_LIMIT_MS);
      child.exited.then(() => resolve({ error: `the window ended\n${child.output}` }));
    });
    if (shown && !result.error) await shown(child);
    return result;
  } finally {
    // A pending limit would keep the benchmark's process alive for its whole length.
    clearTimeout(timer);
    await stopProcess(child);
  }
}

