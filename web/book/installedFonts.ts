// The theme's font stacks cut down to the families this system has.
//
// The stacks (--kv-font-sans, --kv-font-mono in theme.css) name the families of several
// systems, most of them missing on any one. This engine looks every family of a stack up again
// for each new size, weight and slant it meets, and a missing one costs a look-up each time: the
// first heading of a new level, italic or footnote text in a file took 30–110 ms of style work
// on the frame that laid it out, the long frames of a first scroll through a book. Without the
// missing names each new variant costs a few milliseconds. The text is drawn the same: the
// engine skipped those names anyway.
import { whenIdle } from '../shared/idle';

/** The stacks cut down, on the page's root element. */
export const FONT_STACKS = ['--kv-font-sans', '--kv-font-mono'] as const;

/** The CSS generic families, which always resolve and are kept as they are. */
const GENERIC = new Set(['serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui', 'math', 'emoji']);

/** The families of a CSS font-family value, as written (quotes kept). */
export function familiesOf(value: string): string[] {
  const families: string[] = [];
  let current = '';
  let quote = '';
  for (const char of value) {
    if (quote) {
      current += char;
      if (char === quote) quote = '';
    } else if (char === '"' || char === "'") {
      current += char;
      quote = char;
    } else if (char === ',') {
      families.push(current.trim());
      current = '';
    } else {
      current += char;
    }
  }
  if (current.trim()) families.push(current.trim());
  return families.filter((family) => family !== '');
}

/** The families of `value` that `isInstalled` finds, with the generic ones, in their order. A
 *  stack with none left keeps its generic family, or is answered as it is. */
export function installedStack(value: string, isInstalled: (family: string) => boolean): string {
  const families = familiesOf(value);
  const kept = families.filter((family) => GENERIC.has(family.toLowerCase()) || isInstalled(family));
  return kept.length > 0 ? kept.join(', ') : value;
}

/** Whether the engine draws `family` with a font of its own: text set in it measures otherwise
 *  than in one of two unlike fallbacks (a missing family falls through to both). */
function canvasFinds(): (family: string) => boolean {
  const context = document.createElement('canvas').getContext('2d');
  if (!context) return () => true;
  const SAMPLE = 'mmmmmmmmmmlli WwIi 0O 日本語の文';
  const width = (font: string) => {
    context.font = font;
    return context.measureText(SAMPLE).width;
  };
  const fallbacks = ['monospace', 'serif'].map((fallback) => ({ fallback, width: width(`40px ${fallback}`) }));
  return (family) => fallbacks.some(({ fallback, width: alone }) => width(`40px ${family}, ${fallback}`) !== alone);
}

/** Whether the stacks on `root` are cut down already (the cut ones are set on the element). */
const isTrimmed = (root: HTMLElement) => FONT_STACKS.some((stack) => root.style.getPropertyValue(stack) !== '');

/** Cuts the theme's stacks down to the installed families, on the root element; once a page. */
export function trimFontStacks(root: HTMLElement = document.documentElement): void {
  if (isTrimmed(root)) return;
  const isInstalled = canvasFinds();
  const style = getComputedStyle(root);
  for (const stack of FONT_STACKS) {
    const value = style.getPropertyValue(stack).trim();
    if (value) root.style.setProperty(stack, installedStack(value, isInstalled));
  }
}

/** Trims the stacks once the page is idle: measuring the families costs about 0.1 s once, which
 *  a starting page's first paint need not wait for. */
export function trimFontStacksWhenIdle(): void {
  if (!isTrimmed(document.documentElement)) whenIdle(() => trimFontStacks());
}
