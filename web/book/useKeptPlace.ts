// The reading place kept across starts: once the reader rests (the view has not scrolled for a
// moment), the place at the view's top is handed to the host for the shown folder, so a scroll
// never waits for a file to be written. The manual's place is not kept.
import { onBeforeUnmount, onMounted, type Ref } from 'vue';
import { keepReadingPlace, store } from '../store';
import type { ReadingPlace } from './readingPlace';

/** How long the view stands still before its place is kept. */
export const REST_MS = 800;

export function useKeptPlace(
  container: Ref<HTMLElement | null>,
  current: () => ReadingPlace | null,
  fileNameOf: (id: string) => string | null,
) {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let lastKept = '';

  function keep() {
    timer = undefined;
    const source = store.book.source;
    if (source?.kind !== 'folder') return;
    const place = current();
    const file = place && fileNameOf(place.id);
    const kept = place && file ? { file, id: place.id, offset: place.offset } : null;
    const key = JSON.stringify([source.path, kept]);
    if (key === lastKept) return;
    lastKept = key;
    keepReadingPlace(source.path, kept);
  }

  function onScroll() {
    clearTimeout(timer);
    timer = setTimeout(keep, REST_MS);
  }

  onMounted(() => container.value?.addEventListener('scroll', onScroll, { passive: true }));
  onBeforeUnmount(() => {
    container.value?.removeEventListener('scroll', onScroll);
    clearTimeout(timer);
  });
}
