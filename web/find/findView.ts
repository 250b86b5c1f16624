// Where find's matches meet the book view's layout: which stretches of the book's text are in
// (or near) view, and scrolling a match into view below the top edge.
import type { BookText } from './bookText';
import { lastIndexAtOrAbove } from '../book/readingLine';

/** Part of one section's text: offsets [from, to). */
export interface TextSpan {
  section: number;
  from: number;
  to: number;
}

const topOf = (el: Element) => el.getBoundingClientRect().top;

/** The stretches of text that lie within `margin` px above or below the container's view, in
 *  book order. Sections, and blocks inside a section that is only partly in view, are found by
 *  binary search over their tops, so only a few dozen elements are measured. */
export function spansInView(book: BookText, container: HTMLElement, margin: number): TextSpan[] {
  const view = container.getBoundingClientRect();
  const top = view.top - margin;
  const bottom = view.bottom + margin;
  const first = Math.max(0, lastIndexAtOrAbove(book.count, (i) => topOf(book.element(i)), top));
  const last = lastIndexAtOrAbove(book.count, (i) => topOf(book.element(i)), bottom);
  const spans: TextSpan[] = [];
  for (let section = first; section <= last; section++) {
    const rect = book.element(section).getBoundingClientRect();
    if (rect.bottom < top) continue;
    if (rect.top >= top && rect.bottom <= bottom) {
      spans.push({ section, from: 0, to: Infinity });
      continue;
    }
    const { blocks, blockStarts } = book.map(section);
    const firstBlock = Math.max(0, lastIndexAtOrAbove(blocks.length, (i) => topOf(blocks[i]), top));
    const lastBlock = lastIndexAtOrAbove(blocks.length, (i) => topOf(blocks[i]), bottom);
    const from = blocks.length > 0 && rect.top < top ? blockStarts[firstBlock] : 0;
    const to = lastBlock + 1 < blocks.length ? blockStarts[lastBlock + 1] : Infinity;
    spans.push({ section, from, to });
  }
  return spans;
}

/** The element inside the book that scrolls sideways around `node` (a wide code block or
 *  table), if any. */
function sidewaysScroller(node: Node, container: HTMLElement): HTMLElement | null {
  for (let el = node.parentElement; el && el !== container; el = el.parentElement) {
    if (el.scrollWidth > el.clientWidth && getComputedStyle(el).overflowX !== 'visible') return el;
  }
  return null;
}

/** Opens every closed `<details>` around `node` that hides it (all but its summary is hidden). */
export function openDetailsAround(node: Node): void {
  let inside: Element | null = node instanceof Element ? node : node.parentElement;
  for (let el = inside; el; el = el.parentElement) {
    if (el instanceof HTMLDetailsElement && !el.open) {
      const summary = el.querySelector(':scope > summary');
      if (!summary?.contains(inside)) el.open = true;
    }
    inside = el;
  }
}

/** Scrolls the container (and a sideways scroller around the match) so that `range` is in
 *  view, `marginTop` px below the container's top edge, unless it is in view already. A match
 *  inside a closed `<details>` opens it first; `layOut` has the book view lay out the part of the
 *  book holding a node before it is measured. */
export function revealRange(
  container: HTMLElement,
  range: Range,
  marginTop: number,
  marginBottom: number,
  layOut: (node: Node) => void,
): void {
  openDetailsAround(range.startContainer);
  layOut(range.startContainer);
  let rect = range.getBoundingClientRect();
  if (rect.width === 0 && rect.height === 0) {
    // Not laid out (its part of the book is not rendered yet): bring its element near first.
    range.startContainer.parentElement?.scrollIntoView({ block: 'center' });
    rect = range.getBoundingClientRect();
  }
  const scroller = sidewaysScroller(range.startContainer, container);
  if (scroller) {
    const box = scroller.getBoundingClientRect();
    if (rect.left < box.left || rect.right > box.right) {
      scroller.scrollLeft += rect.left - box.left - box.width / 3;
      rect = range.getBoundingClientRect();
    }
  }
  const view = container.getBoundingClientRect();
  if (rect.top < view.top + marginTop || rect.bottom > view.bottom - marginBottom) {
    container.scrollTop += rect.top - (view.top + marginTop);
  }
}

/** Whether `range` lies within the container's view, below `marginTop`. */
export function rangeInView(container: HTMLElement, range: Range, marginTop: number): boolean {
  const rect = range.getBoundingClientRect();
  const view = container.getBoundingClientRect();
  return rect.height > 0 && rect.top >= view.top + marginTop - 1 && rect.bottom <= view.bottom;
}
