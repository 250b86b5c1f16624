// The document renderer: book files to sanitised HTML with stable place ids, in batches so the
// page can repaint its progress line between them.
import { rewriteBookAddresses } from './bookAddresses';
import { looksCostlyToParse } from './costlyText';
import { markdownToHtml, type ParsedDocument } from './markdown';
import { sanitizeParsed } from './sanitize';
import { escapeHtml, fileAnchorId, fileIdSlug } from './slug';
import type { BookFile, HeadingEntry, NavEntry, RenderedFile } from './types';
import { UniqueIds } from './uniqueIds';
import { renderInWorkers, type JobResult } from './workerPool';

export { DOCUMENT_ID_PREFIX, escapeHtml, fileIdSlug, slugify, slugifyFileName } from './slug';
export type { BookFile, HeadingEntry, NavEntry, RenderedFile };

export const RENDER_BATCH_SIZE = 5;

const contentOf = (file: BookFile) => (typeof file.content === 'string' ? file.content : '');

/** The rendered record of a file from its parsed document; "failed" shows the file's text as it
 *  is, marked `renderFailed`. */
function assemble(file: BookFile, slug: string, parsed: ParsedDocument | 'failed' | null): RenderedFile {
  const fileId = fileAnchorId(slug);
  let body = '';
  let headings: HeadingEntry[] = [];
  if (parsed === 'failed') body = `<pre class="kv-plain-text">${escapeHtml(contentOf(file))}</pre>\n`;
  else if (parsed) {
    // Pictures are pointed at the book's folder only after the sanitiser judged the addresses.
    body = rewriteBookAddresses(sanitizeParsed(parsed));
    headings = parsed.headings;
  }
  // The anchor is added after sanitising: its id is built from letters, numbers, "-" and "_" only.
  const anchor = `<a id="${fileId}" class="kv-file-anchor" aria-hidden="true"></a>`;
  const rendered: RenderedFile = { ...file, slug, fileId, html: anchor + body, headings };
  if (parsed === 'failed') rendered.renderFailed = true;
  return rendered;
}

/** Renders one file on the page's thread. `slug` begins every id of the file; a book gives each
 *  file its own. When the Markdown cannot be rendered at all (a file of 50,000 ">" overflows the
 *  parser's stack), the file shows its text as it is and the rest of the book is kept. */
export function renderFile(file: BookFile, slug = fileIdSlug(file.name)): RenderedFile {
  const content = contentOf(file);
  let parsed: ParsedDocument | 'failed' | null = null;
  if (content) {
    try {
      parsed = markdownToHtml(content, slug);
    } catch {
      parsed = 'failed';
    }
  }
  return assemble(file, slug, parsed);
}

function yieldToPage(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

const workersAvailable = () => typeof Worker === 'function';

/** Files longer than this (in characters) are parsed in a render worker, which can be stopped;
 *  shorter ones on the page's thread, which measured about twice as fast (a worker starts with a
 *  cold engine and shares the machine with the page). marked's slowest inputs grow with the
 *  square of their length, or worse with nesting: a shorter file of such a shape (unclosed
 *  emphasis, "*a" over and over; lists nested thousands deep) held the page from seconds to
 *  minutes, so it goes to a worker too. */
export const WORKER_FILE_CHARS = 64 * 1024;

/** How long a short file that looks costly may take in a worker: a written document of under
 *  WORKER_FILE_CHARS parses in well under a second, so one still parsing after this is crafted. */
export const COSTLY_FILE_TIME_LIMIT_MS = 5_000;

/** Large files, and shorter ones shaped to make the parser slow, go to a worker. */
const belongsInWorker = (content: string) => content.length > WORKER_FILE_CHARS || looksCostlyToParse(content);
/** Short files have less time there than large ones (the pool's own limit). */
const timeLimitFor = (content: string) => (content.length > WORKER_FILE_CHARS ? undefined : COSTLY_FILE_TIME_LIMIT_MS);

/** Renders every file in order; after each full batch but the last it reports progress and lets
 *  the page run. The final (total, total) report comes once at the end. Files whose names give
 *  the same slug (A.md, a.md) get distinct ids in book order: the second begins "a-2--".
 *  Where the page can start workers, large files and costly-looking ones are parsed and
 *  highlighted there (two at a time; one that takes too long is shown as text) while the page
 *  renders the others; the progress still counts whole batches of five in book order. */
export async function renderFiles(
  files: BookFile[],
  onProgress?: (done: number, total: number) => void,
): Promise<RenderedFile[]> {
  const total = files.length;
  const rendered: RenderedFile[] = new Array(total);
  const ids = new UniqueIds();
  const slugs = files.map((file) => ids.claim(fileIdSlug(file.name)));

  let done = 0;
  let reported = 0;
  const report = () => {
    while (done < total && rendered[done]) done++;
    const batch = done - (done % RENDER_BATCH_SIZE);
    if (batch > reported && batch < total) onProgress?.((reported = batch), total);
  };

  const offThread = workersAvailable() ? files.flatMap((file, i) => (belongsInWorker(contentOf(file)) ? [i] : [])) : [];
  const inWorker = new Set(offThread);
  const workersDone = renderInWorkers(
    offThread.map((i) => ({ slug: slugs[i], content: contentOf(files[i]), timeLimitMs: timeLimitFor(contentOf(files[i])) })),
    (job, result: JobResult) => {
      const i = offThread[job];
      // null: no worker could start; the page renders that file below.
      if (result !== null) rendered[i] = assemble(files[i], slugs[i], result);
      report();
    },
  );

  let count = 0;
  for (let i = 0; i < total; i++) {
    if (inWorker.has(i)) continue;
    rendered[i] = renderFile(files[i], slugs[i]);
    if (++count % RENDER_BATCH_SIZE === 0 && i + 1 < total) {
      report();
      await yieldToPage();
    }
  }
  await workersDone;
  for (let i = 0; i < total; i++) {
    if (!rendered[i]) rendered[i] = renderFile(files[i], slugs[i]);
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
