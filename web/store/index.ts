// Everything the components take from the store and the host client.
export {
  store,
  loadSettings,
  saveSettingsRemote,
  applyFontSettings,
  setFont,
  resetFonts,
  zoomBodyText,
  applySidebarWidth,
  setSidebarWidth,
  initStore,
  emptyBook,
  type Arrival,
  type BookSource,
} from './store';
export {
  loadBook,
  openFolder,
  openGivenFolder,
  openRequestedFolder,
  reloadFolder,
  reloadChangedFolder,
  openManual,
  restoreLastFolder,
  showStartNotice,
  printBook,
  setActiveId,
  hurryFile,
  MANUAL_LABEL,
} from './book';
export { openExternal, quitApp, onMenu, setMenuEnabled, usableProcessors } from './app';
export { keepReadingPlace, type KeptPlace } from './keptPlaces';
export {
  FONT_DEFAULTS,
  FONT_RANGES,
  BODY_FONT_STEP,
  SETTINGS_KEYS,
  SIDEBAR_WIDTH,
  defaultSettings,
  clampSetting,
  sanitizeFontName,
  type Settings,
  type ChapterTitles,
  type FamilyKey,
} from './settings';
export { installBridge, type KorvaneApi, type LoadResult } from './api';
export type { BookFile, BookRecord } from './bookRecord';
export type { HostEventName, OpenRequest } from './hostContract';
export { checkForUpdate, compareVersions, pickDownloadUrl } from './update';
