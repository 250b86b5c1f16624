// Building the results list of the search running now, in book order, a few files at a time
// between frames: the first files' matches are shown at once and the rest follow, so a word
// found in a hundred thousand places never holds the page. Each file shows its first matches
// only (more on request), and a file whose text, title and query are unchanged keeps the results
// it had, so the list stays as it is while the files of a book still arrive.
import { onBeforeUnmount, shallowRef, watch } from 'vue';
import type { BookText } from './bookText';
import { createFindSchedule } from './findSchedule';
import type { FindSearch } from './findSearch';
import { fileResults, type FileResults } from './findResults';

/** A file as the sidebar lists it: its label and the headings it shows. */
export interface ListedFile {
  label: string;
  headings: readonly { id: string; text: string }[];
}

/** Rows a file shows at first, and how many more each 「さらに表示」 adds. */
export const FIRST_ROWS = 20;
export const MORE_ROWS = 100;

const SLICE_MS = 8; // longest stretch of building at a time

interface Kept {
  text: string;
  label: string;
  limit: number;
  results: FileResults;
}

export function useFindResults(
  source: () => { search: FindSearch; book: BookText } | null,
  searchNumber: () => number,
  listedFiles: () => readonly ListedFile[],
) {
  /** The files with matches, in book order, as far as built. */
  const files = shallowRef<FileResults[]>([]);
  /** Whether every file has been looked at. */
  const complete = shallowRef(false);
  const schedule = createFindSchedule(() => {}, buildSlice);
  let built: FileResults[] = [];
  let next = 0; // the section to look at next
  let query = '';
  // The same query searched again (the book's text changed): the list shown stays until the new
  // one is whole, so it does not shrink and grow back while the reader moves through it.
  let holdShown = false;
  const kept = new Map<number, Kept>();
  const limits = new Map<number, number>();

  function restart() {
    schedule.cancel();
    const now = source();
    const newQuery = now?.search.query ?? '';
    holdShown = newQuery === query && files.value.length > 0;
    if (newQuery !== query) {
      query = newQuery;
      kept.clear();
      limits.clear();
    }
    built = [];
    next = 0;
    complete.value = false;
    if (!now) {
      files.value = [];
      return;
    }
    buildSlice();
  }

  function buildSlice() {
    const now = source();
    if (!now) return;
    const { search, book } = now;
    const listed = listedFiles();
    const started = performance.now();
    while (next < book.count) {
      const section = next++;
      const matches = search.matchesIn(section);
      if (matches.length > 0) built.push(resultsOf(section, matches, book, search.length, listed[section]));
      if (performance.now() - started >= SLICE_MS) break;
    }
    const whole = next >= book.count;
    if (whole || !holdShown) files.value = built.slice();
    complete.value = whole;
    if (!whole) schedule.slice();
  }

  function resultsOf(
    section: number,
    matches: readonly number[],
    book: BookText,
    length: number,
    listed: ListedFile | undefined,
  ): FileResults {
    const text = book.writtenText(section);
    const label = listed?.label ?? '';
    const limit = limits.get(section) ?? FIRST_ROWS;
    const before = kept.get(section);
    if (before && before.text === text && before.label === label && before.limit === limit) return before.results;
    const titles = new Map((listed?.headings ?? []).map((heading) => [heading.id, heading.text.trim()]));
    const results = fileResults(section, label, { text, headings: book.headings(section), matches, length, titles }, limit);
    kept.set(section, { text, label, limit, results });
    return results;
  }

  /** Shows more rows of one file. */
  function showMore(section: number) {
    limits.set(section, (limits.get(section) ?? FIRST_ROWS) + MORE_ROWS);
    restart();
  }

  watch([searchNumber, listedFiles], restart, { immediate: true });
  onBeforeUnmount(() => schedule.cancel());

  return { files, complete, showMore };
}
