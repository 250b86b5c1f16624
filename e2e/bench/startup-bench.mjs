// Program-level figures for Korvane under Xvfb, beside the same WebKitGTK engine showing the
// same content as a static page (e2e/bench/static_floor.cpp, built here with pkg-config).
//
//   start → first paint   process start (recorded by the launch wrapper) to the page's first
//                         contentful paint; the floor: a bare web view showing the HTML shell's
//                         first screen as a static page.
//   book load             md_read_folder asked (the open-folder action, folder picked at once)
//                         for a generated 200-file / 10 MiB folder, to the book on screen (all
//                         200 sections present and two animation frames later); the floor: the
//                         already-rendered book (its HTML and CSS as the program shows it) loaded
//                         as a static page, navigation start to painted.
//   resident memory       VmRSS of the host process and its web process after that load.
//
// Usage: KORVANE_BIN=<build>/korvane node e2e/bench/startup-bench.mjs [runs]
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, statSync, writeFileSync, existsSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { launchKorvane } from '../lib/korvane.mjs';
import { makeFolder } from '../lib/fixtures.mjs';
import { startProcess, stopProcess } from '../lib/processes.mjs';
import { waitFor } from '../lib/poll.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const RUNS = Number(process.argv[2] ?? 3);
const FILES = 200;
const LOAD_LIMIT_MS = 300000;
const BYTES_PER_FILE = Math.floor((10 * 1024 * 1024) / FILES) - 64; // the whole folder stays within 10 MiB

// ---- the generated book ---------------------------------------------------------------------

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

function makeBenchFolder(parent) {
  const files = {};
  for (let i = 1; i <= FILES; i++) files[`chapter-${String(i).padStart(3, '0')}.md`] = chapter(i);
  const folder = makeFolder(parent, 'bench-book', files);
  const total = readdirSync(folder).reduce((sum, f) => sum + statSync(join(folder, f)).size, 0);
  return { folder, total };
}

// ---- processes and memory -------------------------------------------------------------------

function vmRssKiB(pid) {
  try {
    return Number(/^VmRSS:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
  } catch {
    return 0;
  }
}

function commOf(pid) {
  try { return readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return ''; }
}

/** Every process below `root` (the web processes run a few levels down, under the sandbox). */
function descendants(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch { /* gone */ }
  }
  const out = [];
  const walk = (pid) => { for (const c of children.get(pid) ?? []) { out.push(c); walk(c); } };
  walk(root);
  return out;
}

function memory(hostPid) {
  const web = descendants(hostPid).filter((p) => commOf(p).startsWith('WebKitWebProces'));
  const network = descendants(hostPid).filter((p) => commOf(p).startsWith('WebKitNetworkPr'));
  const sum = (pids) => pids.reduce((s, p) => s + vmRssKiB(p), 0) / 1024;
  return { host: vmRssKiB(hostPid) / 1024, web: sum(web), network: sum(network), webCount: web.length };
}

// ---- the floor ----------------------------------------------------------------------------------

function buildFloor() {
  const out = join('/tmp', 'korvane-bench', 'static_floor');
  const source = join(HERE, 'static_floor.cpp');
  if (!existsSync(out) || statSync(out).mtimeMs < statSync(source).mtimeMs) {
    mkdirSync(dirname(out), { recursive: true });
    const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0', 'webkit2gtk-4.1'], { encoding: 'utf8' })
      .trim().split(/\s+/);
    execFileSync('c++', ['-O2', '-std=c++20', source, ...flags, '-o', out], { stdio: 'inherit' });
  }
  return out;
}

async function runFloor(binary, page, display, profile) {
  const env = {
    PATH: process.env.PATH, LANG: 'C.UTF-8', DISPLAY: display.display, DBUS_SESSION_BUS_ADDRESS: display.dbusAddress,
    HOME: profile.home, XDG_DATA_HOME: profile.dataHome, XDG_CONFIG_HOME: profile.configHome,
    XDG_CACHE_HOME: profile.cacheHome, XDG_RUNTIME_DIR: profile.runtimeDir, NO_AT_BRIDGE: '1', GTK_A11Y: 'none',
  };
  const started = Date.now();
  const child = startProcess(binary, [page], { env });
  try {
    const line = await waitFor(() => /^painted (.*)$/m.exec(child.output)?.[1], { timeout: 120000, what: 'the floor page' });
    const t = JSON.parse(line);
    return { started, ...t, memory: memory(child.pid) };
  } finally {
    await stopProcess(child);
  }
}

// ---- the program -----------------------------------------------------------------------------

