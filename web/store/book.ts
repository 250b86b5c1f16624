// The book's actions: open a folder, reload, open the manual, restore the last folder at start,
// open a folder given on the command line, print. Every load goes through one path: read through
// the client, show the failure or check the host's record, render it and make it the shown book.
import { renderFiles, type RenderedFile } from '../render';
import { finishDetectionSoon } from '../passes/detectionPass';
import { diagramsForPaper } from '../passes/diagrams';
import { markTablesForPaper } from '../passes/paperTables';
import { folderDisplayName } from '../shared/folderName';
import { currentApi, type LoadResult } from './api';
import type { BookRecord } from './bookRecord';
import type { OpenRequest } from './hostContract';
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

/** How a load places the view: at the top, at the reading place of the book it reads again, or
 *  at the file of this name. */
export type Placement = 'top' | 'keep' | { file: string };

function arrivalIn(rendered: RenderedFile[], placement: Placement): Arrival {
  if (placement === 'top' || placement === 'keep') return { kind: placement };
  const file = rendered.find((entry) => entry.name === placement.file);
  return file ? { kind: 'place', id: file.fileId } : { kind: 'top' };
}

/**
 * Shows a book record, by default as the folder it names, at the top. The previous book stays
 * visible while the new one is parsed; the progress counts follow the renderer's batches.
 */
export async function loadBook(
  record: Partial<BookRecord>,
  source?: BookSource,
  placement: Placement = 'top',
): Promise<void> {
  const checked = checkedRecord(record);
  const { files, warnings } = checked;
  const book = store.book;
  book.source = source ?? folderSource(checked);
  book.folder = sourceLabel(book.source);
  book.warnings = warnings;
  book.error = '';
  book.progress = { done: 0, total: files.length };
  const rendered = await renderFiles(files, (done, total) => {
    book.progress = { done, total };
  });
  // Only now does the shown book change.
  const arrival = arrivalIn(rendered, placement);
  book.arrival = arrival;
  book.files = rendered;
  const shownAsTextNotices = rendered.filter((file) => file.renderFailed).map((file) => shownAsText(file.name));
  if (shownAsTextNotices.length > 0) book.warnings = [...book.warnings, ...shownAsTextNotices];
  book.progress = { done: files.length, total: files.length };
  // A kept place leaves the current entry to the view, which measures it once it has scrolled.
  if (arrival.kind === 'place') setActiveId(arrival.id);
  else if (arrival.kind === 'top') setActiveId(rendered[0]?.fileId ?? '');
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
  /** Where the view goes; the top when absent. */
  placement?: Placement;
}

/** The one load path. `loading` holds from start to end whatever happens; a closed picker and a
 *  failed read leave the shown book as it is. */
async function runLoad(load: Load): Promise<void> {
  const book = store.book;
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
    await loadBook(record, load.source(record), load.placement);
    load.loaded?.(record);
  } finally {
    book.loading = false;
  }
}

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
    placement: request.file ? { file: request.file } : 'top',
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

/** The web view's print dialog, with every code block highlighted first, the diagrams drawn for
 *  white paper and the tables too wide for it marked; the print styles decide what goes on paper
 *  (and lay out every section). The page may print after window.print() returns, so the diagrams,
 *  the tables and the title turn back once printing is over. */
export async function printBook(): Promise<void> {
  await finishDetectionSoon();
  const book = document.querySelector<HTMLElement>('.kv-book');
  const restoreDiagrams = await diagramsForPaper(book, store.settings.darkMode);
  const unmarkTables = markTablesForPaper(book);
  const restoreTitle = nameDocumentForPaper();
  window.addEventListener('afterprint', () => {
    restoreTitle();
    unmarkTables();
    restoreDiagrams();
  }, { once: true });
  window.print();
}
