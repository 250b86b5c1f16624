// The book's actions: open a folder, reload, open the manual, restore the last folder at start,
// open a folder given on the command line, print. Every load goes through one path: read through
// the client, show the failure or check the host's record, render it and make it the shown book.
// A book is shown as soon as the file the view arrives at is rendered; the others follow as they
// are rendered, the ones the reader reaches first.
import { markRaw, nextTick, toRaw } from 'vue';
import { pagePainted, RENDER_BATCH_SIZE, startBookRender, textOf, type BookFile, type BookRender, type RenderedFile } from '../render';
import { finishDetectionSoon } from '../passes/detectionPass';
import { diagramsForPaper } from '../passes/diagrams';
import { openDetailsForPaper } from '../passes/paperDetails';
import { markTablesForPaper } from '../passes/paperTables';
import { folderDisplayName } from '../shared/folderName';
import { loadTimings } from '../shared/benchMarks';
import { currentApi, type LoadResult } from './api';
import type { BookRecord } from './bookRecord';
import type { OpenRequest } from './hostContract';
import { keptPlaceOf, type KeptPlace } from './keptPlaces';
import { saveSettingsRemote, store, type Arrival, type BookSource } from './store';

export const MANUAL_LABEL = '(取扱説明書)';
const LOAD_FAILED = '読み込みに失敗しました';
const MANUAL_FAILED = '取扱説明書を開けません';
const shownAsText = (name: string) => `「${name}」は Markdown として表示できないため、テキストのまま表示しました`;

/** What the header shows for a book: the folder's path as the host gave it, or the manual's label. */
function sourceLabel(source: BookSource | null): string {
  if (!source) return '';
  return source.kind === 'manual' ? MANUAL_LABEL : source.path;
}

/** The host's record as the book takes it: a missing folder or file list is empty, and warnings
 *  that are no list are none. */
function checkedRecord(record: Partial<BookRecord>): BookRecord {
  return {
    folder: record.folder ?? '',
    files: record.files ?? [],
    warnings: Array.isArray(record.warnings) ? record.warnings : [],
  };
}

const folderSource = (record: BookRecord): BookSource => ({ kind: 'folder', path: record.folder });

/** Whether two sources name the same book: the manual, or the same folder. */
function sameSource(a: BookSource | null, b: BookSource): boolean {
  if (!a || a.kind !== b.kind) return false;
  return a.kind === 'manual' || (b.kind === 'folder' && a.path === b.path);
}

/** How a load places the view: at the top, at the reading place of the book it reads again, or
 *  at the file of this name (at a place in it kept from an earlier start, when given). */
export type Placement = 'top' | 'keep' | { file: string; kept?: KeptPlace };

function arrivalIn(rendered: RenderedFile[], placement: Placement): Arrival {
  if (placement === 'top' || placement === 'keep') return { kind: placement };
  const file = rendered.find((entry) => entry.name === placement.file);
  if (!file) return { kind: 'top' };
  const kept = placement.kept;
  return kept ? { kind: 'kept', id: kept.id, offset: kept.offset, fileId: file.fileId } : { kind: 'place', id: file.fileId };
}

/** A folder opened without a named file opens where the reader left it the last time. */
async function keptPlacement(source: BookSource): Promise<Placement> {
  const kept = source.kind === 'folder' ? await keptPlaceOf(source.path) : null;
  return kept ? { file: kept.file, kept } : 'top';
}

/** The file of the new book the view arrives in: the named file, or for a reload the file holding
 *  the current place in the shown book (found again by its name); else the first. */
function arrivalFile(files: readonly BookFile[], placement: Placement): number {
  let name: string | undefined;
  if (placement === 'keep') {
    const id = store.book.activeId;
    name = store.book.files.find((file) => file.fileId === id || file.headings.some((h) => h.id === id))?.name;
  } else if (placement !== 'top') name = placement.file;
  return Math.max(0, files.findIndex((file) => file.name === name));
}

/** The first screen: the arrival's file and those after it, until about this much text. */
const FIRST_SCREEN_CHARS = 8_000;
const FIRST_SCREEN_FILES = 4;

