import { describe, expect, it } from 'vitest';
import { createJumpHistory, HISTORY_LIMIT, type HistoryPlace } from '../book/jumpHistory';
import { readingPlace } from '../book/readingPlace';

const at = (id: string, offset = 0): HistoryPlace => readingPlace([id], 0, offset);
const ids = (places: (HistoryPlace | undefined)[]) => places.map((p) => (p === undefined ? 'none' : p === null ? 'top' : `${p.id}+${p.offset}`));

describe('jump history', () => {
  it('goes back to where each jump left and forward to where it went', () => {
    const history = createJumpHistory();
    history.leave(null); // the top, to a
    history.leave(at('a', 12)); // a, to b
    expect(ids([history.back(at('b', 3)), history.back(at('a', 12)), history.back(null)])).toEqual(['a+12', 'top', 'none']);
    expect(ids([history.forward(null), history.forward(at('a', 12)), history.forward(at('b', 3))])).toEqual(['a+12', 'b+3', 'none']);
  });

  it('drops the places ahead when a new jump is made after going back', () => {
    const history = createJumpHistory();
    history.leave(at('a'));
    history.back(at('b'));
    expect(history.canGoForward()).toBe(true);
    history.leave(at('a'));
    expect([history.canGoBack(), history.canGoForward()]).toEqual([true, false]);
  });

  it(`keeps the last ${HISTORY_LIMIT} places`, () => {
    const history = createJumpHistory();
    for (let i = 0; i < HISTORY_LIMIT + 5; i++) history.leave(at(`p${i}`));
    const back: (HistoryPlace | undefined)[] = [];
    while (history.canGoBack()) back.push(history.back(null));
    expect(back).toHaveLength(HISTORY_LIMIT);
    expect(ids(back.slice(-1))).toEqual(['p5+0']);
  });

  it('keeps through a reload only the places still in the book, and none for another book', () => {
    const history = createJumpHistory();
    for (const id of ['a', 'gone', 'b']) history.leave(at(id));
    history.back(at('c'));
    history.keepWhere((id) => id !== 'gone');
    expect(ids([history.back(null), history.back(null), history.back(null)])).toEqual(['a+0', 'none', 'none']);
    expect(ids([history.forward(null), history.forward(null)])).toEqual(['top', 'c+0']);
    history.clear();
    expect([history.canGoBack(), history.canGoForward()]).toEqual([false, false]);
  });
});
