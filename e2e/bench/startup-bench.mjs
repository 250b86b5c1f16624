// Program-level figures for Korvane under Xvfb, each beside its floor in the same engine.
//
//   start → first paint   process start (recorded by the launch wrapper) to the page's first
//                         contentful paint; the floor: a bare web view (e2e/bench/static_floor.cpp)
//                         showing the HTML shell's first screen as a static page. Both are started
//                         by WebKitWebDriver through the same wrapper and read through it.
//   book shown            per book (books.mjs): md_read_folder asked (the open-folder action, the
//                         folder picked at once) to the book on screen (every section present and
//                         two animation frames later); the floor: in a fresh window of the program,
//                         the same finished article HTML, with the same stylesheet, inserted into the
//                         empty book view and painted, every section laid out. Program and floor
//                         runs alternate. A second floor inserts it as the program does, each
//                         section laid out only near the view: the engine's floor for that.
//   longest frame         the longest time between two frames of the page, watched on the page from
//                         before the folder is chosen until the book is shown; the floor: from
//                         before its article is inserted until it is shown.
//   detection pass        after the book is shown: until every code block without a fence word
//                         is highlighted, and the longest frame meanwhile; the floor: the longest
//                         frame of the floor's still page over as long.
//   scrolling, jumps      after the first book is shown (the 10 MiB one, unless KORVANE_BENCH_BOOKS
//                         leaves it out): the longest frame while the book scrolls
//                         down in screen-sized steps, and while it is read across a file's start
//                         150 px a frame after a pause; the floor: the finished article with every
//                         section laid out, scrolled the same way. The program's own jump (a click
//                         through WebDriver on the last heading's sidebar entry, to the heading at
//                         rest and painted, the page's 250 ms smooth jump included) and its theme
//                         switch (the settings popover's dark-mode item clicked, to the new theme
//                         painted).
//   resident memory       VmRSS of the host process and its web process after the load.
//   engine stages         engine-bench.mjs: the renderer's stages in the same engine.
//
// Usage: KORVANE_BIN=<build>/korvane node e2e/bench/startup-bench.mjs [runs]
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { articleOf, close, everySectionLaidOut, framesUntil, launched, LOAD_LIMIT_MS, runFloor, watchFrames, whenShown } from './window-runs.mjs';
import { SCROLLING } from './scrolling.mjs';
import { makeFolder } from '../lib/fixtures.mjs';
import { launchKorvane } from '../lib/korvane.mjs';
import { buildBareWindow } from './bare-window.mjs';
import { BOOKS } from './books.mjs';
import { engineFigures, printEngineFigures } from './engine-bench.mjs';

const RUNS = Number(process.argv[2] ?? 3);
// The book scrolled, jumped in and switched in theme: the first of the books run.
const INTERACTIVE = BOOKS[0];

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

// ---- the floors ---------------------------------------------------------------------------------

/** The first-paint floor: the shell page in the bare window, started by WebDriver and read
 *  through it as the program is (launched): the start recorded by the launch wrapper, the first
 *  contentful paint read in the page. */
async function runShellFloor(binary, page, display) {
  const profile = makeProfile();
  const app = await launchKorvane(display, profile, { bin: binary, args: ['--automation', page] });
  try {
    await app.waitPage();
    const paint = await app.waitScript(`const p = performance.getEntriesByName('first-contentful-paint')[0];
      return p ? performance.timeOrigin + p.startTime : null`, 'the floor page painted', { timeout: 120000 });
    return paint - app.startedAt();
  } finally {
    await close({ app, profile });
  }
}

// ---- the program -----------------------------------------------------------------------------


