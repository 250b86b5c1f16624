// Laying out only the part of the book near the view.
//
// Styling and laying out a whole large book costs the engine about as much again as inserting
// it, and every later change of style or layout (a theme switch, a highlighted block, a diagram)
// costs in proportion to what is styled and laid out. So each file's section is an empty box of
// a known height (see book.css) unless it lies within a screen of the view (class kv-near): a
// section not laid out yet has an estimated height, one laid out before keeps its last height.
// An intersection observer with a screen's margin marks the sections near; a view placed by a
// script (a new book, a jump) marks those around it at once, so no blank frame comes first.
//
// Laying out a file of a few thousand elements costs this engine 100–200 ms, and taking it down
// 50–100 ms: in a frame of scrolling, that frame stalls. So the work is done, where it can be,
// while the view stands still (a reader reading): the next section in the direction the reader
// last went, if it begins within a few screens of the view, is laid out then, and a section that
// left the near band is taken down only then. A reader going on across a file's start after a
// pause meets a section already laid out. While the view keeps moving, the sections it left wait
// up to a budget of elements (a few large files, or a whole book of small ones); past it the
// oldest is taken down, one per frame and never in a frame that lays a section out: a frame that
// did both took twice as long as one that did either. One section is laid out ahead, so what is
// laid out, and restyled at a theme switch, stays about what is near the view and that budget.
//
// A section that gets its real height above the view would move the text being read (the engine
// here keeps no scroll anchor), and so would a diagram drawn or a block highlighted in a file
// above the view. A resize observer, which runs after layout and before paint, moves the view by
// the difference, so the text on screen stays where it is.
import { onBeforeUnmount } from 'vue';

/** Estimated height in pixels per character of a section's HTML (measured on books of prose,
 *  tables and code at the default font size); only sets the scroll bar until the section is laid
 *  out. */
const PX_PER_HTML_CHAR = 0.36;
const MIN_ESTIMATE_PX = 200;

/** The estimated height for a section of this much HTML. */
export function estimatedHeight(htmlLength: number): number {
  return Math.max(MIN_ESTIMATE_PX, Math.round(htmlLength * PX_PER_HTML_CHAR));
}

/** The height a section far from the view keeps, in pixels (its content box). */
function keepHeight(section: Element, height: number): void {
  (section as HTMLElement).style.setProperty('contain-intrinsic-size', `${height}px`);
}

/** Characters of HTML per character of Markdown, about, in written documents: the estimate of a
 *  file not rendered yet. */
const HTML_PER_TEXT_CHAR = 1.4;

/** The class of a file's section until its file is rendered: an empty box of estimated height. */
export const PENDING_FILE = 'kv-pending';

/** The estimated height of a section whose file is not rendered yet, from its text's length. */
export function pendingHeight(textLength: number): number {
  return estimatedHeight(Math.round(textLength * HTML_PER_TEXT_CHAR));
}

/** The opening tag of a file's section, with its estimated height (its size until it has been
 *  laid out once); a file not rendered yet gets a box of the height its text suggests. */
export function sectionOpening(htmlLength: number, pendingTextLength?: number): string {
  if (pendingTextLength !== undefined) {
    return `<section class="kv-file ${PENDING_FILE}" aria-busy="true" style="contain-intrinsic-size: ${pendingHeight(pendingTextLength)}px">`;
  }
  return `<section class="kv-file" style="contain-intrinsic-size: ${estimatedHeight(htmlLength)}px">`;
}

/** Fills the section of a file just rendered with its HTML after the anchor it already holds (a
 *  jump in flight keeps its target). A section far from the view keeps the height estimated from
 *  its text until it is laid out: files filling in far away move nothing on screen. */
export function fillSection(section: Element, anchorLength: number, html: string): void {
  section.insertAdjacentHTML('beforeend', html.slice(anchorLength));
  section.classList.remove(PENDING_FILE);
  section.removeAttribute('aria-busy');
}

/** The class of a section within a screen of the view, laid out by the engine. */
export const NEAR_VIEW = 'kv-near';

