// Place ids of the book: slugs made only of Unicode letters, numbers, "-" and "_", so they can be
// written into attributes and selectors without escaping.

// The white space that separates words in headings and file names, Japanese ideographic space
// included. Kept explicit rather than \s so the set is visible where it matters.
const WS = '[\\t-\\r \\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff]';
const EDGE_SPACE = new RegExp(`^${WS}+|${WS}+$`, 'g');
const SPACE_RUN = new RegExp(`${WS}+`, 'g');
const NOT_SLUG_CHAR = /[^\p{L}\p{N}_-]/gu;
const HYPHEN_RUN = /-{2,}/g;
const EDGE_HYPHENS = /^-+|-+$/g;
const MD_SUFFIX = /\.md$/i;

export function slugify(value: unknown): string {
  const slug = String(value)
    .toLowerCase()
    .replace(EDGE_SPACE, '')
    .replace(SPACE_RUN, '-')
    .replace(NOT_SLUG_CHAR, '')
    .replace(HYPHEN_RUN, '-')
    .replace(EDGE_HYPHENS, '');
  return slug || 'h';
}

export function slugifyFileName(name: unknown): string {
  return slugify(String(name).replace(MD_SUFFIX, ''));
}

/** Ids that come from a document's own HTML are moved under this prefix when sanitising. */
export const DOCUMENT_ID_PREFIX = 'user-content-';

/** The slug a file's ids begin with: its file slug, with an underscore in front when the ids would
 *  otherwise begin like an id from a document's HTML, so the two kinds can never be equal. */
export function fileIdSlug(name: unknown): string {
  const slug = slugifyFileName(name);
  return slug === 'user-content' || slug.startsWith(DOCUMENT_ID_PREFIX) ? `_${slug}` : slug;
}

/** The id of a file's anchor element. */
export function fileAnchorId(slug: string): string {
  return `${slug}--__file__`;
}

const HTML_ESCAPES: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};
const NEEDS_ESCAPE = /[&<>"']/;
const ESCAPE_CHARS = /[&<>"']/g;

/** Escapes text for element content and attribute values alike. */
export function escapeHtml(value: unknown): string {
  const text = value == null ? '' : String(value);
  return NEEDS_ESCAPE.test(text) ? text.replace(ESCAPE_CHARS, (c) => HTML_ESCAPES[c]) : text;
}
