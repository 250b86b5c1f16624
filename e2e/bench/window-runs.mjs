// The program started for one benchmark run, the page-side wait for a shown book, and the floor:
// the program's finished article shown in a fresh window of the program.
import { appendFileSync } from 'node:fs';
import { makeProfile } from '../lib/profile.mjs';
import { launchKorvane } from '../lib/korvane.mjs';
import { editEveryFile } from '../lib/fixtures.mjs';
import { sleep } from '../lib/poll.mjs';
import { steppedScrolling } from './scrolling.mjs';

/** The longest a book may take to show before a run counts it as not shown. */
export const LOAD_LIMIT_MS = 300000;

/** The time a reader takes, once the window is up, to reach for a folder: the page's work while it
 *  waits for the reader (fonts, a first layout) is over by then, as it is for any reader. */
const READER_REACHES_MS = Number(process.env.KORVANE_BENCH_SETTLE_MS ?? 2_000);

/** A fresh profile and program, waiting with its empty book view as long as a reader would
 *  before acting. */
export async function launched(display, env = {}) {
  const profile = makeProfile();
  const app = await launchKorvane(display, profile, { env });
  await app.waitPage();
  await app.waitScript("return !!document.querySelector('.kv-book-empty')", 'the empty book view');
  await app.driver.manage().setTimeouts({ script: LOAD_LIMIT_MS });
  await sleep(READER_REACHES_MS);
  return { app, profile };
}

export async function close({ app, profile }) {
  await app.stop();
  profile.remove();
}

/** Runs in the page: resolves `done` with the time from t0 once `count` sections are shown and
 *  painted. */
export function whenShown(count, t0, done) {
  const check = () => {
    if (document.querySelectorAll('.kv-book section.kv-file').length === count) {
      requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));
    } else {
      requestAnimationFrame(check);
    }
  };
  check();
}

/** Runs in the page: resolves `done` with the time from t0 once the whole book of `count` files is
 *  ready and painted: no progress line, no section waiting for its file (kv-pending), `count`
 *  sections. A program that shows every section at once meets it when it shows the book. */
export function whenWholeReady(count, t0, done) {
  const ready = () => !document.querySelector('.kv-progress')
    && !document.querySelector('.kv-book section.kv-file.kv-pending')
    && document.querySelectorAll('.kv-book section.kv-file').length === count;
  const check = () => {
    if (ready()) requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));
    else requestAnimationFrame(check);
  };
  check();
}

/** Runs in the page: watches the page's frames from `t0` until `stop()`, which answers the
 *  longest time between two frames (from `t0` to the first frame counted). */
