// Finding the place at the top of the book view.
//
// The headings and file anchors are in document order, so their tops never decrease. The
// current place is the last of them whose top is at or above the reading line, which is what a
// walk from the start that stops at the first element below the line finds; a binary search
// gets there measuring only about log2(n) elements per scroll frame.

/** Index of the last element whose top is <= line, or -1 when the first is already below it.
 *  `topAt(i)` measures element i; it is called only for the elements the search visits. */
export function lastIndexAtOrAbove(count: number, topAt: (index: number) => number, line: number): number {
  let low = 0;
  let high = count; // the first index whose top is below the line lies in [low, high]
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (topAt(mid) <= line) low = mid + 1;
    else high = mid;
  }
  return low - 1;
}
