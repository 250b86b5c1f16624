// A cheap look at a document's text for the shapes that make the Markdown parser slow out of all
// proportion to the text's length. Such a document is parsed in a render worker, which can be
// stopped, however short it is; the parse itself and its result are the same wherever it runs.

/** Emphasis delimiters beyond this count may cost the square of their number when they do not
 *  close ("*a" over and over: 64 KiB of it held the page for about ten seconds). Prose with bold
 *  and italic words stays far below it for its size. */
export const COSTLY_DELIMITERS = 4096;

/** A line whose opening run of container markers and indentation is longer than this nests lists
 *  or quotes deeper than any written document; thousands of levels held the page for minutes. */
export const COSTLY_LINE_PREFIX = 256;

const DELIMITER = /[*_]/g;
// Indentation, quote markers, bullets and ordinal markers ("1." or "1)") at the start of a line.
const CONTAINER_PREFIX = /^(?:[ \t>*+-]|\d{1,9}[.)])+/gm;

/** Whether `text` has a shape the parser may take far too long over. */
export function looksCostlyToParse(text: string): boolean {
  let delimiters = 0;
  DELIMITER.lastIndex = 0;
  while (DELIMITER.exec(text)) if (++delimiters > COSTLY_DELIMITERS) return true;
  for (const prefix of text.matchAll(CONTAINER_PREFIX)) if (prefix[0].length > COSTLY_LINE_PREFIX) return true;
  return false;
}
