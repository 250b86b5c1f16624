// The page's client object for the native host, installed as window.api. Components reach the
// host only through it; the three book loaders answer result objects that never reject.
import { errorText } from '../shared/errorText';
import { platformOf, type Platform } from '../shared/platform';
import { isWebAddress } from '../shared/webAddress';
import type { BookRecord } from './bookRecord';
import { hostCall, listenHost } from './host';
import type { HostEventName, OpenRequest } from './hostContract';

/** Outcome of a book load: `ok` with the book record's fields, or why not. */
export interface LoadResult extends Partial<BookRecord> {
  ok: boolean;
  canceled?: boolean;
  error?: string;
  [field: string]: unknown;
}

export interface KorvaneApi {
  getSettings(): Promise<unknown>;
  saveSettings(patch: Record<string, unknown>): Promise<unknown>;
  selectFolder(): Promise<LoadResult>;
  readFolder(folder: string): Promise<LoadResult>;
  readManual(): Promise<LoadResult>;
  /** The folder given on the command line or by a second start, once; null when none waits. */
  takeOpenRequest(): Promise<OpenRequest | null>;
  /** The host's one notice about its start for the error banner; null when none. */
  takeStartNotice(): Promise<string | null>;
  appExeDir(): Promise<string>;
  appDocsDir(): Promise<string>;
  exportPdf(): Promise<{ ok: false; canceled: true; fallback: 'print' }>;
  openExternal(url: unknown): void;
  quit(): Promise<unknown>;
  onMenu(event: HostEventName, handler: () => void): () => void;
}

interface AppInfo {
  platform: Platform;
  versions: Record<string, string>;
}

declare global {
  interface Window {
    api: KorvaneApi;
    appInfo: AppInfo;
  }
}

const FOLDER_PICKER_TITLE = 'Markdown フォルダを選択';

async function loadResult(load: () => Promise<unknown>): Promise<LoadResult> {
  try {
    const record = await load();
    return { ok: true, ...(record && typeof record === 'object' ? record : {}) };
  } catch (err) {
    return { ok: false, error: errorText(err) };
  }
}

function readFolder(folder: string): Promise<LoadResult> {
  return loadResult(() => hostCall('md_read_folder', { folder }));
}

export function createApi(): KorvaneApi {
  return {
    getSettings: () => hostCall('db_get_settings'),
    saveSettings: (patch) => hostCall('db_save_settings', { patch }),
    async selectFolder() {
      let chosen: unknown;
      try {
        chosen = await hostCall('platform:pick_folder', { title: FOLDER_PICKER_TITLE });
      } catch (err) {
        return { ok: false, error: errorText(err) };
      }
      if (typeof chosen !== 'string' || chosen === '') return { ok: false, canceled: true };
      return readFolder(chosen);
    },
    readFolder,
    readManual: () => loadResult(() => hostCall('md_read_manual')),
    takeOpenRequest: () => hostCall('platform:take_open_request').catch(() => null),
    takeStartNotice: () => hostCall('platform:take_start_notice').catch(() => null),
    appExeDir: () => hostCall('app_exe_dir'),
    appDocsDir: () => hostCall('app_docs_dir'),
    async exportPdf() {
      window.print();
      return { ok: false, canceled: true, fallback: 'print' };
    },
    openExternal(url) {
      if (typeof url !== 'string' || !isWebAddress(url)) return;
      // The opener's answer carries nothing; a refusal by the host is not the page's concern.
      hostCall('platform:open_url', { url }).catch(() => {});
    },
    quit: () => hostCall('app_quit'),
    onMenu: (event, handler) => listenHost(event, () => handler()),
  };
}

const ownApi = createApi();

/** The client the page uses: window.api once installed (or provided by the embedder), else the
 *  module's own, so the store works before installBridge as well. */
export function currentApi(): KorvaneApi {
  return (typeof window !== 'undefined' && window.api) || ownApi;
}

/** Installs window.api and window.appInfo, read-only, unless the window already has an api. */
export function installBridge(target: Window = window): void {
  if (Reflect.has(target, 'api')) return;
  const readOnly = { writable: false, configurable: false, enumerable: true };
  Object.defineProperty(target, 'api', { ...readOnly, value: Object.freeze(ownApi) });
  const appInfo: AppInfo = { platform: platformOf(target.navigator?.userAgent ?? ''), versions: Object.freeze({}) };
  Object.defineProperty(target, 'appInfo', { ...readOnly, value: Object.freeze(appInfo) });
}
