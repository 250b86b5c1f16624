// The program started for one benchmark run, the page-side wait for a shown book, and the floor:
// the program's finished article shown in a fresh window of the program.
import { makeProfile } from '../lib/profile.mjs';
import { launchKorvane } from '../lib/korvane.mjs';
import { steppedScrolling } from './scrolling.mjs';

/** The longest a book may take to show before a run counts it as not shown. */
export const LOAD_LIMIT_MS = 300000;

/** A fresh profile and program, waiting with its empty book view. */
export async function launched(display, env = {}) {
  const profile = makeProfile();
  const app = await launchKorvane(display, profile, { env });
  await app.waitPage();
  await app.waitScript("return !!document.querySelector('.kv-book-empty')", 'the empty book view');
  await app.driver.manage().setTimeouts({ script: LOAD_LIMIT_MS });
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
