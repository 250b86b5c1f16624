// The program started for one benchmark run, and the page-side wait for a shown book.
import { makeProfile } from '../lib/profile.mjs';
import { launchKorvane } from '../lib/korvane.mjs';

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
