// Painting a search's matches: only those in and near the view, since the engine's cost of painting
// highlights grows with their number, and the current match wherever it is.
import type { BookText } from './bookText';
import { paintMatches } from './findHighlights';
import type { FindSearch } from './findSearch';
import { spansInView } from './findView';

const MAX_PAINTED = 1500; // matches painted at most at a time

/** Paints the matches in and near the view (at most `most` besides the current one). */
export function paintInView(book: BookText, search: FindSearch, container: HTMLElement, most = MAX_PAINTED): void {
  const current = search.current;
  const currentOffset = current ? search.offsetOf(current) : -1;
  const ranges: Range[] = [];
  let currentRange: Range | null = null;
  for (const span of spansInView(book, container, container.clientHeight / 2)) {
    const room = most - ranges.length;
    if (room <= 0) break;
    for (const offset of search.matchesBetween(span.section, span.from, span.to, room)) {
      const range = book.range(span.section, offset, search.length);
      if (current?.section === span.section && offset === currentOffset) currentRange = range;
      else ranges.push(range);
    }
  }
  if (current && !currentRange) currentRange = book.range(current.section, currentOffset, search.length);
  paintMatches(ranges, currentRange);
}
