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
