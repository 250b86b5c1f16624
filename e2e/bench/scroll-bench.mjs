// Scrolling a real book at a reader's pace in the real window, beside the same page made static.
//
// The book: 112 Markdown files of a real book (the samples' rust-by-example, rust-book.mjs).
// What its long frames are: scroll-frames.mjs.
//
// Program: a fresh program opens the book (the open-folder action, the folder picked at once) and,
// as soon as the whole book is ready (no progress line, no section waiting for its file, every
// file's section present, two frames painted), in the same page script, scrolls the book view
// from its top to its end at 2,400 px/s, driven by the page's frames (each frame moves the view
// 2.4 px per millisecond since the last frame, as a steadily turned wheel or a held key would):
// the first scroll after opening, the one readers feel most.
//   frames over 100 ms per minute   frames longer than 100 ms, per minute of scrolling (first
//                                   frame to last)
//   worst frame                     the longest frame of that scroll
//   frames                          how many frames the scroll took
// Then the scroll-bar drag: the view back at the top and left to settle, then put in the middle
// of the book in one step (as a drag of the scroll bar does), and 60 frames watched from there:
//   drag: worst frame               the longest of those frames
//   drag: blank frames              those in which no text of a laid-out section is in the view
//                                   (see dragToMiddle in scrolling.mjs)
// Floor: in a fresh window of the same program, the program's finished article (taken after its
// run) inserted into the empty book view with every section laid out, then scrolled and dragged
// by the same code. Program and floor runs alternate; medians are shown.
//
// Usage: KORVANE_BIN=<build>/korvane node e2e/bench/scroll-bench.mjs [runs]
import { readFileSync } from 'node:fs';
import { articleOf, close, everySectionLaidOut, launched, runFloor, whenWholeReady } from './window-runs.mjs';
import { dragToMiddle, READERS_PACE, scrollDown } from './scrolling.mjs';
import { withRustBook } from './rust-book.mjs';

const RUNS = Number(process.argv[2] ?? 3);
const DRAG_FRAMES = 60;
/** How long a scroll of the whole book may take before the page script is given up. */
const SCROLL_LIMIT_MS = 20 * 60 * 1000;

// ---- the runs ---------------------------------------------------------------------------------

/** The scroll-bar drag in `app`'s book: the view at the top, settled, then to the middle. */
async function dragFigures(app) {
  await app.script("document.querySelector('.kv-book').scrollTop = 0");
  // A reader's pause at the top: the page lays out what is near and takes down what is not.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await app.bookSettled();
  return app.driver.executeAsyncScript(`const [count, done] = arguments;
    (${dragToMiddle})(document.querySelector('.kv-book'), count, done);`, DRAG_FRAMES);
}

/** One program run: the book opened, scrolled down as soon as it is whole, then dragged; and its
 *  finished article for the floor. */
async function runProgram(display, folder, count) {
  const run = await launched(display, { KORVANE_FOLDER_PICK: folder });
  try {
    const { app } = run;
    await app.driver.manage().setTimeouts({ script: SCROLL_LIMIT_MS });
    const scroll = await app.driver.executeAsyncScript(`const [count, pace, done] = arguments;
      const t0 = performance.now();
      window.__korvaneHostEvent('menu:open-folder', null);
      (${whenWholeReady})(count, t0, (ready) =>
        (${scrollDown})(document.querySelector('.kv-book'), pace, (figures) => done({ ready, ...figures })));`,
    count, READERS_PACE);
    const drag = await dragFigures(app);
    return { scroll, drag, article: await articleOf(app) };
  } finally {
    await close(run);
  }
}

/** One floor run: the article with every section laid out, scrolled and dragged the same way. */
async function runStaticFloor(display, article, count) {
  const { scrolled } = await runFloor(display, everySectionLaidOut(article), count, 0, {
    scroll: async (app) => {
      await app.driver.manage().setTimeouts({ script: SCROLL_LIMIT_MS });
      const scroll = await app.driver.executeAsyncScript(`const [pace, done] = arguments;
        (${scrollDown})(document.querySelector('.kv-book'), pace, done);`, READERS_PACE);
      return { scroll, drag: await dragFigures(app) };
    },
  });
  return scrolled;
}

// ---- main -------------------------------------------------------------------------------------

// The middle value; of an even count, the mean of the two middle ones.
const median = (xs) => {
  const sorted = [...xs].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length === 0 ? NaN : sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const perMinute = (s) => (s.over100 * 60000) / s.ms;
const FIGURES = [
  ['frames over 100 ms per minute of scrolling', (r) => perMinute(r.scroll), (x) => x.toFixed(1)],
  ['worst frame scrolling', (r) => r.scroll.worst, (x) => `${Math.round(x)} ms`],
  ['frames scrolling top to end (more: smoother)', (r) => r.scroll.frames, (x) => String(Math.round(x))],
  [`scroll-bar drag to the middle: worst of ${DRAG_FRAMES} frames`, (r) => r.drag.worst, (x) => `${Math.round(x)} ms`],
  [`scroll-bar drag to the middle: blank frames of ${DRAG_FRAMES}`, (r) => r.drag.blank, (x) => String(x)],
];

await withRustBook(async ({ display, folder, count }) => {
  const loadAvg = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`${count} files of rust-by-example; ${RUNS} runs each, program and floor alternating, ` +
    `medians shown; load average at start ${loadAvg}`);
  const program = [];
  const floor = [];
  for (let i = 0; i < RUNS; i++) {
    const p = await runProgram(display, folder, count);
    program.push(p);
    floor.push(await runStaticFloor(display, p.article, count));
    const f = floor.at(-1);
    console.log(`run ${i + 1}: program whole in ${Math.round(p.scroll.ready)} ms, scrolled ${p.scroll.px} px in ` +
      `${(p.scroll.ms / 1000).toFixed(1)} s, ${p.scroll.over100} frames over 100 ms, worst ${Math.round(p.scroll.worst)} ms, ` +
      `drag worst ${Math.round(p.drag.worst)} ms, ${p.drag.blank} blank; floor scrolled ${f.scroll.px} px in ` +
      `${(f.scroll.ms / 1000).toFixed(1)} s, ${f.scroll.over100} over 100 ms, worst ${Math.round(f.scroll.worst)} ms, ` +
      `drag worst ${Math.round(f.drag.worst)} ms, ${f.drag.blank} blank`);
  }
  const rows = FIGURES.map(([name, of, format]) => {
    const k = median(program.map(of));
    const f = median(floor.map(of));
    const ratio = f > 0 ? `${(k / f).toFixed(2)}x` : k === 0 ? '1.00x' : '';
    return [name, format(k), format(f), ratio];
  });
  const width = Math.max(...rows.map((r) => r[0].length));
  console.log(`\n${'figure'.padEnd(width)}  ${'Korvane'.padStart(10)}  ${'floor'.padStart(10)}  ratio`);
  for (const [name, k, f, ratio] of rows) console.log(`${name.padEnd(width)}  ${k.padStart(10)}  ${f.padStart(10)}  ${ratio}`);
  const over = median(program.map((r) => perMinute(r.scroll)));
  const floorOver = median(floor.map((r) => perMinute(r.scroll)));
  console.log(`goal: frames over 100 ms per minute ≤ the floor's: ${over <= floorOver ? 'met' : 'not met'} ` +
    `(${over.toFixed(1)} against ${floorOver.toFixed(1)})`);
  console.log('floor: the finished article in a fresh program window, every section laid out, scrolled and ' +
    'dragged by the same code');
});
