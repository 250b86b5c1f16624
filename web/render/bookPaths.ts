// Addresses written in a book's documents, read as paths inside the book's folder. Every file of a
// book lies directly in that folder, so a relative address is always taken from the folder itself.

/** A relative address resolved inside the book's folder. */
export interface BookPath {
  /** The path's segments, "." and ".." resolved, each percent-encoded in one canonical way: the
   *  bytes the address names, with everything but letters, digits and "-._~" written as %XX. */
  segments: string[];
  /** The fragment as written, without its "#"; "" when there is none. */
  fragment: string;
}

const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
// The URL parser drops these everywhere in an address, and white space at both ends.
const TAB_OR_NEWLINE = /[\t\n\r]/g;
const EDGE_SPACE = /^[\t\n\f\r ]+|[\t\n\f\r ]+$/g;
const PLAIN_SEGMENT = /^[A-Za-z0-9\-._~]*$/;
const UNRESERVED = /^[A-Za-z0-9\-._~]$/;
// A percent escape, or one character (a whole code point) that must be escaped.
const ESCAPE_OR_OTHER = /%([0-9A-Fa-f]{2})|[^A-Za-z0-9\-._~]/gu;
// encodeURIComponent leaves these as they are.
const LEFT_BY_ENCODE = /[!'()*]/;

function byteEscape(code: number): string {
  return `%${code.toString(16).toUpperCase().padStart(2, '0')}`;
}

/** One segment in its canonical form. Escapes are decoded once, as bytes: an escape of a letter,
 *  digit or "-._~" becomes that character, every other escape stays (in upper case). Characters
 *  are escaped as their UTF-8 bytes. A "%" that does not begin an escape stands for itself, as
 *  browsers read it, and becomes "%25". */
function canonicalSegment(segment: string): string {
  if (PLAIN_SEGMENT.test(segment)) return segment;
  return segment.replace(ESCAPE_OR_OTHER, (match: string, hex: string | undefined) => {
    if (hex !== undefined) {
      const char = String.fromCharCode(parseInt(hex, 16));
      return UNRESERVED.test(char) ? char : `%${hex.toUpperCase()}`;
    }
    if (LEFT_BY_ENCODE.test(match)) return byteEscape(match.charCodeAt(0));
    try {
      return encodeURIComponent(match);
    } catch {
      return '%EF%BF%BD'; // a lone surrogate, as UTF-8 writes it
    }
  });
}

/** Whether an address names its scheme (http:, mailto:, data: …), as the URL parser reads it. */
export function hasScheme(address: string): boolean {
  return SCHEME.test(address.replace(TAB_OR_NEWLINE, '').replace(EDGE_SPACE, ''));
}

/** Reads `address` as a path relative to the book's folder. None for an address with a scheme
 *  (http:, data:, mailto: …), one that begins with "/" (absolute or protocol-relative), one with
 *  no path (only "#…" or "?…"), and one whose ".." lead out of the folder. Percent escapes are
 *  decoded once, so "my%20pic.png" and "my pic.png" name the same file; "%2e%2e" counts as "..". A
 *  path that ends in "/", "." or ".." names a folder and keeps an empty last segment. */
export function resolveBookPath(address: string): BookPath | null {
  const text = address.replace(TAB_OR_NEWLINE, '').replace(EDGE_SPACE, '');
  if (text === '' || SCHEME.test(text) || text.startsWith('/')) return null;
  const hash = text.indexOf('#');
  const fragment = hash >= 0 ? text.slice(hash + 1) : '';
  const beforeHash = hash >= 0 ? text.slice(0, hash) : text;
  const question = beforeHash.indexOf('?');
  const path = question >= 0 ? beforeHash.slice(0, question) : beforeHash;
  if (path === '') return null;

  const segments: string[] = [];
  const written = path.split('/');
  for (let i = 0; i < written.length; i++) {
    const segment = canonicalSegment(written[i]);
    const last = i === written.length - 1;
    if (segment === '.' || segment === '..') {
      if (segment === '..' && segments.pop() === undefined) return null;
      if (last) segments.push('');
    } else segments.push(segment);
  }
  return { segments, fragment };
}

/** Decodes one canonical segment to text; none when its bytes are not UTF-8. */
export function segmentText(segment: string): string | null {
  try {
    return decodeURIComponent(segment);
  } catch {
    return null;
  }
}
