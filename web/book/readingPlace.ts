// The reading place kept across a reload of the same book: the place (heading or file anchor)
// at the top of the view, how far the view's top lies below it, and where to fall back on when
// the edit removed it: the earlier places of the same file (a file's anchor is its first place,
// so these end with the file itself), then the other files' anchors, the following ones nearest
// first (the file was deleted or renamed: the reader goes on to the next one), then the
// preceding ones. Past them all the view goes to the top.

export interface ReadingPlace {
  id: string;
  /** Pixels from the place's top down to the view's top. */
  offset: number;
  /** The places of the same file before `id`, nearest first. */
  earlier: string[];
  /** The anchors of the files after this place's file, nearest first. */
  laterFiles: string[];
  /** The anchors of the files before this place's file, nearest first. */
  earlierFiles: string[];
}

/** The files of a book by their anchors in book order, and the one holding the place. */
export interface FileAround {
  anchors: readonly string[];
  index: number;
}

/** The reading place at `index` among `fileIds`, the place ids of one file in document order;
 *  `files` places that file in the book. */
export function readingPlace(
  fileIds: readonly string[],
  index: number,
  offset: number,
  files: FileAround = { anchors: [], index: 0 },
): ReadingPlace | null {
  if (index < 0 || index >= fileIds.length) return null;
  return {
    id: fileIds[index],
    offset,
    earlier: fileIds.slice(0, index).reverse(),
    laterFiles: files.anchors.slice(files.index + 1),
    earlierFiles: files.anchors.slice(0, Math.max(files.index, 0)).reverse(),
  };
}

/** Where the view goes in the new book: the place itself at its offset, else the nearest
 *  fallback that still exists, at its top; null for the top of the book. */
export function placeToRestore(
  place: ReadingPlace | null,
  exists: (id: string) => boolean,
): { id: string; offset: number } | null {
  if (!place) return null;
  if (exists(place.id)) return { id: place.id, offset: place.offset };
  const fallback = [...place.earlier, ...place.laterFiles, ...place.earlierFiles].find(exists);
  return fallback === undefined ? null : { id: fallback, offset: 0 };
}
