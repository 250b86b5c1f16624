// Where a link in the book leads. "#x" names a place anywhere in the book; "02-setup.md#x" names a
// file of the book and a place in it, and so do the forms folders written for static site
// builders link their pages with: "02-setup.html#x", "02-setup#x" without an extension, and
// "/guide/02-setup" from the site's root when the folder is that site's "guide" folder.
// Everything the book view cannot follow gets its address as a tooltip, so the reader sees why
// nothing happens.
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

/** The book file a page name stands for: "a.md" itself, "a.html" and "a" (no extension) for
 *  "a.md". */
function bookFileOfPage(files: RenderedFile[], name: string): RenderedFile | null {
  if (MARKDOWN_NAME.test(name)) return bookFileNamed(files, name);
  const html = HTML_NAME.exec(name);
  if (html) return bookFileNamed(files, `${html[1]}.md`);
  if (!name.includes('.')) return bookFileNamed(files, `${name}.md`);
  return null;
}

/** The names of the folders that hold a book file, outermost first, from its path. */
function folderNames(file: RenderedFile): string[] {
  const path = typeof file.path === 'string' ? file.path : '';
  return path.split('/').filter((part) => part !== '').slice(0, -1);
}

/** Whether the folders a root-absolute link passes through are the last folders of the file's
 *  own path: "/guide/essentials/computed" reaches computed.md of ".../docs/guide/essentials". */
function endsWithFolders(file: RenderedFile, linked: string[]): boolean {
  const own = folderNames(file);
  if (linked.length > own.length) return false;
  const tail = own.slice(own.length - linked.length);
  return linked.every((name, index) => name === tail[index]);
}

/** The file of the book a link names, with the fragment it asks for; none when the link names
 *  anything else (a file not in the book, a folder, another kind of file, a web address). A
 *  relative link names a file directly in the folder; a root-absolute one ("/a/b/page") a file
 *  whose folder path ends with its folders. */
export function bookLinkTarget(href: string, files: RenderedFile[]): BookLinkTarget | null {
  const text = href.trim();
  const fromRoot = text.startsWith('/') && !text.startsWith('//');
  const path = resolveBookPath(fromRoot ? text.slice(1) : text);
  if (!path || (!fromRoot && path.segments.length !== 1)) return null;
  const names = path.segments.map(segmentText);
  if (names.some((name) => name === null)) return null;
  const name = names[names.length - 1]!;
  if (!name) return null;
  const file = bookFileOfPage(files, name);
  if (!file || (fromRoot && !endsWithFolders(file, names.slice(0, -1) as string[]))) return null;
  return { file, fragment: path.fragment };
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
