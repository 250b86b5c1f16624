// The reading place of the book view: the place at the view's top edge, kept at every scroll so
// that a change of the font or of the window's size, which lays the text out anew before the page
// can measure it, brings the view back to it, as a reload does; and the place a reload measures
// before the new article replaces the old one and sets again afterwards.
import { onBeforeUnmount, onMounted, watch, type Ref } from 'vue';
import { store } from '../store';
import type { BookPlaces } from './bookPlaces';
import { placeToRestore, readingPlace, type ReadingPlace } from './readingPlace';
import type { SectionLayout } from './sectionLayout';

export function useReadingPlace(
  container: Ref<HTMLElement | null>,
  article: Ref<HTMLElement | null>,
  places: BookPlaces,
  layout: SectionLayout,
  hasBook: () => boolean,
) {
  let heldPlace: ReadingPlace | null = null;
  let relayoutPending = false;

  function placeAt(viewTop: number): ReadingPlace | null {
    if (!container.value || container.value.scrollTop <= 0) return null;
    const found = places.atOrAbove(viewTop + 1);
    return found && readingPlace([found.place.id], 0, viewTop - found.place.getBoundingClientRect().top);
  }

  /** Keeps the place at the view's top as the reader left it (each measured frame). */
  function hold(viewTop: number) {
    if (!relayoutPending) heldPlace = placeAt(viewTop);
  }

  /** A new article: the place held belongs to the one it replaced. */
  function forget() {
    heldPlace = null;
  }

  // The new layout's first frame also lets the sections above the view report their new heights
  // (and the view be moved for them); the place is set in the frame after, on the settled layout.
  function keepPlaceThroughRelayout() {
    if (relayoutPending || !hasBook()) return;
    relayoutPending = true;
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        relayoutPending = false;
        if (heldPlace) restore(heldPlace);
        layout.layOutNearView();
      }),
    );
  }

  // The place at the view's top edge in the shown article, before a reload replaces it; none at the
  // very top of the book. A place within a pixel below the edge counts as at it (a restored place
  // sits at a fractional position), so a second reload keeps naming the same place.
  function current(): ReadingPlace | null {
    const el = container.value;
    if (!el || el.scrollTop <= 0) return null;
    const top = el.getBoundingClientRect().top;
    const found = places.atOrAbove(top + 1);
    if (!found) return null;
    const { place, inFile, file } = found;
    return readingPlace(inFile.map((p) => p.id), inFile.indexOf(place), top - place.getBoundingClientRect().top, {
      anchors: places.fileIds(),
      index: file,
    });
  }

  // Brings the kept place back to the view's top edge (at its offset); answers the scroll offset
  // it set, so a later correction can tell whether the reader has scrolled since.
  function restore(place: ReadingPlace | null): number {
    const el = container.value;
    const root = article.value;
    if (!el || !root) return 0;
    const target = placeToRestore(place, (id) => {
      const found = document.getElementById(id);
      return !!found && root.contains(found);
    });
    const element = target && document.getElementById(target.id);
    if (element) layout.layOutSectionOf(element);
    el.scrollTop = element
      ? el.scrollTop + element.getBoundingClientRect().top - el.getBoundingClientRect().top + target.offset
      : 0;
    return el.scrollTop;
  }

  // The settings that change the book's text layout (the sidebar's scale does not).
  watch(
    () => {
      const s = store.settings;
      return [s.bodyFontFamily, s.headingFontFamily, s.codeFontFamily, s.bodyFontSize, s.headingFontScale, s.codeFontSize];
    },
    keepPlaceThroughRelayout,
  );
  onMounted(() => window.addEventListener('resize', keepPlaceThroughRelayout));
  onBeforeUnmount(() => window.removeEventListener('resize', keepPlaceThroughRelayout));

  return { hold, forget, current, restore };
}
