// Where a link in the book leads. "#x" names a place anywhere in the book; "02-setup.md#x" (or
// "02-setup.html#x", as folders written for static site builders link their pages) names a file
// of the book and a place in it. Everything the book view cannot follow gets its address as a
// tooltip, so the reader sees why nothing happens.
import { DOCUMENT_ID_PREFIX, slugify, type RenderedFile } from '../render';
import { hasScheme, resolveBookPath, segmentText } from '../render/bookPaths';

const MARKDOWN_NAME = /^.+\.md$/i;
const HTML_NAME = /^(.+)\.html$/i;

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** The element a fragment names inside `scope`; none for an empty fragment. For the fragment as
 *  written and then percent-decoded, in turn: the element of that exact id; the document's own
 *  element of that id or name (the sanitiser moved those under "user-content-"); the first
 *  heading whose id ends in "--" and the fragment, so a bare heading slug reaches a heading. Then
 *  the first heading whose id ends in the fragment's slug, so "#Raw Identifiers" finds the
 *  heading "Raw identifiers". Last, a fragment that ends in "-N" as the code-hosting site numbers
 *  repeated headings (from "-1" for the second) finds the heading numbered "-N+1" here (from
 *  "-2"). */
export function findPlace(scope: HTMLElement, fragment: string): HTMLElement | null {
  if (!fragment) return null;
  // The sidebar's jumps name exact ids; the document finds those at once.
  const exact = document.getElementById(fragment);
  if (exact && scope.contains(exact)) return exact;
  const withIds = Array.from(scope.querySelectorAll<HTMLElement>('[id]'));
  const ownIdEndingIn = (end: string) => {
    const suffix = `--${end}`;
    return withIds.find((el) => el.id.endsWith(suffix) && !el.id.startsWith(DOCUMENT_ID_PREFIX)) ?? null;
  };
  const text = decoded(fragment);
  for (const id of text === fragment ? [fragment] : [fragment, text]) {
    const documentId = DOCUMENT_ID_PREFIX + id;
    const found =
      withIds.find((el) => el.id === id) ??
      withIds.find((el) => el.id === documentId) ??
      Array.from(scope.querySelectorAll<HTMLElement>('a[name]')).find((a) => a.getAttribute('name') === documentId) ??
      ownIdEndingIn(id);
    if (found) return found;
  }
  return ownIdEndingIn(slugify(text)) ?? repeatedHeading(ownIdEndingIn, slugify(text));
}

const SITE_NUMBER = /^(.+)-(\d{1,4})$/;

/** The repeated heading that a link numbered as the code-hosting site numbers them names. */
function repeatedHeading(ownIdEndingIn: (end: string) => HTMLElement | null, slug: string): HTMLElement | null {
  const numbered = SITE_NUMBER.exec(slug);
  return numbered ? ownIdEndingIn(`${numbered[1]}-${Number(numbered[2]) + 1}`) : null;
}

/** The book file of this name: the file of exactly that name, else the only one whose name
 *  differs from it in letter case alone (as the folder's author saw it on a file system that
 *  ignores case). */
function bookFileNamed(files: RenderedFile[], name: string): RenderedFile | null {
  const exact = files.find((file) => file.name === name);
  if (exact) return exact;
  const lower = name.toLowerCase();
  const alike = files.filter((file) => file.name.toLowerCase() === lower);
  return alike.length === 1 ? alike[0] : null;
}

export interface BookLinkTarget {
  file: RenderedFile;
  /** The fragment as written, without "#"; "" for the file's top. */
  fragment: string;
}

/** The file of the book a relative link names, with the fragment it asks for; none when the link
 *  names anything else (a file not in the book, a folder, another kind of file, a web address). */
export function bookLinkTarget(href: string, files: RenderedFile[]): BookLinkTarget | null {
  const path = resolveBookPath(href);
  if (!path || path.segments.length !== 1) return null;
  const name = segmentText(path.segments[0]);
  if (!name) return null;
  const html = HTML_NAME.exec(name);
  let file: RenderedFile | null = null;
  if (MARKDOWN_NAME.test(name)) file = bookFileNamed(files, name);
  else if (html) file = bookFileNamed(files, `${html[1]}.md`);
  return file ? { file, fragment: path.fragment } : null;
}

/** Whether a click on a link with this address does nothing in the book view: not a place in
 *  the book, not a file of it, not an address with a scheme (web links open outside). */
export function isDeadLink(href: string, files: RenderedFile[]): boolean {
  return href !== '' && !href.startsWith('#') && !hasScheme(href) && !bookLinkTarget(href, files);
}

function shownAddress(href: string): string {
  try {
    return decodeURI(href);
  } catch {
    return href;
  }
}

/** Adds the address of each dead link of the article to its tooltip, below its own title. */
export function markDeadLinks(article: HTMLElement, files: RenderedFile[]): void {
  for (const link of article.querySelectorAll<HTMLElement>('a[href]')) {
    const href = link.getAttribute('href')!;
    if (!isDeadLink(href, files)) continue;
    const title = link.getAttribute('title');
    link.setAttribute('title', title ? `${title}\n${shownAddress(href)}` : shownAddress(href));
  }
}
