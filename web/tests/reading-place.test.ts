import { describe, expect, it } from 'vitest';
import { placeToRestore, readingPlace } from '../book/readingPlace';

// One file's places in document order: its anchor first, then its headings.
const FILE = ['ch--__file__', 'ch--intro', 'ch--setup', 'ch--setup-details', 'ch--usage'];

// The book's files by their anchors; FILE is the third.
const BOOK = ['a--__file__', 'b--__file__', 'ch--__file__', 'd--__file__', 'e--__file__'];
const IN_BOOK = { anchors: BOOK, index: 2 };

describe('the reading place', () => {
  it('records the place at the top of the view with the earlier places of its file and the other files, nearest first', () => {
    expect(readingPlace(FILE, 3, 42, IN_BOOK)).toEqual({
      id: 'ch--setup-details',
      offset: 42,
      earlier: ['ch--setup', 'ch--intro', 'ch--__file__'],
      laterFiles: ['d--__file__', 'e--__file__'],
      earlierFiles: ['b--__file__', 'a--__file__'],
    });
    expect(readingPlace(FILE, 0, 5)).toEqual({ id: 'ch--__file__', offset: 5, earlier: [], laterFiles: [], earlierFiles: [] });
    expect(readingPlace(FILE, -1, 0)).toBeNull();
    expect(readingPlace(FILE, FILE.length, 0)).toBeNull();
  });

  const place = readingPlace(FILE, 3, 42, IN_BOOK);
  it.each<[string, string[], { id: string; offset: number } | null]>([
    ['the place itself, at its offset', FILE, { id: 'ch--setup-details', offset: 42 }],
    ['the nearest earlier place, at its top', ['ch--__file__', 'ch--intro', 'ch--setup'], { id: 'ch--setup', offset: 0 }],
    ['skipping removed ones', ['ch--__file__', 'ch--intro', 'ch--usage'], { id: 'ch--intro', offset: 0 }],
    ["else the file's anchor", ['ch--__file__', 'ch--usage'], { id: 'ch--__file__', offset: 0 }],
    // A place after it in the file, or a heading of another file, is never taken.
    ['else the top', ['ch--usage', 'other--__file__', 'd--setup', 'b--setup'], null],
    // The file was deleted or renamed.
    ['else the next file still there', ['ch--usage', 'a--__file__', 'b--__file__', 'e--__file__'], { id: 'e--__file__', offset: 0 }],
    ['else the nearest previous file', ['a--__file__', 'b--__file__', 'ch--usage'], { id: 'b--__file__', offset: 0 }],
  ])('comes back to %s', (_, ids, expected) => {
    expect(placeToRestore(place, (id) => ids.includes(id))).toEqual(expected);
  });

  it('goes to the top when there was no place', () => {
    expect(placeToRestore(null, () => true)).toBeNull();
  });
});
