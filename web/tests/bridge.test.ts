import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createApi, installBridge, type KorvaneApi } from '../store/api';
import { installFakeHost, removeFakeHost, type FakeHost } from './bridge-fake-host';

const BOOK = { folder: '/b', files: [{ name: 'a.md', path: '/b/a.md', content: '# A' }], warnings: ['w'] };

let host: FakeHost;
let api: KorvaneApi;

beforeEach(() => {
  host = installFakeHost();
  api = createApi();
});
afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

const commands = () => host.calls.map((c) => c.cmd);

describe('book loaders', () => {
  it('selectFolder reads the chosen folder and answers ok first, then the record', async () => {
    host.handlers['platform:pick_folder'] = () => '/b';
    host.handlers.md_read_folder = () => BOOK;
    const result = await api.selectFolder();
    expect(result).toEqual({ ok: true, ...BOOK });
    expect(Object.keys(result)[0]).toBe('ok');
    expect(host.calls.map((c) => [c.cmd, c.args])).toEqual([
      ['platform:pick_folder', { title: 'Markdown フォルダを選択' }],
      ['md_read_folder', { folder: '/b' }],
    ]);
  });

  it.each([[null], ['']])('selectFolder with the picker closed (%j) is canceled, without error', async (answer) => {
    host.handlers['platform:pick_folder'] = () => answer;
    const result = await api.selectFolder();
    expect(result).toEqual({ ok: false, canceled: true });
    expect(commands()).toEqual(['platform:pick_folder']);
  });

  const fail =
    (error: string): (() => unknown) =>
    () => {
      throw error;
    };
  it.each<[string, Record<string, () => unknown>, string]>([
    ['the picker fails', { 'platform:pick_folder': fail('ダイアログを開けません') }, 'ダイアログを開けません'],
    ['the folder cannot be read', { 'platform:pick_folder': () => '/x', md_read_folder: fail('フォルダが見つかりません') }, 'フォルダが見つかりません'],
  ])('selectFolder answers the error when %s', async (_, handlers, error) => {
    Object.assign(host.handlers, handlers);
    await expect(api.selectFolder()).resolves.toEqual({ ok: false, error });
  });

  it('readFolder and readManual never reject', async () => {
    host.handlers.md_read_folder = ({ folder }) => ({ ...BOOK, folder });
    host.handlers.md_read_manual = () => {
      throw '取扱説明書が見つかりません';
    };
    await expect(api.readFolder('/c')).resolves.toEqual({ ok: true, ...BOOK, folder: '/c' });
    await expect(api.readManual()).resolves.toEqual({ ok: false, error: '取扱説明書が見つかりません' });
    removeFakeHost();
    await expect(api.readFolder('/c')).resolves.toEqual({ ok: false, error: '本体との接続がありません' });
  });

  it('takeOpenRequest answers the waiting request, and null when the host cannot answer', async () => {
    host.handlers['platform:take_open_request'] = () => ({ folder: '/given', file: 'a.md' });
    await expect(api.takeOpenRequest()).resolves.toEqual({ folder: '/given', file: 'a.md' });
    removeFakeHost();
    await expect(api.takeOpenRequest()).resolves.toBeNull();
  });
});

describe('plain operations', () => {
  it('pass the host value through and reject with its string', async () => {
    host.handlers.db_get_settings = () => ({ darkMode: false });
    host.handlers.db_save_settings = ({ patch }) => patch;
    host.handlers.app_exe_dir = () => '/opt/korvane/bin';
    host.handlers.app_docs_dir = () => {
      throw '取扱説明書が見つかりません';
    };
    host.handlers.app_quit = () => null;
    await expect(api.getSettings()).resolves.toEqual({ darkMode: false });
    await expect(api.saveSettings({ theme: 'x' })).resolves.toEqual({ theme: 'x' });
    await expect(api.appExeDir()).resolves.toBe('/opt/korvane/bin');
    await expect(api.appDocsDir()).rejects.toBe('取扱説明書が見つかりません');
    await expect(api.quit()).resolves.toBeNull();
    expect(host.calls.find((c) => c.cmd === 'db_save_settings')?.args).toEqual({ patch: { theme: 'x' } });
  });

  it('exportPdf opens the print dialog and answers the print fallback', async () => {
    const print = vi.fn();
    vi.stubGlobal('print', print);
    await expect(api.exportPdf()).resolves.toEqual({ ok: false, canceled: true, fallback: 'print' });
    expect(print).toHaveBeenCalledOnce();
  });
});

