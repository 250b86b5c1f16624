// The Debian package as a user receives it: built by cpack from the build folder (what
// `make package` runs), its control fields and contents, then unpacked into a scratch root with
// dpkg -x and started from there, where it must find and show the manual it ships.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { korvaneBin, REPO_ROOT, wholeBookShown } from '../lib/korvane.mjs';
import { run } from '../lib/processes.mjs';
import { useDisplay, useKorvane } from '../lib/session.mjs';

const MANUAL = readdirSync(join(REPO_ROOT, 'docs')).filter((name) => name.endsWith('.md')).sort();
const ICON_SIZES = readdirSync(join(REPO_ROOT, 'packaging', 'icons')).filter((name) => /^\d+x\d+$/.test(name));

// Every regular file the package must hold, and nothing else (no test programs, no build files).
const EXPECTED_FILES = [
  'usr/bin/korvane',
  ...MANUAL.map((name) => `usr/share/korvane/docs/${name}`),
  'usr/share/applications/korvane.desktop',
  ...ICON_SIZES.map((size) => `usr/share/icons/hicolor/${size}/apps/korvane.png`),
  'usr/share/icons/hicolor/scalable/apps/korvane.svg',
  'usr/share/doc/korvane/changelog.gz',
  'usr/share/doc/korvane/copyright',
  'usr/share/man/man1/korvane.1.gz',
].sort();

/** The control fields printed by dpkg-deb -f, continuation lines joined with "\n". */
function parseControl(text) {
  const fields = {};
  let last;
  for (const line of text.split('\n')) {
    if (/^\s/.test(line) && last) fields[last] += `\n${line.trim()}`;
    else if (line.includes(':')) {
      last = line.slice(0, line.indexOf(':'));
      fields[last] = line.slice(line.indexOf(':') + 1).trim();
    }
  }
  return fields;
}

