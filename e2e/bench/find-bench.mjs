// Find in the book on the 10 MiB benchmark book, in the real window. A word is typed into the
// find bar a letter at a time (an input event every 150 ms, as a quick typist), and the page's
// own clock gives:
//
//   match shown     the last letter's input event to the start of the first frame after the one
//                   that painted the whole word's match as the current match, inside the view
//   of it, search   the search's own time in that stretch (User Timing "kv-find:search")
//   full count      the last letter's input event to the count being final ("kv-find:counted")
//   longest frame   the longest gap between two animation frames from the first letter until the
//                   count is final; beside it the longest gap over 2 s of the idle book
//   find's longest  the longest single stretch of the find's own script in that time: a frame's
//                   work ("kv-find:frame") or a slice of searching or reading ahead
//   scroll alone    the engine's own time for the scroll the match needed: the book put back
//                   where the typing started, then scrolled to where the match left it, from
//                   that scroll to the start of the frame after the one that painted it
//
// Then the results list (Alt+Enter) is opened for words with many matches, and frames are watched
// from the key to the list being whole: the first rows, the whole list, the longest frame. Its
// floor is the same finished list put into the page at once (a copy of its markup), frames
// watched as long, so both include the engine's style, layout and paint of the list beside the
// shown book.
//
// Usage: KORVANE_BIN=<build>/korvane node e2e/bench/find-bench.mjs [repeats]
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { launchKorvane } from '../lib/korvane.mjs';
import { BENCH_BOOK_SHOWN, BENCH_FILES, makeBenchFolder } from '../lib/bench-book.mjs';

const REPEATS = Number(process.argv[2] ?? 3);
const TYPING_INTERVAL_MS = 150;
const LIMIT_MS = 300000;

/** In the page: puts the book at `from`, then scrolls it to `to` and answers the time from that
 *  scroll to the start of the second frame after it. */
function scrollAlone(from, to, done) {
  const book = document.querySelector('.kv-book');
  book.scrollTop = from;
  requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => {
    const t0 = performance.now();
    book.scrollTop = to;
    requestAnimationFrame(() => requestAnimationFrame((t) => done(t - t0)));
  })));
}

/** In the page: records animation frames for `ms` and answers the longest gap between two. */
function idleFrames(ms, done) {
  const frames = [];
  const end = performance.now() + ms;
  const tick = (t) => {
    frames.push(t);
    if (t < end) requestAnimationFrame(tick);
    else done(Math.max(...frames.slice(1).map((f, i) => f - frames[i])));
  };
  requestAnimationFrame(tick);
}

/** In the page: empties the find field, types `word` into it and measures (see the head). */
function typeWord(word, interval, done) {
  const field = document.querySelector('.kv-find-input');
  const book = document.querySelector('.kv-book');
  const setText = (text) => {
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const shown = (text) => {
    const mark = CSS.highlights.get('kv-find-current');
    if (!mark || mark.size !== 1) return false;
    const range = [...mark][0];
    if (range.toString().toLowerCase() !== text.toLowerCase()) return false;
    const r = range.getBoundingClientRect();
    const view = book.getBoundingClientRect();
    return r.height > 0 && r.top >= view.top && r.bottom <= view.bottom;
  };
  setText('');
  for (const name of ['kv-find:frame', 'kv-find:read']) performance.clearMeasures(name);
  const startTop = book.scrollTop;
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const frames = [];
    let lastKeyAt = null;
    let shownAt = null;
    const start = performance.now();
    for (let i = 1; i <= word.length; i++) {
      setTimeout(() => {
        setText(word.slice(0, i));
        if (i === word.length) lastKeyAt = performance.now();
      }, (i - 1) * interval);
    }
    const tick = (t) => {
      frames.push(t);
      if (lastKeyAt !== null && shownAt === null && shown(word)) shownAt = t;
      const counted = lastKeyAt === null ? [] :
        performance.getEntriesByName('kv-find:counted').filter((e) => e.startTime >= lastKeyAt);
      if (shownAt !== null && counted.length > 0) {
        const searchMs = performance.getEntriesByName('kv-find:search')
          .filter((e) => e.startTime >= lastKeyAt && e.startTime < shownAt)
          .reduce((sum, e) => sum + e.duration, 0);
        const gaps = frames.slice(1).map((f, i) => f - frames[i]);
        const ownTasks = ['kv-find:frame', 'kv-find:search', 'kv-find:read']
          .flatMap((name) => performance.getEntriesByName(name)).filter((e) => e.startTime >= start);
        done({
          own: Math.max(...ownTasks.map((e) => e.duration)),
          startTop,
          endTop: book.scrollTop,
          shown: shownAt - lastKeyAt,
          search: searchMs,
          counted: counted[0].startTime - lastKeyAt,
          longestFrame: Math.max(...gaps),
          framesOver50: gaps.filter((g) => g > 50).length,
          count: document.querySelector('.kv-find-count').textContent,
          typing: lastKeyAt - start,
        });
      } else {
        requestAnimationFrame(tick);
      }
    };
    requestAnimationFrame(tick);
  }));
}

