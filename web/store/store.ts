// The page's one reactive state: settings, the loaded book and which dialog is open, with the
// operations that load, save and apply the settings.
import { reactive } from 'vue';
import { currentApi } from './api';
import {
  BODY_FONT_STEP,
  CHAPTER_TITLES,
  FAMILY_KEYS,
  LATER_KEYS,
  SIDEBAR_WIDTH,
  FONT_DEFAULTS,
  FONT_RANGES,
  RANGED_KEYS,
  SETTINGS_KEYS,
  clampSetting,
  defaultSettings,
  isRangedKey,
  sanitizeFontName,
  type ChapterTitles,
  type FontKey,
  type Settings,
} from './settings';
import type { RenderedFile } from '../render/types';

/** Where the shown book comes from: a folder (its path as the host gave it) or the manual. */
export type BookSource = { kind: 'folder'; path: string } | { kind: 'manual' };

/** Where the view goes when new files are shown: the top, the reading place as it was (a
 *  reload of the same book), or the place of this id (a file named on the command line). */
export type Arrival =
  | { kind: 'top' }
  | { kind: 'keep' }
  | { kind: 'place'; id: string }
  /** The place kept from an earlier start: `id` at `offset`, else the top of the file `fileId`. */
  | { kind: 'kept'; id: string; offset: number; fileId: string };

interface BookState {
  /** Nothing before the first book is shown. */
  source: BookSource | null;
  /** What the header shows for the source: the folder's path or the manual's label. */
  folder: string;
  files: RenderedFile[];
  /** Set with `files`: how the view and the sidebar take them. */
  arrival: Arrival;
  /** Counts the books shown: a new count with `files` is another book (or the same read again),
   *  the same count the shown book's files filling in as they are rendered. */
  shownBooks: number;
  activeId: string;
  loading: boolean;
  error: string;
  warnings: string[];
  progress: { done: number; total: number };
}

interface Modals {
  font: boolean;
}

/** The book state before anything is loaded. */
export function emptyBook(): BookState {
  return {
    source: null,
    folder: '',
    files: [],
    arrival: { kind: 'top' },
    shownBooks: 0,
    activeId: '',
    loading: false,
    error: '',
    warnings: [],
    progress: { done: 0, total: 0 },
  };
}

export const store = reactive({
  settings: defaultSettings(),
  book: emptyBook(),
  modals: { font: false } as Modals,
});

const STRING_KEYS = ['theme', 'lastFolder'] as const;
const BOOLEAN_KEYS = ['darkMode', 'sidebarMinified', 'restoreLastFolder', 'hasOpenedFolder'] as const;

// The later keys the settings file holds; a save keeps sending them.
const storedLaterKeys = new Set<keyof Settings>();

/** Copies the stored settings in, key by key: wrong types are ignored, numbers are clamped. */
export async function loadSettings(): Promise<void> {
  const stored = ((await currentApi().getSettings()) || {}) as Record<string, unknown>;
  const settings = store.settings;
  storedLaterKeys.clear();
  for (const key of LATER_KEYS) if (key in stored) storedLaterKeys.add(key);
  const width = stored.sidebarWidth;
  settings.sidebarWidth = typeof width === 'number' ? Math.round(clampSetting(width, SIDEBAR_WIDTH, SIDEBAR_WIDTH.default)) : SIDEBAR_WIDTH.default;
  settings.chapterTitles = CHAPTER_TITLES.includes(stored.chapterTitles as ChapterTitles)
    ? (stored.chapterTitles as ChapterTitles)
    : 'auto';
  applySidebarWidth();
  for (const key of STRING_KEYS) {
    const value = stored[key];
    if (typeof value === 'string') settings[key] = value;
  }
  for (const key of BOOLEAN_KEYS) {
    const value = stored[key];
    if (typeof value === 'boolean') settings[key] = value;
  }
  for (const key of FAMILY_KEYS) {
    const value = stored[key];
    if (typeof value === 'string') settings[key] = sanitizeFontName(value);
  }
  for (const key of RANGED_KEYS) {
    settings[key] = clampSetting(stored[key], FONT_RANGES[key], FONT_DEFAULTS[key]);
  }
  applyFontSettings();
}

/** Sends the whole settings record; the host merges it and rewrites its file. */
export async function saveSettingsRemote(): Promise<void> {
  const record: Record<string, unknown> = {};
  for (const key of SETTINGS_KEYS) record[key] = store.settings[key];
  const defaults = defaultSettings();
  for (const key of LATER_KEYS) {
    if (!storedLaterKeys.has(key) && store.settings[key] === defaults[key]) continue;
    storedLaterKeys.add(key);
    record[key] = store.settings[key];
  }
  await currentApi().saveSettings(record);
}

function familyValue(family: string, fallback: string): string {
  return family ? `"${family}", ${fallback}` : fallback;
}

export function applyFontSettings(): void {
  const s = store.settings;
  const style = document.documentElement.style;
  style.setProperty('--kv-body-font', familyValue(s.bodyFontFamily, 'var(--kv-font-sans)'));
  style.setProperty(
    '--kv-head-font',
    s.headingFontFamily ? familyValue(s.headingFontFamily, 'var(--kv-font-sans)') : 'var(--kv-body-font)',
  );
  style.setProperty('--kv-code-font', familyValue(s.codeFontFamily, 'var(--kv-font-mono)'));
  style.setProperty('--kv-body-size', `${s.bodyFontSize}px`);
  style.setProperty('--kv-head-scale', String(s.headingFontScale));
  style.setProperty('--kv-code-size', `${s.codeFontSize}px`);
  style.setProperty('--kv-toc-scale', String(s.tocScale));
}

/** Stores one cleaned font setting and applies it; saving is the caller's choice. */
export function setFont(key: FontKey, value: unknown): void {
  if (isRangedKey(key)) store.settings[key] = clampSetting(value, FONT_RANGES[key], FONT_DEFAULTS[key]);
  else store.settings[key] = sanitizeFontName(value);
  applyFontSettings();
}

export function applySidebarWidth(): void {
  document.documentElement.style.setProperty('--kv-sidebar-w', `${store.settings.sidebarWidth}px`);
}

/** Sets the sidebar's width within its limits (the default for anything but a number) and
 *  applies it; saving is the caller's choice. */
export function setSidebarWidth(width: unknown): void {
  store.settings.sidebarWidth = Math.round(clampSetting(width, SIDEBAR_WIDTH, SIDEBAR_WIDTH.default));
  applySidebarWidth();
}

export function resetFonts(): void {
  Object.assign(store.settings, FONT_DEFAULTS);
  applyFontSettings();
  // Not awaited; a failed save leaves the values in memory for the next one.
  saveSettingsRemote().catch(() => {});
}

/** The body text one step larger (1) or smaller (-1) within its range, or back to its default
 *  (0); saved as a change in the font dialog is, and the book view keeps the reading place. */
export function zoomBodyText(step: 1 | -1 | 0): void {
  const wanted = step === 0 ? FONT_DEFAULTS.bodyFontSize : store.settings.bodyFontSize + step * BODY_FONT_STEP;
  const size = clampSetting(wanted, FONT_RANGES.bodyFontSize, FONT_DEFAULTS.bodyFontSize);
  if (size === store.settings.bodyFontSize) return;
  setFont('bodyFontSize', size);
  saveSettingsRemote().catch(() => {});
}

export async function initStore(): Promise<void> {
  await loadSettings();
}
