// A count of list entries to show that grows by one slice per animation frame until it covers the
// longest of some lists. The sidebar lists a file's headings through it: a file with thousands of
// headings would otherwise lay out its whole list before the book could be shown, holding the page
// for seconds; in slices the book shows at once and the list fills in while the page answers.
import { onBeforeUnmount, ref, watch, type Ref, type WatchSource } from 'vue';

export const HEADING_SLICE = 250;

/** `lengths` gives the lengths of the lists; every new answer starts again from one slice. */
export function useGrowingLimit(lengths: WatchSource<number[]>, slice = HEADING_SLICE): Ref<number> {
  const limit = ref(slice);
  let frame = 0;
  const stop = () => {
    cancelAnimationFrame(frame);
    frame = 0;
  };
  const grow = (target: number) => {
    frame = 0;
    if (limit.value >= target) return;
    limit.value += slice;
    frame = requestAnimationFrame(() => grow(target));
  };
  watch(lengths, (all) => {
    const target = all.reduce((most, length) => Math.max(most, length), 0);
    stop();
    limit.value = slice;
    if (target > slice) frame = requestAnimationFrame(() => grow(target));
  }, { immediate: true });
  onBeforeUnmount(stop);
  return limit;
}

/** The first `limit` entries of `list`, or the list itself when it is not longer. */
export function firstEntries<T>(list: T[], limit: number): T[] {
  return list.length > limit ? list.slice(0, limit) : list;
}
