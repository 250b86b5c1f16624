import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  FONT_DEFAULTS,
  FONT_RANGES,
  applyFontSettings,
  clampSetting,
  initStore,
  loadSettings,
  resetFonts,
  sanitizeFontName,
  saveSettingsRemote,
  setFont,
  setSidebarWidth,
  store,
  zoomBodyText,
} from '../store/index';
import { defaultSettings } from '../store/settings';
import { installFakeHost, removeFakeHost, type FakeHost } from './bridge-fake-host';

let host: FakeHost;
const rootStyle = (name: string) => document.documentElement.style.getPropertyValue(name);
const saves = () => host.calls.filter((c) => c.cmd === 'db_save_settings');

beforeEach(() => {
  Object.assign(store.settings, defaultSettings());
  document.documentElement.removeAttribute('style');
  host = installFakeHost({ db_save_settings: ({ patch }) => patch });
});
afterEach(removeFakeHost);

describe('clampSetting', () => {
  const body = [FONT_RANGES.bodyFontSize, FONT_DEFAULTS.bodyFontSize] as const;
  const heading = [FONT_RANGES.headingFontScale, FONT_DEFAULTS.headingFontScale] as const;
  it.each([
    ['18', body, 18],
    [' 12 ', body, 12],
    [15.5, body, 15.5],
    [null, body, 10],
    ['', body, 10],
    [false, body, 10],
    [true, body, 10],
    [undefined, body, 15],
    [40, body, 28],
    ['abc', body, 15],
    [Infinity, body, 15],
    [{}, body, 15],
    [0.5, heading, 0.8],
    [2, heading, 1.6],
    ['1.25', heading, 1.25],
  ] as const)('%j gives %j', (value, [range, fallback], expected) => {
    expect(clampSetting(value, range, fallback)).toBe(expected);
  });
});

describe('sanitizeFontName', () => {
  it.each([
    ['Noto Sans JP; color: red', 'Noto Sans JP color: red'],
    ['  Hiragino Sans  ', 'Hiragino Sans'],
    [`"Evil'}\\{x`, 'Evilx'],
    ['A'.repeat(70), 'A'.repeat(60)],
    [' ' + 'a'.repeat(59) + ' b', 'a'.repeat(59) + ' '],
    ['游ゴシック', '游ゴシック'],
    [null, ''],
    [undefined, ''],
    [12, '12'],
  ])('%j gives %j', (value, expected) => {
    expect(sanitizeFontName(value)).toBe(expected);
  });
});

describe('loadSettings', () => {
  it('copies well-typed values, cleans families and clamps numbers', async () => {
    host.handlers.db_get_settings = () => ({
      theme: 'solar',
      darkMode: 'false',
      sidebarMinified: true,
      lastFolder: '/notes',
      restoreLastFolder: false,
      hasOpenedFolder: 1,
      bodyFontFamily: ' Noto Sans JP; x ',
      bodyFontSize: '18',
      headingFontFamily: 42,
      headingFontScale: 0.5,
      codeFontSize: null,
      unknownKey: 'kept by the host only',
    });
    await loadSettings();
    expect({ ...store.settings }).toEqual({
      theme: 'solar',
      darkMode: true,
      sidebarMinified: true,
      lastFolder: '/notes',
      restoreLastFolder: false,
      hasOpenedFolder: false,
      bodyFontFamily: 'Noto Sans JP x',
      bodyFontSize: 18,
      headingFontFamily: '',
      headingFontScale: 0.8,
      codeFontFamily: '',
      codeFontSize: 9,
      tocScale: 1,
      sidebarWidth: 260,
      chapterTitles: 'auto',
    });
    expect(rootStyle('--kv-body-font')).toBe('"Noto Sans JP x", var(--kv-font-sans)');
    expect(rootStyle('--kv-body-size')).toBe('18px');
  });

  it('puts stored numbers back to their defaults when missing, even over earlier values', async () => {
    store.settings.bodyFontSize = 20;
    store.settings.lastFolder = '/kept';
    host.handlers.db_get_settings = () => null;
    await initStore();
    expect(store.settings.bodyFontSize).toBe(15);
    expect(store.settings.lastFolder).toBe('/kept');
  });

  it("rejects with the host's error and keeps the settings", async () => {
    store.settings.bodyFontSize = 20;
    host.handlers.db_get_settings = () => {
      throw '設定を読めません';
    };
    await expect(initStore()).rejects.toBe('設定を読めません');
    expect(store.settings.bodyFontSize).toBe(20);
  });
});

describe('saveSettingsRemote', () => {
  it('always sends all thirteen keys, in their fixed order', async () => {
    store.settings.darkMode = false;
    await saveSettingsRemote();
    const raw = saves()[0].raw;
    expect(Object.keys(JSON.parse(raw).args.patch)).toEqual([
      'theme', 'darkMode', 'sidebarMinified', 'lastFolder', 'restoreLastFolder', 'hasOpenedFolder',
      'bodyFontFamily', 'bodyFontSize', 'headingFontFamily', 'headingFontScale', 'codeFontFamily',
      'codeFontSize', 'tocScale',
    ]);
    expect(JSON.parse(raw).args.patch.darkMode).toBe(false);
  });

  it('sends the sidebar keys only once they were stored or changed, and from then on', async () => {
    const sentKeys = async () => {
      await saveSettingsRemote();
      return Object.keys(saves().at(-1)!.args.patch as object).slice(13);
    };
    host.handlers.db_get_settings = () => ({});
    await loadSettings();
    expect(await sentKeys()).toEqual([]);
    setSidebarWidth(320);
    expect(await sentKeys()).toEqual(['sidebarWidth']);
    // Back to the default, it is still sent, so the file does not keep the old width.
    setSidebarWidth(260);
    expect(await sentKeys()).toEqual(['sidebarWidth']);

    host.handlers.db_get_settings = () => ({ chapterTitles: 'auto' });
    await loadSettings();
    expect(await sentKeys()).toEqual(['chapterTitles']);
  });

  it("rejects with the host's error and keeps the values", async () => {
    host.handlers.db_save_settings = () => {
      throw 'write failed';
    };
    store.settings.tocScale = 1.2;
    await expect(saveSettingsRemote()).rejects.toBe('write failed');
    expect(store.settings.tocScale).toBe(1.2);
  });
});

