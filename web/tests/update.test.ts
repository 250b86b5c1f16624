import { createServer, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { checkForUpdate, compareVersions, pickDownloadUrl, shownText } from '../store/update';
import { installFakeHost, removeFakeHost, type FakeHost } from './bridge-fake-host';

// A real update server on 127.0.0.1; each test sets what latest.json answers: a status and a
// body, or a server that never answers, an endless body, or a body that trickles and never ends.
let server: Server;
let base: string;
let closedBase: string;
let answer: { status: number; body: string } | 'silence' | 'endless' | 'trickle';
let requests: string[];
// What the endless body sent before the page hung up (it stops by itself at ENDLESS_CAP).
const ENDLESS_CAP = 256 * 1024 * 1024;
let endless: { sent: number; closed: boolean };

function sendEndless(res: ServerResponse) {
  const chunk = Buffer.alloc(64 * 1024, 0x20);
  res.on('close', () => (endless.closed = true));
  const pump = () => {
    while (!res.destroyed && endless.sent < ENDLESS_CAP) {
      endless.sent += chunk.length;
      if (!res.write(chunk)) return void res.once('drain', pump);
    }
    res.end();
  };
  pump();
}

function sendTrickle(res: ServerResponse) {
  res.write('{');
  const timer = setInterval(() => res.write(' '), 20);
  res.on('close', () => clearInterval(timer));
}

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
    if (answer === 'silence') return;
    const found = req.url === '/setup/korvane/latest.json';
    const status = typeof answer === 'object' && found ? answer.status : found ? 200 : 404;
    res.writeHead(status, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    if (answer === 'endless') sendEndless(res);
    else if (answer === 'trickle') sendTrickle(res);
    else res.end(found ? answer.body : '');
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/setup/korvane`;
  // An address where nothing listens: a port that was just free.
  const probe = createServer();
  await new Promise<void>((resolve) => probe.listen(0, '127.0.0.1', resolve));
  closedBase = `http://127.0.0.1:${(probe.address() as AddressInfo).port}/setup/korvane`;
  await new Promise<void>((resolve) => probe.close(() => resolve()));
});
afterAll(() => {
  server.closeAllConnections();
  return new Promise<void>((resolve) => server.close(() => resolve()));
});

let host: FakeHost;
let pressed: string | null;
const dialogs = () => host.calls.filter((c) => c.cmd === 'platform:message').map((c) => c.args);
const opened = () => host.calls.filter((c) => c.cmd === 'platform:open_url').map((c) => c.args.url);
const manifest = (m: object) => ({ status: 200, body: JSON.stringify(m) });

beforeEach(() => {
  requests = [];
  endless = { sent: 0, closed: false };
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
    expect(spy).toHaveBeenCalledWith(`${base}/latest.json`, expect.objectContaining({ cache: 'no-store' }));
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
    ['never answers', 'silence'],
    ['sends a body that never ends', 'trickle'],
  ] as const)('gives up when the server %s, warning unless silent', async (_, mode) => {
    answer = mode;
    await checkForUpdate({ silent: true, timeoutMs: 300 });
    expect(dialogs()).toEqual([]);
    await checkForUpdate({ silent: false, timeoutMs: 300 });
    expect(dialogs()).toEqual([FAILED('0.3 秒以内に応答がありませんでした')]);
  });

  it('reads a manifest of 1 MiB and refuses one byte more', async () => {
    const exactly = (size: number) => {
      const body = JSON.stringify({ version: '2.0.0', pad: '' });
      return { status: 200, body: body.replace('""', `"${'x'.repeat(size - body.length)}"`) };
    };
    answer = exactly(1024 * 1024);
    await checkForUpdate({ silent: false });
    expect(dialogs()).toEqual([offer('2.0.0')]);
    answer = exactly(1024 * 1024 + 1);
    await checkForUpdate({ silent: false });
    expect(dialogs()).toEqual([offer('2.0.0'), FAILED('更新情報が 1 MiB を超えています')]);
  });

  it('stops reading an endless body past 1 MiB, warning unless silent', async () => {
    answer = 'endless';
    await checkForUpdate({ silent: true });
    expect(dialogs()).toEqual([]);
    await checkForUpdate({ silent: false });
    expect(dialogs()).toEqual([FAILED('更新情報が 1 MiB を超えています')]);
    await vi.waitFor(() => expect(endless.closed).toBe(true));
    // The page hung up long before the server's own cap.
    expect(endless.sent).toBeLessThan(ENDLESS_CAP / 4);
  });

  it('shows the first 2,000 characters of long notes and of a long version in the offer', async () => {
    answer = manifest({ version: '2.0.0', notes: 'あ'.repeat(300_000) });
    await checkForUpdate();
    const version = `9${'.9'.repeat(400_000)}`;
    answer = manifest({ version });
    await checkForUpdate();
    expect(dialogs()).toEqual([offer('2.0.0', `${'あ'.repeat(2000)}…\n\n`), offer(`${version.slice(0, 2000)}…`)]);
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
