// The document renderer: book files to sanitised HTML with stable place ids, in batches so the
// page can repaint its progress line between them.
import { rewriteBookAddresses } from './book-addresses';
import { markdownToHtml } from './markdown';
import { sanitizeDocument } from './sanitize';
import { escapeHtml, fileAnchorId, fileIdSlug } from './slug';
import type { BookFile, HeadingEntry, NavEntry, RenderedFile } from './types';
import { UniqueIds } from './unique-ids';

export { DOCUMENT_ID_PREFIX, escapeHtml, fileIdSlug, slugify, slugifyFileName } from './slug';
export type { BookFile, HeadingEntry, NavEntry, RenderedFile };

export const RENDER_BATCH_SIZE = 5;

/** Renders one file. `slug` begins every id of the file; a book gives each file its own. When
 *  the Markdown cannot be rendered at all (a file of 50,000 ">" overflows the parser's stack),
 *  the file shows its text as it is, marked `renderFailed`, and the rest of the book is kept. */
export function renderFile(file: BookFile, slug = fileIdSlug(file.name)): RenderedFile {
  const fileId = fileAnchorId(slug);
  const content = typeof file.content === 'string' ? file.content : '';
  let body = '';
  let headings: HeadingEntry[] = [];
  let renderFailed = false;
  if (content) {
    try {
      const parsed = markdownToHtml(content, slug);
      // Pictures are pointed at the book's folder only after the sanitiser judged the addresses.
      body = rewriteBookAddresses(sanitizeDocument(parsed.html));
      headings = parsed.headings;
    } catch {
      body = `<pre class="kv-plain-text">${escapeHtml(content)}</pre>\n`;
      renderFailed = true;
    }
  }
  // The anchor is added after sanitising: its id is built from letters, numbers, "-" and "_" only.
  const anchor = `<a id="${fileId}" class="kv-file-anchor" aria-hidden="true"></a>`;
  const rendered: RenderedFile = { ...file, slug, fileId, html: anchor + body, headings };
  if (renderFailed) rendered.renderFailed = true;
  return rendered;
}

function yieldToPage(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** Renders every file in order; after each full batch but the last it reports progress and lets
 *  the page run. The final (total, total) report comes once at the end. Files whose names give
 *  the same slug (A.md, a.md) get distinct ids in book order: the second begins "a-2--". */
export async function renderFiles(
  files: BookFile[],
  onProgress?: (done: number, total: number) => void,
): Promise<RenderedFile[]> {
  const total = files.length;
  const rendered: RenderedFile[] = new Array(total);
  const slugs = new UniqueIds();
  for (let i = 0; i < total; i++) {
    rendered[i] = renderFile(files[i], slugs.claim(fileIdSlug(files[i].name)));
    const done = i + 1;
    if (done % RENDER_BATCH_SIZE === 0 && done < total) {
      onProgress?.(done, total);
      await yieldToPage();
    }
  }
  onProgress?.(total, total);
  return rendered;
}

export function buildNav(files: RenderedFile[]): NavEntry[] {
  return files.map((file) => ({
    id: file.fileId,
    name: file.name,
    headings: file.headings.filter((h) => h.level <= 3),
  }));
}
