// The reading place as a reader sees it, read in the page: what the live reload keeps.
import assert from 'node:assert/strict';
import { SCROLL_TO_ELEMENT } from './korvane.mjs';

// The place at the view's top edge and how far the edge lies below it, as a reader sees it. A
// place within a pixel below the edge (layout positions are fractional) counts as at it. The
// places are looked for in the file section at the edge: the engine lays out only the sections
// near the view, and gives no place to what lies in the others.
export const READING_PLACE = `const book = document.querySelector('.kv-book');
  const edge = book.getBoundingClientRect().top;
  const places = (section) => [...section.querySelectorAll('.kv-heading[id], .kv-file-anchor[id]')];
  let section = null;
  for (const s of book.querySelectorAll('section.kv-file')) {
    if (s.getBoundingClientRect().top <= edge + 1) section = s; else break;
  }
  let found = null;
  for (const place of section ? places(section) : []) {
    if (place.getBoundingClientRect().top <= edge + 1) found = place; else break;
  }
  return found && { id: found.id, offset: Math.round(edge - found.getBoundingClientRect().top) };`;

/** Puts the heading with `text` about `offset` px above the view's top edge; answers the place. */
export async function readPlaceAt(app, text, offset) {
  // The heading is brought into view first and the book left to settle, so that the engine has
  // laid out the sections around it before the place is set, as it has when a reader gets there.
  const id = await app.driver.executeAsyncScript(`${SCROLL_TO_ELEMENT}
    const done = arguments[arguments.length - 1];
    const heading = [...document.querySelectorAll('.kv-book .kv-heading')]
      .find((h) => h.textContent.includes(arguments[0]));
    scrollToElement(heading).then(() => done(heading.id));`, text);
  await app.bookSettled();
  await app.script(`const book = document.querySelector('.kv-book');
    book.scrollTop += document.getElementById(arguments[0]).getBoundingClientRect().top - book.getBoundingClientRect().top + arguments[1];`,
  id, offset);
  await app.bookSettled();
  const place = await app.script(READING_PLACE);
  assert.equal(place?.id, id, `reading ${text}`);
  assert.ok(Math.abs(place.offset - offset) <= 1, `reading ${text} at ${place.offset} px`);
  return place;
}
