// The page's frames while the 10 MiB benchmark book loads, in the real window: the longest gap
// between two of the page's own animation frames from the open-folder event (and from a reload's,
// every file edited before it so that the whole book is rendered again) until the whole book is
// ready, as startup-bench.mjs takes it, and what the page's own script did in the longest gaps:
// the User Timing stretches "kv-load:*" (shared/benchMarks.ts) that began inside each gap, summed
// by name, and the longest time the page's thread itself was held in it (a timer every 4 ms). A
// gap far longer than the thread was held is a frame the engine did not make while the page was
// free: painting, the host's process or another process holding the processor.
//
// Usage: KORVANE_BIN=<build>/korvane node e2e/bench/load-frames-bench.mjs [runs]   (GAPS=n: the
// n longest gaps of each load are printed, 4 by default)
import { readFileSync } from 'node:fs';
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { BENCH_FILES, makeBenchFolder } from '../lib/bench-book.mjs';
import { close, launched, markOldSections, watchReloadPassed, whenBookArrives } from './window-runs.mjs';
import { editEveryFile } from '../lib/fixtures.mjs';

const RUNS = Number(process.argv[2] ?? 3);
const SHOWN_GAPS = Number(process.env.GAPS ?? 4);

/** In the page: sends the host's `event`, records every frame until the book of `count` files is
 *  whole ready, and answers the gaps between frames, longest first, each with the page's own
 *  stretches of loading work that began inside it. */
function framesOfLoad(event, count, shownGaps, markOld, arrives, done) {
  markOld();
  const frames = [performance.now()];
  let watching = true;
  const tick = (t) => {
    frames.push(t);
    if (watching) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  // The page's thread between frames: a timer every few ms shows how long the thread itself was
  // held, apart from frames that did not come while it was free.
  const beats = [performance.now()];
  const beat = () => {
    beats.push(performance.now());
    if (watching) setTimeout(beat, 4);
  };
  setTimeout(beat, 4);
  window.__korvaneHostEvent(event, null);
  arrives(count, (arrived) => {
    watching = false;
    frames.push(performance.now());
    const stretches = performance.getEntriesByType('measure').filter((e) => e.name.startsWith('kv-load:'));
    const gaps = frames.slice(1).map((end, i) => ({ start: frames[i], end, ms: end - frames[i] }));
    const longest = [...gaps].sort((a, b) => b.ms - a.ms).slice(0, shownGaps).map((gap) => {
      const inside = {};
      for (const e of stretches) {
        if (e.startTime < gap.start || e.startTime >= gap.end) continue;
        const name = e.name.slice('kv-load:'.length);
        inside[name] ??= { n: 0, ms: 0, max: 0 };
        inside[name].n++;
        inside[name].ms += e.duration;
        inside[name].max = Math.max(inside[name].max, e.duration);
      }
      let held = 0;
      for (let i = 1; i < beats.length; i++) {
        const from = Math.max(beats[i - 1], gap.start);
        const to = Math.min(beats[i], gap.end);
        if (to > from) held = Math.max(held, to - from);
      }
      return { at: gap.start - frames[0], ms: gap.ms, held, inside };
    });
    done({
      wholeReady: arrived.wholeReady - frames[0],
      over200: gaps.filter((g) => g.ms > 200).length,
      over100: gaps.filter((g) => g.ms > 100).length,
      longest,
    });
  });
}

const ms = (x) => `${Math.round(x)} ms`;
const describe = (inside) => Object.entries(inside)
  .map(([name, s]) => `${name} ${s.n}× ${ms(s.ms)}${s.n > 1 ? ` (max ${ms(s.max)})` : ''}`).join(', ') || 'no script stretch';

const display = await startDisplay();
const work = makeProfile();
const results = { 'open folder': [], reload: [] };
try {
  const { folder, total } = makeBenchFolder(work.root);
  console.log(`book: ${BENCH_FILES} files, ${(total / 1048576).toFixed(2)} MiB; ${RUNS} runs; load average ` +
    readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' '));
  for (let run = 0; run < RUNS; run++) {
    const started = await launched(display, { KORVANE_FOLDER_PICK: folder });
    try {
      for (const [name, event] of [['open folder', 'menu:open-folder'], ['reload', 'menu:reload']]) {
        if (event === 'menu:reload') {
          await started.app.script("const b = document.querySelector('.kv-book'); b.scrollTop = Math.round((b.scrollHeight - b.clientHeight) / 2);");
          await started.app.bookSettled();
          // Every file edited: the reload renders the whole book again (it keeps unchanged files).
          editEveryFile(folder);
        }
        const r = await started.app.driver.executeAsyncScript(`const [event, count, shown, done] = arguments;
          (${framesOfLoad})(event, count, shown, ${markOldSections}, ${whenBookArrives}, done);`, event, BENCH_FILES, SHOWN_GAPS);
        results[name].push(r);
        if (event === 'menu:reload') await watchReloadPassed(started.app);
        console.log(`run ${run + 1}, ${name}: longest frame ${ms(r.longest[0].ms)}, frames over 200 ms ${r.over200}, ` +
          `over 100 ms ${r.over100}, whole ready ${ms(r.wholeReady)}`);
        for (const gap of r.longest) {
          console.log(`    ${ms(gap.ms)} at ${ms(gap.at)} (thread held ${ms(gap.held)} at most): ${describe(gap.inside)}`);
        }
      }
    } finally {
      await close(started);
    }
  }
  for (const [name, rs] of Object.entries(results)) {
    const longest = rs.map((r) => Math.round(r.longest[0].ms)).sort((a, b) => a - b);
    console.log(`${name}: longest frame per run ${longest.join(', ')} ms (median ${longest[Math.floor(longest.length / 2)]} ms); ` +
      `frames over 200 ms per run ${rs.map((r) => r.over200).join(', ')}`);
  }
} finally {
  work.remove();
  await display.stop();
}
