// What the long frames of scrolling a book are: the book of scroll-bench.mjs scrolled once from
// its top to its end at a reader's pace, as soon as it is whole, with every frame put beside what
// the page did before it.
//
// The page's own callbacks are timed (intersection and resize observers, animation frames,
// timers, scroll listeners: wrapped before the book opens), and every section laid out or taken
// down (the class kv-near) is noted with its count of elements. A frame much longer than the
// page's scripts in it is the engine's own style, layout and paint. Frames are grouped by what
// came before them: nothing, a section laid out, one taken down, or both; each group's median,
// 90th percentile and frames over 100 ms are printed, then every frame over 100 ms.
//
// Usage: KORVANE_BIN=<build>/korvane node e2e/bench/scroll-frames.mjs [passes]
//   passes: scroll the book this many times, the figures of the last (default 1, the first
//   scroll after opening; 2 shows a scroll over sections laid out once before)
import { close, launched, whenWholeReady } from './window-runs.mjs';
import { READERS_PACE, scrollDown } from './scrolling.mjs';
import { withRustBook } from './rust-book.mjs';

const PASSES = Number(process.argv[2] ?? 1);
const SCROLL_LIMIT_MS = 20 * 60 * 1000;

/** Runs in the page before the book opens: times the page's callbacks and notes the sections
 *  laid out and taken down, in window.__frames. */
function watchPageWork() {
  const log = (window.__frames = { calls: [], near: [] });
  const timed = (kind, callback) => function (...args) {
    const t = performance.now();
    try {
      return callback.apply(this, args);
    } finally {
      const ms = performance.now() - t;
      if (ms > 2) log.calls.push({ kind, t, ms });
    }
  };
  const Intersection = window.IntersectionObserver;
  window.IntersectionObserver = class extends Intersection {
    constructor(callback, options) { super(timed('intersection', callback), options); }
  };
  const Resize = window.ResizeObserver;
  window.ResizeObserver = class extends Resize {
    constructor(callback) { super(timed('resize', callback)); }
  };
  const frame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => frame(timed('frame', callback));
  const timeout = window.setTimeout.bind(window);
  window.setTimeout = (callback, ms, ...args) =>
    timeout(typeof callback === 'function' ? timed(`timer ${ms ?? 0} ms`, callback) : callback, ms, ...args);
  const listen = EventTarget.prototype.addEventListener;
  const unlisten = EventTarget.prototype.removeEventListener;
  const wrapped = new WeakMap();
  EventTarget.prototype.addEventListener = function (type, callback, options) {
    if (type !== 'scroll' || typeof callback !== 'function') return listen.call(this, type, callback, options);
    if (!wrapped.has(callback)) wrapped.set(callback, timed('scroll', callback));
    return listen.call(this, type, wrapped.get(callback), options);
  };
  EventTarget.prototype.removeEventListener = function (type, callback, options) {
    return unlisten.call(this, type, wrapped.get(callback) ?? callback, options);
  };
  new MutationObserver((records) => {
    const t = performance.now();
    for (const { target, oldValue } of records) {
      if (!target.classList?.contains('kv-file')) continue;
      const was = (oldValue ?? '').split(' ').includes('kv-near');
      const is = target.classList.contains('kv-near');
      if (was === is) continue;
      const index = Array.prototype.indexOf.call(target.parentElement.children, target);
      log.near.push({ t, index, near: is, elements: target.getElementsByTagName('*').length });
    }
  }).observe(document.documentElement, { subtree: true, attributes: true, attributeFilter: ['class'], attributeOldValue: true });
}

/** Runs in the page: scrolls `book` down `passes` times as scrollDown does, recording each frame
 *  of the last pass; `done` gets { frames, calls, near, start }. */
