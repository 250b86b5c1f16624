// The settings record the page owns: its keys, defaults, the font ranges and the cleaning rules
// that keep stored values sane.

export interface Settings {
  theme: string;
  darkMode: boolean;
  sidebarMinified: boolean;
  lastFolder: string;
  restoreLastFolder: boolean;
  hasOpenedFolder: boolean;
  bodyFontFamily: string;
  bodyFontSize: number;
  headingFontFamily: string;
  headingFontScale: number;
  codeFontFamily: string;
  codeFontSize: number;
  tocScale: number;
  /** The sidebar's width in CSS pixels, as the reader dragged it. */
  sidebarWidth: number;
  /** Whether the sidebar names files by their titles: "auto" does when the book has a table of
   *  contents, "on" and "off" are the reader's choice. */
  chapterTitles: ChapterTitles;
}

export type ChapterTitles = 'auto' | 'on' | 'off';
export const CHAPTER_TITLES: readonly ChapterTitles[] = ['auto', 'on', 'off'];

export const SIDEBAR_WIDTH = Object.freeze({ min: 180, max: 640, default: 260 });

export type FontKey =
  | 'bodyFontFamily'
  | 'bodyFontSize'
  | 'headingFontFamily'
  | 'headingFontScale'
  | 'codeFontFamily'
  | 'codeFontSize'
  | 'tocScale';

type RangedFontKey = 'bodyFontSize' | 'headingFontScale' | 'codeFontSize' | 'tocScale';
export type FamilyKey = Exclude<FontKey, RangedFontKey>;

interface Range {
  min: number;
  max: number;
}

export const FONT_DEFAULTS: Readonly<Pick<Settings, FontKey>> = Object.freeze({
  bodyFontFamily: '',
  bodyFontSize: 15,
  headingFontFamily: '',
  headingFontScale: 1,
  codeFontFamily: '',
  codeFontSize: 13,
  tocScale: 1,
});

export const FONT_RANGES: Readonly<Record<RangedFontKey, Readonly<Range>>> = Object.freeze({
  bodyFontSize: { min: 10, max: 28 },
  headingFontScale: { min: 0.8, max: 1.6 },
  codeFontSize: { min: 9, max: 24 },
  tocScale: { min: 0.8, max: 1.4 },
});

/** The step of the body text's size, in the font dialog and for the zoom keys. */
export const BODY_FONT_STEP = 1;

export const FAMILY_KEYS: readonly FamilyKey[] = ['bodyFontFamily', 'headingFontFamily', 'codeFontFamily'];
export const RANGED_KEYS = Object.keys(FONT_RANGES) as RangedFontKey[];

/** The keys every save sends, in this order. */
export const SETTINGS_KEYS: readonly (keyof Settings)[] = [
  'theme',
  'darkMode',
  'sidebarMinified',
  'lastFolder',
  'restoreLastFolder',
  'hasOpenedFolder',
  'bodyFontFamily',
  'bodyFontSize',
  'headingFontFamily',
  'headingFontScale',
  'codeFontFamily',
  'codeFontSize',
  'tocScale',
];

/** Keys a save sends after the others, and only once they were stored or differ from their
 *  default: a reader who never uses them keeps the settings file as it was. */
export const LATER_KEYS: readonly (keyof Settings)[] = ['sidebarWidth', 'chapterTitles'];

export function defaultSettings(): Settings {
  return {
    theme: '',
    darkMode: true,
    sidebarMinified: false,
    lastFolder: '',
    restoreLastFolder: true,
    hasOpenedFolder: false,
    ...FONT_DEFAULTS,
    sidebarWidth: SIDEBAR_WIDTH.default,
    chapterTitles: 'auto',
  };
}

export function isRangedKey(key: string): key is RangedFontKey {
  return Object.prototype.hasOwnProperty.call(FONT_RANGES, key);
}

/** The value as a number within the range; anything that is no finite number gives the default.
 *  Uses the script's own number conversion: "18" is 18, null and "" are 0, "abc" is not a number. */
export function clampSetting(value: unknown, range: Range, fallback: number): number {
  const n = Number(value);
  if (!Number.isFinite(n)) return fallback;
  return Math.min(range.max, Math.max(range.min, n));
}

const FONT_NAME_UNSAFE = /["'\\;{}]/g;
const FONT_NAME_MAX = 60;

/** A family name that can be quoted inside a CSS value without breaking out of it. */
export function sanitizeFontName(value: unknown): string {
  const text = value == null ? '' : String(value);
  return text.replace(FONT_NAME_UNSAFE, '').trim().slice(0, FONT_NAME_MAX);
}
