// The document renderer: book files to sanitised HTML with stable place ids. A book is parsed
// and highlighted file by file in the render workers (the page's thread only sanitises what
// comes back), in the order the reader needs the files, and each file is handed over as soon as
// it is done.
import { rewriteBookAddresses } from './bookAddresses';
import { markdownToHtml, type ParsedDocument } from './markdown';
import { sanitizeParsed } from './sanitize';
import { escapeHtml, fileAnchorId, fileIdSlug } from './slug';
import type { BookFile, HeadingEntry, NavEntry, RenderedFile } from './types';
import { UniqueIds } from './uniqueIds';
import { bookRenderPool, type PoolJob, type WorkerPool } from './workerPool';
import { createHandoverPace } from './handoverPace';
import { createHolds } from './holds';
import { loadTimings } from '../shared/benchMarks';

export { pagePainted } from './handoverPace';
export { DOCUMENT_ID_PREFIX, escapeHtml, fileIdSlug, slugify, slugifyFileName } from './slug';
export type { BookFile, HeadingEntry, NavEntry, RenderedFile };

export const RENDER_BATCH_SIZE = 5;

/** A file's Markdown text; none when the record holds no text. */
export const textOf = (file: BookFile) => (typeof file.content === 'string' ? file.content : '');

/** A file's anchor, the first element of its HTML. It is added after sanitising: its id is built
 *  from letters, numbers, "-" and "_" only. */
export function fileAnchorHtml(fileId: string): string {
  return `<a id="${fileId}" class="kv-file-anchor" aria-hidden="true"></a>`;
}

/** A file not rendered yet: its ids are known, its HTML is its anchor alone and it has no
 *  headings so far. */
function placeholderFile(file: BookFile, slug: string): RenderedFile {
  const fileId = fileAnchorId(slug);
  return { ...file, slug, fileId, html: fileAnchorHtml(fileId), headings: [], pending: true };
}

/** The rendered record of a file from its parsed document; "failed" shows the file's text as it
 *  is, marked `renderFailed`. */
function assemble(file: BookFile, slug: string, parsed: ParsedDocument | 'failed' | null): RenderedFile {
  const fileId = fileAnchorId(slug);
  let body = '';
  let headings: HeadingEntry[] = [];
  if (parsed === 'failed') body = `<pre class="kv-plain-text">${escapeHtml(textOf(file))}</pre>\n`;
  else if (parsed) {
    // Pictures are pointed at the book's folder only after the sanitiser judged the addresses.
    const started = performance.now();
    body = rewriteBookAddresses(sanitizeParsed(parsed));
    loadTimings.sanitize(started);
    headings = parsed.headings;
  }
  const rendered: RenderedFile = { ...file, slug, fileId, html: fileAnchorHtml(fileId) + body, headings };
  if (parsed === 'failed') rendered.renderFailed = true;
  return rendered;
}

/** Renders one file on the page's thread. `slug` begins every id of the file; a book gives each
 *  file its own. When the Markdown cannot be rendered at all (a file of 50,000 ">" overflows the
 *  parser's stack), the file shows its text as it is and the rest of the book is kept. */
