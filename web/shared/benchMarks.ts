// The one seam between the page and its benchmarks. The page says here when a stretch of its own
// work begins and ends; this file alone writes those stretches as User Timing entries, under the
// names the benchmarks read (e2e/bench/find-bench.mjs, e2e/bench/load-frames-bench.mjs). Each
// entry costs one call of the engine's timing API, and nothing is recorded where the API is
// missing.

const FIND_FRAME = 'kv-find:frame';
const FIND_SEARCH = 'kv-find:search';
const FIND_READ = 'kv-find:read';
const FIND_COUNTED = 'kv-find:counted';

const LOAD_TURN = 'kv-load:turn';
const LOAD_SANITIZE = 'kv-load:sanitize';
const LOAD_FILL = 'kv-load:fill';
const LOAD_SHOW = 'kv-load:show';
const LOAD_STRETCHES = [LOAD_TURN, LOAD_SANITIZE, LOAD_FILL, LOAD_SHOW];

function measure(name: string, start: number): void {
  performance.measure?.(name, { start, end: performance.now() });
}

/** Find in the book's stretches of work. `start` is the stretch's `performance.now()`. */
export const findTimings = {
  /** A new search begins: the entries describe the latest search only. */
  searchBegins(): void {
    for (const name of [FIND_SEARCH, FIND_FRAME]) performance.clearMeasures?.(name);
    performance.clearMarks?.(FIND_COUNTED);
  },
  /** The book's text begins to be read ahead of the first search. */
  readingBegins(): void {
    performance.clearMeasures?.(FIND_READ);
  },
  /** A frame's work for a changed query or a match being scrolled to. */
  frame(start: number): void {
    measure(FIND_FRAME, start);
  },
  /** A slice of searching: the search's own time, apart from the rest of the frame. */
  searchSlice(start: number): void {
    measure(FIND_SEARCH, start);
  },
  /** A slice of reading the book's text ahead. */
  readSlice(start: number): void {
    measure(FIND_READ, start);
  },
  /** The search has counted the whole book. */
  counted(): void {
    performance.mark?.(FIND_COUNTED);
  },
};

/** Records a stretch of work under `name`, from the `start` it is given to now. */
const stretch = (name: string) => (start: number) => measure(name, start);

/** A book's arrival, in the stretches of the page's own work that may hold a frame back while its
 *  files come in. Kept for the latest load only. */
export const loadTimings = {
  /** A new book begins to load. */
  loadBegins(): void {
    for (const name of LOAD_STRETCHES) performance.clearMeasures?.(name);
  },
  /** A frame's files handed over, with the view's updates they cause. */
  turn: stretch(LOAD_TURN),
  /** One file sanitised. */
  sanitize: stretch(LOAD_SANITIZE),
  /** Rendered files filled into their sections. */
  fill: stretch(LOAD_FILL),
  /** The new book's article inserted. */
  show: stretch(LOAD_SHOW),
};
