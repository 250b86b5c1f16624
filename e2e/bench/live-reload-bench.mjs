// Live reload on the 10 MiB benchmark book (200 files), in the real window, beside a manual reload:
//
//   manual reload   one file edited, then the menu's reload event delivered to the page (as Ctrl+R
//                   delivers it) to the second animation frame after the edit is in place
//   edit on screen  one file of the book written on disk to the second animation frame after the
//                   article holding the edit is in place: the file monitor, the 300 ms quiet
//                   time, the read and the render
//
// Both are taken on the system clock (the page's Date.now and this process's), alternating, with
// the reading place in the middle of the book. Usage:
//   KORVANE_BIN=<build>/korvane node e2e/bench/live-reload-bench.mjs [runs]
import { appendFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { launchKorvane } from '../lib/korvane.mjs';
import { BENCH_BOOK_SHOWN, makeBenchFolder, WATCH_NEXT_ARTICLE } from '../lib/bench-book.mjs';
import { sleep, withTimeout } from '../lib/poll.mjs';

const RUNS = Number(process.argv[2] ?? 5);
const LIMIT_MS = 1500000;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const display = await startDisplay();
const profile = makeProfile();
let app;
try {
  const { folder } = makeBenchFolder(profile.root);
  profile.writeSettings({ lastFolder: folder, restoreLastFolder: true, hasOpenedFolder: true });
  app = await launchKorvane(display, profile);
  await app.waitPage();
  await app.waitScript(BENCH_BOOK_SHOWN, 'the book', { timeout: LIMIT_MS });
  await app.script("const b = document.querySelector('.kv-book'); b.scrollTop = b.scrollHeight / 2;");
  // One call that waits in the page: polling a page busy for a minute with a large article can
  // leave a WebDriver call unanswered.
  await app.driver.manage().setTimeouts({ script: LIMIT_MS });
  const shown = () => withTimeout(app.driver.executeAsyncScript('window.__shown.then(arguments[0])'), LIMIT_MS,
    'the article on screen');

  const manual = [];
  const edit = [];
  for (let run = 1; run <= RUNS; run++) {
    // A reload keeps the files it finds unchanged: one is edited first, and the reload asked for
    // at once, before the folder watch's quiet time is over.
    const manualText = `live-reload-bench-manual-${run}`;
    await app.script(WATCH_NEXT_ARTICLE, manualText);
    appendFileSync(join(folder, 'chapter-050.md'), `\n${manualText}\n`);
    const asked = await app.script("const t = Date.now(); window.__korvaneHostEvent('menu:reload', null); return t;");
    manual.push((await shown()) - asked);
    // The watch's own reload of that edit finds the book as shown.
    await sleep(3000);

    const text = `live-reload-bench-edit-${run}`;
    await app.script(WATCH_NEXT_ARTICLE, text);
    const written = Date.now();
    appendFileSync(join(folder, 'chapter-100.md'), `\n${text}\n`);
    edit.push((await shown()) - written);
    console.log(`run ${run}: manual reload ${manual.at(-1)} ms, edit on screen ${edit.at(-1)} ms`);
  }
  const m = median(manual);
  const e = median(edit);
  console.log(`median of ${RUNS}: manual reload ${m} ms, edit on screen ${e} ms (${(e / m).toFixed(2)}x)`);
} finally {
  await app?.stop();
  await display.stop();
  profile.remove();
}
