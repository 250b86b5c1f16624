// Find in the book: searching the shown book as the user types, stepping through the matches,
// painting them and keeping the current one in view. The find bar (FindBar.vue) drives it.
//
// A changed query is searched at most once per animation frame. A search that takes long (the
// first one reads the book's text section by section) goes on in short slices of work between
// frames, so typing and painting never wait for it; its first match is shown as soon as it is
// found, the count once every section is searched. The painted matches follow the view as it
// scrolls: only those in and near the view are painted, since the engine's cost of painting
// highlights grows with their number.
//
// The pieces: when the work runs (findSchedule.ts), the article's text kept up to date
// (watchedBookText.ts), painting (paintInView.ts); this file holds the search itself, stepping
// and scrolling to a match. The benchmarks' timings go through shared/benchMarks.ts.
import { onBeforeUnmount, reactive } from 'vue';
import { findTimings } from '../shared/benchMarks';
import type { BookText } from './bookText';
import { clearMatches } from './findHighlights';
import { createFindSchedule } from './findSchedule';
import { FindSearch, type FindAnchor, type MatchRef } from './findSearch';
import { rangeInView, revealRange, spansInView } from './findView';
import { paintInView } from './paintInView';
import { watchBookText, type BookTextChange } from './watchedBookText';

/** The elements of the book view that find works on. */
export interface FindTarget {
  /** The book's scroll container. */
  container: HTMLElement;
  /** The element that holds the book's file sections. */
  article: HTMLElement;
  /** Lays out the part of the book holding a node before it is measured. */
  layOutAround(node: Node): void;
  /** Keeps the place the view is about to leave, for going back. */
  beforeJump?(): void;
}

export interface FindStatus {
  /** Number of matches in the book, once counted. */
  total: number;
  /** The current match's number, from 1. */
  ordinal: number;
  /** False while nothing is searched (empty query or find stopped). */
  active: boolean;
  /** False until the search has counted the whole book. */
  counted: boolean;
  /** Goes up each time a search begins or stops, so the results list knows to build again. */
  searchNumber: number;
}

const SLICE_MS = 10; // longest stretch of searching or reading at a time
const MARGIN_TOP = 72; // px between the view's top edge and a match scrolled to (below the find bar, above the reading line)
const MARGIN_BOTTOM = 40; // px kept free at the view's bottom

