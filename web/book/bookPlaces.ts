// The places of the shown article, collected once per book: its file sections and, for each, the
// headings and file anchors in document order, with the anchor ids of its files. The active
// heading, the reading place and Tab's layout read the article through it.
import type { RenderedFile } from '../render';
import { lastPlaceAtOrAbove } from './readingLine';
import { nearSectionOf } from './sectionLayout';

/** The elements a reader's place can be: headings and file anchors. */
export const PLACES = '.kv-heading[id], .kv-file-anchor[id]';

export interface FoundPlace {
  place: HTMLElement;
  /** The places of the same file. */
  inFile: HTMLElement[];
  /** The file's index in the book. */
  file: number;
}

export interface BookPlaces {
  /** Reads the places of an article just filled with `files`; when `changed` is given, only of
   *  those sections (the others are the same elements as at the last read). */
  read(article: HTMLElement, files: readonly RenderedFile[], changed?: readonly number[]): void;
  /** Reads again the places of one section, just filled with its file. */
  readSection(index: number): void;
  sections(): readonly HTMLElement[];
  /** The anchor ids of the shown article's files (the files given may already be the next book's). */
  fileIds(): readonly string[];
  /** The last place whose top is at or above `line`. */
  atOrAbove(line: number): FoundPlace | null;
}

// Where an element is; the places of a section are measured only once it is laid out (the view
// may have got to it before the section watch saw it coming).
function topOf(el: HTMLElement): number {
  if (!el.classList.contains('kv-file')) nearSectionOf(el);
  return el.getBoundingClientRect().top;
}

export function createBookPlaces(): BookPlaces {
  let sections: HTMLElement[] = [];
  let places: HTMLElement[][] = [];
  let fileIds: string[] = [];
  return {
    read(article, files, changed) {
      sections = Array.from(article.children).filter((el): el is HTMLElement => el.classList.contains('kv-file'));
      const placesOf = (section: HTMLElement) => Array.from(section.querySelectorAll<HTMLElement>(PLACES));
      if (changed && places.length === sections.length) changed.forEach((i) => (places[i] = placesOf(sections[i])));
      else places = sections.map(placesOf);
      fileIds = files.map((file) => file.fileId);
    },
    readSection(index) {
      if (sections[index]) places[index] = Array.from(sections[index].querySelectorAll<HTMLElement>(PLACES));
    },
    sections: () => sections,
    fileIds: () => fileIds,
    atOrAbove(line) {
      const found = lastPlaceAtOrAbove(sections, places, topOf, line);
      return found && { place: places[found.section][found.index], inFile: places[found.section], file: found.section };
    },
  };
}
