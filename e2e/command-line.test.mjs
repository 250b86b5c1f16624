// The command line: the options that answer at once, a folder or a Markdown file given at start,
// and a second start handing its folder to the program already running.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { makeProfile } from './lib/profile.mjs';
import { korvaneBin, programEnvironment } from './lib/korvane.mjs';
import { chapters, makeFolder } from './lib/fixtures.mjs';
import { startProcess, stopProcess } from './lib/processes.mjs';
import { waitFor } from './lib/poll.mjs';
import { startKorvane, useDisplay } from './lib/session.mjs';

describe('options that answer without starting', () => {
  // Run without a display or data folder: the answers need neither.
  const runBare = (...args) => spawnSync(korvaneBin(), args, { env: { PATH: process.env.PATH }, encoding: 'utf8' });

  it('--help prints the usage in English and Japanese', () => {
    const result = runBare('--help');
    assert.equal(result.status, 0);
    assert.match(result.stdout, /^Usage: korvane \[FOLDER\]$/m);
    assert.match(result.stdout, /^使い方: korvane \[フォルダ\]$/m);
    assert.equal(result.stderr, '');
  });

  it('--version prints the version', () => {
    const result = runBare('--version');
    assert.equal(result.status, 0);
    assert.equal(result.stdout, 'Korvane 1.0.0\n');
  });

  it('an unknown option is one line on stderr and status 2', () => {
    const result = runBare('--frobnicate', '/tmp');
    assert.equal(result.status, 2);
    assert.equal(result.stdout, '');
    assert.equal(result.stderr, "korvane: unknown option '--frobnicate' (see korvane --help)\n");
  });
});

describe('a folder given at start', () => {
  const screen = useDisplay();
  let profile;
  let last;
  let given;
  before(async () => {
    profile = makeProfile();
    last = makeFolder(profile.root, 'last', { 'old.md': '# Old\n' });
    given = makeFolder(profile.root, 'given', chapters(4));
  });
  after(async () => {
    profile?.remove();
  });

  const shownFolder = (app) => app.script("return document.querySelector('.kv-header-folder')?.title ?? ''");
  const navNames = (app) => app.script("return [...document.querySelectorAll('.kv-nav-filename')].map((e) => e.textContent)");
  const settings = () => JSON.parse(profile.settingsText());

  // Each case is about a start: each starts the program of its own, on the one profile.
  async function withProgram(args, body, env = {}) {
    const session = await startKorvane(screen.display, { profile, args, env });
    try {
      await body(session.app);
    } finally {
      await session.stop();
    }
  }

  it('opens the folder instead of the last one and remembers it', async () => {
    profile.writeSettings({ lastFolder: last, restoreLastFolder: true, hasOpenedFolder: true });
    await withProgram([given], async (app) => {
      await waitFor(async () => (await shownFolder(app)) === given, { what: 'the given folder' });
      assert.deepEqual(await navNames(app), ['chapter1.md', 'chapter2.md', 'chapter3.md', 'chapter4.md']);
      await waitFor(() => settings().lastFolder === given, { what: 'lastFolder to be saved' });
      assert.equal(settings().restoreLastFolder, true, 'the restore setting is not touched');
    });
  });

  it('a Markdown file opens its folder at that file', async () => {
    await withProgram([join(given, 'chapter3.md')], async (app) => {
      await waitFor(async () => (await shownFolder(app)) === given, { what: 'the file\'s folder' });
      // As a jump to the file: its first heading near the view's top, the file before it above,
      // once the page has laid out the files that came near the view.
      await app.waitScript("return document.querySelector('.kv-book').scrollTop > 0", 'the view to move');
      await app.bookSettled();
      const place = await app.script(`const book = document.querySelector('.kv-book');
        const top = (el) => el.getBoundingClientRect().top - book.getBoundingClientRect().top;
        const section = document.getElementById('chapter3--__file__').closest('.kv-file');
        return { heading: Math.round(top(section.querySelector('h1'))),
          previousEnd: Math.round(top(section.previousElementSibling) + section.previousElementSibling.offsetHeight) };`);
      assert.ok(place.heading >= 0 && place.heading < 150, `chapter3.md's heading is at the top: ${JSON.stringify(place)}`);
      assert.ok(place.previousEnd <= 0, `chapter2.md is above the view: ${JSON.stringify(place)}`);
      // The sidebar's current entry follows the view into that file: the file itself, or the
      // heading at the reading line once the view has measured it (shown when the outlines unfold).
      await app.script("document.querySelector('.kv-toc-toggle').click(); return true");
      await waitFor(async () => (await app.script(`const entry = document.querySelector('.kv-nav .active');
        return entry?.closest('.kv-nav-file')?.querySelector('.kv-nav-filename').textContent.trim()`)) === 'chapter3.md',
        { what: 'an entry of chapter3.md as the sidebar\'s current entry' });
    });
  });

  it('a Markdown file that does not exist opens its folder and says on stderr that the file is missing', async () => {
    profile.writeSettings({ lastFolder: last, restoreLastFolder: true, hasOpenedFolder: true });
    const missing = join(given, 'missing.md');
    await withProgram([missing], async (app) => {
      await waitFor(async () => (await shownFolder(app)) === given, { what: 'the file\'s folder' });
      assert.deepEqual(await navNames(app), ['chapter1.md', 'chapter2.md', 'chapter3.md', 'chapter4.md']);
      assert.equal(await app.script("return document.querySelector('.kv-banner-error')?.textContent.trim() ?? null"), null,
        'no error banner');
      await waitFor(() => app.output().includes(`korvane: ${missing}: no such file; opening its folder\n`),
        { what: 'the line on stderr' });
    });
  });

  it("a folder that does not exist starts the program with the reader's error", async () => {
    profile.writeSettings({ lastFolder: last, restoreLastFolder: true, hasOpenedFolder: true });
    await withProgram([join(profile.root, 'no-such-folder')], async (app) => {
      const banner = await app.waitScript("return document.querySelector('.kv-banner-error')?.textContent.trim()",
        'the error banner');
      assert.equal(banner, 'フォルダが見つかりません');
      assert.equal(await shownFolder(app), '', 'neither it nor the last folder is shown');
      assert.equal(settings().lastFolder, last);
    });
  });

  it('a second start hands its folder to the running program and ends with status 0', async () => {
    profile.writeSettings({ lastFolder: last, restoreLastFolder: true, hasOpenedFolder: true });
    await withProgram([], async (app) => {
      await waitFor(async () => (await shownFolder(app)) === last, { what: 'the last folder' });
      // Started as a file manager would, from another folder with a relative path.
      const second = startProcess(korvaneBin(), ['given'], { env: programEnvironment(screen.display, profile), cwd: profile.root });
      const ended = await Promise.race([second.exited, new Promise((r) => setTimeout(() => r(null), 20000))]);
      await stopProcess(second);
      assert.deepEqual(ended, { code: 0, signal: null }, `the second start ends at once:\n${second.output}`);
      await waitFor(async () => (await shownFolder(app)) === given, { what: 'the handed-over folder' });
      await waitFor(() => settings().lastFolder === given, { what: 'lastFolder to be saved' });

      // Another user's profile on the same session bus runs a program of its own.
      const other = makeProfile();
      const own = startProcess(korvaneBin(), [given], { env: programEnvironment(screen.display, other) });
      try {
        const early = await Promise.race([own.exited, new Promise((r) => setTimeout(() => r(null), 5000))]);
        assert.equal(early, null, `a program with another data folder keeps running:\n${own.output}`);
      } finally {
        await stopProcess(own);
        other.remove();
      }
    });
  });
});
