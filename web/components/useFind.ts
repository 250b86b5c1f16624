// Find in the book: searching the shown book as the user types, stepping through the matches,
// painting them and keeping the current one in view. The find bar (FindBar.vue) drives it.
//
// Work is done in animation frames: a changed query is searched at most once per frame, a long
// first search (the book's text is read section by section) goes on over several frames in
// short slices, and the painted matches follow the view as it scrolls. Only the matches in and
// near the view are painted: the engine's cost of painting highlights grows with their number.
import { onBeforeUnmount, reactive } from 'vue';
import { BookText } from '../render/bookText';
import { clearMatches, paintMatches } from '../render/findHighlights';
import { FindSearch, type FindAnchor, type MatchRef } from '../render/findSearch';
import { rangeInView, revealRange, spansInView } from './findView';

/** The elements of the book view that find works on. */
export interface FindTarget {
  /** The book's scroll container. */
  container: HTMLElement;
  /** The element that holds the book's file sections. */
  article: HTMLElement;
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
}

const SLICE_MS = 10; // search time per frame while a search runs
const MARGIN_TOP = 72; // px between the view's top edge and a match scrolled to (below the find bar, above the reading line)
const MARGIN_BOTTOM = 40; // px kept free at the view's bottom
const MAX_PAINTED = 1500; // matches painted at most at a time

export function useFind(target: () => FindTarget | null) {
  const status = reactive<FindStatus>({ total: 0, ordinal: 0, active: false, counted: false });
  let book: BookText | null = null;
  let observer: MutationObserver | null = null;
  let search: FindSearch | null = null;
  let query = '';
  let queryChanged = false; // a search for `query` is to begin in the next frame
  let revealOnBegin = false; // that search scrolls to its first match (not so after a change of the book)
  let shown = false; // the current match of `search` has been scrolled to
  let revealPending = false;
  let revealRetries = 0;
  let paintPending = false;
  let frame = 0;
  let scrollContainer: HTMLElement | null = null;

  function schedule() {
    if (!frame) frame = requestAnimationFrame(onFrame);
  }

  function onFrame() {
    frame = 0;
    const elements = target();
    if (!elements) return;
    if (queryChanged) begin(elements);
    if (search && !search.done) {
      const deadline = performance.now() + SLICE_MS;
      if (search.step(() => performance.now() >= deadline)) publish();
      else schedule();
    }
    if (search?.current && revealPending) reveal(elements.container, search.current);
    if (paintPending) paint(elements.container);
  }

  /** The text of the shown article; read afresh for another article. */
  function bookFor(article: HTMLElement): BookText {
    if (book?.article === article) return book;
    observer?.disconnect();
    book = new BookText(article);
    observer = new MutationObserver(onBookChanged);
    observer.observe(article, { childList: true, subtree: true, characterData: true });
    return book;
  }

  // The article was filled with another book, or a section changed (a diagram was drawn): what
  // was read from it is dropped and the query is searched again.
  function onBookChanged(records: MutationRecord[]) {
    if (!book) return;
    for (const record of records) {
      if (record.target === book.article) {
        book.reset();
        search = null; // its matches belong to the previous content: start again from the view
      } else {
        const section = book.sectionOf(record.target);
        if (section >= 0) book.invalidate(section);
      }
    }
    if (status.active) {
      queryChanged = true;
      revealOnBegin = false; // the reader may have scrolled away from the match meanwhile
      schedule();
    }
  }

  function viewAnchor(container: HTMLElement, text: BookText): FindAnchor {
    const span = spansInView(text, container, 0)[0];
    return span ? { section: span.section, offset: span.from } : { section: 0, offset: 0 };
  }

  /** Starts the search for the query: from the current match while there is one (so typing on
   *  keeps the place), otherwise from the top of the view. */
  function begin({ container, article }: FindTarget) {
    queryChanged = false;
    if (!query) {
      stopSearch();
      return;
    }
    const text = bookFor(article);
    const previous = search?.current ? search : null;
    const anchor = previous
      ? { section: previous.current!.section, offset: previous.offsetOf(previous.current!) }
      : viewAnchor(container, text);
    watchScroll(container);
    search = new FindSearch(text, query, anchor);
    shown = !revealOnBegin;
    revealPending = revealOnBegin;
    revealRetries = 1;
    paintPending = true;
    status.active = true;
  }

  function publish() {
    if (!search) return;
    status.total = search.total;
    status.ordinal = search.ordinal();
    status.counted = search.done;
  }

  function reveal(container: HTMLElement, ref: MatchRef) {
    if (!search || !book) return;
    const range = book.range(ref.section, search.offsetOf(ref), search.length);
    revealRange(container, range, MARGIN_TOP, MARGIN_BOTTOM);
    // A part of the book laid out only now may have moved the match: look again next frame.
    revealPending = revealRetries-- > 0 && !rangeInView(container, range, MARGIN_TOP);
    shown = true;
    paintPending = true;
    schedule();
  }

  function paint(container: HTMLElement) {
    paintPending = false;
    if (!search || !book) return;
    const current = search.current;
    const currentOffset = current ? search.offsetOf(current) : -1;
    const ranges: Range[] = [];
    let currentRange: Range | null = null;
    for (const span of spansInView(book, container, container.clientHeight / 2)) {
      const room = MAX_PAINTED - ranges.length;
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

  function onScroll() {
    if (!search) return;
    paintPending = true;
    schedule();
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
    clearMatches();
  }

  /** Searches for `text` in the next frame; an empty text clears the matches. */
  function find(text: string) {
    query = text;
    queryChanged = true;
    revealOnBegin = true;
    schedule();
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
      reveal(elements.container, moved);
    }
  }

  /** Stops finding: no search, nothing painted; the book's text is kept for the next search. */
  function stop() {
    if (frame) cancelAnimationFrame(frame);
    frame = 0;
    queryChanged = false;
    stopSearch();
    scrollContainer?.removeEventListener('scroll', onScroll);
    scrollContainer = null;
  }

  onBeforeUnmount(() => {
    stop();
    observer?.disconnect();
  });

  return { status, find, next: () => step(1), previous: () => step(-1), stop };
}