function scrollRecorded(book, pace, passes, done) {
  const pass = (left) => {
    window.__frames.calls.length = 0;
    window.__frames.near.length = 0;
    const frames = [];
    const start = performance.now();
    let last = NaN;
    const record = (t) => {
      if (!Number.isNaN(last)) frames.push({ t, ms: t - last, top: book.scrollTop });
      last = t;
      if (recording) requestAnimationFrame(record);
    };
    let recording = true;
    requestAnimationFrame(record);
    window.__korvaneScrollDown(book, pace, () => {
      recording = false;
      if (left > 1) setTimeout(() => pass(left - 1), 2000);
      else done({ frames, calls: window.__frames.calls, near: window.__frames.near, start });
    });
  };
  pass(passes);
}

const quantile = (xs, p) => {
  const sorted = [...xs].sort((a, b) => a - b);
  return sorted.length === 0 ? NaN : sorted[Math.floor(p * (sorted.length - 1))];
};

await withRustBook(async ({ display, folder, count }) => {
  const run = await launched(display, { KORVANE_FOLDER_PICK: folder });
  try {
    const { app } = run;
    await app.driver.manage().setTimeouts({ script: SCROLL_LIMIT_MS });
    await app.script(`(${watchPageWork})(); window.__korvaneScrollDown = ${scrollDown};`);
    const { frames, calls, near, start } = await app.driver.executeAsyncScript(`const [count, pace, passes, done] = arguments;
      window.__korvaneHostEvent('menu:open-folder', null);
      (${whenWholeReady})(count, performance.now(), () =>
        (${scrollRecorded})(document.querySelector('.kv-book'), pace, passes, done));`, count, READERS_PACE, PASSES);
    // Each frame, with what it rendered: a frame's time from its start to the next one's holds
    // its own style, layout and paint, of the changes made since the frame before began (the
    // observers' callbacks run after a frame is drawn) and in its own animation callbacks (made
    // within a few milliseconds of its start). Scripts are those run during the frame's time.
    const SLACK_MS = 5;
    const described = frames.map((frame, i) => {
      const from = frame.t - frame.ms;
      const before = i > 0 ? frames[i - 1].t - frames[i - 1].ms : from - 16;
      const changes = near.filter((n) => n.t > before + SLACK_MS && n.t <= from + SLACK_MS);
      const laid = changes.some((n) => n.near);
      const down = changes.some((n) => !n.near);
      const group = laid && down ? 'laid out and taken down' : laid ? 'laid out' : down ? 'taken down' : 'neither';
      return { ...frame, from, changes, group };
    });
    console.log(`${count} files; scroll ${PASSES} of ${PASSES} at ${READERS_PACE * 1000} px/s: ${frames.length} frames`);
    console.log(`\n${'frames after a section was'.padEnd(28)}  count  median    p90  over 100 ms`);
    for (const group of ['neither', 'laid out', 'taken down', 'laid out and taken down']) {
      const ms = described.filter((f) => f.group === group).map((f) => f.ms);
      console.log(`${group.padEnd(28)}  ${String(ms.length).padStart(5)}  ${quantile(ms, 0.5).toFixed(0).padStart(6)}  ` +
        `${quantile(ms, 0.9).toFixed(0).padStart(5)}  ${String(ms.filter((x) => x > 100).length).padStart(11)}`);
    }
    console.log('\nframes over 100 ms (at: ms into the scroll; scripts over 2 ms; +laid out / -taken down section(elements))');
    for (const f of described.filter((x) => x.ms > 100)) {
      const scripts = calls.filter((c) => c.t >= f.from && c.t < f.t).map((c) => `${c.kind} ${Math.round(c.ms)}`);
      const changes = f.changes.map((n) => `${n.near ? '+' : '-'}${n.index}(${n.elements})`);
      console.log(`  at ${Math.round(f.t - start)} ms: ${Math.round(f.ms)} ms; scripts: ${scripts.join(', ') || 'none'}; ` +
        `sections: ${changes.join(' ') || 'none'}`);
    }
  } finally {
    await close(run);
  }
});
