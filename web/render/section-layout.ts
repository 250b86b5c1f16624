// Laying a newly shown book out section by section.
//
// Laying out a whole large book before its first screen is painted costs the engine about as
// much again as inserting it. So every file's section goes in with its layout left to the engine
// until it comes near the view ("content-visibility: auto", see book.css), sized by an estimate;
// once the book is on screen, the sections lose that class from the top, a growing batch per
// frame, until the whole book is laid out as usual. A jump, a find or a kept reading place lays
// out everything down to its target at once; printing lays out whatever is left.
//
// A section whose real height replaces its estimate above the view would move the text being
// read (the engine here keeps no scroll anchor), and so would a diagram drawn or a block
// highlighted in a file above the view. A resize observer, which runs after layout and before
// paint, moves the view by the difference, so the text on screen stays where it is.

export const LAID_OUT_LATER = 'kv-layout-later';

/** Estimated height in pixels per character of a section's HTML (measured on books of prose,
 *  tables and code at the default font size); only sets the scroll bar until the section is laid
 *  out. */
const PX_PER_HTML_CHAR = 0.36;
const MIN_ESTIMATE_PX = 200;
/** Sections laid out in the first frame of the pass; each later frame lays out twice as many as
 *  the one before. Every layout the engine does in a large book costs time that grows with what
 *  is laid out already, not only with what changed (about 0.3 s per layout once half of a 10 MiB
 *  book is), so one section per frame would take minutes there; doubling lays the whole book out
 *  in about log2(sections) frames, for about twice what laying it all out at once costs. */
const FIRST_BATCH = 1;

/** The estimated height for a section of this much HTML. */
export function estimatedHeight(htmlLength: number): number {
  return Math.max(MIN_ESTIMATE_PX, Math.round(htmlLength * PX_PER_HTML_CHAR));
}

/** The opening tag of a section whose layout waits, with its estimated height (the engine's size
 *  for it until it is laid out). */
export function sectionOpening(htmlLength: number): string {
  return `<section class="kv-file ${LAID_OUT_LATER}" style="contain-intrinsic-size: auto ${estimatedHeight(htmlLength)}px">`;
}

/** Performance mark set when every section of the shown book is laid out. */
export const SECTIONS_DONE_MARK = 'kv-sections:done';

interface Pass {
  frame: number;
  observer: ResizeObserver | null;
  /** Each section's content height as the view last accounted for it. */
  heights: Map<Element, number>;
}

let current: Pass | null = null;

const bookOrder = (a: Element, b: Element) =>
  a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;

/** Keeps the view's text in place when a section wholly above it changes height. */
function keepViewOnResize(
  container: HTMLElement,
  sections: HTMLElement[],
  heights: Map<Element, number>,
): ResizeObserver | null {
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
    const wanted = container.scrollTop + shift + owed;
    container.scrollTop = Math.round(wanted);
    owed = wanted - Math.round(wanted);
  });
  for (const section of sections) observer.observe(section);
  return observer;
}

/** Removes the waiting class from the next `count` sections still waiting (the engine may have
 *  laid out some on its own as they neared the view) and has the engine lay them out at once, in
 *  one layout; answers whether any is left waiting. */
function layOutBatch(sections: HTMLElement[], count: number): boolean {
  const waiting = sections.filter((section) => section.classList.contains(LAID_OUT_LATER));
  const batch = waiting.slice(0, count);
  for (const section of batch) section.classList.remove(LAID_OUT_LATER);
  if (batch.length > 0) void batch[batch.length - 1].offsetHeight;
  return waiting.length > count;
}

/** Stops the pass of the previous book (its observer included). */
export function stopSectionLayout(): void {
  if (!current) return;
  if (current.frame) cancelAnimationFrame(current.frame);
  current.observer?.disconnect();
  current = null;
}

/** Starts laying out the sections of a book just inserted into `article`, a batch per frame. */
export function startSectionLayout(container: HTMLElement, article: HTMLElement): void {
  stopSectionLayout();
  const sections = Array.from(article.children).filter((el): el is HTMLElement => el.classList.contains('kv-file'));
  const heights = new Map<Element, number>();
  const pass: Pass = { frame: 0, observer: keepViewOnResize(container, sections, heights), heights };
  current = pass;
  if (typeof requestAnimationFrame !== 'function') return finishSectionLayout();
  let batch = FIRST_BATCH;
  const step = () => {
    pass.frame = 0;
    if (current !== pass) return;
    if (layOutBatch(sections, batch)) {
      batch *= 2;
      pass.frame = requestAnimationFrame(step);
    } else performance.mark?.(SECTIONS_DONE_MARK);
  };
  // Two frames: the first paints the book, the batches begin with the next.
  pass.frame = requestAnimationFrame(() => {
    pass.frame = requestAnimationFrame(step);
  });
}

/** Lays out every section still waiting, at once (before printing). The observer stays. */
export function finishSectionLayout(): void {
  if (current?.frame) {
    cancelAnimationFrame(current.frame);
    current.frame = 0;
  }
  for (const section of Array.from(document.querySelectorAll(`.${LAID_OUT_LATER}`))) {
    section.classList.remove(LAID_OUT_LATER);
  }
}

/** Lays out, at once, every waiting section up to the one holding `node`: a jump there then
 *  lands where the laid-out book has it, and no section above it changes height afterwards. The
 *  jump is measured on the new heights, so the view does not move for them again. */
export function layOutThrough(node: Node): void {
  const section = (node instanceof Element ? node : node.parentElement)?.closest(`.kv-file`);
  if (!section?.parentElement) return;
  const changed: Element[] = [];
  for (const el of Array.from(section.parentElement.children)) {
    if (el.classList.contains(LAID_OUT_LATER)) {
      el.classList.remove(LAID_OUT_LATER);
      changed.push(el);
    }
    if (el === section) break;
  }
  // Their next size counts as their first.
  for (const el of changed) current?.heights.delete(el);
}

if (typeof window !== 'undefined') window.addEventListener('beforeprint', finishSectionLayout);
