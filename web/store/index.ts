// Everything the components take from the store and the host client.
export {
  store,
  loadSettings,
  saveSettingsRemote,
  applyFontSettings,
  setFont,
  resetFonts,
  initStore,
  emptyBook,
  type BookState,
  type Modals,
} from './store';
export {
  FONT_DEFAULTS,
  FONT_RANGES,
  SETTINGS_KEYS,
  defaultSettings,
  clampSetting,
  sanitizeFontName,
  type Settings,
  type FontKey,
} from './settings';
export { installBridge, currentApi, type KorvaneApi, type BookRecord, type LoadResult, type AppInfo } from './api';
export { checkForUpdate, compareVersions, pickDownloadUrl, type UpdateManifest } from './update';
export type { BookFile } from '../render/types';
