// Program-level figures for Korvane under Xvfb, each beside its floor in the same engine, a table
// per book (books.mjs: the 10 MiB benchmark book, the realistic one, and the one-file book the
// others' first text is held against) and one for the program.
//
// A book arrives in two steps (window-runs.mjs, whenBookArrives), each taken two animation
// frames after it is first seen, so painted:
//   first text            a paragraph of a rendered file section (not kv-pending) is within the
//                         book view's visible rectangle;
//   whole book ready      no progress line, no kv-pending section, every file's section present.
// A program that shows the book all at once has both at the same frame. For a reload, the
// sections on screen are marked before the event and only unmarked ones count.
//
//   start → first paint   process start (recorded by the launch wrapper) to the page's first
//                         contentful paint; the floor: a bare web view (e2e/bench/static_floor.cpp)
//                         showing the HTML shell's first screen as a static page. Both are started
//                         by WebKitWebDriver through the same wrapper and read through it.
//   first text            from the open-folder action (the folder picked at once); beside the
//                         one-file book's, taken the same way (goal ≤ 1.5x).
//   whole book ready      from the same action; the floor: in a fresh window of the program, the
//                         same finished article HTML, with the same stylesheet, inserted into the
//                         empty book view and painted, every section laid out (goal ≤ 0.5x).
//                         Program and floor runs alternate. A second floor inserts it as the
//                         program does, each section laid out only near the view: the engine's
//                         floor for that.
//   longest frame         the longest time between two frames of the page, watched on the page from
//                         before the folder is chosen until the whole book is ready (goal ≤ 200 ms);
//                         the floor: from before its article is inserted until it is shown.
//   detection pass        after the whole book is ready: until every code block without a fence
//                         word is highlighted, and the longest frame meanwhile; the floor: the
//                         longest frame of the floor's still page over as long.
//   first text by route   each beside the one-file book's by the same route (goal ≤ 1.5x), with the
//                         whole book ready by it: the folder on the command line and the last
//                         folder restored from the settings, from process start (as first paint)
//                         to the first text, watched from as early as WebDriver reaches the page
//                         ("≤" when the text was on screen already then); and a reload (the
//                         menu's reload event, as Ctrl+R delivers it) with the view put in the
//                         middle of the book, from the event to the new article's first text. The
//                         place at the view's top before and after the reloads is printed.
//   reloads, memory       in the first run that shows the book, five reloads, each after every file
//                         was edited (so each renders the whole book again; a reload keeps the
//                         files it finds unchanged) and waited for until the whole book is ready:
//                         each one's time, and the web process's VmRSS after the first load and
//                         after the five reloads, each read once the detection pass is over (goal
//                         ≤ 1.3x); the host process's after the load. Then a reload after one file
//                         was edited: until the edit is shown and the book whole, and its longest
//                         frame.
//   scrolling, jumps      after the first book's reloads, on the whole book (the 10 MiB one, unless
//                         KORVANE_BENCH_BOOKS leaves it out): the longest frame while the book
//                         scrolls down in screen-sized steps, and while it is read across a file's
//                         start 150 px a frame after a pause; the floor: the finished article with
//                         every section laid out, scrolled the same way. The program's own jump (a
//                         click through WebDriver on the last heading's sidebar entry, to the
//                         heading at rest and painted, the page's 250 ms smooth jump included) and
//                         its theme switch (the settings popover's dark-mode item clicked, to the
//                         new theme painted).
//   engine stages         engine-bench.mjs: the renderer's stages in the same engine.
// The web engine's allocator, for the reloads and memory, is compared in allocator-bench.mjs.
//
// Usage: KORVANE_BIN=<build>/korvane node e2e/bench/startup-bench.mjs [runs]   (runs from the picker; the
// other routes run min(runs, 2) starts each)
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import {
  arrivalAfter, articleOf, close, everySectionLaidOut, framesUntil, launched, LOAD_LIMIT_MS, reloadEdited, reloadOneEdited, runFloor,
  startedShowing, watchFrames, whenBookArrives, whenShown,
} from './window-runs.mjs';
import { SCROLLING } from './scrolling.mjs';
import { memory } from './process-memory.mjs';
import { READING_PLACE } from '../lib/reading-place.mjs';
import { makeFolder } from '../lib/fixtures.mjs';
import { launchKorvane } from '../lib/korvane.mjs';
import { buildBareWindow } from './bare-window.mjs';
import { BOOKS, ONE_FILE_BOOK } from './books.mjs';
import { engineFigures, printEngineFigures } from './engine-bench.mjs';

