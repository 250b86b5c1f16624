// The reading place kept across a reload of the same book: the place (heading or file anchor)
// at the top of the view, how far the view's top lies below it, and the earlier places of the
// same file to fall back on when the edit removed it. A file's anchor is its first place, so
// the fallbacks end with the file itself; past them the view goes to the top.

export interface ReadingPlace {
  id: string;
  /** Pixels from the place's top down to the view's top. */
  offset: number;
  /** The places of the same file before `id`, nearest first. */
  earlier: string[];
}

/** The reading place at `index` among `fileIds`, the place ids of one file in document order. */
export function readingPlace(fileIds: readonly string[], index: number, offset: number): ReadingPlace | null {
  if (index < 0 || index >= fileIds.length) return null;
  return { id: fileIds[index], offset, earlier: fileIds.slice(0, index).reverse() };
}

/** Where the view goes in the new book: the place itself at its offset, else the nearest earlier
 *  place of its file that still exists, at its top; null for the top of the book. */
export function placeToRestore(
  place: ReadingPlace | null,
  exists: (id: string) => boolean,
): { id: string; offset: number } | null {
  if (!place) return null;
  if (exists(place.id)) return { id: place.id, offset: place.offset };
  const earlier = place.earlier.find(exists);
  return earlier === undefined ? null : { id: earlier, offset: 0 };
}
