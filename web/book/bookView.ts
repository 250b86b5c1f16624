// What the book view offers the parts of the page above it (find in the book): its elements,
// laying out the part of the book around a node before it is measured, taking the keys back, and
// keeping the place a jump leaves.
// The shell provides one slot; the book view fills it while mounted and find reads it, so no
// component hands another's instance around.
import { inject, onBeforeUnmount, provide, shallowRef, type InjectionKey, type ShallowRef } from 'vue';

export interface BookView {
  /** The book's scroll container and the element holding its file sections, once mounted. */
  elements(): { container: HTMLElement; article: HTMLElement } | null;
  /** Lays out, at once, the part of the book holding `node`. */
  layOutAround(node: Node): void;
  /** Gives the book the keyboard focus, so the keys scroll it. */
  focus(): void;
  /** The view is about to be moved to a place found for the reader: the place it leaves is kept
   *  for going back. */
  beforeJump(): void;
}

/** The slot's key; a test that mounts find alone provides a slot of its own under it. */
export const BOOK_VIEW: InjectionKey<ShallowRef<BookView | null>> = Symbol('kv-book-view');

/** For the shell: the slot its book view and find meet in. */
export function provideBookView(): void {
  provide(BOOK_VIEW, shallowRef<BookView | null>(null));
}

/** For the book view: offers `view` while it is mounted. */
export function offerBookView(view: BookView): void {
  const slot = inject(BOOK_VIEW, null);
  if (!slot) return;
  slot.value = view;
  onBeforeUnmount(() => {
    if (slot.value === view) slot.value = null;
  });
}

/** For find: the book view shown now, if any. */
export function useBookView(): () => BookView | null {
  const slot = inject(BOOK_VIEW, null);
  return () => slot?.value ?? null;
}
