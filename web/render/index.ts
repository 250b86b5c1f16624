// The document renderer: book files to sanitised HTML with stable place ids, in batches so the
// page can repaint its progress line between them.
import DOMPurify from 'dompurify';
import { markdownToHtml } from './markdown';
import { slugifyFileName } from './slug';
import type { BookFile, HeadingEntry, NavEntry, RenderedFile } from './types';

export { escapeHtml, slugify, slugifyFileName } from './slug';
export type { BookFile, HeadingEntry, NavEntry, RenderedFile };

export const RENDER_BATCH_SIZE = 5;

// The renderer's own attributes that DOMPurify's defaults would drop.
const SANITIZE_CONFIG = { ADD_ATTR: ['target', 'rel', 'data-external', 'data-kv-mermaid'] };

export function renderFile(file: BookFile): RenderedFile {
  const slug = slugifyFileName(file.name);
  const fileId = `${slug}--__file__`;
  const content = typeof file.content === 'string' ? file.content : '';
  let body = '';
  let headings: HeadingEntry[] = [];
  if (content) {
    const parsed = markdownToHtml(content, slug);
    headings = parsed.headings;
    body = DOMPurify.sanitize(parsed.html, SANITIZE_CONFIG) as string;
  }
  // The anchor is added after sanitising: its id is built from letters, numbers, "-" and "_" only.
  const anchor = `<a id="${fileId}" class="kv-file-anchor" aria-hidden="true"></a>`;
  return { ...file, slug, fileId, html: anchor + body, headings };
}

function yieldToPage(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/** Renders every file in order; after each full batch but the last it reports progress and lets
 *  the page run. The final (total, total) report comes once at the end. */
export async function renderFiles(
  files: BookFile[],
  onProgress?: (done: number, total: number) => void,
): Promise<RenderedFile[]> {
  const total = files.length;
  const rendered: RenderedFile[] = new Array(total);
  for (let i = 0; i < total; i++) {
    rendered[i] = renderFile(files[i]);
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
