import { describe, expect, it } from 'vitest';
import { placeToRestore, readingPlace } from '../components/readingPlace';

// One file's places in document order: its anchor first, then its headings.
const FILE = ['ch--__file__', 'ch--intro', 'ch--setup', 'ch--setup-details', 'ch--usage'];

describe('the reading place', () => {
  it('records the place at the top of the view with the earlier places of its file, nearest first', () => {
    expect(readingPlace(FILE, 3, 42)).toEqual({
      id: 'ch--setup-details',
      offset: 42,
      earlier: ['ch--setup', 'ch--intro', 'ch--__file__'],
    });
    expect(readingPlace(FILE, 0, 5)).toEqual({ id: 'ch--__file__', offset: 5, earlier: [] });
    expect(readingPlace(FILE, -1, 0)).toBeNull();
    expect(readingPlace(FILE, FILE.length, 0)).toBeNull();
  });

  const place = readingPlace(FILE, 3, 42);
  it.each<[string, string[], { id: string; offset: number } | null]>([
    ['the place itself, at its offset', FILE, { id: 'ch--setup-details', offset: 42 }],
    ['the nearest earlier place, at its top', ['ch--__file__', 'ch--intro', 'ch--setup'], { id: 'ch--setup', offset: 0 }],
    ['skipping removed ones', ['ch--__file__', 'ch--intro', 'ch--usage'], { id: 'ch--intro', offset: 0 }],
    ["else the file's anchor", ['ch--__file__', 'ch--usage'], { id: 'ch--__file__', offset: 0 }],
    // A place after it in the file, or in another file, is never taken.
    ['else the top', ['ch--usage', 'other--__file__', 'other--setup'], null],
  ])('comes back to %s', (_, ids, expected) => {
    expect(placeToRestore(place, (id) => ids.includes(id))).toEqual(expected);
  });

  it('goes to the top when there was no place', () => {
    expect(placeToRestore(null, () => true)).toBeNull();
  });
});
