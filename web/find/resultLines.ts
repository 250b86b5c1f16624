// The lines of the results list and where each lies: every kind of line has a fixed height (the
// stylesheet gives the same), so the list can put in the page only the lines near its view.
import type { ResultRow } from './findResults';

export type ResultLine =
  | { kind: 'file'; key: string; label: string; total: number }
  | { kind: 'heading'; key: string; title: string }
  | { kind: 'row'; key: string; section: number; row: ResultRow }
  | { kind: 'more'; key: string; section: number; left: number };

/** Heights in px, as in styles/find.css. */
export const LINE_HEIGHT: Readonly<Record<ResultLine['kind'], number>> = { file: 30, heading: 22, row: 26, more: 26 };

/** Lines put in the page beyond the view, above and below, in px. */
const OVERSCAN = 400;
/** A list not laid out yet (no height) counts as this tall. */
const VIEW_AT_LEAST = 600;

/** The top of each line, and the list's whole height last. */
export function lineHeights(lines: readonly ResultLine[]): number[] {
  const tops = [0];
  for (const line of lines) tops.push(tops[tops.length - 1] + LINE_HEIGHT[line.kind]);
  return tops;
}

/** The lines within the view (from `scrollTop`, `viewHeight` tall) and near it, with their tops. */
export function linesInView(
  lines: readonly ResultLine[],
  tops: readonly number[],
  scrollTop: number,
  viewHeight: number,
): { line: ResultLine; top: number }[] {
  const from = scrollTop - OVERSCAN;
  const to = scrollTop + (viewHeight > 0 ? viewHeight : VIEW_AT_LEAST) + OVERSCAN;
  // The first line whose bottom is below `from`.
  let low = 0;
  let high = lines.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (tops[mid + 1] <= from) low = mid + 1;
    else high = mid;
  }
  const shown: { line: ResultLine; top: number }[] = [];
  for (let i = low; i < lines.length && tops[i] < to; i++) shown.push({ line: lines[i], top: tops[i] });
  return shown;
}
