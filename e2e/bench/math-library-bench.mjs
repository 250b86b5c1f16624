// The two math libraries compared in the web view's own engine, for the maths-heavy file of
// math-bench.mjs (300 formulas): Temml (MathML, which the engine draws; the program's choice) and
// KaTeX (HTML with its stylesheet and fonts).
//   size:  what each adds to the executable: its script, stylesheet and woff2 fonts as Vite builds
//          them, compressed as the build compresses the page (Brotli, quality 11, 16 MiB window)
//   time:  each run a fresh bare window (both cold): loading the library, typesetting the 300
//          formulas, sanitising them as the page does, inserting + laying out + painting them
// With --shots DIR it also writes screenshots of a few formulas with each library in the dark and
// the light scheme, and a printed page of each (PDF, and its first page as PNG).
//
// Usage: node e2e/bench/math-library-bench.mjs [runs] [--shots DIR]   (after `make build`)
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { waitFor } from '../lib/poll.mjs';
import { buildBareWindow } from './bare-window.mjs';
import { buildPage, programCss, runPage, serve } from './bench-page.mjs';
import { mathParagraphs, sampleParagraphs } from './math-formulas.mjs';

const LIBRARIES = ['temml', 'katex'];

// As host/tools/embed_assets.cpp compresses each file of the page.
const compressed = (bytes) => brotliCompressSync(bytes, {
  params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_LGWIN]: 24, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
}).length;

/** The files each library brings into the build: its chunk, its stylesheet, its woff2 fonts (the
 *  older formats KaTeX's stylesheet also names would be left out of a build). */
function librarySizes(pageDir) {
  const assets = join(pageDir, 'assets');
  const files = readdirSync(assets);
  const pick = {
    temml: (f) => /^temml-.*\.js$/.test(f) || /^Temml-Local-.*\.css$/.test(f) || /^Temml-.*\.woff2$/.test(f),
    katex: (f) => /^katex-.*\.js$/.test(f) || /^katex\.min-.*\.css$/.test(f) || /^KaTeX_.*\.woff2$/.test(f),
  };
  const sizes = {};
  for (const library of LIBRARIES) {
    const mine = files.filter(pick[library]);
    const bytes = mine.map((f) => readFileSync(join(assets, f)));
    sizes[library] = {
      files: mine.length,
      fonts: mine.filter((f) => f.endsWith('.woff2')).length,
      raw: bytes.reduce((n, b) => n + b.length, 0),
      compressed: bytes.reduce((n, b) => n + compressed(b), 0),
    };
  }
  return sizes;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const STAGES = ['loadMs', 'typesetMs', 'sanitiseMs', 'showMs'];

export async function libraryFigures(display, profile, { runs = 5, shots = null } = {}) {
  const pageDir = await buildPage('web/bench/math');
  const server = await serve(pageDir, programCss());
  server.data = { '/formulas.json': JSON.stringify(mathParagraphs()), '/sample.json': JSON.stringify(sampleParagraphs()) };
  const window = buildBareWindow();
  try {
    const runsOf = { temml: [], katex: [] };
    for (let i = 0; i < runs; i++) {
      for (const library of LIBRARIES) {
        const figures = await runPage(window, server, display, profile, `?library=${library}`);
        if (figures.error) throw new Error(`${library}: ${figures.error}`);
        runsOf[library].push(figures);
      }
    }
    if (shots) await takeShots(window, server, display, profile, shots);
    return { sizes: librarySizes(pageDir), runsOf };
  } finally {
    server.close();
    rmSync(pageDir, { recursive: true, force: true });
  }
}

async function takeShots(window, server, display, profile, folder) {
  mkdirSync(folder, { recursive: true });
  for (const library of LIBRARIES) {
    for (const look of ['dark', 'light']) {
      const screenshot = () => execFileSync('import', ['-window', 'root', join(folder, `${library}-${look}.png`)],
        { env: { ...process.env, DISPLAY: display.display } });
      const shown = await runPage(window, server, display, profile, `?library=${library}&look=${look}`, {}, screenshot);
      if (shown.error) throw new Error(shown.error);
    }
    const pdf = join(folder, `${library}-print.pdf`);
    const printed = await runPage(window, server, display, profile, `?library=${library}&look=light&print=1`,
      { KORVANE_FLOOR_PRINT_TO: pdf }, (child) => waitFor(() => child.output.includes('printed\n'), { timeout: 60000, what: 'the printed page' }));
    if (printed.error) throw new Error(printed.error);
    execFileSync('pdftoppm', ['-png', '-r', '80', '-f', '1', '-l', '1', pdf, join(folder, `${library}-print`)]);
  }
}

export function printLibraryFigures({ sizes, runsOf }) {
  const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;
  const ms = (value) => `${Math.round(value)} ms`;
  const formulas = runsOf.temml[0].formulas;
  console.log(`\nMath libraries compared (${formulas} formulas, in the web view's engine, each run a fresh page, median of ${runsOf.temml.length}):`);
  const rows = [['', ...LIBRARIES]];
  rows.push(['added to the executable (compressed)', ...LIBRARIES.map((l) => kb(sizes[l].compressed))]);
  rows.push(['  files (woff2 fonts)', ...LIBRARIES.map((l) => `${sizes[l].files} (${sizes[l].fonts})`)]);
  rows.push(['  uncompressed', ...LIBRARIES.map((l) => kb(sizes[l].raw))]);
  const total = (f) => STAGES.reduce((n, s) => n + f[s], 0);
  rows.push(['load + typeset + sanitise + show', ...LIBRARIES.map((l) => ms(median(runsOf[l].map(total))))]);
  for (const stage of STAGES) rows.push([`  ${stage.replace('Ms', '')}`, ...LIBRARIES.map((l) => ms(median(runsOf[l].map((f) => f[stage]))))]);
  rows.push(['elements on the page', ...LIBRARIES.map((l) => String(runsOf[l][0].elements))]);
  rows.push(['HTML after the sanitiser', ...LIBRARIES.map((l) => kb(runsOf[l][0].htmlBytes))]);
  const width = rows.map((r) => r[0].length).reduce((a, b) => Math.max(a, b));
  for (const [name, ...values] of rows) console.log(`  ${name.padEnd(width)}  ${values.map((v) => v.padStart(10)).join('  ')}`);
  for (const l of LIBRARIES) console.log(`  ${l} runs: ${runsOf[l].map((f) => Math.round(total(f))).join(' ')} ms`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const shotsAt = args.indexOf('--shots');
  const shots = shotsAt >= 0 ? args.splice(shotsAt, 2)[1] : null;
  const display = await startDisplay();
  const profile = makeProfile();
  try {
    printLibraryFigures(await libraryFigures(display, profile, { runs: Number(args[0] ?? 5), shots }));
  } finally {
    profile.remove();
    await display.stop();
  }
}