/** The files the view needs first, in the order they are rendered, and how many of them, from the
 *  start, the book waits for before it replaces the shown one: the arrival's file and, for a kept
 *  place, the file before it (the place at the view's top may lie there while the current
 *  heading, a little lower, is in the next). The files after it on the first screen come next
 *  without being waited for: a file slow to parse there must not hold the whole book back. */
function firstScreen(files: readonly BookFile[], from: number, withPrevious: boolean): { first: number[]; needed: number } {
  const first = [from];
  if (withPrevious && from > 0) first.push(from - 1);
  const needed = first.length;
  let chars = 0;
  for (let i = from; i < files.length && first.length < FIRST_SCREEN_FILES + needed - 1 && chars < FIRST_SCREEN_CHARS; i++) {
    if (i > from) first.push(i);
    chars += textOf(files[i]).length;
  }
  return { first, needed };
}

// The render of the newest load (stopped when another load begins), and of the shown book.
let newestRender: BookRender | null = null;
let shownRender: BookRender | null = null;

/**
 * Shows a book record, by default as the folder it names, at the top. The previous book stays
 * visible until the new one's arrival file is rendered (see firstScreen); then the new book takes its
 * place, its other files as placeholders that fill in as they are rendered. The progress line
 * counts rendered files in batches until the last. A load begun meanwhile stops this one.
 */
export async function loadBook(
  record: Partial<BookRecord>,
  source?: BookSource,
  placement: Placement = 'top',
): Promise<void> {
  const checked = checkedRecord(record);
  const { files, warnings } = checked;
  const book = store.book;
  newestRender?.stop();
  loadTimings.loadBegins();
  book.progress = { done: 0, total: files.length };
  const bookSource = source ?? folderSource(checked);
  let shown = false;
  let count = 0;
  /** Counts on the progress line in whole batches, until the last file. */
  const countBatches = () => {
    const batch = count - (count % RENDER_BATCH_SIZE);
    if (batch > book.progress.done && count < files.length) book.progress = { done: batch, total: files.length };
  };
  const render = startBookRender(files, {
    ...firstScreen(files, arrivalFile(files, placement), placement === 'keep'),
    // The shown book read again: what did not change is kept as it is.
    shown: placement === 'keep' && sameSource(book.source, bookSource) ? toRaw(book.files) : [],
    onRendered(index, file) {
      // Through the store once shown, so the view and the sidebar follow. A file's record never
      // changes once made: the list is watched, not what each file holds (its headings alone are
      // thousands of entries to wrap in proxies).
      (shown ? book.files : render.placeholders)[index] = markRaw(file);
      count++;
      countBatches();
    },
  });
  // The files kept from the shown book are rendered already.
  count = render.placeholders.filter((file) => !file.pending).length;
  countBatches();
  newestRender = render;
  await render.firstRendered;
  if (newestRender !== render) return;
  // Read again and nothing changed: the book on screen is this one already.
  const shownRecords = toRaw(book.files);
  if (files.length > 0 && shownRecords.length === files.length && render.placeholders.every((file, i) => file === shownRecords[i])) {
    newestRender = null;
    book.warnings = warnings;
    book.error = '';
    book.progress = { done: files.length, total: files.length };
    return;
  }
  // The header, the banners and the book change together.
  book.source = bookSource;
  book.folder = sourceLabel(book.source);
  book.warnings = warnings;
  book.error = '';
  const arrival = arrivalIn(render.placeholders, placement);
  book.arrival = arrival;
  book.shownBooks++;
  render.placeholders.forEach((file) => markRaw(file));
  book.files = render.placeholders;
  shown = true;
  // The new book's first frames paint with the processors to themselves: on a machine of two,
  // painting beside two busy workers took seconds.
  render.holdUntil(pagePainted());
  shownRender = render;
  // A kept place leaves the current entry to the view, which measures it once it has scrolled.
  if (arrival.kind === 'place') setActiveId(arrival.id);
  else if (arrival.kind === 'top') setActiveId(book.files[0]?.fileId ?? '');
  await render.done;
  if (newestRender !== render) return;
  newestRender = null;
  const shownAsTextNotices = book.files.filter((file) => file.renderFailed).map((file) => shownAsText(file.name));
  if (shownAsTextNotices.length > 0) book.warnings = [...book.warnings, ...shownAsTextNotices];
  book.progress = { done: files.length, total: files.length };
}

