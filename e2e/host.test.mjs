// The host as the page meets it: page served from the executable, the bridge's commands and
// refusals, navigation, settings on disk, menu accelerators, the manual, and quitting.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { webProcessVariable } from './bench/process-memory.mjs';
import { korvaneBin, REPO_ROOT } from './lib/korvane.mjs';
import { makeFolder } from './lib/fixtures.mjs';
import { run } from './lib/processes.mjs';
import { sleep } from './lib/poll.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const MiB = 1024 * 1024;
const NOTICE = '\n\n> *（ファイルが大きいため先頭 1MB のみ表示）*';

const screen = useDisplay();

describe('first start with an empty home', () => {
  // The menu's open and reload reach the folder picker; answer it "closed without a choice".
  const session = useKorvane(screen, { env: { KORVANE_FOLDER_PICK: '' } });

  it('shows the page from the executable, dark from the start', async () => {
    const page = await session.app.script(`return {
      protocol: location.protocol, title: document.title,
      dark: document.documentElement.classList.contains('kv-dark'),
      light: document.documentElement.classList.contains('kv-light'),
      apiInstalled: typeof window.api === 'object' }`);
    assert.notEqual(page.protocol, 'file:');
    assert.notEqual(page.protocol, 'http:');
    assert.equal(page.title, 'Korvane — RE Divozu');
    assert.deepEqual([page.dark, page.light, page.apiInstalled], [true, false, true]);
  });

  // A GPU is painted through a render node; without one the engine's GPU painting is emulated in
  // software, far slower than its processor painting.
  it('has the engine paint with the processor where the machine has no GPU render node', async () => {
    let nodes = [];
    try { nodes = readdirSync('/dev/dri').filter((name) => name.startsWith('renderD')); } catch { /* no devices */ }
    const painting = webProcessVariable(session.app.pid, 'WEBKIT_SKIA_ENABLE_CPU_RENDERING');
    assert.ok(painting.length > 0, 'a web process runs');
    assert.deepEqual(painting, painting.map(() => (nodes.length > 0 ? '' : '1')), `render nodes: ${nodes.join(', ') || 'none'}`);
  });

  it('creates the data folder and answers empty settings', async () => {
    assert.ok(statSync(session.profile.appDataDir).isDirectory(), 'data folder created at start');
    assert.deepEqual(await session.app.bridge('db_get_settings'), { ok: true, value: {} });
    assert.equal(session.profile.settingsText(), null, 'nothing is written at start');
  });

  it('rejects unknown commands and bad arguments with strings, running nothing', async () => {
    const cases = [
      { what: 'unknown command', cmd: 'md_read_folders', args: { folder: '/' } },
      { what: 'known name in upper case', cmd: 'MD_READ_FOLDER', args: { folder: '/' } },
      { what: 'operation outside the granted list', cmd: 'shell:execute', args: { program: 'sh' } },
      { what: 'missing folder', cmd: 'md_read_folder', args: {}, names: ['md_read_folder', 'folder'] },
      { what: 'folder of the wrong type', cmd: 'md_read_folder', args: { folder: 5 }, names: ['folder'] },
      { what: 'save without patch', cmd: 'db_save_settings', args: { settings: {} }, names: ['db_save_settings', 'patch'] },
    ];
    for (const c of cases) {
      const answer = await session.app.bridge(c.cmd, c.args);
      assert.equal(answer.ok, false, `${c.what}: must be rejected`);
      assert.equal(typeof answer.error, 'string', `${c.what}: rejected with a string`);
      assert.ok(answer.error.length > 0, `${c.what}: non-empty text`);
      for (const word of c.names ?? []) assert.ok(answer.error.includes(word), `${c.what}: "${answer.error}" names ${word}`);
    }
    assert.equal(session.profile.settingsText(), null, 'the refused save wrote nothing');
  });

  it('answers md_read_folder with the book record of a real folder', async () => {
    // The 12-byte heading and the x's fill MiB - 1 bytes, so the cut at 1 MiB keeps only the first
    // byte of "あ" (3 bytes): the kept text ends with U+FFFD.
    const head = Buffer.from('# 大きい\n');
    const big = Buffer.concat([head, Buffer.alloc(MiB - 1 - head.length, 'x'), Buffer.from('あいう')]);
    const folder = makeFolder(session.profile.root, 'book', {
      'b.md': '# B', 'A.md': '# A', 'a10.md': '# A10', 'a2.md': '# A2', 'x.MD': 'x',
      'empty.md': '', 'bad.md': Buffer.from([0x23, 0x20, 0xff, 0xfe, 0x0a]), 'big.md': big,
      'z.markdown': 'no', 'notes': 'no', '.md': 'no', 'more.md': { dir: true }, 'link.md': { link: 'b.md' },
    });
    makeFolder(folder, 'more.md', { 'inner.md': 'never read' });
    const answer = await session.app.bridge('md_read_folder', { folder: `${folder}/` });
    assert.equal(answer.ok, true, JSON.stringify(answer.error));
    const record = answer.value;
    assert.deepEqual(Object.keys(record), ['folder', 'files', 'warnings']);
    assert.equal(record.folder, `${folder}/`);
    assert.deepEqual(record.files.map((f) => f.name),
      ['A.md', 'a2.md', 'a10.md', 'b.md', 'bad.md', 'big.md', 'empty.md', 'x.MD']);
    assert.deepEqual(record.warnings, []);
    const byName = Object.fromEntries(record.files.map((f) => [f.name, f]));
    assert.equal(byName['a2.md'].path, `${folder}/a2.md`);
    assert.deepEqual(Object.keys(byName['a2.md']), ['name', 'path', 'content']);
    assert.equal(byName['a2.md'].content, '# A2');
    assert.equal(byName['empty.md'].content, '');
    assert.equal(byName['bad.md'].content, '> ⚠ 読み込みエラー: stream did not contain valid UTF-8');
    assert.deepEqual(Object.keys(byName['big.md']), ['name', 'path', 'content', 'truncated']);
    assert.equal(byName['big.md'].truncated, true);
    const expected = big.subarray(0, MiB - 1).toString('utf8') + '\uFFFD' + NOTICE;
    assert.equal(byName['big.md'].content.length, expected.length);
    assert.ok(byName['big.md'].content === expected, 'the truncated text arrives whole, ending in U+FFFD and the notice');
  });

  it('reports the count and size limits as warnings', async () => {
    const many = {};
    for (let i = 1; i <= 201; i++) many[`f${i}.md`] = `# ${i}`;
    const manyFolder = makeFolder(session.profile.root, 'many', many);
    const count = (await session.app.bridge('md_read_folder', { folder: manyFolder })).value;
    assert.equal(count.files.length, 200);
    assert.equal(count.files.at(-1).name, 'f200.md');
    assert.deepEqual(count.warnings, ['ファイル数が 200 を超えるため、先頭 200 件のみ読み込みました（全 201 件中）']);

    const heavy = {};
    for (let i = 1; i <= 11; i++) heavy[`part${i}.md`] = Buffer.alloc(MiB, 'y');
    const size = (await session.app.bridge('md_read_folder', { folder: makeFolder(session.profile.root, 'heavy', heavy) })).value;
    assert.equal(size.files.length, 10);
    assert.ok(size.files.every((f) => f.truncated === undefined && f.content.length === MiB));
    assert.deepEqual(size.warnings, ['合計サイズが 10MB を超えたため、10/11 ファイルで打ち切りました']);
  });

  it('answers folder reads in the order they were asked, a large one first', async () => {
    // Reads run away from the window's event loop; a small folder asked right after a large one
    // must still be answered after it, or a book chosen last would be replaced by the one before.
    const large = {};
    for (let i = 1; i <= 10; i++) large[`part${i}.md`] = Buffer.alloc(MiB, 'z');
    const folders = [
      makeFolder(session.profile.root, 'order-large', large),
      makeFolder(session.profile.root, 'order-small', { 'one.md': '# one' }),
      join(session.profile.root, 'order-missing'),
    ];
    const answers = await session.app.driver.executeAsyncScript(function (folders, done) {
      const order = [];
      const calls = folders.map((folder, i) => window.webkit.messageHandlers.korvane
        .postMessage(JSON.stringify({ cmd: 'md_read_folder', args: { folder } }))
        .then((text) => order.push([i, JSON.parse(text).files.length]), () => order.push([i, 'error'])));
      Promise.all(calls).then(() => done(order));
    }, folders);
    assert.deepEqual(answers, [[0, 10], [1, 1], [2, 'error']]);
  });

  it('answers a failing folder with the reader\'s error text', async () => {
    const file = join(session.profile.root, 'plain.txt');
    writeFileSync(file, 'x');
    for (const folder of [join(session.profile.root, 'missing'), file, '']) {
      const answer = await session.app.bridge('md_read_folder', { folder });
      assert.deepEqual([answer.ok, answer.error], [false, 'フォルダが見つかりません'], `folder ${JSON.stringify(folder)}`);
    }
  });

  it('answers page paths outside its files with the HTML shell', async () => {
    const pages = await session.app.driver.executeAsyncScript(function (done) {
      Promise.all(['/nope/x', '/index.html'].map((p) => fetch(p).then((r) => r.text().then((t) => [r.status, t]))))
        .then(done, (e) => done(String(e)));
    });
    assert.ok(Array.isArray(pages), String(pages));
    const [[status, nope], [, index]] = pages;
    assert.equal(status, 200);
    assert.equal(nope, index);
    assert.match(nope, /<div id="root">/);
  });

  it('stays on the page when something tries to navigate to a relative file', async () => {
    await session.app.script('window.__kvE2eMarker = 42; location.href = "other.md";');
    // Nothing announces a refused navigation: watch the page for a while; a load would lose the marker.
    const deadline = Date.now() + 2500;
    while (Date.now() < deadline) {
      const state = await session.app.script('return [window.__kvE2eMarker, location.pathname, !!document.querySelector(".kv-app")]');
      assert.deepEqual([state[0], state[1].endsWith('other.md'), state[2]], [42, false, true]);
      await sleep(100);
    }
  });

  it('delivers Ctrl+R and Ctrl+O pressed in the window as menu events', async () => {
    await session.app.script(`window.__kvE2eMenu = [];
      for (const name of ['menu:reload', 'menu:open-folder']) window.api.onMenu(name, () => window.__kvE2eMenu.push(name));`);
    for (const event of ['menu:reload', 'menu:open-folder']) {
      assert.equal((await session.app.bridge('platform:listen', { event })).ok, true);
    }
    await session.app.key('ctrl+r');
    await session.app.waitScript('return window.__kvE2eMenu.length >= 1', 'menu:reload to arrive');
    await session.app.key('ctrl+o');
    await session.app.waitScript('return window.__kvE2eMenu.length >= 2', 'menu:open-folder to arrive');
    assert.deepEqual(await session.app.script('return window.__kvE2eMenu'), ['menu:reload', 'menu:open-folder']);
  });

  it('answers md_read_manual with the manual when run from the build tree', async () => {
    const answer = await session.app.bridge('md_read_manual');
    assert.equal(answer.ok, true, JSON.stringify(answer));
    assertManual(answer.value);
  });

  it('writes a save through window.api to settings.json in the exact format', async () => {
    const patch = {
      theme: '', darkMode: false, sidebarMinified: false, lastFolder: '/tmp/ノート "1"\\\ttab',
      restoreLastFolder: false, hasOpenedFolder: true, bodyFontFamily: 'Noto Sans CJK JP', bodyFontSize: 18,
      headingFontFamily: '', headingFontScale: 1.25, codeFontFamily: '', codeFontSize: 13, tocScale: 1,
    };
    const answer = await session.app.driver.executeAsyncScript(function (patch, done) {
      window.api.saveSettings(patch).then((v) => done({ ok: true, keys: Object.keys(v) }), (e) => done({ ok: false, e: String(e) }));
    }, patch);
    assert.equal(answer.ok, true, answer.e);
    assert.equal(session.profile.settingsText(), [
      '{',
      '  "bodyFontFamily": "Noto Sans CJK JP",',
      '  "bodyFontSize": 18,',
      '  "codeFontFamily": "",',
      '  "codeFontSize": 13,',
      '  "darkMode": false,',
      '  "hasOpenedFolder": true,',
      '  "headingFontFamily": "",',
      '  "headingFontScale": 1.25,',
      '  "lastFolder": "/tmp/ノート \\"1\\"\\\\\\ttab",',
      '  "restoreLastFolder": false,',
      '  "sidebarMinified": false,',
      '  "theme": "",',
      '  "tocScale": 1',
      '}',
    ].join('\n'));
    assert.deepEqual(answer.keys, Object.keys(patch).sort(), 'the answer lists the keys in byte order');
  });

  it('ends with status 0 on app_quit', async () => {
    await session.app.bridge('app_quit').catch(() => {}); // the answer may never arrive
    assert.equal(await session.app.waitExit(), 0);
  });

  it('reads the saved settings back after a restart, then ends with status 0 on Ctrl+W', async () => {
    await session.restart();
    const settings = (await session.app.bridge('db_get_settings')).value;
    assert.equal(settings.lastFolder, '/tmp/ノート "1"\\\ttab');
    assert.equal(settings.bodyFontSize, 18);
    assert.equal(settings.headingFontScale, 1.25);
    await session.app.waitScript("return document.documentElement.classList.contains('kv-light')", 'the saved light mode to apply');
    assert.equal(await session.app.script("return document.documentElement.style.getPropertyValue('--kv-body-size').trim()"), '18px');
    await session.app.key('ctrl+w');
    assert.equal(await session.app.waitExit(), 0);
  });
});