async function runKorvane(display, folder) {
  const profile = makeProfile();
  const app = await launchKorvane(display, profile, { env: { KORVANE_FOLDER_PICK: folder } });
  try {
    await app.waitPage();
    const paint = await app.waitScript(`const p = performance.getEntriesByName('first-contentful-paint')[0];
      return p ? performance.timeOrigin + p.startTime : null`, 'the first contentful paint', { timeout: 30000 });
    const firstPaint = paint - app.startedAt();
    // Wait until the page has subscribed to the menu events, then ask for the folder as Ctrl+O does.
    await app.waitScript("return !!document.querySelector('.kv-book-empty')", 'the empty book view');
    await app.driver.manage().setTimeouts({ script: LOAD_LIMIT_MS });
    const load = await app.driver.executeAsyncScript(function (count, done) {
      const t0 = performance.now();
      window.__korvaneHostEvent('menu:open-folder', null);
      const check = () => {
        if (document.querySelectorAll('.kv-book section.kv-file').length === count) {
          requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));
        } else {
          requestAnimationFrame(check);
        }
      };
      check();
    }, FILES).catch(() => null); // not shown within the limit
    const mem = memory(app.pid);
    return { firstPaint, load, memory: mem, app, profile };
  } catch (err) {
    await app.stop();
    profile.remove();
    throw err;
  }
}

/** The page as shown: its HTML with every style rule inlined, no scripts. */
async function staticCopy(app) {
  return app.script(`const css = [...document.styleSheets].map((s) => {
      try { return [...s.cssRules].map((r) => r.cssText).join('\\n'); } catch { return ''; }
    }).join('\\n');
    const root = document.documentElement;
    return '<!doctype html><html lang="ja" class="' + root.className + '" style="' + (root.getAttribute('style') || '') +
      '"><head><meta charset="utf-8"><style>' + css + '</style></head><body>' + document.body.innerHTML + '</body></html>';`);
}

// ---- main -------------------------------------------------------------------------------------

const loadFigure = (xs) => (xs.includes(null) ? `> ${LOAD_LIMIT_MS / 1000} s` : ms(median(xs)));
const median = (xs) => (xs.length ? [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] : NaN);
const ms = (x) => (Number.isFinite(x) ? `${Math.round(x)} ms` : 'n/a');
const mb = (x) => (Number.isFinite(x) ? `${Math.round(x)} MB` : 'n/a');

const display = await startDisplay();
const work = makeProfile();
try {
  const { folder, total } = makeBenchFolder(work.root);
  const floor = buildFloor();
  console.log(`book: ${FILES} files, ${(total / 1048576).toFixed(2)} MiB; ${RUNS} runs each, medians shown`);

  const runs = [];
  let bookPage;
  let shellPage;
  for (let i = 0; i < RUNS; i++) {
    const r = await runKorvane(display, folder);
    if (!bookPage && r.load !== null) {
      bookPage = join(work.root, 'book.html');
      writeFileSync(bookPage, await staticCopy(r.app));
    }
    runs.push(r);
    await r.app.stop();
    r.profile.remove();
  }
  // The shell's first screen as a static page: a fresh program's page before any book.
  {
    const profile = makeProfile();
    const app = await launchKorvane(display, profile);
    await app.waitPage();
    await app.waitScript("return !!document.querySelector('.kv-book-empty')", 'the empty book view');
    shellPage = join(work.root, 'shell.html');
    writeFileSync(shellPage, await staticCopy(app));
    await app.stop();
    profile.remove();
  }

  const floorShell = [];
  const floorBook = [];
  for (let i = 0; i < RUNS; i++) {
    floorShell.push(await runFloor(floor, shellPage, display, work));
    if (bookPage) floorBook.push(await runFloor(floor, bookPage, display, work));
  }

  const rows = [
    ['start → first paint', ms(median(runs.map((r) => r.firstPaint))),
      ms(median(floorShell.map((f) => (f.fcp ?? f.painted) - f.started)))],
    ['book load (200 files, 10 MiB)', loadFigure(runs.map((r) => r.load)),
      ms(median(floorBook.map((f) => f.painted - f.timeOrigin)))],
    ['RSS host process after load', mb(median(runs.map((r) => r.memory.host))), mb(median(floorBook.map((f) => f.memory.host)))],
    ['RSS web process after load', mb(median(runs.map((r) => r.memory.web))), mb(median(floorBook.map((f) => f.memory.web)))],
    ['RSS network process after load', mb(median(runs.map((r) => r.memory.network))), mb(median(floorBook.map((f) => f.memory.network)))],
  ];
  const width = Math.max(...rows.map((r) => r[0].length));
  console.log(`${'figure'.padEnd(width)}  ${'Korvane'.padStart(10)}  ${'static floor'.padStart(12)}`);
  for (const [name, k, f] of rows) console.log(`${name.padEnd(width)}  ${k.padStart(10)}  ${f.padStart(12)}`);
  console.log(`static book page: ${bookPage ? (statSync(bookPage).size / 1048576).toFixed(1) : 'n/a (the book was not shown)'} MiB of HTML and CSS; ` +
    'floor = the same WebKitGTK 4.1 engine in a bare GTK window (e2e/bench/static_floor.cpp), sandbox on');
  console.log(`runs: first paint ${runs.map((r) => Math.round(r.firstPaint)).join(', ')} ms; ` +
    `book load ${runs.map((r) => (r.load === null ? 'not shown' : Math.round(r.load))).join(', ')} ms`);
} finally {
  work.remove();
  await display.stop();
}
