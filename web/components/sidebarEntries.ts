// What the sidebar lists: each file under its name or its title, and the filter that narrows the
// list to the files and headings whose text holds what the reader typed.
import { navEntry, type HeadingEntry, type NavEntry, type RenderedFile } from '../render';
import type { ChapterTitles } from '../store';

export interface SidebarEntry extends NavEntry {
  /** What the file's button shows: its title in titles mode, else its name. */
  label: string;
}

/** An entry as the sidebar takes it: without a label, the file's name shows. */
export type ListedEntry = NavEntry & Partial<Pick<SidebarEntry, 'label'>>;

/** The title the book's table of contents gives the file; empty when it gives none. */
function tableTitle(file: RenderedFile): string {
  return typeof file.title === 'string' ? file.title : '';
}

/** Whether the book came with a table of contents (the host then gives its files titles). */
export function hasTableOfContents(files: RenderedFile[]): boolean {
  return files.some((file) => tableTitle(file) !== '');
}

/** Whether the sidebar shows titles: the reader's choice, else when the book has a table. */
export function showsTitles(setting: ChapterTitles, files: RenderedFile[]): boolean {
  return setting === 'auto' ? hasTableOfContents(files) : setting === 'on';
}

/** A file's title: the table's link text, else its first heading, else its name. A file not
 *  rendered yet has no headings so far and shows its name until it is. */
export function chapterTitle(file: RenderedFile): string {
  return tableTitle(file) || file.headings[0]?.text.trim() || file.name;
}

/** A file's entry labelled by its title in titles mode, else by its name. */
function labelled(entry: NavEntry, file: RenderedFile | undefined, titles: boolean): SidebarEntry {
  return { ...entry, label: titles && file ? chapterTitle(file) : entry.name };
}

export function sidebarEntries(nav: NavEntry[], files: RenderedFile[], titles: boolean): SidebarEntry[] {
  return nav.map((entry, index) => labelled(entry, files[index], titles));
}

/** The sidebar's entries of a book, made by the function returned: a file keeps the same entry
 *  object as long as its record (never changed once made) and the titles mode stay the same, so
 *  the list redraws only the entries of the files that changed (one rendered, the current one). */
export function keptSidebarEntries(): (files: RenderedFile[], titles: boolean) => SidebarEntry[] {
  const made = new WeakMap<RenderedFile, { titles: boolean; entry: SidebarEntry }>();
  return (files, titles) =>
    files.map((file) => {
      const kept = made.get(file);
      if (kept && kept.titles === titles) return kept.entry;
      const entry = labelled(navEntry(file), file, titles);
      made.set(file, { titles, entry });
      return entry;
    });
}

/** Text as the filter compares it: full-width Latin letters and digits as their ASCII forms, and
 *  Latin letters in lower case. Japanese text stays as it is. */
export function filterKey(text: string): string {
  return text.normalize('NFKC').toLowerCase();
}

export interface FilteredEntry {
  entry: SidebarEntry;
  /** The file's own label or name holds the text. */
  fileMatches: boolean;
  headings: HeadingEntry[];
}

/** The entries whose label, name or headings hold `query`, each with its matching headings;
 *  none for an empty query (no filter). */
export function filterEntries(entries: SidebarEntry[], query: string): FilteredEntry[] | null {
  const key = filterKey(query.trim());
  if (!key) return null;
  const found: FilteredEntry[] = [];
  for (const entry of entries) {
    const fileMatches = filterKey(entry.label).includes(key) || filterKey(entry.name).includes(key);
    const headings = entry.headings.filter((heading) => filterKey(heading.text).includes(key));
    if (fileMatches || headings.length > 0) found.push({ entry, fileMatches, headings });
  }
  return found;
}

/** Where Enter goes: the first entry listed, a file or else its first heading. */
export function firstFound(found: FilteredEntry[]): string | null {
  const first = found[0];
  if (!first) return null;
  return first.fileMatches ? first.entry.id : first.headings[0].id;
}
