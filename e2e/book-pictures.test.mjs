// Pictures of the shown book through the host's read-only scheme korvane-book://book/<path>:
// the page's <img> elements show the read folder's pictures at their natural sizes, while
// nothing outside the folder, and nothing that is not a picture, is served or even opened.
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeFolder } from './lib/fixtures.mjs';
import { png, svg, JPEG_41x17 } from './lib/pictures.mjs';
import { run, startProcess, stopProcess } from './lib/processes.mjs';
import { waitFor } from './lib/poll.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const BOOK = 'korvane-book://book/';

const screen = useDisplay();

describe('pictures of the shown book', () => {
  const session = useKorvane(screen);
  let outside;
  let book;
  let other;

  before(async () => {
    const { profile } = session;
    outside = makeFolder(profile.root, 'outside', {
      'secret.png': png(19, 19), 'secret.svg': svg(9, 9), 'sentinel.txt': 'opened by the test',
    });
    await run('mkfifo', [join(outside, 'pipe')]);
    book = makeFolder(profile.root, 'book', {
      'index.md': '# 図のある本\n',
      'red.png': png(37, 23),
      'diagram.svg': svg(51, 29),
      'img/deep': { dir: true },
      'img/deep/photo.jpg': JPEG_41x17,
      '図 #1?%41.png': png(13, 11),
      'fake.png': 'not a picture',
      'photo.txt': png(5, 5),
      'up': { link: '..' },
      'secret-link.png': { link: '../outside/secret.png' },
      'pipe-link.png': { link: '../outside/pipe' },
    });
    other = makeFolder(profile.root, 'other', { 'index.md': '# 別の本\n', 'red.png': png(61, 7) });
  });

  // Loads each address into a new <img> in the page and answers what it showed.
  async function show(urls) {
    return session.app.driver.executeAsyncScript(function (urls, done) {
      Promise.all(urls.map((url) => new Promise((resolve) => {
        const img = document.createElement('img');
        const settle = (loaded) => {
          resolve({ url, loaded, width: img.naturalWidth, height: img.naturalHeight });
          img.remove();
        };
        img.onload = () => settle(true);
        img.onerror = () => settle(false);
        img.src = url;
        document.body.appendChild(img);
      }))).then(done);
    }, urls);
  }

  async function assertNothingShown(urls) {
    for (const shown of await show(urls)) {
      assert.deepEqual([shown.loaded, shown.width, shown.height], [false, 0, 0], shown.url);
    }
  }

  it('shows nothing before a book was read', async () => {
    await assertNothingShown([`${BOOK}red.png`, `${BOOK}${encodeURIComponent(join(book, 'red.png'))}`]);
  });

  it('shows the read folder\'s PNG, SVG and nested JPEG at their natural sizes', async () => {
    assert.equal((await session.app.bridge('md_read_folder', { folder: book })).ok, true);
    const shown = await show([
      `${BOOK}red.png`,
      `${BOOK}diagram.svg`,
      `${BOOK}img/deep/photo.jpg`,
      `${BOOK}./img/../img/deep/photo.jpg?v=2#top`,
      `${BOOK}${encodeURIComponent('図 #1?%41.png')}`,
    ]);
    assert.deepEqual(shown.map((s) => [s.loaded, s.width, s.height]), [
      [true, 37, 23], [true, 51, 29], [true, 41, 17], [true, 41, 17], [true, 13, 11],
    ], JSON.stringify(shown));
  });

  it('refuses every way out of the folder and never opens a file outside it', async () => {
    // inotify reports every open in the outside folder; the test's own open of the sentinel
    // comes last, so every open before it has been reported once the sentinel is.
    const watch = startProcess('inotifywait', ['-m', '-e', 'open', '--format', '%e %f', outside]);
    try {
      await waitFor(() => watch.output.includes('Watches established'), { what: 'inotifywait to watch' });
      await assertNothingShown([
        `${BOOK}../outside/secret.png`,
        `${BOOK}%2e%2e/outside/secret.png`,
        `${BOOK}..%2Foutside%2Fsecret.png`,
        `${BOOK}..%2Foutside%2Fsecret.svg`,
        `${BOOK}%2E%2E%2Foutside%2Fpipe`,
        `${BOOK}secret-link.png`,
        `${BOOK}pipe-link.png`,
        `${BOOK}up/outside/secret.png`,
        `${BOOK}up/outside/pipe`,
        `${BOOK}${join(outside, 'secret.png')}`,
        `${BOOK}${encodeURIComponent(join(outside, 'secret.png'))}`,
      ]);
      readFileSync(join(outside, 'sentinel.txt'));
      await waitFor(() => watch.output.includes('sentinel.txt'), { what: 'the sentinel to be reported' });
      const opened = watch.output.slice(watch.output.indexOf('Watches established.') + 'Watches established.'.length)
        .split('\n').filter(Boolean);
      assert.deepEqual(opened, ['OPEN sentinel.txt'], 'only the test opened a file outside the book');
    } finally {
      await stopProcess(watch);
    }
    // The FIFO behind the link did not stall the host: it still answers.
    assert.equal((await session.app.bridge('db_get_settings')).ok, true);
  });

  it('shows nothing that is not a picture file, whatever its name', async () => {
    await assertNothingShown([
      `${BOOK}fake.png`, `${BOOK}photo.txt`, `${BOOK}index.md`, `${BOOK}img`, `${BOOK}img/deep/`,
      `${BOOK}missing.png`, `${BOOK}`,
    ]);
  });

  it('lets the page show the pictures but not read them', async () => {
    const fetched = await session.app.driver.executeAsyncScript(function (url, done) {
      fetch(url).then((r) => done(`read ${r.status}`), (e) => done(`refused: ${e.name}`));
    }, `${BOOK}red.png`);
    assert.match(fetched, /^refused/);
  });

  it('follows the book read last: another folder, a failed read, then the manual', async () => {
    // The old book's picture stays in the page while the next book is read, as it may in the
    // book view; the same address must still show the new book's file.
    await session.app.driver.executeAsyncScript(function (url, done) {
      const img = document.createElement('img');
      img.id = 'kv-e2e-old-picture';
      img.onload = img.onerror = () => done();
      img.src = url;
      document.body.appendChild(img);
    }, `${BOOK}red.png`);
    assert.equal(await session.app.script('return document.getElementById("kv-e2e-old-picture").naturalWidth'), 37);
    assert.equal((await session.app.bridge('md_read_folder', { folder: other })).ok, true);
    let [red] = await show([`${BOOK}red.png`]);
    assert.deepEqual([red.loaded, red.width, red.height], [true, 61, 7], 'the new book\'s picture, not the old one');
    await assertNothingShown([`${BOOK}diagram.svg`]);

    assert.equal((await session.app.bridge('md_read_folder', { folder: join(session.profile.root, 'missing') })).ok, false);
    [red] = await show([`${BOOK}red.png`]);
    assert.deepEqual([red.loaded, red.width], [true, 61], 'a failed read keeps the shown book');

    assert.equal((await session.app.bridge('md_read_manual')).ok, true);
    await assertNothingShown([`${BOOK}red.png`]);
  });
});
