// The two math libraries side by side in the web view's own engine: this page runs in a bare
// WebKitGTK window (e2e/bench/math-library-bench.mjs serves it, the formulas and the program's
// stylesheet). "?library=temml" typesets with the renderer's own code (MathML, drawn by the
// engine); "?library=katex" with KaTeX, the same options, its HTML output and its stylesheet and
// fonts. Each run is a fresh page, so both are timed cold: loading the library, typesetting
// every formula, sanitising the result as the page does, and inserting, laying out and painting
// it (KaTeX's fonts loaded). "&look=dark|light" shows a few formulas for a screenshot instead,
// "&print=1" then prints the page.
import { sanitizeDocument } from '../../render/sanitize';

interface Formula {
  tex: string;
  place: 'inline' | 'display';
}
interface Paragraph {
  text: string[];
  formulas: Formula[];
}

type Typeset = (tex: string, place: Formula['place']) => string;

const now = () => performance.now();
const frames = () => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));

async function loadTemml(): Promise<Typeset> {
  // The library's own rules (the program's stylesheet holds them too: main.ts imports them).
  const [{ loadMathLibrary, typesetMath }] = await Promise.all([import('../../render/mathTypeset'), import('temml/dist/Temml-Local.css')]);
  if (!(await loadMathLibrary())) throw new Error('temml did not load');
  return (tex, place) => typesetMath(tex, place);
}

async function loadKatex(): Promise<Typeset> {
  const [{ default: katex }, { MATH_OPTIONS }] = await Promise.all([
    import('katex'),
    import('../../render/mathTypeset'),
    import('katex/dist/katex.min.css'),
  ]);
  return (tex, place) => {
    const html = katex.renderToString(tex, { ...MATH_OPTIONS, maxSize: MATH_OPTIONS.maxSize[0], output: 'html', displayMode: place !== 'inline' });
    return place === 'inline' ? html : `<span class="kv-math-display">${html}</span>`;
  };
}

/** The paragraphs as HTML: text and formulas in their order. */
function paragraphsHtml(paragraphs: Paragraph[], typeset: Typeset): string {
  let html = '';
  for (const p of paragraphs) {
    html += '<p>';
    p.text.forEach((text, i) => {
      html += text;
      if (p.formulas[i]) html += typeset(p.formulas[i].tex, p.formulas[i].place);
    });
    html += '</p>\n';
  }
  return html;
}

async function run(): Promise<Record<string, unknown>> {
  const query = new URLSearchParams(location.search);
  const library = query.get('library') === 'katex' ? 'katex' : 'temml';
  const look = query.get('look');
  const paragraphs = (await (await fetch(look ? '/sample.json' : '/formulas.json')).json()) as Paragraph[];
  const section = document.querySelector('.kv-file')!;
  if (look) document.documentElement.className = look === 'light' ? 'kv-light' : 'kv-dark';

  let start = now();
  const typeset = library === 'katex' ? await loadKatex() : await loadTemml();
  const loadMs = now() - start;

  start = now();
  const html = paragraphsHtml(paragraphs, typeset);
  const typesetMs = now() - start;

  start = now();
  const clean = sanitizeDocument(html);
  const sanitiseMs = now() - start;

  start = now();
  section.innerHTML = (look ? `<h2 class="kv-heading kv-h2">${library}</h2>` : '') + clean;
  // Laid out first: fonts start to load only once text asks for them.
  void section.getBoundingClientRect();
  await frames();
  await document.fonts.ready;
  await frames();
  const showMs = now() - start;

  if (query.get('print')) window.print();
  return {
    library,
    loadMs,
    typesetMs,
    sanitiseMs,
    showMs,
    formulas: paragraphs.reduce((n, p) => n + p.formulas.length, 0),
    htmlBytes: clean.length,
    elements: section.getElementsByTagName('*').length,
  };
}

async function main() {
  let figures: Record<string, unknown>;
  try {
    figures = await run();
  } catch (err) {
    figures = { error: String(err) };
  }
  await fetch('/result', { method: 'POST', body: JSON.stringify(figures) });
}

void main();