const RUNS = Number(process.argv[2] ?? 3);
// The starts from the command line and the restored folder, per book; the reloads of one run.
const ROUTE_RUNS = Math.min(RUNS, 2);
const RELOADS = 5;
// The book scrolled, jumped in and switched in theme: the first of the books run.
const INTERACTIVE = BOOKS[0];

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
    // The page's frames are watched from before the folder is chosen until the whole book is ready.
    const arrived = await arrivalAfter(app, 'menu:open-folder', count);
    const detection = arrived === null ? null : await detectionPass(app);
    // No paint entry yet (a busy start): the run gives no first-paint figure.
    const firstPaint = paint === null ? NaN : paint - app.startedAt();
    const result = {
      firstPaint,
      firstText: arrived?.firstText ?? null,
      load: arrived?.wholeReady ?? null,
      loadLongest: arrived?.longest ?? NaN,
      detection,
      memory: memory(app.pid),
    };
    if (keep) return { ...result, run };
    await close(run);
    return result;
  } catch (err) {
    await close(run);
    throw err;
  }
}

/** A start that shows the book by itself, `how` the program is started (see startedShowing): the
 *  time from the process's start to the book's first text and to the whole book ready. */
async function runStartRoute(display, count, how) {
  const run = await startedShowing(display, how);
  try {
    const arrived = await run.app.driver.executeAsyncScript(`const [count, done] = arguments;
      (${whenBookArrives})(count, (r) => done({ ...r, origin: performance.timeOrigin }));`, count).catch(() => null);
    if (arrived === null) return null;
    const started = run.app.startedAt();
    return {
      firstText: arrived.origin + arrived.firstText - started,
      wholeReady: arrived.origin + arrived.wholeReady - started,
      textAtStart: arrived.textAtStart,
    };
  } finally {
    await close(run);
  }
}

/** In a run whose book is whole ready: the view put in the middle of the book, then RELOADS
 *  reloads as Ctrl+R does, each after every file was edited (so each renders the whole book again)
 *  and waited for until the whole book is ready; the place at the view's top before and after the
 *  first and the last, and memory after the last (once its detection pass is over, as after the
 *  first load). Then one reload after one file (the book's last) was edited. */
