// Starts of the real program against hostile input of its own: an empty HOME, a settings.json
// that is not a regular file or is nested absurdly deep, and bridge calls that the host must
// refuse without running anything.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { lstatSync, mkdirSync, readdirSync, readFileSync, readlinkSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { makeProfile } from './lib/profile.mjs';
import { korvaneBin } from './lib/korvane.mjs';
import { run, startProcess, stopProcess } from './lib/processes.mjs';
import { waitFor, withTimeout } from './lib/poll.mjs';
import { startKorvane, useDisplay, useKorvane } from './lib/session.mjs';

const screen = useDisplay();

// A folder to start the program in whose ".cache" is a file: with an empty HOME taken as a
// folder name, the web engine's cache and sandbox paths land there and its start fails.
function trapFolder(profile) {
  const folder = join(profile.root, 'start-here');
  mkdirSync(folder);
  writeFileSync(join(folder, '.cache'), 'not a folder');
  return folder;
}

// Posts `text` to the bridge as it stands (the page's client would build it with
// JSON.stringify); `build` runs in the page and returns the text.
async function postRaw(app, build) {
  return withTimeout(app.driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const text = (${build})();
    window.webkit.messageHandlers.korvane.postMessage(text).then(
      (value) => done({ ok: true, value }),
      (e) => done({ ok: false, error: typeof e === 'string' ? e : e && e.message }));`), 60000, 'a raw bridge call');
}

describe('an empty HOME counts as unset', () => {
  let profile;
  let session;
  before(() => { profile = makeProfile(); });
  after(async () => {
    await session?.stop();
    profile?.remove();
  });

  it('ends with the one-line data folder message and status 1, before the web engine starts', async () => {
    const env = {
      PATH: process.env.PATH, LANG: 'C.UTF-8', DISPLAY: screen.display.display,
      DBUS_SESSION_BUS_ADDRESS: screen.display.dbusAddress, XDG_RUNTIME_DIR: profile.runtimeDir,
      NO_AT_BRIDGE: '1', HOME: '',
    };
    const child = startProcess(korvaneBin(), [], { env, cwd: trapFolder(profile) });
    const end = await withTimeout(child.exited, 30000, 'the program to end').finally(() => stopProcess(child));
    assert.deepEqual(end, { code: 1, signal: null }, child.output);
    assert.match(child.output, /^user data dir[^\n]*\n$/, 'one line and nothing from the web engine');
  });

  it('starts normally when XDG_DATA_HOME names a folder', async () => {
    // No XDG_CACHE_HOME either, so that the engine's cache paths come from HOME.
    session = await startKorvane(screen.display, {
      profile, env: { HOME: '', XDG_CACHE_HOME: undefined }, cwd: join(profile.root, 'start-here'),
    });
    const answer = await session.app.bridge('db_save_settings', { patch: { darkMode: false } });
    assert.deepEqual(answer, { ok: true, value: { darkMode: false } });
    assert.equal(profile.settingsText(), '{\n  "darkMode": false\n}');
  });
});

describe('a settings.json that is not a regular file', () => {
  const cases = [
    { what: 'a folder', make: (path) => { mkdirSync(path); writeFileSync(join(path, 'inside'), 'kept'); },
      same: (path) => lstatSync(path).isDirectory() && readFileSync(join(path, 'inside'), 'utf8') === 'kept' },
    { what: 'a FIFO', make: (path) => run('mkfifo', [path]), same: (path) => lstatSync(path).isFIFO() },
    { what: 'a link to /dev/zero', make: (path) => symlinkSync('/dev/zero', path),
      same: (path) => readlinkSync(path) === '/dev/zero' },
  ];
  for (const c of cases) {
    it(`starts with empty settings and leaves ${c.what} as it is`, async () => {
      const session = await startKorvane(screen.display, {
        prepare: async ({ profile }) => {
          mkdirSync(profile.appDataDir, { recursive: true });
          await c.make(profile.settingsPath);
        },
      });
      const { app, profile } = session;
      try {
        assert.deepEqual(await app.bridge('db_get_settings'), { ok: true, value: {} });
        assert.deepEqual(await app.bridge('db_save_settings', { patch: { theme: 'x' } }),
          { ok: true, value: { theme: 'x' } }, 'the save answers as usual');
        assert.ok(c.same(profile.settingsPath), `${c.what} is untouched`);
      } finally {
        await session.stop();
      }
    });
  }
});

/** The settings files the program kept aside in the profile's data folder, by name. */
const keptSettingsFiles = (profile) => readdirSync(profile.appDataDir).filter((name) => name.startsWith('settings.json.unreadable-'));

// A settings file the program cannot use is never written over: it is kept beside the new one
// and the error banner says where, once.
describe('a settings.json that does not hold a settings object', () => {
  const cases = [
    { what: 'a trailing comma', text: '{\n  "darkMode": true,\n  "bodyFontSize": 18,\n}' },
    { what: 'a top-level array', text: '[{ "darkMode": true }]' },
  ];
  for (const c of cases) {
    it(`keeps ${c.what} aside, names it in the error banner, saves beside it, and tells it once`, async () => {
      const session = await startKorvane(screen.display, {
        prepare: ({ profile }) => {
          mkdirSync(profile.appDataDir, { recursive: true });
          writeFileSync(profile.settingsPath, c.text);
        },
      });
      const { profile } = session;
      try {
        const keptFiles = () => keptSettingsFiles(profile);
        let { app } = session;
        const banner = await app.waitScript("return document.querySelector('.kv-banner-error')?.textContent.trim()",
          'the error banner');
        assert.equal(keptFiles().length, 1, `one kept file: ${readdirSync(profile.appDataDir)}`);
        assert.match(keptFiles()[0], /^settings\.json\.unreadable-\d{8}-\d{6}$/);
        const kept = join(profile.appDataDir, keptFiles()[0]);
        assert.equal(banner, `設定ファイルを読み込めませんでした。元のファイルは ${kept} に残してあります。`);
        assert.equal(readFileSync(kept, 'utf8'), c.text);
        const keptAt = statSync(kept).mtimeMs;

        // A setting changed as a reader does: the light look, from the settings popover.
        await (await app.driver.findElement({ css: '.kv-header-right .kv-dd-trigger' })).click();
        await (await app.driver.findElement({ xpath: "//*[contains(@class,'kv-menu-row')][contains(normalize-space(.),'ダークモード')]" })).click();
        await waitFor(() => JSON.parse(profile.settingsText() ?? '{}').darkMode === false, { what: 'the new settings.json' });
        assert.equal(readFileSync(kept, 'utf8'), c.text, 'the kept file is untouched');
        assert.equal(statSync(kept).mtimeMs, keptAt);

        await session.restart();
        ({ app } = session);
        await app.waitScript("return document.documentElement.classList.contains('kv-light')", 'the saved light look');
        // Whether or not the page has asked yet, the host has nothing left to tell.
        assert.deepEqual(await app.bridge('platform:take_start_notice'), { ok: true, value: null });
        assert.equal(await app.script("return document.querySelector('.kv-banner-error')?.textContent ?? null"), null);
        assert.deepEqual(keptFiles(), [basename(kept)]);
        assert.equal(readFileSync(kept, 'utf8'), c.text);
      } finally {
        await session.stop();
      }
    });
  }
});

describe('deep nesting', () => {
  const DEPTH = 100000;
  const deepSettings = `{"d":${'['.repeat(DEPTH - 1)}${']'.repeat(DEPTH - 1)}}`;
  const session = useKorvane(screen, {
    prepare: ({ profile }) => {
      mkdirSync(profile.appDataDir, { recursive: true });
      writeFileSync(profile.settingsPath, deepSettings);
    },
  });

  it('starts with a settings.json nested 100,000 levels deep as with empty settings, keeping it aside', async () => {
    assert.deepEqual(await session.app.bridge('db_get_settings'), { ok: true, value: {} });
    const dark = await session.app.script("return document.documentElement.classList.contains('kv-dark')");
    assert.equal(dark, true, 'the page applied its default look');
    const kept = keptSettingsFiles(session.profile);
    assert.equal(kept.length, 1, `one kept file: ${readdirSync(session.profile.appDataDir)}`);
    assert.ok(readFileSync(join(session.profile.appDataDir, kept[0]), 'utf8') === deepSettings, 'the kept file holds the text');
    assert.equal(session.profile.settingsText(), null, 'nothing saved yet');
  });

  it('refuses a call nested 100,000 levels deep, naming the command, before it runs', async () => {
    const answer = await postRaw(session.app, `() => '{"cmd":"db_save_settings","args":{"patch":' +
      '['.repeat(${DEPTH}) + ']'.repeat(${DEPTH}) + '}}'`);
    assert.equal(answer.ok, false);
    assert.match(answer.error, /db_save_settings/);
    assert.match(answer.error, /256/);
    assert.equal(session.profile.settingsText(), null, 'the save did not run');
    assert.deepEqual(await session.app.bridge('db_get_settings'), { ok: true, value: {} }, 'the host still answers');
  });

  it('names the real cause when a call holds a lone surrogate', async () => {
    const cases = [
      // what JSON.stringify makes of a lone surrogate
      { what: 'escaped', build: String.raw`() => '{"cmd":"db_save_settings","args":{"patch":{"s":"\\ud800x"}}}'` },
      // the surrogate itself in the text
      { what: 'raw', build: String.raw`() => '{"cmd":"db_save_settings","args":{"patch":{"s":"' + String.fromCharCode(0xd800) + 'x"}}}'` },
    ];
    for (const c of cases) {
      const answer = await postRaw(session.app, c.build);
      assert.equal(answer.ok, false, `${c.what}: refused`);
      assert.match(answer.error, /^bridge: the call is not valid JSON text \(.*surrogate.*\)$/, `${c.what}: ${answer.error}`);
    }
    assert.equal(session.profile.settingsText(), null, 'no save ran');
  });
});
