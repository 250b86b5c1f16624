// The diagrams of the book view: drawn once a book is shown, in the page's colour scheme, and
// drawn again when the scheme changes.
import { nextTick, watch, type Ref } from 'vue';
import { renderDiagrams, rerenderDiagrams } from '../passes/diagrams';
import { store } from '../store';

/** `drawn` is given the container once a pass has drawn (or failed to draw) its diagrams. */
export function useDiagrams(container: Ref<HTMLElement | null>, drawn: (root: HTMLElement) => void = () => {}) {
  watch(
    () => store.settings.darkMode,
    async (dark) => {
      await nextTick();
      const root = container.value;
      if (root) void rerenderDiagrams(root, dark).then(() => drawn(root));
    },
  );

  /** Draws the shown book's diagrams; settles once they are drawn. */
  async function draw(): Promise<void> {
    const root = container.value;
    await renderDiagrams(root, store.settings.darkMode);
    if (root) drawn(root);
  }

  return { draw };
}
