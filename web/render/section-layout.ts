// Laying out only the part of the book near the view.
//
// Laying out (and styling) a whole large book costs the engine about as much again as inserting
// it, and every later change of style or layout (a theme switch, a highlighted block, a diagram)
// costs in proportion to what is laid out. So each file's section is skipped by the engine
// ("content-visibility: auto", see book.css) unless it lies within a screen of the view: a
// section not laid out yet has an estimated height, one laid out before keeps its last height.
// The engine's own rule lays a section out only once it reaches the view, a frame too late to
// keep the text in place when it grows above it; the page's wider margin (class kv-near) lays it
// out while it is still a screen away.
//
// A section that gets its real height above the view would move the text being read (the engine
// here keeps no scroll anchor), and so would a diagram drawn or a block highlighted in a file
// above the view. A resize observer, which runs after layout and before paint, moves the view by
// the difference, so the text on screen stays where it is.

/** Estimated height in pixels per character of a section's HTML (measured on books of prose,
 *  tables and code at the default font size); only sets the scroll bar until the section is laid
 *  out. */
const PX_PER_HTML_CHAR = 0.36;
const MIN_ESTIMATE_PX = 200;

/** The estimated height for a section of this much HTML. */
export function estimatedHeight(htmlLength: number): number {
  return Math.max(MIN_ESTIMATE_PX, Math.round(htmlLength * PX_PER_HTML_CHAR));
}

/** The opening tag of a file's section, with its estimated height (the engine's size for it until
 *  it has laid it out once). */
export function sectionOpening(htmlLength: number): string {
  return `<section class="kv-file" style="contain-intrinsic-size: auto ${estimatedHeight(htmlLength)}px">`;
}

/** The class of a section within a screen of the view, laid out by the engine. */
export const NEAR_VIEW = 'kv-near';

let resizes: ResizeObserver | null = null;
let nearness: IntersectionObserver | null = null;
/** Each watched section's content height as the view last accounted for it. */
const heights = new Map<Element, number>();
/** How far, in all, the view has been moved to keep the text in place (a smooth jump tells
 *  these moves from a reader's). */
let viewMovedBy = 0;

/** The total of the moves made to keep the text in view in place, in pixels. */
export function keptInPlaceBy(): number {
  return viewMovedBy;
}

const bookOrder = (a: Element, b: Element) =>
  a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;

/** Watches the file sections of a book just shown in `container`: those within a screen of the
 *  view are laid out, and the text in view stays where it is whenever a section wholly above the
 *  view changes height. Replaces the watch of the previous book. */
export function watchSections(container: HTMLElement, sections: readonly Element[]): void {
  stopWatchingSections();
  if (typeof IntersectionObserver === 'function') {
    // A section made near for a jump before the observer first saw it stays near until the
    // observer has seen it near and then far (its first report may come after the jump).
    const seenNear = new WeakSet<Element>();
    nearness = new IntersectionObserver(
      (entries) => {
        for (const { target, isIntersecting } of entries) {
          if (isIntersecting) {
            seenNear.add(target);
            target.classList.add(NEAR_VIEW);
          } else if (seenNear.delete(target)) target.classList.remove(NEAR_VIEW);
        }
      },
      { root: container, rootMargin: '100% 0px' },
    );
    for (const section of sections) nearness.observe(section);
  }
  resizes = keepViewOnResize(container, sections);
}

/** Stops watching the sections of the shown book. */
export function stopWatchingSections(): void {
  resizes?.disconnect();
  nearness?.disconnect();
  resizes = nearness = null;
  heights.clear();
}

/** Has the engine lay out, at once, the section holding `node`: the engine gives no place to
 *  what lies in a section it skips, so a jump, a find or a kept reading place first makes its
 *  target's section near. It stays near until the watch sees it far from the view. The caller
 *  then places the view on a layout that includes every change of height made so far (its
 *  target's section and any other near section not yet painted), so the view does not move for
 *  those changes again. */
export function layOutSectionOf(node: Node): void {
  const section = (node instanceof Element ? node : node.parentElement)?.closest('.kv-file');
  if (!section) return;
  section.classList.add(NEAR_VIEW);
  for (const near of Array.from(section.parentElement?.querySelectorAll(`:scope > .${NEAR_VIEW}`) ?? [])) {
    // The content height, as the resize observer reports it (not rounded by the box's place).
    if (heights.has(near)) heights.set(near, parseFloat(getComputedStyle(near).height));
  }
}

/** Keeps the text in view where it is whenever one of `sections` wholly above the view changes
 *  height. */
function keepViewOnResize(container: HTMLElement, sections: readonly Element[]): ResizeObserver | null {
  if (typeof ResizeObserver !== 'function') return null;
  let owed = 0;
  const observer = new ResizeObserver((entries) => {
    const viewTop = container.getBoundingClientRect().top;
    // In book order, so the growth of the sections above each one is known when it is looked at.
    const sorted = [...entries].sort((a, b) => bookOrder(a.target, b.target));
    let shift = 0;
    for (const { target, contentRect } of sorted) {
      // The observer's own size: a height taken from the box's place on the page is rounded to
      // half a pixel millions of pixels down a large book, and those errors would add up.
      const height = contentRect.height;
      const before = heights.get(target);
      heights.set(target, height);
      if (before === undefined || height === before) continue;
      // Where the section began and ended before this frame's changes: its top moved with the
      // sections above it that changed, not with its own height.
      if (target.getBoundingClientRect().top - shift + before <= viewTop + 1) shift += height - before;
    }
    if (shift === 0 || container.scrollTop <= 0) return;
    // The view moves by whole pixels; the part of a pixel left over is added the next time, so
    // many moves do not add up to a visible drift.
    viewMovedBy += shift;
    const wanted = container.scrollTop + shift + owed;
    container.scrollTop = Math.round(wanted);
    owed = wanted - Math.round(wanted);
  });
  for (const section of sections) observer.observe(section);
  return observer;
}