/** One program run: start, first paint, the book opened as Ctrl+O does, memory. */
async function runProgram(display, folder, count, { keep = false } = {}) {
  const run = await launched(display, { KORVANE_FOLDER_PICK: folder });
  const { app } = run;
  try {
    const paint = await app.script(`const p = performance.getEntriesByName('first-contentful-paint')[0];
      return p ? performance.timeOrigin + p.startTime : null`);
    // The page's frames are watched from before the folder is chosen until the book is shown.
    const shown = await app.driver.executeAsyncScript(`const [count, done] = arguments;
      const t0 = performance.now();
      const frames = (${watchFrames})(t0);
      window.__korvaneHostEvent('menu:open-folder', null);
      (${whenShown})(count, t0, (ms) => done({ ms, longest: frames.stop() }));`, count).catch(() => null); // not shown within the limit
    const load = shown?.ms ?? null;
    const detection = load === null ? null : await detectionPass(app);
    // No paint entry yet (a busy start): the run gives no first-paint figure.
    const firstPaint = paint === null ? NaN : paint - app.startedAt();
    const result = { firstPaint, load, loadLongest: shown?.longest ?? NaN, detection, memory: memory(app.pid) };
    if (keep) return { ...result, run };
    await close(run);
    return result;
  } catch (err) {
    await close(run);
    throw err;
  }
}

/** After the book is shown: how long until every code block without a fence word is highlighted,
 *  and the longest frame of the page meanwhile. */
async function detectionPass(app) {
  return app.driver.executeAsyncScript(`const done = arguments[0];
    const pending = () => document.querySelectorAll('.kv-book code[data-kv-detect]').length;
    const blocks = pending();
    (${framesUntil})(() => pending() === 0, (frames) => done({ blocks, ...frames }));`);
}

/** Scrolling, a jump and a theme switch in the shown book, measured in frames of the page. */
async function interaction(app) {
  const scrolled = await app.driver.executeAsyncScript(`${SCROLLING}
    const done = arguments[0];
    scrolling(document.querySelector('.kv-book')).then(done);`);
  return { ...scrolled, jump: await sidebarJump(app), theme: await themeSwitch(app) };
}

/** Times a click that WebDriver makes on `element`, as the page sees it: from the click's event
 *  (before the program's own handler runs) to the frame after the first frame at which the check
 *  made by `settledFactory` (page source of a function returning a check, run once a frame) holds,
 *  so that frame has been painted. */
async function timedClick(app, element, settledFactory, args = []) {
  await app.script(`const args = arguments;
    window.__kvClickTimed = new Promise((resolve) => {
      document.addEventListener('click', () => {
        const t0 = performance.now();
        const settled = (${settledFactory})(...args);
        const tick = () => (settled() ? requestAnimationFrame(() => resolve(performance.now() - t0)) : requestAnimationFrame(tick));
        requestAnimationFrame(tick);
      }, { capture: true, once: true });
    });`, ...args);
  await element.click();
  return app.driver.executeAsyncScript('window.__kvClickTimed.then(arguments[0])');
}

/** The program's own jump: the book at its top, a click on the sidebar entry of the book's last
 *  listed heading (its file unfolded first), until the heading has come to rest where the jump
 *  puts it (at the view's top, or the book's end) and that is painted. */
async function sidebarJump(app) {
  await app.script(`document.querySelector('.kv-book').scrollTop = 0;
    const caret = document.querySelector('.kv-nav-file:last-child .kv-nav-caret.collapsed');
    if (caret) caret.click();`);
  await app.waitScript("return !!document.querySelector('.kv-nav-file:last-child .kv-nav-h')", 'the last file\'s headings listed');
  const id = await app.script("return [...document.querySelectorAll('.kv-nav-file:last-child .kv-nav-h')].at(-1).dataset.navId");
  // A reader's pause: the sections near the top are laid out again before the click.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const entry = await app.driver.findElement({ css: `.kv-nav-h[data-nav-id=${JSON.stringify(id)}] button` });
  return timedClick(app, entry, `(id) => {
    const book = document.querySelector('.kv-book');
    const heading = document.getElementById(id);
    let still = 0;
    let last = NaN;
    return () => {
      const margin = parseFloat(getComputedStyle(heading).scrollMarginTop) || 0;
      const top = heading.getBoundingClientRect().top - book.getBoundingClientRect().top - book.clientTop - margin;
      const rests = Math.abs(top) <= 1 || book.scrollTop >= book.scrollHeight - book.clientHeight - 1;
      still = rests && book.scrollTop === last ? still + 1 : 0;
      last = book.scrollTop;
      return still >= 2;
    };
  }`, [id]);
}

