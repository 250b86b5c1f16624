// Live reload of the 10 MiB benchmark book (slow: the book alone takes a minute or more to show).
import { describe, it, before } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync } from 'node:fs';
import { join } from 'node:path';
import { BENCH_BOOK_SHOWN, benchBookFiles, WATCH_NEXT_ARTICLE } from '../lib/bench-book.mjs';
import { sleep } from '../lib/poll.mjs';
import { READING_PLACE } from '../lib/reading-place.mjs';
import { useDisplay, useKorvane } from '../lib/session.mjs';

// The 10 MiB benchmark book read again while the reader is in its middle: the second big article
// replacing the first once made the engine's allocator churn for many minutes.
describe('live reload of a large book', () => {
  const LIMIT_MS = 600000;
  const screen = useDisplay();
  // The 10 MiB are written when the group starts, not when the file is read.
  const session = useKorvane(screen, () => ({ book: { name: 'bench-book', files: benchBookFiles() } }));
  before(async () => {
    await session.app.driver.manage().setTimeouts({ script: LIMIT_MS });
    await session.app.waitScript(BENCH_BOOK_SHOWN, 'the book', { timeout: LIMIT_MS });
  });

  it('an edit shows, and the place in the middle of the book stays', { timeout: 2 * LIMIT_MS }, async () => {
    await session.app.script("const book = document.querySelector('.kv-book'); book.scrollTop = book.scrollHeight / 2;");
    // The place as painted: the engine lays out the part of the book scrolled to at its next frame.
    await session.app.driver.executeAsyncScript('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');
    await sleep(500);
    const place = await session.app.script(READING_PLACE);
    assert.ok(place, 'a place in the middle');
    const text = 'large-book-edit';
    // One call that waits in the page: polling a page busy with a large article can go unanswered.
    await session.app.script(WATCH_NEXT_ARTICLE, text);
    appendFileSync(join(session.folder, 'chapter-100.md'), `\n${text}\n`);
    await session.app.driver.executeAsyncScript('window.__shown.then(arguments[0])');
    const after = await session.app.script(READING_PLACE);
    assert.equal(after?.id, place.id, 'the reading place after the reload');
    assert.ok(Math.abs(after.offset - place.offset) <= 1, `the offset: ${after.offset} px, was ${place.offset} px`);
  });
});
