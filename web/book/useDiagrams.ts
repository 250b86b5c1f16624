// The diagrams of the book view: drawn once a book is shown, in the page's colour scheme, and
// drawn again when the scheme changes.
import { nextTick, watch, type Ref } from 'vue';
import { renderDiagrams, rerenderDiagrams } from '../passes/diagrams';
import { store } from '../store';

export function useDiagrams(container: Ref<HTMLElement | null>) {
  watch(
    () => store.settings.darkMode,
    async (dark) => {
      await nextTick();
      if (container.value) void rerenderDiagrams(container.value, dark);
    },
  );

  /** Draws the shown book's diagrams; settles once they are drawn. */
  function draw(): Promise<void> {
    return renderDiagrams(container.value, store.settings.darkMode);
  }

  return { draw };
}
