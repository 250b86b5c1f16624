import { mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import AppSettings from '../components/AppSettings.vue';
import { APP_ACTIONS, createAppActions, type AppAction } from '../components/appActions';
import { ICON_PATHS } from '../ui/icons';
import { SETTINGS_KEYS, store } from '../store';
import { installFakeApi, resetStore, type FakeApi } from './app-helpers';

let api: FakeApi;

async function openPopover(actions: Record<string, AppAction> = createAppActions(() => null)) {
  const w = mount(AppSettings, { attachTo: document.body, global: { provide: { [APP_ACTIONS as symbol]: actions } } });
  await w.get('.kv-dd-trigger').trigger('click');
  return w;
}

const item = (w: Awaited<ReturnType<typeof openPopover>>, label: string) =>
  w.findAll('.kv-menu-item').find((el) => el.text().includes(label))!;

beforeEach(() => {
  resetStore();
  api = installFakeApi();
});

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('settings popover', () => {
  it('lists four sections with the Linux accelerator hints', async () => {
    const w = await openPopover();
    expect(w.findAll('.kv-menu-section')).toHaveLength(4);
    expect(w.findAll('.kv-menu-divider')).toHaveLength(3);
    expect(w.findAll('kbd').map((k) => k.text())).toEqual(['Ctrl+O', 'Ctrl+R', 'Ctrl+P']);
  });

  it('shows ⌘ hints on a Mac', async () => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue('Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15)');
    const w = await openPopover();
    expect(w.findAll('kbd').map((k) => k.text())).toEqual(['⌘O', '⌘R', '⌘P']);
  });

  it.each([
    ['フォルダを開く…', 'open-folder'],
    ['再読込', 'reload'],
    ['印刷…', 'print'],
    ['フォント設定…', 'font'],
    ['取扱説明書', 'manual'],
    ['更新を確認…', 'check-update'],
  ])('runs %s as the action %s and stays open', async (label, id) => {
    const spies = Object.fromEntries(Object.keys(createAppActions(() => null)).map((key) => [key, { run: vi.fn() }]));
    const w = await openPopover(spies);
    await item(w, label).trigger('click');
    const ran = Object.keys(spies).filter((key) => spies[key].run.mock.calls.length > 0);
    expect(ran).toEqual([id]);
    expect(w.find('.kv-dd-menu').exists()).toBe(true);
  });

  it.each([
    ['dark mode', 'ダークモード', 'darkMode'],
    ['restoring the last folder', '起動時に前回のフォルダを開く', 'restoreLastFolder'],
  ] as const)('switches %s, saves the whole record once and stays open', async (_, label, key) => {
    const w = await openPopover();
    const switchOf = () => item(w, label === 'ダークモード' ? 'モード' : label).get('.kv-switch');
    // The dark-mode row renames itself to ライトモード once switched.
    expect(switchOf().classes()).toContain('on');
    await item(w, label).trigger('click');
    expect(store.settings[key]).toBe(false);
    expect(switchOf().classes()).not.toContain('on');
    expect(api.saveSettings).toHaveBeenCalledTimes(1);
    expect(Object.keys(api.saveSettings.mock.calls[0][0] as object)).toEqual([...SETTINGS_KEYS]);
    expect(api.saveSettings.mock.calls[0][0]).toMatchObject({ [key]: false });
    expect(w.find('.kv-dd-menu').exists()).toBe(true);
  });

  it('names the current mode with its icon', async () => {
    const w = await openPopover();
    const row = () => w.get('.kv-menu-row');
    expect(row().text()).toBe('ダークモード');
    expect(row().get('path').attributes('d')).toBe(ICON_PATHS.moon);
    await row().trigger('click');
    expect(row().text()).toBe('ライトモード');
    expect(row().get('path').attributes('d')).toBe(ICON_PATHS.sun);
  });

  it.each([
    [true, 1],
    [false, 0],
  ])('quits only when confirmed (%s)', async (answer, quits) => {
    const confirm = vi.fn(() => answer);
    Object.defineProperty(window, 'confirm', { value: confirm, configurable: true, writable: true });
    const w = await openPopover();
    await item(w, 'アプリを終了').trigger('click');
    expect(confirm).toHaveBeenCalledWith('アプリを終了しますか？');
    expect(api.quit).toHaveBeenCalledTimes(quits);
    expect(w.find('.kv-dd-menu').exists()).toBe(true);
  });
});