export function useFind(target: () => FindTarget | null) {
  const status = reactive<FindStatus>({ total: 0, ordinal: 0, active: false, counted: false, searchNumber: 0 });
  const schedule = createFindSchedule(onFrame, work);
  const bookText = watchBookText(onBookChanged);
  let search: FindSearch | null = null;
  let query = '';
  let queryChanged = false; // a search for `query` is to begin in the next frame
  let revealOnBegin = false; // that search scrolls to its first match (not so after a change of the book)
  let shown = false; // the current match of `search` has been scrolled to
  let revealPending = false;
  let revealRetries = 0;
  let reading = false; // the book's text is being read ahead of a search
  let paintPending = false;
  let scrollContainer: HTMLElement | null = null;
  // Whether the matches other than the current one are painted. Not while the results list is
  // open: with many painted, every change of the list had the engine work for up to seconds
  // before its next frame.
  let othersPainted = true;
  // Whether the place the reader was at before find first moved the view is kept (once per
  // opening of the bar, so going back returns to where the search began).
  let leftPlaceKept = false;
  // Where the current match was when finding stopped (the bar closed), so that the next or
  // previous match of the same query is found from it, as with the bar open. Dropped with the
  // book's text.
  let lastMatch: { query: string; anchor: FindAnchor } | null = null;

  function onFrame() {
    const elements = target();
    if (!elements) return;
    const started = performance.now();
    const searching = queryChanged || revealPending; // (frames that only follow scrolling are not timed)
    if (queryChanged) {
      begin(elements);
      work();
    }
    if (search?.current && revealPending) reveal(elements, search.current);
    if (paintPending) paint(elements.container);
    if (searching) findTimings.frame(started);
  }

  /** One slice of searching, or of reading ahead; more slices follow until it is done. */
  function work() {
    const elements = target();
    if (!elements) return;
    const started = performance.now();
    const timeUp = () => performance.now() >= started + SLICE_MS;
    let more = false;
    if (search && !search.done) {
      const hadMatch = search.current !== null;
      if (search.step(timeUp)) {
        publish();
        paintPending = true;
      } else {
        more = true;
      }
      if (!hadMatch && search.current) paintPending = true;
      if (paintPending) schedule.frame();
      findTimings.searchSlice(started);
    } else if (reading) {
      more = bookText.readAhead(elements.article, timeUp);
      reading = more;
      findTimings.readSlice(started);
    }
    if (more) schedule.slice();
  }

  // The article was filled with another book, or a section changed (a diagram was drawn): the
  // query is searched again. A code block highlighted after the book was shown keeps its text:
  // the matches stay and are only painted again.
  function onBookChanged({ replaced, textChanged }: BookTextChange) {
    if (replaced) {
      search = null; // its matches belong to the previous content: start again from the view
      lastMatch = null;
    }
    if (!status.active) return;
    if (textChanged) {
      queryChanged = true;
      // Once its match was shown, the reader may have scrolled away from it meanwhile: searching
      // again must not pull the view back. Until then (files still arriving as the reader types)
      // the match found is still to be shown.
      if (shown) revealOnBegin = false;
    }
    paintPending = true;
    schedule.frame();
  }

  /** Reads the book's text ahead of the first search, a slice at a time. */
  function prepare() {
    leftPlaceKept = false;
    findTimings.readingBegins();
    reading = true;
    schedule.slice();
  }

  function viewAnchor(container: HTMLElement, text: BookText): FindAnchor {
    const span = spansInView(text, container, 0)[0];
    return span ? { section: span.section, offset: span.from } : { section: 0, offset: 0 };
  }

  /** Starts the search for the query: from the current match while there is one (so typing on
   *  keeps the place), else from the match to resume from (it counts as shown, so the next step
   *  goes past it), otherwise from the top of the view. */
  function begin({ container, article }: FindTarget) {
    queryChanged = false;
    if (!query) {
      stopSearch();
      return;
    }
    const text = bookText.textOf(article);
    const previous = search?.current ? search : null;
    const resumed = !previous && lastMatch?.query === query ? lastMatch.anchor : null;
    lastMatch = null;
    const anchor = previous
      ? { section: previous.current!.section, offset: previous.offsetOf(previous.current!) }
      : resumed ?? viewAnchor(container, text);
    watchScroll(container);
    findTimings.searchBegins();
    search = new FindSearch(text, query, anchor);
    if (resumed) search.step(() => true); // searches the resumed match's section, which holds it
    shown = !revealOnBegin || (resumed !== null && search.current !== null);
    revealPending = revealOnBegin;
    revealRetries = 1;
    paintPending = true;
    status.active = true;
    status.searchNumber++;
  }

  function publish() {
    if (!search) return;
    status.total = search.total;
    status.ordinal = search.ordinal();
    status.counted = search.done;
    if (search.done) findTimings.counted();
  }

  // `asJump`: the place the view leaves is kept for going back even when it was already kept
  // once since the bar opened (a match chosen in the results list).
  function reveal({ container, layOutAround, beforeJump }: FindTarget, ref: MatchRef, asJump = false) {
    const book = bookText.current();
    if (!search || !book) return;
    const range = book.range(ref.section, search.offsetOf(ref), search.length);
    if ((asJump || !leftPlaceKept) && !rangeInView(container, range, MARGIN_TOP)) {
      leftPlaceKept = true;
      beforeJump?.();
    }
    revealRange(container, range, MARGIN_TOP, MARGIN_BOTTOM, layOutAround);
    // A part of the book laid out only now may have moved the match: look again next frame.
    revealPending = revealRetries-- > 0 && !rangeInView(container, range, MARGIN_TOP);
    shown = true;
    paintPending = true;
    schedule.frame();
  }

  function paint(container: HTMLElement) {
    paintPending = false;
    const book = bookText.current();
    if (search && book) paintInView(book, search, container, othersPainted ? undefined : 0);
  }

  function onScroll() {
    if (!search) return;
    paintPending = true;
    schedule.frame();
  }

  function watchScroll(container: HTMLElement) {
    if (scrollContainer === container) return;
    scrollContainer?.removeEventListener('scroll', onScroll);
    scrollContainer = container;
    container.addEventListener('scroll', onScroll, { passive: true });
  }

  function stopSearch() {
    search = null;
    revealPending = false;
    paintPending = false;
    Object.assign(status, { total: 0, ordinal: 0, active: false, counted: false });
    status.searchNumber++;
    clearMatches();
  }

  /** Searches for `text` in the next frame; an empty text clears the matches. With `resume`, the
   *  search goes on from the match current when finding stopped (find next or previous with the
   *  bar closed); otherwise it starts from the view. */
  function find(text: string, resume = false) {
    if (!resume) lastMatch = null;
    query = text;
    queryChanged = true;
    revealOnBegin = true;
    // Until its search begins, the match shown is the previous text's: a file filling in
    // meanwhile must not take the new text's match for one already shown.
    shown = false;
    schedule.frame();
  }

  /** Makes the next (+1) or previous (-1) match current and scrolls to it. */
  function step(direction: 1 | -1) {
    const elements = target();
    if (!elements) return;
    if (queryChanged) begin(elements);
    if (!search) return;
    let moved: MatchRef | null;
    if (!shown && direction > 0) {
      // The first match of this search has not been shown yet: it is the next one.
      search.step();
      moved = search.current;
    } else {
      moved = search.move(direction);
    }
    publish();
    if (moved) {
      revealRetries = 1;
      reveal(elements, moved);
    }
  }

  /** Makes the match at `offset` of `section` current and scrolls to it, as a jump (chosen in
   *  the results list): the place the view leaves is kept for going back. */
  function goTo(section: number, offset: number) {
    const elements = target();
    const ref = search?.select(section, offset);
    if (!elements || !ref) return;
    publish();
    revealRetries = 1;
    reveal(elements, ref, true);
  }

  /** Paints the other matches too (true), or the current match alone. */
  function paintOthers(on: boolean) {
    othersPainted = on;
    paintPending = true;
    schedule.frame();
  }

  /** The search running now and the text it searches, for the results list; null when none. */
  function results(): { search: FindSearch; book: BookText } | null {
    const book = bookText.current();
    return search && book ? { search, book } : null;
  }

  /** Stops finding: no search, nothing painted; the book's text is kept for the next search. */
  function stop() {
    const current = search?.current;
    lastMatch = current ? { query, anchor: { section: current.section, offset: search!.offsetOf(current) } } : null;
    schedule.cancel();
    queryChanged = false;
    reading = false;
    stopSearch();
    scrollContainer?.removeEventListener('scroll', onScroll);
    scrollContainer = null;
  }

  onBeforeUnmount(() => {
    stop();
    bookText.disconnect();
  });

  return { status, find, prepare, next: () => step(1), previous: () => step(-1), stop, goTo, results, paintOthers };
}
