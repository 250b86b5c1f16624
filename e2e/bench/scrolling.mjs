// Scrolling the book view, measured in the page's frames: the same code scrolls the program's
// book and its floor (the finished article with every section laid out).
import { SCROLL_TO_ELEMENT } from '../lib/korvane.mjs';

/** The file boundaries the reading figure crosses (by section index, where the book has them). */
const READ_ACROSS = [40, 120];

/** In the page: scrolling the book, measured in frames. Screen-sized steps down the whole book
 *  (at most 400), then reading: for each boundary of READ_ACROSS, the view put 1500 px above the
 *  end of the file, a reader's pause of a second, and 80 frames of 150 px each across the next
 *  file's start. Done the same way in the program and in the floor's page. */
export const SCROLLING = `${SCROLL_TO_ELEMENT}
  const frame = () => new Promise((r) => requestAnimationFrame(() => r(performance.now())));
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const scrolling = async (book) => {
    let longest = 0;
    let last = await frame();
    const steps = Math.min(400, Math.ceil(book.scrollHeight / book.clientHeight));
    for (let i = 1; i <= steps; i++) {
      book.scrollTop = Math.round((i / steps) * (book.scrollHeight - book.clientHeight));
      const t = await frame();
      longest = Math.max(longest, t - last);
      last = t;
    }
    const reading = { longest: 0, over50: 0, frames: 0 };
    const sections = book.querySelectorAll('section.kv-file');
    for (const k of ${JSON.stringify(READ_ACROSS)}) {
      if (k + 1 >= sections.length) continue;
      await scrollToElement(sections[k], 'end');
      book.scrollTop += sections[k].getBoundingClientRect().bottom - book.getBoundingClientRect().bottom - 1500;
      await pause(1000);
      last = await frame();
      for (let i = 0; i < 80; i++) {
        book.scrollTop += 150;
        const t = await frame();
        reading.longest = Math.max(reading.longest, t - last);
        if (t - last > 50) reading.over50++;
        reading.frames++;
        last = t;
      }
    }
    return { steps, longest, reading };
  };`;

/** The book of `app`'s window scrolled as SCROLLING does; answers its figures. */
export function steppedScrolling(app) {
  return app.driver.executeAsyncScript(`${SCROLLING}
    const done = arguments[0];
    scrolling(document.querySelector('.kv-book')).then(done);`);
}

/** A reader's pace down a book, in pixels per millisecond (a wheel turned steadily, a key held). */
export const READERS_PACE = 2.4;

/** Runs in the page: scrolls `book` from its top to its end, driven by the page's frames: at each
 *  frame the view goes down by `pxPerMs` for every millisecond since the last frame, from where it
 *  is (as a wheel does; the part of a pixel left over goes with the next step). `done` gets every
 *  frame's duration figures: { frames, over100, worst, ms (first frame to last), px }. */
export function scrollDown(book, pxPerMs, done) {
  const LIMIT_MS = 15 * 60 * 1000;
  let start = NaN;
  let last = NaN;
  let owed = 0;
  let frames = 0;
  let over100 = 0;
  let worst = 0;
  book.scrollTop = 0;
  const finish = () => done({ frames, over100, worst, ms: last - start, px: book.scrollTop });
  const tick = (t) => {
    if (Number.isNaN(start)) {
      start = last = t;
    } else {
      const gap = t - last;
      last = t;
      frames++;
      if (gap > 100) over100++;
      worst = Math.max(worst, gap);
      const bottom = book.scrollHeight - book.clientHeight;
      if (book.scrollTop >= bottom - 1 || t - start > LIMIT_MS) {
        finish();
        return;
      }
      const wanted = gap * pxPerMs + owed;
      const step = Math.floor(wanted);
      owed = wanted - step;
      book.scrollTop = Math.min(bottom, book.scrollTop + step);
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

/** Runs in the page: a drag of the scroll bar from the top of `book` to its middle, in one step
 *  (no jump of the program's own, which would lay out the sections there first), watched for
 *  `count` frames, the one of the step included. `done` gets { worst, blank, frames }: the
 *  longest of those frames, and how many of them painted no text in the view. A frame is blank when no child
 *  with text of a laid-out section (kv-near) intersects the view; that is checked in the frame's
 *  animation callback, after the view moved, so it is what the frame goes on to lay out and
 *  paint (the page's own animation callbacks of that frame run before this one). */
export function dragToMiddle(book, count, done) {
  const blank = () => {
    const view = book.getBoundingClientRect();
    for (const section of book.querySelectorAll('section.kv-file.kv-near')) {
      const box = section.getBoundingClientRect();
      if (box.bottom <= view.top || box.top >= view.bottom) continue;
      for (const child of section.children) {
        const r = child.getBoundingClientRect();
        if (r.bottom > view.top && r.top < view.bottom && child.textContent.trim() !== '') return false;
      }
    }
    return true;
  };
  requestAnimationFrame((t0) => {
    book.scrollTop = Math.round((book.scrollHeight - book.clientHeight) / 2);
    let blankFrames = blank() ? 1 : 0;
    let last = t0;
    let worst = 0;
    let frames = 0;
    // At each frame: the duration of the one before, then whether this one is blank.
    const tick = (t) => {
      worst = Math.max(worst, t - last);
      last = t;
      frames++;
      if (frames >= count) {
        done({ worst, blank: blankFrames, frames });
        return;
      }
      if (blank()) blankFrames++;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}