/** How long the view must stand still before sections are prepared or taken down, in ms. */
export const QUIET_MS = 150;
/** The pause between two steps of that work, so input between them is answered. */
const STEP_GAP_MS = 30;
/** How many screens ahead of the view a section is laid out while the view stands still. */
const AHEAD_SCREENS = 3;
/** How many elements the laid-out sections that left the near band may hold, in all, while they
 *  wait to be taken down. */
export const MAX_WAITING_ELEMENTS = 20_000;

const bookOrder = (a: Element, b: Element) =>
  a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;

/** Marks near the section holding `node` if it is not yet: the view reached it before the
 *  observer saw it coming (a drag of the scroll bar), and something in it is about to be
 *  measured. */
export function nearSectionOf(node: Element): void {
  node.closest(`.kv-file:not(.${NEAR_VIEW})`)?.classList.add(NEAR_VIEW);
}

/** The part of the page within a screen above and below the view (the observer's margin). */
function nearBand(container: HTMLElement): { top: number; bottom: number } {
  const view = container.getBoundingClientRect();
  return { top: view.top - view.height, bottom: view.bottom + view.height };
}

/** Whether `section` lies more than a screen above or below the view. */
function isFarFromView(container: HTMLElement, section: Element): boolean {
  const { top, bottom } = nearBand(container);
  const rect = section.getBoundingClientRect();
  return rect.bottom < top || rect.top > bottom;
}

/** A section's content height, as the resize observer reports it (not rounded by the box's
 *  place); the page sizes boxes by their borders. */
function contentHeight(section: Element): number {
  const style = getComputedStyle(section);
  const edges = ['paddingTop', 'paddingBottom', 'borderTopWidth', 'borderBottomWidth'] as const;
  return edges.reduce((height, edge) => height - (parseFloat(style[edge]) || 0), parseFloat(style.height));
}

/** The watch of one book view's sections: what is laid out near its view, and the heights the
 *  view has accounted for. Each book view makes its own (useSectionLayout). */
export interface SectionLayout {
  /** Watches the sections of a book just shown, in place of the previous book's. */
  watch(container: HTMLElement, sections: readonly Element[]): void;
  stop(): void;
  /** Lays out the sections around a view a script has just placed. */
  layOutNearView(): void;
  /** Lays out, at once, the section holding `node` (before it is measured or scrolled to). */
  layOutSectionOf(node: Node): void;
  /** The total of the moves made to keep the text in view in place, in pixels. */
  keptInPlaceBy(): number;
  /** Notes the height `section` has now, which the view stands on, before its content changes
   *  (a file filled in), so the text in view stays put when it changes above the view. */
  beforeChange(section: Element): void;
}

/** `onNear` hears of each section the watch lays out (it comes near the view, a jump or a find
 *  needs it, or it is prepared ahead of the reader). */
