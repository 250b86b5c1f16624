// The code blocks' copy buttons in the book view: added as files come on the page and as diagrams
// fail to draw, and a click on one puts its block's text on the clipboard. The page writes the
// clipboard itself: it is served from a secure origin and the click gives it the user's gesture.
import { onBeforeUnmount, onMounted, type Ref } from 'vue';
import { addCopyButtons, codeOfButton, COPY_BUTTON, showCopied } from './codeCopy';

export function useCodeCopy(container: Ref<HTMLElement | null>) {
  async function onClick(event: MouseEvent) {
    const button = (event.target as Element | null)?.closest?.(`.${COPY_BUTTON}`);
    if (!button || !container.value?.contains(button)) return;
    event.preventDefault();
    const text = codeOfButton(button);
    if (text === null) return;
    try {
      await navigator.clipboard.writeText(text);
      showCopied(button);
    } catch {
      // Nothing was copied: the button says nothing.
    }
  }

  onMounted(() => container.value?.addEventListener('click', onClick));
  onBeforeUnmount(() => container.value?.removeEventListener('click', onClick));

  return { addButtons: addCopyButtons };
}
