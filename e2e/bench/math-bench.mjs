// What typesetting costs in the real window: a file of 300 formulas, from the open-folder action
// until the whole book is ready and painted, in a fresh program each run (so the math library is
// loaded each time), against the floor of the same file with every "$" written as a full-width
// dollar (the same text, no formula). Then the two math libraries compared on the same formulas
// in the engine (math-library-bench.mjs).
//
// Usage: KORVANE_BIN=<build>/korvane node e2e/bench/math-bench.mjs [runs]
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { makeFolder } from '../lib/fixtures.mjs';
import { close, launched, whenWholeReady } from './window-runs.mjs';
import { mathFile } from './math-formulas.mjs';
import { libraryFigures, printLibraryFigures } from './math-library-bench.mjs';

async function showTime(display, folder) {
  const run = await launched(display, { KORVANE_FOLDER_PICK: folder });
  try {
    const ms = await run.app.driver.executeAsyncScript(`const done = arguments[0];
      const t0 = performance.now();
      window.__korvaneHostEvent('menu:open-folder', null);
      (${whenWholeReady})(1, t0, done);`);
    const formulas = await run.app.script("return document.querySelectorAll('.kv-book math').length");
    return { ms, formulas };
  } finally {
    await close(run);
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  const runs = Number(process.argv[2] ?? 5);
  const display = await startDisplay();
  const profile = makeProfile();
  try {
    const text = mathFile();
    const withMath = makeFolder(profile.root, 'math', { 'math.md': text });
    const floor = makeFolder(profile.root, 'floor', { 'math.md': text.replaceAll('$', '＄') });
    const times = { math: [], floor: [] };
    let formulas = 0;
    for (let i = 0; i < runs; i++) {
      const m = await showTime(display, withMath);
      formulas = m.formulas;
      times.math.push(m.ms);
      times.floor.push((await showTime(display, floor)).ms);
    }
    const [m, f] = [median(times.math), median(times.floor)];
    console.log(`formulas typeset: ${formulas}`);
    console.log(`300 formulas: ${Math.round(m)} ms (median of ${runs}), floor ${Math.round(f)} ms, ratio ${(m / f).toFixed(2)}, typesetting ${Math.round(m - f)} ms`);
    console.log(`runs: math ${times.math.map(Math.round).join(' ')}; floor ${times.floor.map(Math.round).join(' ')}`);
    printLibraryFigures(await libraryFigures(display, profile, { runs }));
  } finally {
    profile.remove();
    await display.stop();
  }
}

await main();