describe('installed program', () => {
  let prefix;
  before(async () => {
    prefix = mkdtempSync(join(tmpdir(), 'korvane-e2e-prefix-'));
    const buildDir = join(korvaneBin(), '..');
    await run('cmake', ['--install', buildDir, '--prefix', prefix]);
  });
  // A current folder with no docs/ around it: only the installed manual can be found.
  const session = useKorvane(screen, () => ({ bin: join(prefix, 'bin', 'korvane'), cwd: ({ profile }) => profile.home }));
  after(() => {
    if (prefix) rmSync(prefix, { recursive: true, force: true });
  });

  it('finds the installed manual', async () => {
    const answer = await session.app.bridge('md_read_manual');
    assert.equal(answer.ok, true, JSON.stringify(answer));
    assertManual(answer.value);
    assert.ok(answer.value.folder.startsWith(prefix), `${answer.value.folder} lies in the installation`);
    assert.ok(existsSync(join(prefix, 'share', 'applications', 'korvane.desktop')));
  });

  it('ends with status 0 on Ctrl+Q', async () => {
    await session.app.key('ctrl+q');
    assert.equal(await session.app.waitExit(), 0);
  });
});

function assertManual(record) {
  const first = readFileSync(join(REPO_ROOT, 'docs', '01-はじめに.md'), 'utf8');
  assert.deepEqual(record.warnings, []);
  assert.equal(record.files[0].name, '01-はじめに.md');
  assert.equal(record.files[0].content, first);
  assert.equal(record.files.at(-1).name, '10-ソースからのインストール.md');
  assert.ok(record.files.every((f) => f.name.endsWith('.md')));
}
