// Typesetting TeX formulas as MathML, which the web engine draws itself (no font files to ship).
// The library is loaded only when a document holds a formula: a render worker parses the
// document, sees here that a formula was met before the library was there, loads it and parses
// once more. Until then (and wherever it cannot load) a formula shows as its source.
//
// The library's output is not trusted more than a document's own HTML: a document with a formula
// always goes through the sanitiser (see typesetCount). Its options keep it from making anything
// but math out of the source: no links, pictures or classes from the document (trust off), sizes
// bounded, macros expanded a bounded number of times.
import { errorText } from '../shared/errorText';
import { escapeHtml } from './slug';

interface MathLibrary {
  renderToString(tex: string, options: Record<string, unknown>): string;
}

// [ems, points]: the largest space, rule or box a formula may ask for.
const MAX_SIZE = [20, 200];

/** The options the library typesets with (the comparison benchmark gives another library the same). */
export const MATH_OPTIONS = { throwOnError: true, trust: false, strict: false, maxSize: MAX_SIZE, maxExpand: 1000 } as const;

let library: MathLibrary | null = null;
let loading: Promise<boolean> | null = null;
let wanted = false;
let typeset = 0;

/** Loads the library once; answers whether it is there. A failed load is tried again later. */
export function loadMathLibrary(): Promise<boolean> {
  if (library) return Promise.resolve(true);
  loading ??= import('temml')
    .then((mod) => {
      library = ((mod as { default?: MathLibrary }).default ?? mod) as MathLibrary;
      return true;
    })
    .catch(() => false)
    .finally(() => (loading = null));
  return loading;
}

/** Whether a formula was met without the library since the last call; clears the flag. */
export function takeMathWanted(): boolean {
  const was = wanted;
  wanted = false;
  return was;
}

/** How many formulas were written so far: a parse that changes it wrote markup the renderer did
 *  not write itself, which only the sanitiser may let through. */
export function typesetCount(): number {
  return typeset;
}

// The library's messages end with the place of the fault, then the source around it (with
// combining underlines); the whole source is shown below the message anyway.
const MESSAGE_TAIL = /( at position \d+| at end of input):[\s\S]*$/;
const MESSAGE_PREFIX = /^\s*(?:ParseError:\s*)?/;

function messageOf(err: unknown): string {
  return errorText(err).replace(MESSAGE_TAIL, '$1').replace(MESSAGE_PREFIX, '');
}

export const MATH_ERROR_LABEL = '数式エラー';

/** Where a formula stands: in running text, displayed on its own line within a paragraph
 *  ($$…$$ there), or as a block of its own ($$ lines, a math fence). */
export type MathPlace = 'inline' | 'display' | 'block';

const sourceOf = (tex: string, place: MathPlace) => (place === 'inline' ? `$${tex}$` : `$$${tex}$$`);

function errorHtml(tex: string, place: MathPlace, err: unknown): string {
  const message = `${MATH_ERROR_LABEL}: ${messageOf(err)}`;
  if (place === 'block') return `<pre class="kv-math-error">${escapeHtml(`${message}\n\n${tex}`)}</pre>\n`;
  return (
    `<span class="kv-math-error"><code>${escapeHtml(sourceOf(tex, place))}</code>` +
    `<span class="kv-math-error-text">${escapeHtml(message)}</span></span>`
  );
}

/** One formula as HTML: the library's MathML, its error with the source, or (library not loaded)
 *  the source as written. Within a paragraph everything stays phrasing content. */
export function typesetMath(tex: string, place: MathPlace): string {
  typeset++;
  if (!library) {
    wanted = true;
    const source = `<span class="kv-math-source">${escapeHtml(sourceOf(tex, place))}</span>`;
    return place === 'block' ? `<p>${source}</p>\n` : source;
  }
  let html: string;
  try {
    html = library.renderToString(tex, { ...MATH_OPTIONS, displayMode: place !== 'inline' });
  } catch (err) {
    return errorHtml(tex, place, err);
  }
  if (place === 'inline') return html;
  return place === 'block' ? `<div class="kv-math-display">${html}</div>\n` : `<span class="kv-math-display">${html}</span>`;
}
