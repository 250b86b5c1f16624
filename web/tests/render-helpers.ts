// Building books in tests: the article as the book view shows it, and the plain pipeline that the
// renderer's shortcuts are checked against.
import { renderFile } from '../render';
import { rewriteBookAddresses } from '../render/bookAddresses';
import { markdownToHtml, type Detection } from '../render/markdown';
import { sanitizeDocument } from '../render/sanitize';
import { fileIdSlug } from '../render/slug';

/** The book as the book view shows it: one section per file inside the article, in the document. */
export function shownArticle(files: Record<string, string>): HTMLElement {
  const el = document.createElement('article');
  el.innerHTML = Object.entries(files)
    .map(([name, content]) => `<section class="kv-file">${renderFile({ name, content }).html}</section>`)
    .join('\n');
  document.body.append(el);
  return el;
}

/** HTML as the page's parser writes it back. */
export function normalised(html: string): string {
  const div = document.createElement('div');
  div.innerHTML = html;
  return div.innerHTML;
}

/** One file through marked with the renderer's rules, the sanitiser, then the book's picture
 *  addresses, with no shortcut. */
export function plainPipeline(name: string, content: string, detection: Detection = 'later'): string {
  const slug = fileIdSlug(name);
  const anchor = `<a id="${slug}--__file__" class="kv-file-anchor" aria-hidden="true"></a>`;
  return anchor + rewriteBookAddresses(sanitizeDocument(markdownToHtml(content, slug, detection).html));
}
