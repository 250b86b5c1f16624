// The reading place as a reader sees it, read in the page: what the live reload keeps.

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
