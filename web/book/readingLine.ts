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

/** Where the last place at or above `line` is, among places grouped by the section holding them
 *  (sections and places in document order): its section's index and its index there. The search
 *  measures sections first, then places inside the one section the line falls in, which is the
 *  one in view: a place in a section the engine has not laid out is never measured (measuring it
 *  would make the engine lay that section out). */
export function lastPlaceAtOrAbove<T>(
  sections: readonly T[],
  places: readonly (readonly T[])[],
  topOf: (item: T) => number,
  line: number,
): { section: number; index: number } | null {
  const section = lastIndexAtOrAbove(sections.length, (i) => topOf(sections[i]), line);
  if (section < 0) return null;
  const inSection = places[section];
  const index = lastIndexAtOrAbove(inSection.length, (i) => topOf(inSection[i]), line);
  if (index >= 0) return { section, index };
  // The line is above the first place of its section: the place before is the last one of an
  // earlier section, above the line without measuring it.
  for (let earlier = section - 1; earlier >= 0; earlier--) {
    if (places[earlier].length > 0) return { section: earlier, index: places[earlier].length - 1 };
  }
  return null;
}
