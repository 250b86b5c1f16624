import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { checkForUpdate, compareVersions, pickDownloadUrl, shownText } from '../store/update';
import { installFakeHost, removeFakeHost, type FakeHost } from './bridge-fake-host';

// The host fetches latest.json (its reading against real servers is tested end to end); here
// each test sets what the host answers for it.
const BASE = 'https://updates.example/setup/korvane';
let answer: unknown;
let host: FakeHost;
let pressed: string | null;
const dialogs = () => host.calls.filter((c) => c.cmd === 'platform:message').map((c) => c.args);
const opened = () => host.calls.filter((c) => c.cmd === 'platform:open_url').map((c) => c.args.url);
const manifest = (m: unknown) => ({ status: 200, body: JSON.stringify(m) });

beforeEach(() => {
  pressed = null;
  answer = manifest({ version: '1.0.0' });
  host = installFakeHost({
    'platform:fetch_update_manifest': () => answer,
    'platform:update_base_url': () => BASE,
    'platform:app_version': () => '1.0.0',
    'platform:message': () => pressed,
    'platform:open_url': () => null,
  });
});
afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
});

const FAILED = (reason: string) => ({
  text: `更新情報を取得できませんでした。\nインターネット接続を確認してください。\n(${reason})`,
  title: '更新の確認',
  kind: 'warning',
});
const UP_TO_DATE = { text: 'お使いのバージョンは最新です。\n現在のバージョン: 1.0.0', title: '更新の確認', kind: 'info' };
const offer = (latest: string, notes = '') => ({
  text: `${notes}現在のバージョン: 1.0.0 → 新しいバージョン: ${latest}\n「ダウンロード」を押すとブラウザでダウンロードページを開きます。`,
  title: `新しいバージョン ${latest} があります`,
  kind: 'info',
  buttons: ['ダウンロード', '後で'],
});

describe('checkForUpdate', () => {
  it('asks the host for the manifest, naming no address of its own', async () => {
    await checkForUpdate({ silent: false });
    expect(host.calls.filter((c) => c.cmd === 'platform:fetch_update_manifest').map((c) => c.args)).toEqual([{}]);
  });

  it.each([
    ['the server is unreachable', { failure: 'network', message: 'Could not connect to updates.example: Connection refused' },
      'Could not connect to updates.example: Connection refused'],
    ['the server does not answer in time', { failure: 'timeout' }, '15 秒以内に応答がありませんでした'],
    ['the manifest is larger than 1 MiB', { failure: 'too-large' }, '更新情報が 1 MiB を超えています'],
    ['the server answers 404', { status: 404 }, 'HTTP 404'],
    ['the server answers 503', { status: 503, body: '{"version":"9"}' }, 'HTTP 503'],
    ['the manifest is no JSON', { status: 200, body: '<html>' }, /^Unexpected token/],
    ['the server answers 204 with no body', { status: 204 }, /^Unexpected end of JSON input/],
  ])('warns when %s, unless silent', async (_, hostAnswer, reason) => {
    answer = hostAnswer;
    await checkForUpdate({ silent: true });
    expect(dialogs()).toEqual([]);
    await checkForUpdate({ silent: false });
    expect(dialogs()).toHaveLength(1);
    const [dialog] = dialogs();
    if (typeof reason === 'string') expect(dialog).toEqual(FAILED(reason));
    else expect(String(dialog.text).split('\n')[2]).toMatch(new RegExp(`^\\(${reason.source.replace(/^\^/, '')}`));
    expect(String(dialog.text)).toMatch(/^更新情報を取得できませんでした。\nインターネット接続を確認してください。\n\(.+\)$/);
  });

  it('warns with the host\'s error when the host cannot be asked', async () => {
    host.handlers['platform:fetch_update_manifest'] = () => {
      throw 'platform:fetch_update_manifest: not available';
    };
    await checkForUpdate({ silent: false });
    expect(dialogs()).toEqual([FAILED('platform:fetch_update_manifest: not available')]);
  });

  it('reads a manifest that starts with a byte-order mark', async () => {
    answer = { status: 200, body: '\uFEFF{"version":"2.0.0"}' };
    await checkForUpdate();
    expect(dialogs()).toEqual([offer('2.0.0')]);
  });

  it.each([
    ['the same version', { version: '1.0.0' }],
    ['an older version', { version: '0.9.12' }],
    ['no version', { notes: 'x' }],
    ['an empty version', { version: '' }],
    ['a manifest that is no object', null],
  ])('reports up to date for %s, and stays quiet when silent', async (_, body) => {
    answer = manifest(body);
    await checkForUpdate();
    expect(dialogs()).toEqual([]);
    await checkForUpdate({ silent: false });
    expect(dialogs()).toEqual([UP_TO_DATE]);
  });

  it('offers a newer version also when silent, with the notes first when there are any', async () => {
    answer = manifest({ version: '1.0.10' });
    await checkForUpdate();
    answer = manifest({ version: '1.1', notes: '不具合を修正しました。' });
    await checkForUpdate({ silent: false });
    expect(dialogs()).toEqual([offer('1.0.10'), offer('1.1', '不具合を修正しました。\n\n')]);
    expect(opened()).toEqual([]);
  });

  it('shows the first 2,000 characters of long notes and of a long version in the offer', async () => {
    answer = manifest({ version: '2.0.0', notes: 'あ'.repeat(300_000) });
    await checkForUpdate();
    const version = `9${'.9'.repeat(400_000)}`;
    answer = manifest({ version });
    await checkForUpdate();
    expect(dialogs()).toEqual([offer('2.0.0', `${'あ'.repeat(2000)}…\n\n`), offer(`${version.slice(0, 2000)}…`)]);
  });

  it('ends without a word when the version query fails', async () => {
    answer = manifest({ version: '2.0.0' });
    host.handlers['platform:app_version'] = () => {
      throw 'no version';
    };
    await checkForUpdate({ silent: false });
    expect(dialogs()).toEqual([]);
  });

  it.each([
    ['the platform page', { page: 'https://example.com/dl' }, 'https://example.com/dl'],
    ['the fallback page', {}, `${BASE}/`],
  ])('opens %s after ダウンロード', async (_, extra, url) => {
    answer = manifest({ version: '3.0.0', ...extra });
    pressed = 'ダウンロード';
    await checkForUpdate();
    expect(opened()).toEqual([url]);
  });

  it('opens nothing after 後で, for an address that is no web address, or without an update address', async () => {
    answer = manifest({ version: '3.0.0', page: 'https://example.com/dl' });
    pressed = '後で';
    await checkForUpdate();
    answer = manifest({ version: '3.0.0', page: 'file:///etc/passwd' });
    pressed = 'ダウンロード';
    await checkForUpdate();
    answer = manifest({ version: '3.0.0' });
    host.handlers['platform:update_base_url'] = () => {
      throw 'no address';
    };
    await checkForUpdate();
    expect(dialogs()).toHaveLength(3);
    expect(opened()).toEqual([]);
  });
});