/** In the page: opens the results list with Alt+Enter in the field and watches frames until the
 *  list is whole; answers the times and the finished list's markup. */
function openList(done) {
  const field = document.querySelector('.kv-find-input');
  const frames = [];
  let firstRows = null;
  const t0 = performance.now();
  const tick = (t) => {
    frames.push(t);
    if (firstRows === null && document.querySelector('.kv-fr-row')) firstRows = t - t0;
    const head = document.querySelector('.kv-find-results-head')?.textContent ?? '';
    if (head && !head.endsWith('…')) {
      const gaps = [frames[0] - t0, ...frames.slice(1).map((f, i) => f - frames[i])];
      done({ firstRows, whole: t - t0, longest: Math.max(...gaps), head,
        html: document.querySelector('.kv-find-results').outerHTML });
    } else requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', altKey: true, bubbles: true, cancelable: true }));
}

/** In the page: the floor of the list: its finished markup put in its place at once; frames
 *  watched for `ms`; answers the longest gap, the first one counted from the insertion. */
function listFloor(html, ms, done) {
  const dock = document.querySelector('.kv-find-dock');
  const holder = document.createElement('div');
  holder.innerHTML = html;
  const list = holder.firstElementChild;
  const frames = [];
  const t0 = performance.now();
  dock.append(list);
  const tick = (t) => {
    frames.push(t);
    if (t - t0 < ms) requestAnimationFrame(tick);
    else {
      list.remove();
      done(Math.max(frames[0] - t0, ...frames.slice(1).map((f, i) => f - frames[i])));
    }
  };
  requestAnimationFrame(tick);
}

const ms = (x) => (Number.isFinite(x) ? `${Math.round(x)} ms` : 'n/a');
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const display = await startDisplay();
const work = makeProfile();
let app;
try {
  const { folder, total } = makeBenchFolder(work.root);
  app = await launchKorvane(display, work, { env: { KORVANE_FOLDER_PICK: folder } });
  await app.waitPage();
  await app.waitScript("return !!document.querySelector('.kv-book-empty')", 'the empty book view', { timeout: 30000 });
  await app.driver.manage().setTimeouts({ script: LIMIT_MS });
  await app.script("window.__korvaneHostEvent('menu:open-folder', null)");
  // Every file rendered: find is timed in the whole book, not racing the files still arriving.
  await app.waitScript(BENCH_BOOK_SHOWN, 'the whole benchmark book', { timeout: LIMIT_MS });
  const idle = await app.driver.executeAsyncScript(idleFrames, 2000);

  const type = (word) => app.driver.executeAsyncScript(typeWord, word, TYPING_INTERVAL_MS);
  const toTop = () => app.script("document.querySelector('.kv-book').scrollTop = 0");
  const rows = [];
  // The first word is typed as soon as the bar is open, while the book's text is still unread.
  await app.script("window.__korvaneHostEvent('menu:find', null)");
  await app.waitScript("return !!document.querySelector('.kv-find-input')", 'the find bar');
  const cold = await type('読みやすさ');
  cold.scrollAlone = await app.driver.executeAsyncScript(scrollAlone, cold.startTop, cold.endTop);
  rows.push(['読みやすさ, typed as the bar opens', [cold]]);
  const cases = [
    ['読みやすさ (Japanese)', '読みやすさ'],
    ['LAZY DOG (Latin, other case)', 'LAZY DOG'],
    ['第199章 (first match 198 files on)', '第199章'],
  ];
  for (const [name, word] of cases) {
    const results = [];
    for (let i = 0; i < REPEATS; i++) {
      await toTop();
      const result = await type(word);
      result.scrollAlone = await app.driver.executeAsyncScript(scrollAlone, result.startTop, result.endTop);
      results.push(result);
    }
    rows.push([name, results]);
  }

  console.log(`book: ${BENCH_FILES} files, ${(total / 1048576).toFixed(2)} MiB; a letter every ${TYPING_INTERVAL_MS} ms; ` +
    `medians of ${REPEATS} (the first row: one run); times after the last letter's input event`);
  const head = ['word', 'match shown', 'of it, search', 'scroll alone', 'full count', 'longest frame', "find's longest", 'count'];
  const table = rows.map(([name, rs]) => [name,
    ms(median(rs.map((r) => r.shown))), ms(median(rs.map((r) => r.search))), ms(median(rs.map((r) => r.scrollAlone))),
    ms(median(rs.map((r) => r.counted))), ms(Math.max(...rs.map((r) => r.longestFrame))),
    ms(Math.max(...rs.map((r) => r.own))), rs[0].count]);
  const widths = head.map((h, i) => Math.max(h.length, ...table.map((r) => String(r[i]).length)));
  for (const row of [head, ...table]) console.log(row.map((c, i) => String(c).padEnd(widths[i])).join('  '));
  console.log(`longest frame of the idle book over 2 s: ${ms(idle)}; frames over 50 ms while typing: ` +
    rows.map(([name, rs]) => rs.map((r) => r.framesOver50).join('/')).join(', '));

  // The results list, opened on words with many matches; each opening after the list was closed.
  const escape = "document.querySelector('.kv-find-input').dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))";
  const listRows = [];
  for (const word of ['第', 'の']) {
    await app.script("const f = document.querySelector('.kv-find-input'); f.value = arguments[0]; f.dispatchEvent(new Event('input', { bubbles: true }));", word);
    await app.waitScript("return /^\\d+ \\/ \\d+$/.test(document.querySelector('.kv-find-count').textContent)", 'the count', { timeout: LIMIT_MS });
    const runs = [];
    for (let i = 0; i < REPEATS; i++) {
      const opened = await app.driver.executeAsyncScript(openList);
      await app.script(escape);
      await app.waitScript("return !document.querySelector('.kv-find-results')", 'the list closed');
      opened.floor = await app.driver.executeAsyncScript(listFloor, opened.html, Math.max(1000, opened.whole));
      runs.push(opened);
    }
    listRows.push([word, runs]);
  }
  console.log('results list (Alt+Enter) to whole, against the same list put in at once; each run listed:');
  for (const [word, runs] of listRows) {
    console.log(`  ${word} (${runs[0].head}): first rows ${runs.map((r) => ms(r.firstRows)).join(' / ')}; ` +
      `whole ${runs.map((r) => ms(r.whole)).join(' / ')}; longest frame ${runs.map((r) => ms(r.longest)).join(' / ')}` +
      ` against the floor's ${runs.map((r) => ms(r.floor)).join(' / ')}` +
      ` (ratio of medians ${(median(runs.map((r) => r.longest)) / median(runs.map((r) => r.floor))).toFixed(2)})`);
  }
} finally {
  await app?.stop();
  work.remove();
  await display.stop();
}
