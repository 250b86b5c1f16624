// Text matching for find in the book: case folding that keeps every offset, and the list of
// places where a query occurs.

/** Lower-cases `text` without changing its length, so an offset into the result is the same
 *  offset into `text`. Latin letters (and other cased scripts) fold; kana, kanji and full-width
 *  forms other than letters stay as written. A character whose lower case is longer (such as
 *  U+0130) keeps its own form. */
export function foldCase(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower;
  let out = '';
  for (const ch of text) {
    const folded = ch.toLowerCase();
    out += folded.length === ch.length ? folded : ch;
  }
  return out;
}

/** Start offsets of the non-overlapping occurrences of `query` in `text`, in order. Both are
 *  expected to be folded already. An empty query occurs nowhere. */
export function occurrences(text: string, query: string): number[] {
  const found: number[] = [];
  if (!query) return found;
  for (let at = text.indexOf(query); at !== -1; at = text.indexOf(query, at + query.length)) {
    found.push(at);
  }
  return found;
}

/** Index of the first entry of the ascending list `offsets` that is >= `offset`
 *  (offsets.length when there is none). */
export function firstAtOrAfter(offsets: readonly number[], offset: number): number {
  let low = 0;
  let high = offsets.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (offsets[mid] < offset) low = mid + 1;
    else high = mid;
  }
  return low;
}
