// The results list of find: a file's matches grouped under the heading above each one (the
// headings the sidebar lists), each with a short excerpt of the text around it. Plain data; the
// list builds it a file at a time (useFindResults.ts) and shows it as text, never as markup.
import type { HeadingSpan } from './bookText';

/** Characters of text kept before and after a match in its excerpt, at most. */
const BEFORE = 24;
const AFTER = 56;

export interface Excerpt {
  before: string;
  match: string;
  after: string;
}

export interface ResultRow extends Excerpt {
  /** Where the match begins in its section's text. */
  offset: number;
}

export interface HeadingResults {
  /** The heading's id; null for the matches above the file's first listed heading. */
  id: string | null;
  title: string;
  rows: ResultRow[];
}

export interface FileResults {
  section: number;
  label: string;
  /** Every match of the file; more than the rows when the list shows only the first ones. */
  total: number;
  headings: HeadingResults[];
}

/** What a file's results are made from. */
export interface FileMatches {
  /** The section's text as written. */
  text: string;
  headings: readonly HeadingSpan[];
  /** Match start offsets, ascending. */
  matches: readonly number[];
  /** The length of each match. */
  length: number;
  /** Titles of the headings to group by, by id; other headings group nothing. */
  titles: ReadonlyMap<string, string>;
}

const isLowSurrogate = (text: string, at: number) => (text.charCodeAt(at) & 0xfc00) === 0xdc00;
const isSpace = (ch: string) => /\s/.test(ch);

/** The text around a match, within [start, stop) of the text (the match's heading, or the text
 *  between two headings): whole words where the text has spaces, never half a character, runs of
 *  white space (the line ends between blocks) as one space, "…" where it was cut. */
export function excerpt(text: string, offset: number, length: number, start = 0, stop = text.length): Excerpt {
  const end = offset + length;
  let from = Math.max(start, offset - BEFORE);
  if (from > start && isLowSurrogate(text, from)) from++;
  let to = Math.min(stop, end + AFTER);
  if (to < stop && isLowSurrogate(text, to)) to--;
  // Only white space left out is no cut.
  if (!/\S/.test(text.slice(start, from))) from = start;
  if (!/\S/.test(text.slice(to, stop))) to = stop;
  let before = text.slice(from, offset);
  let after = text.slice(end, to);
  if (from > start) {
    // Start at a word's beginning when a space comes early enough to leave some text.
    const space = before.search(/\s/);
    if (space >= 0 && space < before.length / 2) before = before.slice(space + 1);
  }
  if (to < stop) {
    let space = -1;
    for (let i = after.length - 1; i >= after.length / 2; i--) {
      if (isSpace(after[i])) {
        space = i;
        break;
      }
    }
    if (space >= 0) after = after.slice(0, space);
  }
  const collapse = (part: string) => part.replace(/\s+/g, ' ');
  before = collapse(before).trimStart();
  after = collapse(after).trimEnd();
  return {
    before: (from > start ? '…' : '') + before,
    match: collapse(text.slice(offset, end)),
    after: after + (to < stop ? '…' : ''),
  };
}

/** The stretch of text an excerpt stays in: the heading holding the match, else the text
 *  between the headings around it. */
function boundsOf(headings: readonly HeadingSpan[], offset: number, textLength: number): [number, number] {
  let start = 0;
  for (const heading of headings) {
    if (heading.offset > offset) return [start, heading.offset];
    if (offset < heading.end) return [heading.offset, heading.end];
    start = heading.end;
  }
  return [start, textLength];
}

/** A file's results: its first `limit` matches under their headings, and its total. */
export function fileResults(section: number, label: string, file: FileMatches, limit: number): FileResults {
  const listed = file.headings.filter((heading) => file.titles.has(heading.id));
  const groups: HeadingResults[] = [];
  let heading = -1; // the last listed heading that begins at or before the match
  let group: HeadingResults | null = null;
  for (const offset of file.matches.slice(0, limit)) {
    while (heading + 1 < listed.length && listed[heading + 1].offset <= offset) heading++;
    const id = heading >= 0 ? listed[heading].id : null;
    if (!group || group.id !== id) {
      group = { id, title: id === null ? '' : file.titles.get(id)!, rows: [] };
      groups.push(group);
    }
    const [start, stop] = boundsOf(file.headings, offset, file.text.length);
    group.rows.push({ offset, ...excerpt(file.text, offset, file.length, start, stop) });
  }
  return { section, label, total: file.matches.length, headings: groups };
}