/** The reader wants this file of the shown book now (a jump, a link, the view reaching it): it is
 *  rendered before the others still waiting. */
export function hurryFile(fileId: string): void {
  const index = store.book.files.findIndex((file) => file.fileId === fileId);
  if (index >= 0 && store.book.files[index].pending) shownRender?.prioritise(index);
}

/** Settles once every file of the book being loaded is rendered and in the view. */
async function wholeBookShown(): Promise<void> {
  await newestRender?.done;
  await nextTick();
}

/** The one writer of the current place: a load's arrival, a jump from the sidebar, and the
 *  book view's scroll-spy all set it here. */
export function setActiveId(id: string): void {
  store.book.activeId = id;
}

interface Load {
  read(): Promise<LoadResult>;
  /** What the loaded record is shown as. */
  source(record: BookRecord): BookSource;
  /** The banner's text when the host gives none; null when a failure shows nothing at all. */
  fallbackError: string | null;
  /** Whether a shown error goes as soon as the load starts (else only when a book is shown). */
  clearsError: boolean;
  /** Runs after the book is shown, still within the load. */
  loaded?(record: BookRecord): void;
  /** Where the view goes; for a folder, where the reader left it when absent (else the top). */
  placement?: Placement;
}

/** The one load path. `loading` holds from start to end whatever happens; a closed picker and a
 *  failed read leave the shown book as it is. */
async function runLoad(load: Load): Promise<void> {
  const book = store.book;
  loadsRunning++;
  book.loading = true;
  if (load.clearsError) book.error = '';
  try {
    const result = await load.read();
    if (!result || result.canceled) return;
    if (!result.ok) {
      if (load.fallbackError !== null) book.error = result.error || load.fallbackError;
      return;
    }
    const record = checkedRecord(result);
    const source = load.source(record);
    await loadBook(record, source, load.placement ?? (await keptPlacement(source)));
    load.loaded?.(record);
  } finally {
    book.loading = --loadsRunning > 0;
  }
}

// Loads may overlap (a folder picked while a reload renders): the page is loading until the last
// one ends.
let loadsRunning = 0;

/** A chosen folder is remembered as the last one. */
function rememberFolder(record: BookRecord): void {
  store.settings.lastFolder = record.folder;
  store.settings.hasOpenedFolder = true;
  saveSettingsRemote().catch(() => {});
}

/** The folder picker, then the chosen folder; a folder opened this way is remembered. */
export function openFolder(): Promise<void> {
  return runLoad({
    read: () => currentApi().selectFolder(),
    source: folderSource,
    fallbackError: LOAD_FAILED,
    clearsError: true,
    loaded: rememberFolder,
  });
}

/** A folder given on the command line or by the file manager, opened as if chosen in the picker,
 *  at the named file when there is one. A folder that cannot be read shows the reader's error. */
export function openGivenFolder(request: OpenRequest): Promise<void> {
  return runLoad({
    read: () => currentApi().readFolder(request.folder),
    source: folderSource,
    fallbackError: LOAD_FAILED,
    clearsError: true,
    loaded: rememberFolder,
    placement: request.file ? { file: request.file } : undefined,
  });
}

/** Opens the folder waiting from the command line or a second start; false when none waits. */
export async function openRequestedFolder(): Promise<boolean> {
  const request = await currentApi().takeOpenRequest();
  if (!request || typeof request.folder !== 'string') return false;
  await openGivenFolder(request);
  return true;
}

/** Shows the host's notice about its start in the error banner, once; after the start-up load,
 *  which would clear it. */
export async function showStartNotice(): Promise<void> {
  const notice = await currentApi().takeStartNotice();
  if (typeof notice === 'string' && notice !== '') store.book.error = notice;
}

