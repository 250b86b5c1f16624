// The update check against a real HTTP server on 127.0.0.1. Slow: the check runs at each start,
// so each case starts the program, and the cases of a server that stalls wait out the check's
// 15 s deadline.
import { describe, it, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { run } from '../lib/processes.mjs';
import { waitFor, sleep } from '../lib/poll.mjs';
import { startKorvane, useDisplay } from '../lib/session.mjs';

const screen = useDisplay();

/**
 * The maker's update server, an ordinary static server that sends no CORS headers: answers
 * latest.json with `manifest`, or with `status` (and `location`) when set; with `mode` 'silence' it never answers,
 * with 'endless' it sends a body that never ends (until the reader hangs up, or 1 GiB), at about
 * 13 MB/s as a server across a network would, and no faster than the reader takes it. With `hops` set,
 * latest.json redirects (302) that many times, through /hop/N, before the manifest. With
 * `continueMs` set, each answer, a redirect too, follows that long a run of "100 Continue", one a second.
 */
function startUpdateServer() {
  const server = createServer((req, res) => {
    server.requests.push(req.url);
    if (!server.continueMs) return answer(req, res);
    const interim = setInterval(() => res.writeContinue(), 1000);
    const final = setTimeout(() => {
      clearInterval(interim);
      answer(req, res);
    }, server.continueMs);
    res.on('close', () => {
      clearInterval(interim);
      clearTimeout(final);
    });
  });
  const answer = (req, res) => {
    const headers = { 'Cache-Control': 'no-store' };
    const hop = /^\/hop\/(\d+)$/.exec(req.url);
    const redirectsLeft = hop ? Number(hop[1]) : req.url === '/setup/korvane/latest.json' ? server.hops ?? 0 : 0;
    if (redirectsLeft > 0) {
      res.writeHead(302, { ...headers, Location: `${hop ? '' : `http://127.0.0.1:${server.address().port}`}/hop/${redirectsLeft - 1}` }).end();
    } else if (hop) {
      res.writeHead(200, { ...headers, 'Content-Type': 'application/json' }).end(JSON.stringify(server.manifest));
    } else if (req.url !== '/setup/korvane/latest.json') {
      res.writeHead(404, headers).end();
    } else if (server.mode === 'silence') {
      // Holds the connection open and says nothing.
    } else if (server.mode === 'endless') {
      res.writeHead(200, { ...headers, 'Content-Type': 'application/json' });
      const chunk = Buffer.alloc(64 * 1024, 0x20);
      let sent = 0;
      let blocked = false;
      const timer = setInterval(() => {
        if (blocked) return; // no faster than the reader reads
        if (sent >= 1024 * 1024 * 1024) return void res.end();
        sent += chunk.length;
        if (!res.write(chunk)) {
          blocked = true;
          res.once('drain', () => { blocked = false; });
        }
      }, 5);
      res.on('close', () => {
        clearInterval(timer);
        server.hangUps.push(sent);
      });
    } else if (server.status) {
      res.writeHead(server.status, { ...headers, ...(server.location ? { Location: server.location } : {}) }).end('not here');
    } else {
      res.writeHead(200, { ...headers, 'Content-Type': 'application/json' }).end(JSON.stringify(server.manifest));
    }
  };
  server.requests = [];
  server.hangUps = [];
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    server.base = `http://127.0.0.1:${server.address().port}/setup/korvane`;
    resolve(server);
  }));
}

