import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { checkForUpdate, compareVersions, pickDownloadUrl } from '../store/update';
import { installFakeHost, removeFakeHost, type FakeHost } from './bridge-fake-host';

// A real update server on 127.0.0.1; each test sets what latest.json answers.
let server: Server;
let base: string;
let closedBase: string;
let answer: { status: number; body: string };
let requests: string[];

beforeAll(async () => {
  server = createServer((req, res) => {
    // happy-dom asks first with OPTIONS even for a plain cross-origin GET; answer it like a server
    // that allows the page.
    if (req.method === 'OPTIONS') {
      res.writeHead(204, { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': '*' });
      res.end();
      return;
    }
    requests.push(`${req.method} ${req.url}`);
    const found = req.url === '/setup/korvane/latest.json';
    res.writeHead(found ? answer.status : 404, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    res.end(found ? answer.body : '');
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/setup/korvane`;
  // An address where nothing listens: a port that was just free.
  const probe = createServer();
  await new Promise<void>((resolve) => probe.listen(0, '127.0.0.1', resolve));
  closedBase = `http://127.0.0.1:${(probe.address() as AddressInfo).port}/setup/korvane`;
  await new Promise<void>((resolve) => probe.close(() => resolve()));
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

let host: FakeHost;
let pressed: string | null;
const dialogs = () => host.calls.filter((c) => c.cmd === 'platform:message').map((c) => c.args);
const opened = () => host.calls.filter((c) => c.cmd === 'platform:open_url').map((c) => c.args.url);
const manifest = (m: object) => ({ status: 200, body: JSON.stringify(m) });

beforeEach(() => {
  requests = [];
  pressed = null;
  answer = manifest({ version: '1.0.0' });
  host = installFakeHost({
    'platform:update_base_url': () => base,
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
  it('asks only for the manifest under the configured address', async () => {
    await checkForUpdate({ silent: false });
    expect(requests).toEqual(['GET /setup/korvane/latest.json']);
  });

  it('sends the request past every cache', async () => {
    const spy = vi.spyOn(globalThis, 'fetch');
    await checkForUpdate();
    expect(spy).toHaveBeenCalledWith(`${base}/latest.json`, { cache: 'no-store' });
  });

  it.each([
    ['the server is unreachable', () => (host.handlers['platform:update_base_url'] = () => closedBase), null],
    ['the server answers 404', () => (answer = { status: 404, body: '' }), 'HTTP 404'],
    ['the server answers 503', () => (answer = { status: 503, body: '{"version":"9"}' }), 'HTTP 503'],
    ['the manifest is no JSON', () => (answer = { status: 200, body: '<html>' }), /^Unexpected token/],
    ['the address is unknown', () => (host.handlers['platform:update_base_url'] = () => { throw 'no address'; }), 'no address'],
  ])('warns when %s, unless silent', async (_, arrange, reason) => {
    arrange();
    await checkForUpdate({ silent: true });
    expect(dialogs()).toEqual([]);
    await checkForUpdate({ silent: false });
    expect(dialogs()).toHaveLength(1);
    const [dialog] = dialogs();
    if (reason === null) expect(dialog).toMatchObject({ title: '更新の確認', kind: 'warning' });
    else if (typeof reason === 'string') expect(dialog).toEqual(FAILED(reason));
    else expect(String(dialog.text).split('\n')[2]).toMatch(new RegExp(`^\\(${reason.source.slice(1)}`));
    expect(String(dialog.text)).toMatch(/^更新情報を取得できませんでした。\nインターネット接続を確認してください。\n\(.+\)$/);
  });

  it.each([
    ['the same version', { version: '1.0.0' }],
    ['an older version', { version: '0.9.12' }],
    ['no version', { notes: 'x' }],
    ['an empty version', { version: '' }],
    ['a manifest that is no object', null],
  ])('reports up to date for %s, and stays quiet when silent', async (_, body) => {
    answer = manifest(body as object);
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
    ['the fallback page', {}, 'BASE/'],
  ])('opens %s after ダウンロード', async (_, extra, url) => {
    answer = manifest({ version: '3.0.0', ...extra });
    pressed = 'ダウンロード';
    await checkForUpdate();
    expect(opened()).toEqual([url.replace('BASE', base)]);
  });

  it('opens nothing after 後で, nor for an address that is no web address', async () => {
    answer = manifest({ version: '3.0.0', page: 'https://example.com/dl' });
    pressed = '後で';
    await checkForUpdate();
    answer = manifest({ version: '3.0.0', page: 'file:///etc/passwd' });
    pressed = 'ダウンロード';
    await checkForUpdate();
    expect(dialogs()).toHaveLength(2);
    expect(opened()).toEqual([]);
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
