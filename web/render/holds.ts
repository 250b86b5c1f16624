// Holds on a piece of work: each lasts until its promise settles, and the work goes on once the
// last is over. The render pool holds its workers and a book's render its hand-over with it while
// a newly shown book is painted.

export interface Holds {
  /** Whether a hold is on now. */
  on(): boolean;
  /** Holds until `settled` settles, then calls the `released` given at creation. */
  until(settled: Promise<unknown>): void;
}

export function createHolds(released: () => void): Holds {
  let count = 0;
  return {
    on: () => count > 0,
    until(settled) {
      count++;
      const end = () => {
        count--;
        released();
      };
      settled.then(end, end);
    },
  };
}
