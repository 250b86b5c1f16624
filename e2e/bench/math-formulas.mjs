// The formulas of the math benchmarks: a maths-heavy file of 300 formulas, the same ones for
// the program (math-bench.mjs) and for the comparison of math libraries (math-library-bench.mjs).
export const FORMULAS = [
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
export function mathFile() {
  let text = '# 数式の多い文書\n\n';
  for (let i = 0; i < 100; i++) {
    const a = FORMULAS[i % FORMULAS.length];
    const b = FORMULAS[(i + 3) % FORMULAS.length];
    const c = FORMULAS[(i + 7) % FORMULAS.length];
    text += `段落 ${i}: まず $${a}$ を考え、次に $${b}$ とする。\n\n$$\n${c}\n$$\n\n`;
  }
  return text;
}

/** The same 300 formulas as paragraphs of the library comparison's page: the texts around each
 *  formula, and the formulas, in the order of mathFile(). */
export function mathParagraphs() {
  const paragraphs = [];
  for (let i = 0; i < 100; i++) {
    const [a, b, c] = [i, i + 3, i + 7].map((k) => FORMULAS[k % FORMULAS.length]);
    paragraphs.push({
      text: [`段落 ${i}: まず `, ' を考え、次に ', ' とする。'],
      formulas: [{ tex: a, place: 'inline' }, { tex: b, place: 'inline' }, { tex: c, place: 'display' }],
    });
  }
  return paragraphs;
}

/** Each formula once, in a sentence and displayed: what the screenshots show. */
export function sampleParagraphs() {
  return FORMULAS.map((tex, i) => ({
    text: [`式 ${i + 1}: `, ' と表示では'],
    formulas: [{ tex, place: 'inline' }, { tex, place: 'display' }],
  }));
}