/** The program's own theme switch: the dark-mode item of the settings popover clicked, until the
 *  page's theme class has changed and that is painted. */
async function themeSwitch(app) {
  const popover = "return !!document.querySelector('.kv-header-right .kv-dd-menu')";
  if (!(await app.script(popover))) await app.driver.findElement({ css: '.kv-header-right .kv-dd-trigger' }).click();
  await app.waitScript(popover, 'the settings popover');
  const item = await app.driver.findElement({
    xpath: "//*[contains(@class, 'kv-dd-menu')]//button[contains(@class, 'kv-menu-row')][contains(., 'ダークモード') or contains(., 'ライトモード')]",
  });
  return timedClick(app, item, `() => {
    const root = document.documentElement;
    const dark = root.classList.contains('kv-dark');
    return () => root.classList.contains('kv-dark') !== dark;
  }`);
}

// ---- main -------------------------------------------------------------------------------------

// The middle value; of an even count, the mean of the two middle ones.
const median = (xs) => {
  const sorted = [...xs].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length === 0 ? NaN : sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (x) => (Number.isFinite(x) ? `${Math.round(x)} ms` : 'n/a');
const mb = (x) => (Number.isFinite(x) ? `${Math.round(x)} MB` : 'n/a');
const loadFigure = (xs) => (xs.includes(null) ? `> ${LOAD_LIMIT_MS / 1000} s` : ms(median(xs)));

const display = await startDisplay();
const work = makeProfile();
try {
  const loadAvg = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`${RUNS} runs each, program and floor alternating, medians shown; load average at start ${loadAvg}`);
  const firstPaintRow = ['start → first paint', '', '', ''];
  const rows = [firstPaintRow];
  const firstPaints = [];
  let bench;
  // The floor page scrolled as the program's INTERACTIVE book is (once: with the 10 MiB book every
  // frame of it is slow).
  let floorScroll = null;
  for (const book of BOOKS) {
    const files = book.make();
    const count = Object.keys(files).length;
    const folder = makeFolder(work.root, book.key, files);
    const program = [];
    const floor = [];
    const deferredFloor = [];
    let article = null;
    for (let i = 0; i < RUNS; i++) {
      const keep = book === INTERACTIVE && i === 0;
      const r = await runProgram(display, folder, count, { keep });
      if (r.run) {
        if (r.load !== null) {
          article = await articleOf(r.run.app);
          bench = { ...(await interaction(r.run.app)) };
        }
        await close(r.run);
      } else if (article === null && r.load !== null) {
        const again = await runProgram(display, folder, count, { keep: true });
        article = await articleOf(again.run.app);
        await close(again.run);
      }
      program.push(r);
      if (article !== null) {
        const scroll = book === INTERACTIVE && floorScroll === null;
        floor.push(await runFloor(display, everySectionLaidOut(article), count, r.detection?.ms ?? 0, { scroll }));
        if (scroll) floorScroll = floor.at(-1).scrolled;
        // The article as the program showed it at its top: the sections within a screen of the
        // view laid out (they carry kv-near), the others empty boxes of their estimated heights.
        deferredFloor.push(await runFloor(display, article, count));
      }
    }
    const p = median(program.map((r) => r.load));
    const f = median(floor.map((x) => x.load));
    rows.push([`book shown: ${book.name}`, loadFigure(program.map((r) => r.load)), ms(f),
      Number.isFinite(p / f) ? `${(p / f).toFixed(2)}x` : '']);
    const pl = median(program.map((r) => r.loadLongest).filter(Number.isFinite));
    const fl = median(floor.map((x) => x.loadLongest));
    rows.push(['  longest frame, folder chosen → book shown (floor: inserted → shown)', ms(pl), ms(fl),
      Number.isFinite(pl / fl) ? `${(pl / fl).toFixed(2)}x` : '']);
    const d = median(deferredFloor.map((x) => x.load));
    rows.push(['  floor with sections laid out only near the view', '', ms(d), Number.isFinite(p / d) ? `${(p / d).toFixed(2)}x` : '']);
    const passes = program.map((r) => r.detection).filter(Boolean);
    if (passes.length > 0) {
      rows.push([`  then all ${passes[0].blocks} unlabelled code blocks highlighted after`, ms(median(passes.map((d) => d.ms))), '', '']);
      rows.push(['  longest frame during that pass (floor: its still page as long)', ms(median(passes.map((d) => d.longest))),
        ms(median(floor.map((x) => x.longest).filter(Number.isFinite))), '']);
    }
    if (book.key === 'benchmark') {
      rows.push(['RSS host process after load', mb(median(program.map((r) => r.memory.host))), '', '']);
      rows.push(['RSS web process after load', mb(median(program.map((r) => r.memory.web))), '', '']);
    }
    firstPaints.push(...program.map((r) => r.firstPaint));
    console.log(`${book.name}: program ${program.map((r) => (r.load === null ? 'not shown' : Math.round(r.load))).join(', ')} ms; ` +
      `floor ${floor.map((x) => Math.round(x.load)).join(', ')} ms`);
  }

  // The first-paint floor: the shell's first screen as a static page in a bare window.
  {
    const run = await launched(display);
    const shellPage = join(work.root, 'shell.html');
    writeFileSync(shellPage, await run.app.script(`const css = [...document.styleSheets].map((s) => {
        try { return [...s.cssRules].map((r) => r.cssText).join('\\n'); } catch { return ''; }
      }).join('\\n');
      const root = document.documentElement;
      return '<!doctype html><html lang="ja" class="' + root.className + '" style="' + (root.getAttribute('style') || '') +
        '"><head><meta charset="utf-8"><style>' + css + '</style></head><body>' + document.body.innerHTML + '</body></html>';`));
    await close(run);
    const binary = buildBareWindow();
    const shell = [];
    for (let i = 0; i < RUNS; i++) shell.push(await runShellFloor(binary, shellPage, display));
    firstPaintRow[1] = ms(median(firstPaints.filter(Number.isFinite)));
    firstPaintRow[2] = ms(median(shell));
    const paintRatio = median(firstPaints.filter(Number.isFinite)) / median(shell);
    firstPaintRow[3] = Number.isFinite(paintRatio) ? `${paintRatio.toFixed(2)}x` : '';
  }
  if (bench) {
    const ratio = (k, f) => (Number.isFinite(k / f) ? `${(k / f).toFixed(2)}x` : '');
    rows.push([`longest frame scrolling the book ${INTERACTIVE.key} (${bench.steps} steps)`, ms(bench.longest),
      ms(floorScroll?.longest), ratio(bench.longest, floorScroll?.longest)]);
    const { reading } = bench;
    const floorReading = floorScroll?.reading;
    rows.push([`  reading across a file's start, 150 px a frame: longest frame`, ms(reading.longest),
      ms(floorReading?.longest), ratio(reading.longest, floorReading?.longest)]);
    rows.push([`  frames over 50 ms of ${reading.frames}`, String(reading.over50),
      floorReading ? String(floorReading.over50) : '', '']);
    rows.push(['jump to its last heading: sidebar click to resting there, painted', ms(bench.jump), '', '']);
    rows.push(['theme switch: popover item click to the new theme painted', ms(bench.theme), '', '']);
  }
  const width = Math.max(...rows.map((r) => r[0].length));
  console.log(`\n${'figure'.padEnd(width)}  ${'Korvane'.padStart(10)}  ${'floor'.padStart(10)}  ratio`);
  for (const [name, k, f, ratio] of rows) console.log(`${name.padEnd(width)}  ${k.padStart(10)}  ${f.padStart(10)}  ${ratio}`);
  console.log('floors: first paint = a bare WebKitGTK window showing the shell as a static page, started and read ' +
    'through WebDriver as the program is; book shown = the ' +
    'finished article inserted into a fresh program window and painted; scrolling = that page, every section laid ' +
    'out, scrolled the same way');

  printEngineFigures(await engineFigures(display, work));
} finally {
  work.remove();
  await display.stop();
}