export function renderFile(file: BookFile, slug = fileIdSlug(file.name)): RenderedFile {
  const content = textOf(file);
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

/** Files up to this many characters are written documents or crafted ones: such a document parses
 *  in well under a second, so one still parsing after SHORT_FILE_TIME_LIMIT_MS is crafted (unclosed
 *  emphasis over and over, lists nested thousands deep) and is shown as text. Longer files have
 *  the pool's own limit. */
export const SHORT_FILE_CHARS = 64 * 1024;
export const SHORT_FILE_TIME_LIMIT_MS = 5_000;

const timeLimitFor = (content: string) => (content.length > SHORT_FILE_CHARS ? undefined : SHORT_FILE_TIME_LIMIT_MS);

/** The indices of `list` that name one of `count` files, each once, in their order. */
function indicesIn(count: number, list: readonly number[]): number[] {
  return [...new Set(list.filter((i) => Number.isInteger(i) && i >= 0 && i < count))];
}

/** The order files are rendered in: those named first, then the others, the nearest to the first
 *  named one first (the following one before the preceding one at the same distance). */
export function renderOrder(count: number, first: readonly number[]): number[] {
  const order = indicesIn(count, first);
  const around = order[0] ?? 0;
  const taken = new Set(order);
  for (let distance = 0; order.length < count; distance++) {
    for (const i of [around + distance, around - distance]) {
      if (i >= 0 && i < count && !taken.has(i)) {
        taken.add(i);
        order.push(i);
      }
    }
  }
  return order;
}

export interface BookRenderOptions {
  /** Files the reader needs before the others (the first screen), in this order. */
  first?: readonly number[];
  /** How many of `first`, from its start, `firstRendered` waits for; all of them by default. */
  needed?: number;
  /** Called once per file as it is rendered, in any order. */
  onRendered?: (index: number, file: RenderedFile) => void;
  /** Where files are parsed; the page's thread when null (no workers here). */
  pool?: WorkerPool | null;
  /** The records of the book shown now, when it is this book read again: a file read exactly as
   *  before, under the same ids, keeps its record and is not parsed again. */
  shown?: readonly RenderedFile[];
}

/** The fields a record gets from the renderer; the others are the host's. */
const RENDERER_FIELDS = new Set(['slug', 'fileId', 'html', 'headings', 'renderFailed', 'pending']);

/** Whether rendering `file` under `slug` would make `record` again: it was rendered (not shown as
 *  text, which a time limit on a busy machine may have caused) from a file with the same text,
 *  name and every other field the host gives, under the same ids. */
export function renderedFrom(record: RenderedFile, file: BookFile, slug: string): boolean {
  if (record.pending || record.renderFailed || record.slug !== slug) return false;
  const hostFields = Object.keys(record).filter((field) => !RENDERER_FIELDS.has(field));
  return hostFields.length === Object.keys(file).length && hostFields.every((field) => record[field] === file[field]);
}

/** For each file, the shown record it keeps, if any. */
function keptRecords(files: readonly BookFile[], slugs: readonly string[], shown: readonly RenderedFile[]): (RenderedFile | undefined)[] {
  const byName = new Map(shown.map((record) => [record.name, record]));
  return files.map((file, i) => {
    const record = byName.get(file.name);
    return record && renderedFrom(record, file, slugs[i]) ? record : undefined;
  });
}

/** A book being rendered. */
export interface BookRender {
  /** Every file as shown before it is rendered, in book order, with its ids; a file kept from
   *  the shown book is its record already. */
  readonly placeholders: RenderedFile[];
  /** Settles once the files needed first are rendered (or the render is stopped). */
  readonly firstRendered: Promise<void>;
  /** Settles once every file is rendered (or the render is stopped). */
  readonly done: Promise<void>;
  /** Renders this file next, before the others still waiting. */
  prioritise(index: number): void;
  /** Hands over no file and starts no further file in a worker until `settled` settles (the
   *  files being parsed go on), so that the page's processors paint what was just shown. */
  holdUntil(settled: Promise<unknown>): void;
  /** Stops the rest: nothing more is rendered or reported. */
  stop(): void;
}

/** Starts rendering a book. Files whose names give the same slug (A.md, a.md) get distinct ids in
 *  book order: the second begins "a-2--". Each file is parsed and highlighted in a render worker,
 *  which can be stopped (one that takes too long is shown as text); the page sanitises what comes
 *  back and hands it over a few files per animation frame (handoverPace.ts), the files the reader
 *  wants first. Where no worker can run, the page parses the files itself, at the same pace. */
export function startBookRender(
  files: readonly BookFile[],
  { first = [], needed, onRendered = () => {}, pool = bookRenderPool(), shown = [] }: BookRenderOptions = {},
): BookRender {
  const ids = new UniqueIds();
  const slugs = files.map((file) => ids.claim(fileIdSlug(file.name)));
  const kept = keptRecords(files, slugs, shown);
  const placeholders = files.map((file, i) => kept[i] ?? placeholderFile(file, slugs[i]));
  const order = renderOrder(files.length, first).filter((i) => !kept[i]);
  const firstOnes = indicesIn(files.length, first);
  const waitingFirst = new Set(firstOnes.slice(0, needed ?? firstOnes.length).filter((i) => !kept[i]));
  let left = order.length;
  let stopped = false;

  let firstDone = () => {};
  const firstRendered = new Promise<void>((resolve) => (firstDone = resolve));
  let allDone = () => {};
  const done = new Promise<void>((resolve) => (allDone = resolve));

  const jobs = new Map<number, PoolJob>();
  /** Files ready to be handed over (how to make each), in the order they go. */
  const ready = new Map<number, () => RenderedFile>();
  const pace = createHandoverPace();
  /** Holds on the hand-over not yet over (holdUntil); the files ready go on when one ends. */
  const holds = createHolds(() => {
    if (!stopped && ready.size > 0) pace.schedule(handOver);
  });

  function settleIfDone(): void {
    if (waitingFirst.size === 0) firstDone();
    if (left === 0) allDone();
  }

  function handOver(): void {
    if (holds.on()) return;
    const started = performance.now();
    const most = pace.filesThisFrame();
    let handed = 0;
    for (; handed < most; handed++) {
      const next = ready.entries().next();
      if (stopped || next.done) break;
      const [i, make] = next.value;
      ready.delete(i);
      left--;
      waitingFirst.delete(i);
      onRendered(i, make());
      settleIfDone();
    }
    pace.handedOver(started, handed);
    if (!stopped && ready.size > 0) pace.schedule(handOver);
  }

  function whenReady(i: number, make: () => RenderedFile): void {
    if (stopped) return;
    jobs.delete(i);
    ready.set(i, make);
    pace.schedule(handOver);
  }

  const renderOnPage = (i: number) => whenReady(i, () => renderFile(files[i], slugs[i]));

  for (const i of order) {
    const content = textOf(files[i]);
    if (!content) whenReady(i, () => assemble(files[i], slugs[i], null));
    else if (!pool?.usable()) renderOnPage(i);
    else {
      const job = pool.run({ kind: 'render', slug: slugs[i], content }, timeLimitFor(content));
      jobs.set(i, job);
      void job.reply.then((reply) => {
        if (reply === null) renderOnPage(i);
        else whenReady(i, () => assemble(files[i], slugs[i], reply.kind === 'parsed' ? reply.parsed : 'failed'));
      });
    }
  }
  settleIfDone();

  return {
    placeholders,
    firstRendered,
    done,
    prioritise(index) {
      if (stopped) return;
      jobs.get(index)?.hurry();
      const make = ready.get(index);
      if (!make) return;
      // Handed over before the files that were ready first.
      const rest = Array.from(ready).filter(([i]) => i !== index);
      ready.clear();
      ready.set(index, make);
      for (const [i, m] of rest) ready.set(i, m);
    },
    holdUntil(settled) {
      pool?.holdUntil(settled);
      holds.until(settled);
    },
    stop() {
      if (stopped) return;
      stopped = true;
      for (const job of jobs.values()) job.cancel();
      jobs.clear();
      ready.clear();
      pace.cancel();
      firstDone();
      allDone();
    },
  };
}

/** Renders every file (see startBookRender) and answers them in book order; `onProgress` hears
 *  of whole batches of RENDER_BATCH_SIZE rendered files, and (total, total) once at the end. */
export async function renderFiles(
  files: BookFile[],
  onProgress?: (done: number, total: number) => void,
  options: Omit<BookRenderOptions, 'onRendered'> = {},
): Promise<RenderedFile[]> {
  const total = files.length;
  const rendered: RenderedFile[] = new Array(total);
  let count = 0;
  const render = startBookRender(files, {
    ...options,
    onRendered(index, file) {
      rendered[index] = file;
      if (++count % RENDER_BATCH_SIZE === 0 && count < total) onProgress?.(count, total);
    },
  });
  await render.done;
  onProgress?.(total, total);
  return rendered;
}

/** A file's entry in the sidebar: the file and its headings down to the third level. */
export function navEntry(file: RenderedFile): NavEntry {
  return { id: file.fileId, name: file.name, headings: file.headings.filter((h) => h.level <= 3) };
}

export function buildNav(files: RenderedFile[]): NavEntry[] {
  return files.map(navEntry);
}