describe('the sidebar width', () => {
  it.each([
    [320, 320],
    [90, 180],
    [5000, 640],
    [300.6, 301],
    ['400', 260],
    [null, 260],
    [undefined, 260],
  ])('stored %j is read as %j and applied', async (stored, width) => {
    host.handlers.db_get_settings = () => ({ sidebarWidth: stored, chapterTitles: 'sometimes' });
    await loadSettings();
    expect(store.settings.sidebarWidth).toBe(width);
    expect(rootStyle('--kv-sidebar-w')).toBe(`${width}px`);
    expect(store.settings.chapterTitles).toBe('auto');
  });

  it('setSidebarWidth keeps the width within its limits, applies it and does not save', async () => {
    setSidebarWidth(1000);
    expect(rootStyle('--kv-sidebar-w')).toBe('640px');
    setSidebarWidth(NaN);
    expect(store.settings.sidebarWidth).toBe(260);
    await new Promise((r) => setTimeout(r, 0));
    expect(saves()).toEqual([]);
  });
});

describe('font settings on the page', () => {
  it('writes the fallbacks when no family is set', () => {
    applyFontSettings();
    expect(
      ['--kv-body-font', '--kv-head-font', '--kv-code-font', '--kv-body-size', '--kv-head-scale', '--kv-code-size', '--kv-toc-scale'].map(
        rootStyle,
      ),
    ).toEqual(['var(--kv-font-sans)', 'var(--kv-body-font)', 'var(--kv-font-mono)', '15px', '1', '13px', '1']);
  });

  it('quotes set families; a heading family falls back to sans-serif, not the body family', () => {
    Object.assign(store.settings, { bodyFontFamily: 'Body', headingFontFamily: 'Head', codeFontFamily: 'Mono X', headingFontScale: 1.25 });
    applyFontSettings();
    expect(rootStyle('--kv-body-font')).toBe('"Body", var(--kv-font-sans)');
    expect(rootStyle('--kv-head-font')).toBe('"Head", var(--kv-font-sans)');
    expect(rootStyle('--kv-code-font')).toBe('"Mono X", var(--kv-font-mono)');
    expect(rootStyle('--kv-head-scale')).toBe('1.25');
  });

  it('setFont cleans, applies and does not save', async () => {
    setFont('bodyFontSize', '30');
    setFont('codeFontFamily', 'Fira; }');
    expect(store.settings.bodyFontSize).toBe(28);
    expect(rootStyle('--kv-body-size')).toBe('28px');
    expect(rootStyle('--kv-code-font')).toBe('"Fira", var(--kv-font-mono)');
    await new Promise((r) => setTimeout(r, 0));
    expect(saves()).toEqual([]);
  });

  it('resetFonts restores the seven defaults only, applies them and saves the whole record', async () => {
    host.handlers.db_get_settings = () => ({});
    await loadSettings();
    Object.assign(store.settings, { darkMode: false, bodyFontFamily: 'X', bodyFontSize: 22, tocScale: 1.3 });
    resetFonts();
    expect({ ...store.settings }).toEqual({ ...defaultSettings(), darkMode: false });
    expect(rootStyle('--kv-body-font')).toBe('var(--kv-font-sans)');
    await new Promise((r) => setTimeout(r, 0));
    const { sidebarWidth: _width, chapterTitles: _titles, ...sent } = defaultSettings();
    expect(saves().map((c) => c.args.patch)).toEqual([{ ...sent, darkMode: false }]);
  });

  // The zoom keys: a step of the font dialog's, within the range, and a save only for a change.
  it.each([
    ['larger', 15, 1, 16, 1],
    ['smaller', 15, -1, 14, 1],
    ['back to the default', 22, 0, 15, 1],
    ['larger at the top of the range', 28, 1, 28, 0],
    ['smaller at the bottom of the range', 10, -1, 10, 0],
    ['larger from a size between steps', 27.5, 1, 28, 1],
    ['the default when already there', 15, 0, 15, 0],
  ] as const)('zoomBodyText makes the text %s', async (_, from, step, to, saved) => {
    store.settings.bodyFontSize = from;
    zoomBodyText(step);
    expect(store.settings.bodyFontSize).toBe(to);
    expect(rootStyle('--kv-body-size')).toBe(saved ? `${to}px` : '');
    await new Promise((r) => setTimeout(r, 0));
    expect(saves().map((c) => (c.args.patch as { bodyFontSize: number }).bodyFontSize)).toEqual(saved ? [to] : []);
  });
});

it('starts with the default settings, an empty book and no dialog', () => {
  expect(store.book).toEqual({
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
  });
  expect(store.modals).toEqual({ font: false });
});