export function watchFrames(t0) {
  let last = t0;
  let longest = 0;
  let watching = true;
  const tick = (t) => {
    longest = Math.max(longest, t - last);
    last = t;
    if (watching) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  return {
    stop() {
      watching = false;
      return Math.max(longest, performance.now() - last);
    },
  };
}

/** Runs in the page: once `finished(elapsed)` holds at a frame, `done` gets { ms, longest }: the
 *  time from now and the longest gap between the page's frames meanwhile. */
export function framesUntil(finished, done) {
  const t0 = performance.now();
  let last = t0;
  let longest = 0;
  const tick = (t) => {
    longest = Math.max(longest, t - last);
    last = t;
    if (finished(t - t0)) done({ ms: performance.now() - t0, longest });
    else requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

// ---- the floor: the program's finished article in a fresh window of the program ---------------

/** The article as the program shows it once every code block is highlighted, for the floor. */
export async function articleOf(app) {
  await app.waitScript("return !document.querySelector('.kv-book code[data-kv-detect]')",
    'every code block highlighted', { timeout: LOAD_LIMIT_MS });
  return app.script("return document.querySelector('.kv-book-inner').innerHTML");
}

/** The finished article with every section laid out, near the view or not. */
export const everySectionLaidOut = (html) => html
  .replaceAll('<section class="kv-file kv-near"', '<section class="kv-file"')
  .replaceAll('<section class="kv-file"', '<section class="kv-file kv-near"');

/** The floor: the finished article inserted into a fresh program's empty book view; then, for
 *  `watchMs`, the longest frame of that still page, beside the program's frames meanwhile; then,
 *  with `scroll`, the page scrolled as the program is: `true` for the stepped scrolling
 *  (steppedScrolling), or a function of the window's app that scrolls it and answers its figures. */
export async function runFloor(display, articleHtml, count, watchMs = 0, { scroll = false } = {}) {
  const run = await launched(display);
  try {
    const shown = await run.app.driver.executeAsyncScript(`const [html, count, done] = arguments;
      const article = document.querySelector('.kv-book-inner');
      const t0 = performance.now();
      const frames = (${watchFrames})(t0);
      article.innerHTML = html;
      (${whenShown})(count, t0, (ms) => done({ ms, longest: frames.stop() }));`, articleHtml, count);
    const load = shown.ms;
    const longest = watchMs > 0
      ? await run.app.driver.executeAsyncScript(`const [ms, done] = arguments;
        (${framesUntil})((elapsed) => elapsed >= ms, (frames) => done(frames.longest));`, watchMs)
      : NaN;
    const scrolled = scroll === true ? await steppedScrolling(run.app) : scroll ? await scroll(run.app) : null;
    return { load, loadLongest: shown.longest, longest, scrolled };
  } finally {
    await close(run);
  }
}

/** A fresh profile with `settings` and the program started with `args`, its page not waited for:
 *  for the starts that show a book by themselves (a folder named on the command line, the last
 *  folder restored), whose arrival must be watched from as early as the page can be reached. */
export async function startedShowing(display, { args = [], settings = null } = {}) {
  const profile = makeProfile();
  if (settings) profile.writeSettings(settings);
  const app = await launchKorvane(display, profile, { args });
  await app.driver.manage().setTimeouts({ script: LOAD_LIMIT_MS });
  return { app, profile };
}

/** Runs in the page: marks the book's file sections on screen now as old, so that a reload's new
 *  article is told from the one it replaces (whenBookArrives counts only unmarked sections). */
export function markOldSections() {
  for (const section of document.querySelectorAll('.kv-book section.kv-file')) section.kvOld = true;
}

/** Runs in the page: watches a book of `count` files arrive and calls `done` with the
 *  performance.now() of two moments, each two animation frames after it was first seen:
 *    firstText    a paragraph of a rendered (not kv-pending), unmarked file section is within
 *                 the book view's visible rectangle
 *    wholeReady   no progress line, no kv-pending section, and `count` file sections, none marked
 *  and `textAtStart`: whether the first text was on screen already when the watch began (its time
 *  is then only an upper bound). A book shown all at once has both at the same frame. */
export function whenBookArrives(count, done) {
  const book = document.querySelector('.kv-book');
  if (!book) {
    requestAnimationFrame(() => whenBookArrives(count, done));
    return;
  }
  const textVisible = () => {
    const view = book.getBoundingClientRect();
    for (const section of book.querySelectorAll('section.kv-file:not(.kv-pending)')) {
      if (section.kvOld) continue;
      const box = section.getBoundingClientRect();
      if (box.bottom <= view.top) continue;
      if (box.top >= view.bottom) return false;
      for (const p of section.querySelectorAll('p')) {
        const r = p.getBoundingClientRect();
        if (r.width > 0 && r.height > 0 && r.bottom > view.top && r.top < view.bottom) return true;
      }
    }
    return false;
  };
  const wholeReady = () => {
    if (document.querySelector('.kv-progress')) return false;
    const sections = book.querySelectorAll('section.kv-file');
    if (sections.length !== count) return false;
    for (const s of sections) if (s.kvOld || s.classList.contains('kv-pending')) return false;
    return true;
  };
  const painted = (then) => requestAnimationFrame(() => requestAnimationFrame(() => then(performance.now())));
  const result = { firstText: null, wholeReady: null, textAtStart: textVisible(), noTextInView: false };
  let textSeen = false;
  const check = () => {
    if (!textSeen && textVisible()) {
      textSeen = true;
      painted((t) => { result.firstText = t; });
    }
    if (!wholeReady()) {
      requestAnimationFrame(check);
      return;
    }
    // A whole book with no paragraph in view: its first text is taken as its whole book.
    if (!textSeen) result.noTextInView = true;
    painted((t) => {
      if (!textSeen) result.firstText = t;
      done({ ...result, wholeReady: t });
    });
  };
  check();
}

/** Sends the host's `event` to the page (menu:open-folder, menu:reload, as the menu and its keys
 *  deliver them) with the sections on screen marked old, and answers, in ms from the event, the
 *  book's firstText and wholeReady (see whenBookArrives), noTextInView, and the longest frame of
 *  the page from the event until whole ready (null when not whole ready within the script limit). */
export function arrivalAfter(app, event, count) {
  return app.driver.executeAsyncScript(`const [event, count, done] = arguments;
    (${markOldSections})();
    const t0 = performance.now();
    const frames = (${watchFrames})(t0);
    window.__korvaneHostEvent(event, null);
    (${whenBookArrives})(count, (r) => done({ firstText: r.firstText - t0, wholeReady: r.wholeReady - t0,
      noTextInView: r.noTextInView, longest: frames.stop() }));`, event, count).catch(() => null);
}

/** The folder watch's own reload of files just edited (a moment after the edits, once the reload
 *  asked for has ended) has found the book as shown and ended. */
export async function watchReloadPassed(app) {
  await sleep(1000);
  await app.waitScript("return !document.querySelector('.kv-progress')", "the folder watch's reload", { timeout: LOAD_LIMIT_MS });
}

/** Every Markdown file of `folder` edited, then a reload as Ctrl+R delivers it (see arrivalAfter):
 *  a reload that renders every file again, as a first load does (a reload keeps the files it finds
 *  unchanged). Answers once the folder watch's reload of the same edits has passed. */
export async function reloadEdited(app, folder, count) {
  editEveryFile(folder);
  const arrived = await arrivalAfter(app, 'menu:reload', count);
  await watchReloadPassed(app);
  return arrived;
}

/** One file of the book edited (`edit` appended to `path`), then a reload as Ctrl+R delivers it:
 *  the time from the event until the edit's section is shown, nothing pending and no progress line,
 *  painted, and the longest frame meanwhile; null when not within the script limit. */
export async function reloadOneEdited(app, path, edit) {
  appendFileSync(path, `\n\n${edit}\n`);
  const arrived = await app.driver.executeAsyncScript(`const [edit, done] = arguments;
    (${markOldSections})();
    const t0 = performance.now();
    const frames = (${watchFrames})(t0);
    window.__korvaneHostEvent('menu:reload', null);
    const check = () => {
      // Only sections put in since the event are read: the whole article's text is megabytes.
      const shown = [...document.querySelectorAll('.kv-book section.kv-file:not(.kv-pending)')]
        .some((s) => !s.kvOld && s.textContent.includes(edit));
      if (!shown || document.querySelector('.kv-progress, .kv-book section.kv-pending')) return requestAnimationFrame(check);
      requestAnimationFrame(() => requestAnimationFrame(() => done({ shown: performance.now() - t0, longest: frames.stop() })));
    };
    check();`, edit).catch(() => null);
  await watchReloadPassed(app);
  return arrived;
}
