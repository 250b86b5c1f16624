// One search through the book for one query: the matches of every section, found section by
// section so that a long first search can be spread over several frames, and the current match.
//
// Sections are searched in reading order from the place the search starts at, wrapping round at
// the end of the book, so the first match found is the one the reader meets next.
import type { BookText } from './bookText';
import { firstAtOrAfter, foldCase, occurrences } from './findText';

/** A match: its section and its place in that section's list of matches. */
export interface MatchRef {
  section: number;
  index: number;
}

/** Where a search starts: a section and an offset in its text. */
export interface FindAnchor {
  section: number;
  offset: number;
}

export class FindSearch {
  readonly query: string;
  /** Match start offsets per section; null while the section is not searched yet. */
  private readonly matches: Array<number[] | null>;
  private readonly anchor: FindAnchor;
  /** Sections passed so far in the search's own order, from the anchor round the book. */
  private passed = 0;
  private currentRef: MatchRef | null = null;
  private totalCount = 0;

  constructor(
    private readonly book: BookText,
    query: string,
    anchor: FindAnchor = { section: 0, offset: 0 },
  ) {
    this.query = foldCase(query);
    this.matches = new Array<number[] | null>(book.count).fill(null);
    const section = Math.min(Math.max(anchor.section, 0), Math.max(book.count - 1, 0));
    this.anchor = { section, offset: anchor.offset };
  }

  get done(): boolean {
    return this.passed >= this.matches.length;
  }

  get current(): MatchRef | null {
    return this.currentRef;
  }

  /** Number of matches in the book; final once `done`. */
  get total(): number {
    return this.totalCount;
  }

  get length(): number {
    return this.query.length;
  }

  /** Searches further sections until all are searched or `timeUp` says so (it is asked after
   *  each section, so at least one is searched per call). Answers whether the search is done. */
  step(timeUp: () => boolean = () => false): boolean {
    const count = this.matches.length;
    while (!this.done) {
      const section = (this.anchor.section + this.passed) % count;
      const found = this.matchesIn(section);
      this.passed++;
      if (!this.currentRef && found.length > 0) {
        const index = section === this.anchor.section ? firstAtOrAfter(found, this.anchor.offset) : 0;
        if (index < found.length) this.currentRef = { section, index };
      }
      if (this.done && !this.currentRef) {
        // Wrapped round the whole book: the first match before the start, if any.
        const first = this.matches[this.anchor.section];
        if (first && first.length > 0) this.currentRef = { section: this.anchor.section, index: 0 };
      }
      if (timeUp()) break;
    }
    return this.done;
  }

  /** The match start offsets of one section, which is searched now unless it was already (the
   *  results list reads the book in its order, ahead of the search's own). */
  matchesIn(section: number): readonly number[] {
    let found = this.matches[section];
    if (!found) {
      found = occurrences(this.book.text(section), this.query);
      this.matches[section] = found;
      this.totalCount += found.length;
    }
    return found;
  }

  /** Makes the match starting at `offset` of `section` current; null when there is none. */
  select(section: number, offset: number): MatchRef | null {
    if (section < 0 || section >= this.matches.length) return null;
    const found = this.matchesIn(section);
    const index = firstAtOrAfter(found, offset);
    if (found[index] !== offset) return null;
    this.currentRef = { section, index };
    return this.currentRef;
  }

  /** The current match's number in the book, from 1; 0 when there is none. Needs `done`. */
  ordinal(): number {
    const ref = this.currentRef;
    if (!ref) return 0;
    let before = 0;
    for (let s = 0; s < ref.section; s++) before += this.matches[s]?.length ?? 0;
    return before + ref.index + 1;
  }

  /** Start offset of a match in its section's text. */
  offsetOf(ref: MatchRef): number {
    return this.matches[ref.section]![ref.index];
  }

  /** Makes the next (+1) or previous (-1) match current, wrapping round the book. Finishes the
   *  search first, since the order of matches is only known once every section is searched. */
  move(direction: 1 | -1): MatchRef | null {
    this.step();
    const ref = this.currentRef;
    if (!ref || this.totalCount === 0) return null;
    const count = this.matches.length;
    let section = ref.section;
    let index = ref.index + direction;
    while (index < 0 || index >= this.matches[section]!.length) {
      section = (section + direction + count) % count;
      index = direction > 0 ? 0 : this.matches[section]!.length - 1;
    }
    this.currentRef = { section, index };
    return this.currentRef;
  }

  /** Matches of one section whose start lies in [from, to), as start offsets; at most `limit`. */
  matchesBetween(section: number, from: number, to: number, limit: number): number[] {
    const found = this.matches[section];
    if (!found) return [];
    const first = firstAtOrAfter(found, from);
    const end = Math.min(firstAtOrAfter(found, to), first + limit);
    return found.slice(first, end);
  }
}
