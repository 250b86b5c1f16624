// A cheap look at a document's text for the shapes that make the Markdown parser slow out of all
// proportion to the text's length. Such a document is parsed in a render worker, which can be
// stopped, however short it is; the parse itself and its result are the same wherever it runs.

/** Emphasis and strike-through delimiters beyond this count may cost the square of their number
 *  when they do not close ("*a" or "~a" over and over: 64 KiB of it held the page for seconds).
 *  Prose with bold, italic and struck words stays far below it for its size. */
export const COSTLY_DELIMITERS = 4096;

/** A line whose opening run of container markers and indentation is wider than this many columns
 *  nests lists or quotes deeper than any written document; thousands of levels held the page for
 *  minutes, and a staircase of 250 lines each one tab deeper than the last for two seconds. */
export const COSTLY_LINE_PREFIX = 256;

/** Every list line re-parses its item once per level of nesting, so nesting costs over the whole
 *  file. The columns of list lines' prefixes beyond NESTED_FROM_COLUMN, added up over the file,
 *  past this many: 200 lines of "1. " written 85 times held the page for two seconds. A written
 *  document nests a few levels deep and stays far below it. */
export const COSTLY_NESTING_COLUMNS = 16384;
export const NESTED_FROM_COLUMN = 8;

const TAB_STOP = 4;
const DELIMITER = /[*_~]/g;
// Indentation, quote markers, bullets and ordinal markers ("1." or "1)") at the start of a line.
const CONTAINER_PREFIX = /^(?:[ \t>*+-]|\d{1,9}[.)])+/gm;
const LIST_MARKER = /[*+\-.)]/;

/** The width of a line's prefix, with tabs to the next tab stop as the parser reads them. */
function prefixColumns(prefix: string): number {
  let columns = 0;
  for (let i = 0; i < prefix.length; i++) {
    columns = prefix.charCodeAt(i) === 9 ? columns - (columns % TAB_STOP) + TAB_STOP : columns + 1;
  }
  return columns;
}

/** Whether `text` has a shape the parser may take far too long over. */
export function looksCostlyToParse(text: string): boolean {
  let delimiters = 0;
  DELIMITER.lastIndex = 0;
  while (DELIMITER.exec(text)) if (++delimiters > COSTLY_DELIMITERS) return true;
  let nesting = 0;
  for (const [prefix] of text.matchAll(CONTAINER_PREFIX)) {
    const columns = prefixColumns(prefix);
    if (columns > COSTLY_LINE_PREFIX) return true;
    if (columns > NESTED_FROM_COLUMN && LIST_MARKER.test(prefix)) {
      nesting += columns - NESTED_FROM_COLUMN;
      if (nesting > COSTLY_NESTING_COLUMNS) return true;
    }
  }
  return false;
}
