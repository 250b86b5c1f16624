// Back and forward over the reader's jumps (a link, a sidebar entry, the back-to-top button, the
// book's top and end keys): before each jump the place it leaves is kept; going back returns
// there and keeps the place it leaves for going forward again. Scrolling by hand is no entry. A
// place is a reading place (null: the book's top), so a return lands where the jump left, as a
// reload does.
import type { ReadingPlace } from './readingPlace';

export type HistoryPlace = ReadingPlace | null;

/** At most this many places each way; the oldest go first. */
export const HISTORY_LIMIT = 100;

export interface JumpHistory {
  /** A jump leaves `from`: the places ahead are dropped. */
  leave(from: HistoryPlace): void;
  /** The place to go back to, given where the view is; undefined when there is none. */
  back(current: HistoryPlace): HistoryPlace | undefined;
  forward(current: HistoryPlace): HistoryPlace | undefined;
  canGoBack(): boolean;
  canGoForward(): boolean;
  /** Keeps only the places still in the book (a reload), or none (another book). */
  keepWhere(exists: (id: string) => boolean): void;
  clear(): void;
}

export function createJumpHistory(): JumpHistory {
  let behind: HistoryPlace[] = [];
  let ahead: HistoryPlace[] = [];

  const push = (list: HistoryPlace[], place: HistoryPlace) => {
    list.push(place);
    if (list.length > HISTORY_LIMIT) list.shift();
  };

  function step(from: HistoryPlace[], to: HistoryPlace[], current: HistoryPlace): HistoryPlace | undefined {
    if (from.length === 0) return undefined;
    push(to, current);
    return from.pop();
  }

  const stillThere = (exists: (id: string) => boolean) => (place: HistoryPlace) => place === null || exists(place.id);

  return {
    leave(from) {
      push(behind, from);
      ahead = [];
    },
    back: (current) => step(behind, ahead, current),
    forward: (current) => step(ahead, behind, current),
    canGoBack: () => behind.length > 0,
    canGoForward: () => ahead.length > 0,
    keepWhere(exists) {
      behind = behind.filter(stillThere(exists));
      ahead = ahead.filter(stillThere(exists));
    },
    clear() {
      behind = [];
      ahead = [];
    },
  };
}