/** Reads the shown book once more, keeping the reading place: the manual, the shown folder, else
 *  the last folder (at the top), else the folder picker. Changes no setting. */
function readShownBookAgain(): Promise<void> {
  const source = store.book.source;
  if (source?.kind === 'manual') return loadManual('keep');
  const target = source?.path || store.settings.lastFolder;
  if (!target) return openFolder();
  return runLoad({
    read: () => currentApi().readFolder(target),
    source: folderSource,
    fallbackError: LOAD_FAILED,
    clearsError: true,
    placement: source ? 'keep' : 'top',
  });
}

// At most one reload runs; one asked for meanwhile waits for it (a second such request joins the
// waiting one), so the files read last are the ones shown.
let runningReload: Promise<void> | null = null;
let waitingReload: Promise<void> | null = null;

function startReload(): Promise<void> {
  const run = readShownBookAgain().finally(() => {
    if (runningReload === run) runningReload = null;
  });
  runningReload = run;
  return run;
}

/** Reads the shown book again (the menu's reload and live reload), keeping the reading place. */
export function reloadFolder(): Promise<void> {
  if (waitingReload) return waitingReload;
  if (!runningReload) return startReload();
  const waiting = runningReload.then(() => {
    waitingReload = null;
    return startReload();
  });
  waitingReload = waiting;
  return waiting;
}

/** The shown folder's files changed on disk: read them again. A late notice for a folder no
 *  longer shown (the manual came up meanwhile) is dropped. */
export function reloadChangedFolder(): Promise<void> {
  if (store.book.source?.kind !== 'folder') return Promise.resolve();
  return reloadFolder();
}

function loadManual(placement: Placement): Promise<void> {
  return runLoad({
    read: () => currentApi().readManual(),
    source: () => ({ kind: 'manual' }),
    fallbackError: MANUAL_FAILED,
    clearsError: false,
    placement,
  });
}

/** Shows the manual under its label; it is not remembered as a folder. */
export function openManual(): Promise<void> {
  return loadManual('top');
}

/** At start: reads the last folder again when the settings ask for it. A failure shows nothing. */
export async function restoreLastFolder(): Promise<void> {
  const { restoreLastFolder: wanted, hasOpenedFolder, lastFolder } = store.settings;
  if (!wanted || !hasOpenedFolder || !lastFolder) return;
  await runLoad({
    read: () => currentApi().readFolder(lastFolder),
    source: folderSource,
    fallbackError: null,
    clearsError: false,
  });
}

// The page's own title while a print names the document after the book; null when none does.
let titleBeforePrint: string | null = null;

/** Names the document after the book until printing is over: WebKit names the print job, and so
 *  the PDF's title, after the document's title. The window's title is the host's and stays. */
function nameDocumentForPaper(): () => void {
  titleBeforePrint ??= document.title;
  const name = folderDisplayName(store.book.folder);
  if (name) document.title = name;
  return () => {
    if (titleBeforePrint === null) return;
    document.title = titleBeforePrint;
    titleBeforePrint = null;
  };
}

/** The web view's print dialog, once every file is rendered, with every code block highlighted first, the diagrams drawn for
 *  white paper, the tables too wide for it marked and folded blocks opened; the print styles decide what goes on paper
 *  (and lay out every section). The page may print after window.print() returns, so the diagrams,
 *  the tables and the title turn back once printing is over. */
export async function printBook(): Promise<void> {
  await wholeBookShown();
  await finishDetectionSoon();
  const book = document.querySelector<HTMLElement>('.kv-book');
  const restoreDiagrams = await diagramsForPaper(book, store.settings.darkMode);
  const unmarkTables = markTablesForPaper(book);
  const closeDetails = openDetailsForPaper(book);
  const restoreTitle = nameDocumentForPaper();
  window.addEventListener('afterprint', () => {
    restoreTitle();
    closeDetails();
    unmarkTables();
    restoreDiagrams();
  }, { once: true });
  window.print();
}
