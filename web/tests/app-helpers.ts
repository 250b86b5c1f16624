// A stand-in for window.api, the page's one boundary to the host, and a fresh store per test.
import { vi } from 'vitest';
import { defaultSettings, emptyBook, store } from '../store';
import type { LoadResult } from '../store';

export interface FakeApi {
  getSettings: ReturnType<typeof vi.fn>;
  saveSettings: ReturnType<typeof vi.fn>;
  selectFolder: ReturnType<typeof vi.fn>;
  readFolder: ReturnType<typeof vi.fn>;
  readManual: ReturnType<typeof vi.fn>;
  takeOpenRequest: ReturnType<typeof vi.fn>;
  takeStartNotice: ReturnType<typeof vi.fn>;
  appExeDir: ReturnType<typeof vi.fn>;
  appDocsDir: ReturnType<typeof vi.fn>;
  exportPdf: ReturnType<typeof vi.fn>;
  openExternal: ReturnType<typeof vi.fn>;
  quit: ReturnType<typeof vi.fn>;
  onMenu: ReturnType<typeof vi.fn>;
  /** Sends a host menu event to the page's subscribers. */
  fire(event: string): void;
  /** Event names in the order they were subscribed. */
  subscribed(): string[];
}

export function installFakeApi(stored: Record<string, unknown> | Error = {}): FakeApi {
  const handlers = new Map<string, Set<() => void>>();
  const api: FakeApi = {
    getSettings: vi.fn(async () => {
      if (stored instanceof Error) throw stored.message;
      return stored;
    }),
    saveSettings: vi.fn(async () => null),
    selectFolder: vi.fn(async (): Promise<LoadResult> => ({ ok: false, canceled: true })),
    readFolder: vi.fn(async (): Promise<LoadResult> => ({ ok: false, error: 'フォルダが見つかりません' })),
    readManual: vi.fn(async (): Promise<LoadResult> => ({ ok: false, error: '' })),
    takeOpenRequest: vi.fn(async () => null),
    takeStartNotice: vi.fn(async () => null),
    appExeDir: vi.fn(async () => '/opt'),
    appDocsDir: vi.fn(async () => '/opt/docs'),
    exportPdf: vi.fn(async () => ({ ok: false, canceled: true, fallback: 'print' })),
    openExternal: vi.fn(),
    quit: vi.fn(async () => null),
    onMenu: vi.fn((event: string, handler: () => void) => {
      if (!handlers.has(event)) handlers.set(event, new Set());
      handlers.get(event)!.add(handler);
      return () => handlers.get(event)?.delete(handler);
    }),
    fire(event) {
      for (const handler of handlers.get(event) ?? []) handler();
    },
    subscribed() {
      return api.onMenu.mock.calls.map((call) => call[0] as string);
    },
  };
  Object.defineProperty(window, 'api', { value: api, configurable: true, writable: true });
  return api;
}

export function resetStore(): void {
  Object.assign(store.settings, defaultSettings());
  Object.assign(store.book, emptyBook());
  store.modals.font = false;
  document.documentElement.className = 'kv-dark';
}

/** A book record of `count` small files, as the host's folder reader answers it. */
export function bookOf(folder: string, count: number, warnings: string[] = [], revision = 0): LoadResult {
  const files = Array.from({ length: count }, (_, i) => ({
    name: `${String(i + 1).padStart(2, '0')}-part.md`,
    path: `${folder}/${String(i + 1).padStart(2, '0')}-part.md`,
    content: `# Part ${i + 1}\n\nText of part ${i + 1}.\n` + (revision > 0 ? `\nRevision ${revision}.\n` : ''),
  }));
  return { ok: true, folder, files, warnings };
}
