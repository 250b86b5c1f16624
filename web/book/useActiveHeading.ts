// The heading (or file) at the reading line, followed as the book scrolls, like a documentation
// theme's active anchor. Scrolling is measured once per animation frame; the frame's other
// readers (the reading place, the back-to-top button) are handed the view's top from it.
import { onBeforeUnmount, onMounted, type Ref } from 'vue';
import type { BookPlaces } from './bookPlaces';

/** Pixels below the view's top edge where the current heading is read. */
export const READING_LINE = 80;

export function useActiveHeading(
  container: Ref<HTMLElement | null>,
  places: BookPlaces,
  onActive: (id: string) => void,
  onFrame: (el: HTMLElement, viewTop: number) => void,
) {
  let pendingFrame: number | null = null;

  /** Measures the view now: the active heading, then the frame's other readers. */
  function measure() {
    pendingFrame = null;
    const el = container.value;
    if (!el) return;
    const viewTop = el.getBoundingClientRect().top;
    const found = places.atOrAbove(viewTop + READING_LINE);
    if (found) onActive(found.place.id);
    onFrame(el, viewTop);
  }

  function onScroll() {
    if (pendingFrame !== null) return;
    pendingFrame = requestAnimationFrame(measure);
  }

  onMounted(() => container.value?.addEventListener('scroll', onScroll, { passive: true }));
  onBeforeUnmount(() => container.value?.removeEventListener('scroll', onScroll));

  return { measure };
}