describe('shownText', () => {
  const lines = (n: number, eol = '\n') => Array.from({ length: n }, (_, i) => `行${i + 1}`).join(eol);
  it.each([
    ['short notes', '修正しました。', '修正しました。'],
    ['30 lines', lines(30), lines(30)],
    ['31 lines', lines(31), `${lines(30)}…`],
    ['31 lines ended by CR LF', lines(31, '\r\n'), `${lines(30, '\r\n')}…`],
    ['31 lines ended by CR', lines(31, '\r'), `${lines(30, '\r')}…`],
    ['30 lines and blank ones after them', `${lines(30)}\n\n \n\n`, lines(30)],
    ['2,000 characters', 'x'.repeat(2000), 'x'.repeat(2000)],
    ['2,001 characters', 'x'.repeat(2001), `${'x'.repeat(2000)}…`],
    ['2,001 characters outside the BMP', '😀'.repeat(2001), `${'😀'.repeat(2000)}…`],
    ['a long first line of many', `${'x'.repeat(2500)}\n${lines(40)}`, `${'x'.repeat(2000)}…`],
  ])('cuts %s to what the offer shows', (_, notes, shown) => {
    expect(shownText(notes)).toBe(shown);
  });
});

describe('compareVersions', () => {
  it.each([
    ['1.2.10', '1.2.9', 1],
    ['1.2.9', '1.2.10', -1],
    ['1.2', '1.2.0', 0],
    ['1.0.1', '1.0', 1],
    ['2.0.0-beta', '2.0.0', 0],
    ['2.0.0', '2.0.1-rc1', -1],
    ['v2.0', '1.0', -1],
    [' 2.1', '2.0', 1],
    ['+1.0', '1.0', 0],
    ['-1.0', '0.0', -1],
    ['1..2', '1.0.2', 0],
    ['', '0', 0],
    [1.5, '1.5.0', 0],
    [undefined, '0', 0],
  ])('%j against %j gives %i', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
  });
});

describe('pickDownloadUrl', () => {
  const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36';
  const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15';
  const LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15';
  const full = { page: 'P', platforms: { win: 'W', mac: { url: 'M' } } };

  it.each([
    [WINDOWS, full, 'W'],
    [WINDOWS, { page: 'P', platforms: { win: { url: 'W2' } } }, 'W2'],
    [WINDOWS, { page: 'P', platforms: { mac: 'M' } }, 'P'],
    [MAC, full, 'M'],
    [MAC, { platforms: { mac: 'M-text' } }, 'M-text'],
    [MAC, { page: 'P', platforms: { mac: {} } }, 'P'],
    [MAC, { page: 'P' }, 'P'],
    [MAC, {}, undefined],
    [LINUX, full, 'P'],
    [LINUX, { platforms: { win: 'W', mac: 'M' } }, undefined],
  ])('%s with %j gives %j', (agent, m, expected) => {
    vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(agent);
    expect(pickDownloadUrl(m)).toBe(expected);
  });
});