export function createSectionLayout(onNear: (section: Element) => void = () => {}): SectionLayout {
  let resizes: ResizeObserver | null = null;
  let nearness: IntersectionObserver | null = null;
  /** The view and the sections of the watched book. */
  let watched: { container: HTMLElement; sections: readonly Element[] } | null = null;
  /** Sections made near around a view just placed, not yet reported by the observer. */
  let placedNear = new WeakSet<Element>();
  /** Laid-out sections the observer has seen leave the near band, to take down while the view
   *  stands still, oldest first, with how many elements each holds. */
  const waiting = new Map<Element, number>();
  /** The frame that takes down the oldest waiting section once they hold too many elements. */
  let trimFrame = 0;
  /** Whether a section was marked near since the last frame that could take one down. */
  let laidOutSinceFrame = false;
  /** The section laid out ahead of the reader, until the observer sees it near. */
  let ahead: Element | null = null;
  let quietTimer: ReturnType<typeof setTimeout> | undefined;
  let quietFrame = 0;
  /** Scroll events seen so far, so a quiet step can tell whether one came meanwhile. */
  let scrolls = 0;
  let stopListening: (() => void) | null = null;
  /** The way the reader last scrolled: +1 down the book, -1 up. */
  let direction = 1;
  /** Each watched section's content height as the view last accounted for it. */
  const heights = new Map<Element, number>();
  /** How far, in all, the view has been moved to keep the text in place (a smooth jump tells
   *  these moves from a reader's). */
  let viewMovedBy = 0;

  /** The total of the moves made to keep the text in view in place, in pixels. */
  function keptInPlaceBy(): number {
    return viewMovedBy;
  }

  /** Watches the file sections of a book just shown in `container`: those within a screen of the
   *  view are laid out, and the text in view stays where it is whenever a section wholly above the
   *  view changes height. Replaces the watch of the previous book. */
  function watchSections(container: HTMLElement, sections: readonly Element[]): void {
    stopWatchingSections();
    if (typeof IntersectionObserver === 'function') {
      // A section made near for a jump before the observer saw it near stays near until the
      // observer has seen it near and then far (a report may be older than the jump, and a smooth
      // jump takes a while to get there). One made near around a view just placed goes far on the
      // observer's first report if the view has left it meanwhile.
      const seenNear = new WeakSet<Element>();
      nearness = new IntersectionObserver(
        (entries) => {
          for (const { target, isIntersecting } of entries) {
            if (isIntersecting) {
              seenNear.add(target);
              placedNear.delete(target);
              waiting.delete(target);
              if (target === ahead) ahead = null;
              markNear(target);
            } else if (seenNear.delete(target) || (placedNear.delete(target) && isFarFromView(container, target))) {
              waiting.set(target, target.getElementsByTagName('*').length);
              trimWaiting();
            }
          }
        },
        { root: container, rootMargin: '100% 0px' },
      );
      for (const section of sections) nearness.observe(section);
    }
    resizes = keepViewOnResize(container, sections);
    watched = { container, sections };
    stopListening = workWhenQuiet(container);
  }

  function markNear(section: Element): void {
    if (!section.classList.contains(NEAR_VIEW)) laidOutSinceFrame = true;
    section.classList.add(NEAR_VIEW);
    onNear(section);
  }

  const waitingElements = () => Array.from(waiting.values()).reduce((sum, count) => sum + count, 0);

  /** Takes down the oldest waiting sections while they hold more than the budget: one per frame,
   *  in frames that lay no section out. */
  function trimWaiting(): void {
    if (trimFrame || waitingElements() <= MAX_WAITING_ELEMENTS) return;
    trimFrame = requestAnimationFrame(() => {
      trimFrame = 0;
      if (laidOutSinceFrame) laidOutSinceFrame = false;
      else {
        const oldest = waiting.keys().next().value;
        if (oldest) takeDown(oldest);
      }
      trimWaiting();
    });
  }

  /** Takes `section` out of the layout; its box keeps the height it was last laid out with. */
  function takeDown(section: Element): void {
    waiting.delete(section);
    if (section === ahead) ahead = null;
    const height = heights.get(section);
    if (height !== undefined) keepHeight(section, height);
    section.classList.remove(NEAR_VIEW);
  }

  /** Starts the wait for the view to stand still at every scroll (not before the first: a book
   *  just shown has its first frames and its highlighting to do). Answers the function that stops
   *  it. */
  function workWhenQuiet(container: HTMLElement): () => void {
    let lastTop = container.scrollTop;
    const onScroll = () => {
      const top = container.scrollTop;
      if (top !== lastTop) direction = top > lastTop ? 1 : -1;
      lastTop = top;
      scrolls++;
      clearTimeout(quietTimer);
      cancelAnimationFrame(quietFrame);
      quietTimer = setTimeout(afterQuietFrame, QUIET_MS);
    };
    container.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      container.removeEventListener('scroll', onScroll);
      clearTimeout(quietTimer);
      cancelAnimationFrame(quietFrame);
    };
  }

  /** Runs the next quiet step once a frame has gone by without a scroll: on a busy machine a frame
   *  can take longer than the wait, and the timer alone would fire between two frames of one
   *  scroll, laying out and taking down sections in the frames of a reader still scrolling. */
  function afterQuietFrame(): void {
    quietTimer = undefined;
    const seen = scrolls;
    quietFrame = requestAnimationFrame(() => {
      quietFrame = 0;
      if (scrolls === seen) quietStep();
    });
  }

  /** One step of the quiet-time work (each costs a file's layout at most): lays out the next
   *  section ahead, first, as the reader may go on at any moment; else takes down one section that
   *  left the near band, or the one laid out ahead if the reader went the other way or far from
   *  it. Another step follows while there is work. */
  function quietStep(): void {
    if (!watched) return;
    const { container, sections } = watched;
    const view = container.getBoundingClientRect();
    const next = nextAhead(sections, view, view.height * AHEAD_SCREENS);
    const gone = Array.from(waiting.keys()).find((section) => isFarFromView(container, section))
      ?? (ahead && ahead !== next && isFarFromView(container, ahead) ? ahead : undefined);
    if (next && !next.classList.contains(NEAR_VIEW)) prepare(next);
    else if (gone) takeDown(gone);
    else return;
    quietTimer = setTimeout(afterQuietFrame, STEP_GAP_MS);
  }

  /** The section that follows the view in the reader's direction if it begins within `reach` of
   *  the view: the first one wholly below the view going down, the last one wholly above it going
   *  up. */
  function nextAhead(sections: readonly Element[], view: DOMRect, reach: number): Element | undefined {
    if (direction > 0) {
      for (const section of sections) {
        const { top } = section.getBoundingClientRect();
        if (top >= view.bottom) return top <= view.bottom + reach ? section : undefined;
      }
      return undefined;
    }
    for (let i = sections.length - 1; i >= 0; i--) {
      const { bottom } = sections[i].getBoundingClientRect();
      if (bottom <= view.top) return bottom >= view.top - reach ? sections[i] : undefined;
    }
    return undefined;
  }

  /** Lays out `section` ahead of the reader; the one laid out ahead before waits to be taken down
   *  with those the view left (the reader went the other way). */
  function prepare(section: Element): void {
    if (ahead && ahead !== section) waiting.set(ahead, ahead.getElementsByTagName('*').length);
    // The height it has now is the one the view stands on, so the resize observer keeps the text
    // in place when it changes (a section above the view).
    if (!heights.has(section)) heights.set(section, contentHeight(section));
    markNear(section);
    ahead = section;
  }

  /** Marks near, at once, the sections within a screen of where the view now is; for a view just
   *  placed by a script, which the observer would see only after a first frame without them. */
  function layOutNearView(): void {
    if (!watched) return;
    const { container, sections } = watched;
    const { top, bottom } = nearBand(container);
    for (const section of sections) {
      const rect = section.getBoundingClientRect();
      if (rect.top > bottom) break;
      if (rect.bottom < top || section.classList.contains(NEAR_VIEW)) continue;
      // The height it has now is the one the view was placed on, so the resize observer keeps the
      // text in place when it changes, even before the observer's first report.
      if (!heights.has(section)) heights.set(section, contentHeight(section));
      markNear(section);
      placedNear.add(section);
    }
  }

  /** Stops watching the sections of the shown book. */
  function stopWatchingSections(): void {
    resizes?.disconnect();
    nearness?.disconnect();
    resizes = nearness = null;
    stopListening?.();
    stopListening = null;
    watched = null;
    placedNear = new WeakSet();
    waiting.clear();
    if (trimFrame) cancelAnimationFrame(trimFrame);
    trimFrame = 0;
    ahead = null;
    heights.clear();
  }

  /** Has the engine lay out, at once, the section holding `node`: what lies in a section far from
   *  the view has no place, so a jump, a find or a kept reading place first makes its
   *  target's section near. It stays near until the watch sees it far from the view. The caller
   *  then places the view on a layout that includes every change of height made so far (its
   *  target's section and any other near section not yet painted), so the view does not move for
   *  those changes again. */
  function layOutSectionOf(node: Node): void {
    const section = (node instanceof Element ? node : node.parentElement)?.closest('.kv-file');
    if (!section) return;
    markNear(section);
    for (const near of Array.from(section.parentElement?.querySelectorAll(`:scope > .${NEAR_VIEW}`) ?? [])) {
      if (heights.has(near)) heights.set(near, contentHeight(near));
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

  function beforeChange(section: Element): void {
    if (watched && !heights.has(section)) heights.set(section, contentHeight(section));
  }

  return { watch: watchSections, stop: stopWatchingSections, layOutNearView, layOutSectionOf, keptInPlaceBy, beforeChange };
}

/** The section layout of a book view, stopped when the view is unmounted. */
export function useSectionLayout(onNear?: (section: Element) => void): SectionLayout {
  const layout = createSectionLayout(onNear);
  onBeforeUnmount(layout.stop);
  return layout;
}