describe('update check', () => {
  let server;
  let session;
  before(async () => { server = await startUpdateServer(); });
  // Each case sets what its server answers; a case that fails halfway leaves nothing to the next.
  beforeEach(() => {
    Object.assign(server, { mode: undefined, status: 0, location: undefined, hops: 0, continueMs: 0, manifest: undefined, hangUps: [] });
  });
  after(async () => {
    await session?.stop();
    server?.closeAllConnections();
    await new Promise((resolve) => server?.close(resolve));
  });

  // The check runs at the program's start: each case starts one of its own, on a new profile.
  const start = async () => {
    await session?.stop();
    session = await startKorvane(screen.display, { env: { KORVANE_UPDATE_URL: server.base } });
  };
  const shown = () => session.profile.dialogs().filter((d) => d.event === 'shown');
  const answered = () => session.profile.dialogs().filter((d) => d.event === 'answered').map((d) => d.label);
  const checkFromPopover = async () => {
    if (!(await session.app.script("return !!document.querySelector('.kv-header-right .kv-dd-menu')"))) {
      await (await session.app.driver.findElement({ css: '.kv-header-right .kv-dd-trigger' })).click();
    }
    await (await session.app.driver.findElement({ xpath: "//*[contains(@class,'kv-menu-item')][contains(normalize-space(.),'更新を確認')]" })).click();
  };
  const pressInDialog = async (title, ...keys) => {
    const xenv = { env: { ...process.env, DISPLAY: screen.display.display } };
    const id = await waitFor(async () => (await run('xdotool', ['search', '--onlyvisible', '--name', title], xenv)
      .catch(() => '')).split('\n').filter(Boolean)[0], { what: `the dialog "${title}"` });
    await run('xdotool', ['windowfocus', '--sync', id], xenv);
    await run('xdotool', ['key', '--clearmodifiers', ...keys], xenv);
  };
  const newer = {
    version: '9.9.9',
    notes: '検索が速くなりました。',
    page: null, // set per test
  };

  it('offers a newer version at start and opens the download address on "ダウンロード"', async () => {
    server.manifest = { ...newer, page: 'http://127.0.0.1/page', platforms: { mac: { url: 'http://127.0.0.1/mac' }, win: 'http://127.0.0.1/win' } };
    await start();
    await waitFor(() => shown().length === 1, { timeout: 20000, what: 'the offer at start' });
    assert.deepEqual(shown()[0], {
      event: 'shown',
      title: '新しいバージョン 9.9.9 があります',
      text: '検索が速くなりました。\n\n現在のバージョン: 1.0.0 → 新しいバージョン: 9.9.9\n「ダウンロード」を押すとブラウザでダウンロードページを開きます。',
      kind: 'info',
      buttons: ['ダウンロード', '後で'],
    });
    const userAgent = await session.app.script('return navigator.userAgent');
    const expected = userAgent.includes('Windows') ? 'http://127.0.0.1/win'
      : userAgent.includes('Mac') ? 'http://127.0.0.1/mac' : 'http://127.0.0.1/page';
    await pressInDialog('新しいバージョン', 'Return');
    await waitFor(() => session.profile.opened().length === 1, { what: 'the download address to be opened' });
    assert.deepEqual(answered(), ['ダウンロード']);
    assert.deepEqual(session.profile.opened(), [expected]);
    assert.deepEqual([...new Set(server.requests)], ['/setup/korvane/latest.json'], 'only the manifest was asked for');
  });

  it('falls back to the server\'s download page when the manifest names none', async () => {
    server.manifest = { version: '2.0.0' };
    await start();
    await waitFor(() => shown().length === 1, { timeout: 20000, what: 'the offer at start' });
    assert.equal(shown()[0].text, '現在のバージョン: 1.0.0 → 新しいバージョン: 2.0.0\n「ダウンロード」を押すとブラウザでダウンロードページを開きます。');
    await pressInDialog('新しいバージョン', 'Return');
    await waitFor(() => session.profile.opened().length === 1, { what: 'the fallback page to be opened' });
    assert.deepEqual(session.profile.opened(), [`${server.base}/`]);
  });

  it('opens nothing on "後で"', async () => {
    server.manifest = { ...newer, page: 'http://127.0.0.1/page' };
    await start();
    await waitFor(() => shown().length === 1, { timeout: 20000, what: 'the offer at start' });
    // The affirmative button is the default; one step back reaches "後で".
    await pressInDialog('新しいバージョン', 'shift+Tab', 'Return');
    await waitFor(() => answered().length === 1, { what: 'the dialog to be answered' });
    assert.deepEqual(answered(), ['後で']);
    // Opening would follow the answer at once; give it time to show up if it were to happen.
    await sleep(1500);
    assert.deepEqual(session.profile.opened(), []);
  });

  it('stays silent at start on 404, and shows the warning with the status when asked, also for a redirect', async () => {
    server.status = 404;
    const before = server.requests.length;
    await start();
    await waitFor(() => server.requests.length > before, { what: 'the silent check at start' });
    await sleep(1500);
    assert.deepEqual(shown(), [], 'no dialog for a failed silent check');

    await checkFromPopover();
    await waitFor(() => shown().length === 1, { what: 'the warning dialog' });
    const dialog = shown()[0];
    assert.deepEqual([dialog.title, dialog.kind], ['更新の確認', 'warning']);
    assert.equal(dialog.text, '更新情報を取得できませんでした。\nインターネット接続を確認してください。\n(HTTP 404)');
    await pressInDialog('更新の確認', 'Return');
    await waitFor(() => answered().length === 1, { what: 'the warning to be closed' });

    // A redirect to another scheme is not followed: its status is the answer.
    server.status = 302;
    server.location = 'ftp://127.0.0.1/latest.json';
    await checkFromPopover();
    await waitFor(() => shown().length === 2, { what: 'the warning for the redirect' });
    assert.equal(shown()[1].text, '更新情報を取得できませんでした。\nインターネット接続を確認してください。\n(HTTP 302)');
    await pressInDialog('更新の確認', 'Return');
    await waitFor(() => answered().length === 2, { what: 'the warning to be closed' });
  });

  it('follows up to three redirects to the manifest, and answers the fourth as its status', async () => {
    server.manifest = { version: '1.0.0' };
    server.hops = 3;
    await start();
    await checkFromPopover();
    await waitFor(() => shown().length === 1, { what: 'the up-to-date dialog' });
    assert.equal(shown()[0].text, 'お使いのバージョンは最新です。\n現在のバージョン: 1.0.0');
    for (const path of ['/hop/2', '/hop/1', '/hop/0']) assert.ok(server.requests.includes(path), JSON.stringify(server.requests));
    await pressInDialog('更新の確認', 'Return');
    await waitFor(() => answered().length === 1, { what: 'the dialog to be closed' });

    server.hops = 4;
    await checkFromPopover();
    await waitFor(() => shown().length === 2, { what: 'the warning for the fourth redirect' });
    assert.equal(shown()[1].text, '更新情報を取得できませんでした。\nインターネット接続を確認してください。\n(HTTP 302)');
    await pressInDialog('更新の確認', 'Return');
    await waitFor(() => answered().length === 2, { what: 'the warning to be closed' });
  });

  it('gives up at one deadline for the whole exchange: "100 Continue" for 10 s, a redirect, 10 s more of them', async () => {
    // The manifest would come 20 s after the request: past the deadline, though each of the two
    // answers comes within 15 s of its own request.
    server.manifest = { version: '1.0.0' };
    server.hops = 1;
    server.continueMs = 10000;
    await start();
    // The silent check at start gives up first; the one asked for must end within its own 15 s.
    await sleep(16000);
    await checkFromPopover();
    await waitFor(() => shown().length === 1, { timeout: 30000, what: 'the warning dialog at the deadline' });
    assert.equal(shown()[0].text, '更新情報を取得できませんでした。\nインターネット接続を確認してください。\n(15 秒以内に応答がありませんでした)');
    assert.ok(server.requests.includes('/hop/0'), `the redirect was followed: ${JSON.stringify(server.requests)}`);
    await pressInDialog('更新の確認', 'Return');
    await waitFor(() => answered().length === 1, { what: 'the warning to be closed' });
  });

  it('gives up on a server that never answers after 15 s: silent at start, the warning when asked', async () => {
    server.mode = 'silence';
    const before = server.requests.length;
    await start();
    await waitFor(() => server.requests.length > before, { what: 'the silent check at start' });
    // Asked for after the silent check, so that check has given up (without a word) first.
    await checkFromPopover();
    await waitFor(() => shown().length === 1, { timeout: 40000, what: 'the warning dialog after the time-out' });
    assert.equal(server.requests.length - before, 2);
    const dialog = shown()[0];
    assert.deepEqual([dialog.title, dialog.kind], ['更新の確認', 'warning']);
    assert.equal(dialog.text, '更新情報を取得できませんでした。\nインターネット接続を確認してください。\n(15 秒以内に応答がありませんでした)');
    await pressInDialog('更新の確認', 'Return');
    await waitFor(() => answered().length === 1, { what: 'the warning to be closed' });
  });

  it('stops reading an endless manifest past 1 MiB: silent at start, the warning when asked', async () => {
    server.mode = 'endless';
    server.hangUps = [];
    await start();
    await waitFor(() => server.hangUps.length === 1, { timeout: 30000, what: 'the silent check to hang up' });
    await checkFromPopover();
    await waitFor(() => shown().length === 1, { timeout: 30000, what: 'the warning dialog' });
    assert.equal(shown()[0].text, '更新情報を取得できませんでした。\nインターネット接続を確認してください。\n(更新情報が 1 MiB を超えています)');
    await waitFor(() => server.hangUps.length === 2, { what: 'the check asked for to hang up' });
    // Each check hung up just past 1 MiB (what the sockets' buffers hold aside), long before
    // the server's own end.
    assert.ok(server.hangUps.every((sent) => sent < 32 * 1024 * 1024), JSON.stringify(server.hangUps));
    await pressInDialog('更新の確認', 'Return');
    await waitFor(() => answered().length === 1, { what: 'the warning to be closed' });
  });

  it('reads a manifest of exactly 1 MiB and refuses one byte more', async () => {
    const ofSize = (size) => {
      const text = JSON.stringify({ version: '1.0.0', pad: '' });
      return { version: '1.0.0', pad: 'x'.repeat(size - Buffer.byteLength(text)) };
    };
    server.manifest = ofSize(1024 * 1024);
    await start();
    await checkFromPopover();
    await waitFor(() => shown().length === 1, { what: 'the up-to-date dialog' });
    assert.equal(shown()[0].text, 'お使いのバージョンは最新です。\n現在のバージョン: 1.0.0');
    await pressInDialog('更新の確認', 'Return');
    await waitFor(() => answered().length === 1, { what: 'the dialog to be closed' });
    server.manifest = ofSize(1024 * 1024 + 1);
    await checkFromPopover();
    await waitFor(() => shown().length === 2, { what: 'the warning dialog' });
    assert.equal(shown()[1].text, '更新情報を取得できませんでした。\nインターネット接続を確認してください。\n(更新情報が 1 MiB を超えています)');
    await pressInDialog('更新の確認', 'Return');
    await waitFor(() => answered().length === 2, { what: 'the warning to be closed' });
  });

  it('keeps the offer on the screen with 80 long lines of notes and a 2,000-character version', async () => {
    const version = `9.${'9'.repeat(1996)}\u202E.9`;
    server.manifest = { version, notes: Array.from({ length: 80 }, (_, i) => `${i}`.padEnd(66, 'あ')).join('\n') };
    await start();
    await waitFor(() => shown().length === 1, { timeout: 20000, what: 'the offer at start' });
    assert.ok(!shown()[0].title.includes('\u202E'), 'no bidirectional control in the title');
    const xenv = { env: { ...process.env, DISPLAY: screen.display.display } };
    const id = await waitFor(async () => (await run('xdotool', ['search', '--onlyvisible', '--name', '新しいバージョン'], xenv)
      .catch(() => '')).split('\n').filter(Boolean)[0], { what: 'the offer dialog' });
    const geometry = await run('xdotool', ['getwindowgeometry', id], xenv);
    const [width, height] = /Geometry: (\d+)x(\d+)/.exec(geometry).slice(1).map(Number);
    const [screenWidth, screenHeight] = (await run('xdotool', ['getdisplaygeometry'], xenv)).trim().split(/\s+/).map(Number);
    assert.ok(width <= screenWidth && height <= screenHeight, `the dialog is ${width}x${height} on a ${screenWidth}x${screenHeight} screen`);
    await pressInDialog('新しいバージョン', 'shift+Tab', 'Return');
    await waitFor(() => answered().length === 1, { what: 'the offer to be closed' });
    assert.deepEqual(answered(), ['後で']);
  });

  it('shows only the first 2,000 characters of long notes in the offer', async () => {
    server.manifest = { version: '9.9.9', notes: 'あ'.repeat(300000) }; // 900 kB of notes
    await start();
    await waitFor(() => shown().length === 1, { timeout: 20000, what: 'the offer at start' });
    assert.equal(shown()[0].text, `${'あ'.repeat(2000)}…\n\n現在のバージョン: 1.0.0 → 新しいバージョン: 9.9.9\n「ダウンロード」を押すとブラウザでダウンロードページを開きます。`);
    await pressInDialog('新しいバージョン', 'shift+Tab', 'Return');
    await waitFor(() => answered().length === 1, { what: 'the offer to be closed' });
    assert.deepEqual(answered(), ['後で']);
  });
});