describe('text sent to the host', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['a lone high surrogate', { s: '\ud800x' }, { s: '\ufffdx' }],
    ['a lone low surrogate at the end', { s: 'x\udfff' }, { s: 'x\ufffd' }],
    ['a lone high surrogate before a pair', { s: '\ud800\ud83d\ude00' }, { s: '\ufffd\ud83d\ude00' }],
    ['halves in a key and in nested values', { '\udc00k': ['a\ud83d', { t: '\ude00b' }] }, { '\ufffdk': ['a\ufffd', { t: '\ufffdb' }] }],
    ['a backslash before a lone surrogate', { s: '\\\ud800' }, { s: '\\\ufffd' }],
    ['whole pairs and the written-out text \\ud800', { s: '😀 \\ud800 \\\\ud800' }, { s: '😀 \\ud800 \\\\ud800' }],
  ])('is well-formed: %s', async (_, patch, received) => {
    host.handlers.db_save_settings = ({ patch }) => patch;
    await api.saveSettings(patch);
    expect(host.calls[0].args).toEqual({ patch: received });
  });
});

describe('openExternal', () => {
  it.each([['https://example.com/a'], ['HTTP://EXAMPLE.COM'], ['HtTpS://x.y']])('opens %j', async (url) => {
    host.handlers['platform:open_url'] = () => null;
    expect(api.openExternal(url)).toBeUndefined();
    await vi.waitFor(() => expect(host.calls).toEqual([expect.objectContaining({ cmd: 'platform:open_url', args: { url } })]));
  });

  it.each([['mailto:a@example.com'], ['other.md'], ['//example.com'], [' https://x.y'], ['javascript:alert(1)'], [42], [null]])(
    'ignores %j',
    async (url) => {
      api.openExternal(url);
      await new Promise((r) => setTimeout(r, 0));
      expect(host.calls).toEqual([]);
    },
  );

  it('does not wait for the opener, and a refusal stays quiet', async () => {
    host.handlers['platform:open_url'] = () => {
      throw 'refused';
    };
    api.openExternal('https://example.com');
    await new Promise((r) => setTimeout(r, 0));
    expect(commands()).toEqual(['platform:open_url']);
  });
});

describe('onMenu', () => {
  it('returns its removal at once and calls the handler without the payload', async () => {
    const seen: unknown[][] = [];
    const off = api.onMenu('menu:reload', (...args: unknown[]) => seen.push(args));
    const other = api.onMenu('menu:reload', () => seen.push(['second']));
    expect(typeof off).toBe('function');
    host.emit('menu:reload', { ignored: true });
    host.emit('menu:print');
    expect(seen).toEqual([[], ['second']]);
    off();
    host.emit('menu:reload');
    expect(seen).toEqual([[], ['second'], ['second']]);
    other();
    host.emit('menu:reload');
    expect(seen).toHaveLength(3);
    await vi.waitFor(() =>
      expect(host.calls.map((c) => [c.cmd, c.args.event])).toEqual([
        ['platform:listen', 'menu:reload'],
        ['platform:unlisten', 'menu:reload'],
      ]),
    );
  });
});

describe('installBridge', () => {
  const fakeWindow = (userAgent: string) => ({ navigator: { userAgent } }) as unknown as Window;

  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15', 'darwin'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'win32'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'linux'],
  ])('installs a read-only api and appInfo (%s)', (agent, platform) => {
    const target = fakeWindow(agent);
    installBridge(target);
    expect(target.appInfo).toEqual({ platform, versions: {} });
    const installed = target.api;
    expect(Object.keys(installed).sort()).toEqual(
      ['appDocsDir', 'appExeDir', 'exportPdf', 'getSettings', 'onMenu', 'openExternal', 'quit', 'readFolder', 'readManual', 'saveSettings', 'selectFolder', 'takeOpenRequest', 'takeStartNotice'],
    );
    expect(() => {
      (target as { api: unknown }).api = {};
    }).toThrow(TypeError);
    expect(() => {
      (installed as { quit: unknown }).quit = null;
    }).toThrow(TypeError);
    installBridge(target);
    expect(target.api).toBe(installed);
  });

  it('leaves an existing api and the app info alone', () => {
    const existing = {};
    const target = Object.assign(fakeWindow('Mac'), { api: existing });
    installBridge(target);
    expect(target.api).toBe(existing);
    expect('appInfo' in target).toBe(false);
  });

  it('installs on the page window by default', () => {
    installBridge();
    expect(typeof window.api.openExternal).toBe('function');
    expect(window.appInfo.platform).toBe(navigator.userAgent.includes('Mac') ? 'darwin' : navigator.userAgent.includes('Windows') ? 'win32' : 'linux');
  });
});