/** Package names of a Depends field, alternatives included, without versions. */
const dependencyNames = (depends) =>
  depends.split(/[,|]/).map((part) => part.trim().split(/[\s(]/)[0]).filter(Boolean);

let scratch;
let deb;
let arch;
before(async () => {
  scratch = mkdtempSync(join(tmpdir(), 'korvane-e2e-package-'));
  arch = (await run('dpkg', ['--print-architecture'])).trim();
  const buildDir = dirname(korvaneBin());
  await run('cpack', ['-G', 'DEB', '--config', join(buildDir, 'CPackConfig.cmake'), '-B', join(scratch, 'out')],
    { cwd: buildDir });
  deb = join(scratch, 'out', `korvane_1.0.0_${arch}.deb`);
});
after(() => {
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

describe('the package file', () => {
  it('names the program, its version, the architecture and the libraries it needs', async () => {
    const fields = parseControl(await run('dpkg-deb', ['-f', deb]));
    assert.equal(fields.Package, 'korvane');
    assert.equal(fields.Version, '1.0.0');
    assert.equal(fields.Architecture, arch);
    assert.equal(fields.Description.split('\n')[0], 'Korvane — MD ファイルビューワー');
    assert.match(fields.Maintainer, /^[^<]+<[^@>\s]+@[^>\s]+>$/);
    const depends = dependencyNames(fields.Depends ?? '');
    for (const name of ['libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libc6']) {
      assert.ok(depends.includes(name), `Depends names ${name}: ${fields.Depends}`);
    }
  });

  it('holds exactly the program, the manual, the desktop entry, the icons and the change log, under /usr', async () => {
    const entries = (await run('dpkg-deb', ['-c', deb])).split('\n').filter(Boolean).map((line) => {
      const [, mode, owner, path] = line.match(/^(\S+)\s+(\S+)\s+\d+\s+\S+\s+\S+\s+\.\/(.*)$/);
      return { mode, owner, path };
    });
    const files = entries.filter((e) => e.mode.startsWith('-'));
    assert.deepEqual(files.map((e) => e.path).sort(), EXPECTED_FILES);
    assert.ok(entries.every((e) => e.path.startsWith('usr/')), 'everything installs under /usr');
    assert.ok(entries.every((e) => e.owner === 'root/root'), 'owned by root');
    const modeOf = (path) => files.find((e) => e.path === path).mode;
    assert.equal(modeOf('usr/bin/korvane'), '-rwxr-xr-x');
    assert.equal(modeOf('usr/share/applications/korvane.desktop'), '-rw-r--r--');
  });
});

describe('the unpacked package', () => {
  let root;
  before(async () => {
    root = join(scratch, 'root');
    await run('dpkg', ['-x', deb, root]);
  });
  const screen = useDisplay();
  // A current folder with no docs/ around it: only the packaged manual can be found.
  const session = useKorvane(screen, () => ({ bin: join(root, 'usr', 'bin', 'korvane'), cwd: ({ profile }) => profile.home }));

  it('carries the copyright file and a manual page that man can show', async () => {
    const copyright = readFileSync(join(root, 'usr', 'share', 'doc', 'korvane', 'copyright'), 'utf8');
    assert.match(copyright, /^Format: https:\/\/www\.debian\.org\/doc\/packaging-manuals\/copyright-format\/1\.0\/\nUpstream-Name: korvane\n/);
    const page = await run('man', ['-l', '-P', 'cat', join(root, 'usr', 'share', 'man', 'man1', 'korvane.1.gz')],
      { env: { ...process.env, MANWIDTH: '80', LANG: 'C.UTF-8' } });
    assert.match(page, /korvane - show a folder of Markdown files as one book/);
    for (const option of ['--help', '--version']) assert.ok(page.includes(option), option);
    assert.match(page, /Korvane 1\.0\.0/);
  });

  it('carries a stripped program', async () => {
    const description = await run('file', ['-b', join(root, 'usr', 'bin', 'korvane')]);
    assert.match(description, /ELF .* executable/);
    assert.match(description, /, stripped/);
  });

  it('has a valid desktop entry that opens folders with the packaged program and a packaged icon', async () => {
    const entryPath = join(root, 'usr', 'share', 'applications', 'korvane.desktop');
    await run('desktop-file-validate', [entryPath]);
    const entry = Object.fromEntries(readFileSync(entryPath, 'utf8').split('\n')
      .filter((line) => line.includes('=')).map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]));
    assert.equal(entry.Exec, 'korvane %f', 'runs the program found in PATH as /usr/bin/korvane, with the folder');
    assert.equal(entry.MimeType, 'inode/directory;', 'offered for folders in file managers');
    assert.ok(ICON_SIZES.length > 0);
    for (const size of ICON_SIZES) {
      assert.ok(readdirSync(join(root, 'usr', 'share', 'icons', 'hicolor', size, 'apps')).includes(`${entry.Icon}.png`),
        `icon ${entry.Icon} in ${size}`);
    }
  });

  it('finds the manual it ships in /usr/share/korvane/docs', async () => {
    const docs = realpathSync(join(root, 'usr', 'share', 'korvane', 'docs'));
    assert.deepEqual(await session.app.bridge('app_docs_dir'), { ok: true, value: docs });
    const manual = await session.app.bridge('md_read_manual');
    assert.equal(manual.ok, true, JSON.stringify(manual));
    assert.equal(manual.value.folder, docs);
    assert.deepEqual(manual.value.files.map((f) => f.name), MANUAL);
    assert.equal(manual.value.files[0].content, readFileSync(join(REPO_ROOT, 'docs', MANUAL[0]), 'utf8'));
  });

  it('shows the manual when the user opens it from the settings popover', async () => {
    await (await session.app.driver.findElement({ css: '.kv-header-right .kv-dd-trigger' })).click();
    await (await session.app.driver.findElement({
      xpath: "//*[contains(@class,'kv-menu-item')][contains(normalize-space(.),'取扱説明書')]",
    })).click();
    await session.app.waitScript(wholeBookShown(MANUAL.length),
      'every chapter of the manual in the book');
    const firstHeading = readFileSync(join(REPO_ROOT, 'docs', MANUAL[0]), 'utf8').match(/^# (.+)$/m)[1];
    const shownHeading = await session.app.script(`const h1 = document.querySelector('.kv-book section.kv-file h1').cloneNode(true);
      h1.querySelector('.kv-anchor')?.remove();
      return h1.textContent.trim();`);
    assert.equal(shownHeading, firstHeading);
    assert.equal(await session.app.script("return document.querySelector('.kv-header-folder').textContent.trim()"), '(取扱説明書)');
    assert.equal(await session.app.script("return document.querySelectorAll('.kv-banner').length"), 0, 'no error or warning');
    await session.app.screenshot('package-manual');
  });
});