async function reloads(app, count, folder) {
  await app.script("const b = document.querySelector('.kv-book'); b.scrollTop = Math.round((b.scrollHeight - b.clientHeight) / 2);");
  await app.bookSettled();
  const places = [await placeOf(app)];
  const times = [];
  for (let i = 0; i < RELOADS; i++) {
    const arrived = await reloadEdited(app, folder, count);
    if (arrived === null) break;
    times.push(arrived);
    if (i === 0 || i === RELOADS - 1) {
      await app.bookSettled();
      places.push(await placeOf(app));
    }
  }
  if (times.length < RELOADS) return { times, places, memory: null };
  await detectionPass(app);
  const afterReloads = memory(app.pid);
  const last = readdirSync(folder).filter((name) => name.endsWith('.md')).sort().at(-1);
  const oneEdited = await reloadOneEdited(app, join(folder, last), 'ベンチマークで一つだけ書き足した段落。');
  return { times, places, memory: afterReloads, oneEdited };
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

const ratio = (a, b) => (Number.isFinite(a / b) ? `${(a / b).toFixed(2)}x` : '');
const finite = (xs) => xs.filter(Number.isFinite);

/** A place at the view's top (READING_PLACE) as printed: its heading's text and the offset. */
async function placeOf(app) {
  return app.script(`const place = (() => { ${READING_PLACE} })();
    if (!place) return 'none';
    const text = document.getElementById(place.id)?.textContent.trim().slice(0, 30);
    return JSON.stringify(text ?? place.id) + (place.offset ? ' +' + place.offset + ' px' : '');`);
}

const display = await startDisplay();
const work = makeProfile();
// The floor page scrolled as the program's INTERACTIVE book is (once: with the 10 MiB book every
// frame of it is slow).
let floorScroll = null;

/** Every figure of one book: RUNS runs opened from the folder picker, each beside its floors (the
 *  first run that shows the book also reloads it, and for INTERACTIVE is scrolled and jumped in),
 *  then ROUTE_RUNS starts with the folder on the command line and as the restored last folder. */
async function measureBook(book) {
  const files = book.make();
  const count = Object.keys(files).length;
  const folder = makeFolder(work.root, book.key, files);
  const program = [];
  const floor = [];
  const deferredFloor = [];
  let article = null;
  let reloaded = null;
  let interacted = null;
  for (let i = 0; i < RUNS; i++) {
    const r = await runProgram(display, folder, count, { keep: article === null });
    if (r.run) {
      if (r.load !== null) {
        article = await articleOf(r.run.app);
        reloaded = { ...(await reloads(r.run.app, count, folder)), firstLoadMemory: r.memory };
        if (book === INTERACTIVE) interacted = await interaction(r.run.app);
      }
      await close(r.run);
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
  const commandLine = [];
  const restored = [];
  for (let i = 0; i < ROUTE_RUNS; i++) {
    commandLine.push(await runStartRoute(display, count, { args: [folder] }));
    restored.push(await runStartRoute(display, count,
      { settings: { lastFolder: folder, restoreLastFolder: true, hasOpenedFolder: true } }));
  }
  console.log(`${book.name}: first text ${program.map((r) => (r.firstText === null ? '-' : Math.round(r.firstText))).join(', ')} ms; ` +
    `whole ready ${program.map((r) => (r.load === null ? 'not ready' : Math.round(r.load))).join(', ')} ms; ` +
    `floor ${floor.map((x) => Math.round(x.load)).join(', ')} ms; reloads (whole ready) ` +
    `${(reloaded?.times ?? []).map((t) => Math.round(t.wholeReady)).join(', ')} ms`);
  return { book, program, floor, deferredFloor, reloaded, interacted, commandLine, restored };
}

/** The first text of a start route's runs: the median, marked "≤" when in some run the text was
 *  on screen already when the page could first be reached. */
function routeFigures(runs) {
  const done = runs.filter(Boolean);
  return {
    firstText: median(done.map((r) => r.firstText)),
    wholeReady: median(done.map((r) => r.wholeReady)),
    bound: done.some((r) => r.textAtStart),
    missing: done.length < runs.length,
  };
}

/** One book's table rows: [figure, Korvane, against, ratio, goal]. */
function bookRows(m, one) {
  const rows = [];
  const { program, floor, deferredFloor, reloaded } = m;
  const firstText = median(finite(program.map((r) => r.firstText)));
  const oneFirstText = median(finite(one.program.map((r) => r.firstText)));
  const whole = median(finite(program.map((r) => r.load)));
  const f = median(floor.map((x) => x.load));
  rows.push(['first text (folder picker) / the one-file book\'s', ms(firstText), ms(oneFirstText), ratio(firstText, oneFirstText), '≤ 1.5']);
  rows.push(['whole book ready / static floor (every section laid out)', loadFigure(program.map((r) => r.load)), ms(f), ratio(whole, f), '≤ 0.5']);
  const d = median(deferredFloor.map((x) => x.load));
  rows.push(['  floor with sections laid out only near the view', '', ms(d), ratio(whole, d), '']);
  const pl = median(finite(program.map((r) => r.loadLongest)));
  rows.push(['longest frame, folder chosen → whole ready (floor: inserted → shown)', ms(pl),
    ms(median(floor.map((x) => x.loadLongest))), ratio(pl, median(floor.map((x) => x.loadLongest))), '≤ 200 ms']);
  const passes = program.map((r) => r.detection).filter(Boolean);
  if (passes.length > 0) {
    rows.push([`then all ${passes[0].blocks} unlabelled code blocks highlighted after`, ms(median(passes.map((x) => x.ms))), '', '', '']);
    rows.push(['  longest frame during that pass (floor: its still page as long)', ms(median(passes.map((x) => x.longest))),
      ms(median(finite(floor.map((x) => x.longest)))), '', '']);
  }
  for (const [name, key] of [['command line, process start', 'commandLine'], ['restored last folder, process start', 'restored']]) {
    const route = routeFigures(m[key]);
    const oneRoute = routeFigures(one[key]);
    const shown = (r) => (r.missing ? 'not shown' : `${r.bound ? '≤ ' : ''}${ms(r.firstText)}`);
    rows.push([`first text by ${name} / the one-file book's`, shown(route), shown(oneRoute), ratio(route.firstText, oneRoute.firstText), '≤ 1.5']);
    rows.push(['  whole book ready by that route', ms(route.wholeReady), ms(oneRoute.wholeReady), '', '']);
  }
  if (reloaded) {
    const reloadText = median(reloaded.times.map((t) => t.firstText));
    const oneReload = median((one.reloaded?.times ?? []).map((t) => t.firstText));
    rows.push(['first text by reload, view in the middle / the one-file book\'s', ms(reloadText), ms(oneReload),
      ratio(reloadText, oneReload), '≤ 1.5']);
    rows.push([`  each reload, event → whole ready`, reloaded.times.map((t) => Math.round(t.wholeReady)).join(', ') + ' ms', '', '', '']);
    rows.push([`  longest frame of a reload`, ms(Math.max(...reloaded.times.map((t) => t.longest))), '', '', '']);
    const edited = reloaded.oneEdited;
    rows.push(['reload after one file edited: event → edit shown, book whole', ms(edited?.shown), '', '', '']);
    rows.push(['  longest frame meanwhile', ms(edited?.longest), '', '', '']);
    const before = reloaded.firstLoadMemory.web;
    const after = reloaded.memory?.web;
    rows.push([`RSS web process after ${RELOADS} reloads / after the first load`, mb(after), mb(before), ratio(after, before), '≤ 1.3']);
  }
  rows.push(['RSS host process after load', mb(median(program.map((r) => r.memory.host))), '', '', '']);
  return rows;
}

function printTable(title, rows) {
  const width = Math.max(...rows.map((r) => r[0].length));
  console.log(`\n${title}\n${'figure'.padEnd(width)}  ${'Korvane'.padStart(12)}  ${'against'.padStart(12)}  ${'ratio'.padStart(6)}  goal`);
  for (const [name, k, f, r, goal] of rows) {
    console.log(`${name.padEnd(width)}  ${k.padStart(12)}  ${f.padStart(12)}  ${r.padStart(6)}  ${goal}`);
  }
}

try {
  const loadAvg = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`${RUNS} runs each from the folder picker (program and floor alternating), ${ROUTE_RUNS} by each other route, ` +
    `${RELOADS} reloads; medians shown; load average at start ${loadAvg}`);
  const firstPaintRow = ['start → first paint', '', '', '', ''];
  const rows = [firstPaintRow];
  const firstPaints = [];
  const one = await measureBook(ONE_FILE_BOOK);
  const measured = [];
  for (const book of BOOKS) measured.push(await measureBook(book));
  for (const m of [...measured, one]) firstPaints.push(...m.program.map((r) => r.firstPaint));
  const bench = measured.find((m) => m.interacted)?.interacted;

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
    rows.push([`longest frame scrolling the book ${INTERACTIVE.key} (${bench.steps} steps)`, ms(bench.longest),
      ms(floorScroll?.longest), ratio(bench.longest, floorScroll?.longest), '']);
    const { reading } = bench;
    const floorReading = floorScroll?.reading;
    rows.push([`  reading across a file's start, 150 px a frame: longest frame`, ms(reading.longest),
      ms(floorReading?.longest), ratio(reading.longest, floorReading?.longest), '']);
    rows.push([`  frames over 50 ms of ${reading.frames}`, String(reading.over50),
      floorReading ? String(floorReading.over50) : '', '', '']);
    rows.push(['jump to its last heading: sidebar click to resting there, painted', ms(bench.jump), '', '', '']);
    rows.push(['theme switch: popover item click to the new theme painted', ms(bench.theme), '', '', '']);
  }
  for (const m of [...measured, one]) {
    printTable(`book: ${m.book.name}`, bookRows(m, one));
    if (m.reloaded) console.log(`place at the view's top before the reloads → after the 1st → after the last: ${m.reloaded.places.join(' → ')}`);
  }
  printTable('the program', rows);
  console.log('against: first text = the same figure of the one-file book by the same route; whole ready = the ' +
    'finished article inserted into a fresh program window and painted, every section laid out; RSS after the reloads ' +
    '= RSS after the first load; first paint = a bare WebKitGTK window showing the shell as a static page, started and ' +
    'read through WebDriver as the program is; scrolling = the floor page, every section laid out, scrolled the same ' +
    'way. "≤" marks a first text already on screen when the page could first be reached (an upper bound).');

  printEngineFigures(await engineFigures(display, work));
} finally {
  work.remove();
  await display.stop();
}
