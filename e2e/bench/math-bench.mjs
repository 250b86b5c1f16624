// What typesetting costs in the real window: a file of 300 formulas, from the open-folder action
// until the whole book is ready and painted, in a fresh program each run (so the math library is
// loaded each time), against the floor of the same file with every "$" written as a full-width
// dollar (the same text, no formula).
//
// Usage: KORVANE_BIN=<build>/korvane node e2e/bench/math-bench.mjs [runs]
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { makeFolder } from '../lib/fixtures.mjs';
import { close, launched, whenWholeReady } from './window-runs.mjs';

const FORMULAS = [
  'E = mc^2',
  '\\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}',
  '\\sum_{k=1}^{n} k^2 = \\frac{n(n+1)(2n+1)}{6}',
  '\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}',
  '\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}^{-1} = \\frac{1}{ad-bc}\\begin{pmatrix} d & -b \\\\ -c & a \\end{pmatrix}',
  '\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1',
  '\\alpha + \\beta \\leq \\gamma \\cdot \\delta',
  'f(x) = \\left\\{ \\begin{array}{ll} x^2 & x \\ge 0 \\\\ -x & x < 0 \\end{array} \\right.',
  '\\mathbb{E}[X] = \\sum_i x_i\\, p(x_i)',
  '\\nabla \\times \\mathbf{B} = \\mu_0 \\mathbf{J} + \\mu_0 \\varepsilon_0 \\frac{\\partial \\mathbf{E}}{\\partial t}',
];

/** 300 formulas: 200 in running text, 100 displayed. */
function mathFile() {
  let text = '# 数式の多い文書\n\n';
  for (let i = 0; i < 100; i++) {
    const a = FORMULAS[i % FORMULAS.length];
    const b = FORMULAS[(i + 3) % FORMULAS.length];
    const c = FORMULAS[(i + 7) % FORMULAS.length];
    text += `段落 ${i}: まず $${a}$ を考え、次に $${b}$ とする。\n\n$$\n${c}\n$$\n\n`;
  }
  return text;
}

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
  } finally {
    profile.remove();
    await display.stop();
  }
}

await main();
