// The book view's keys beyond the engine's own scrolling: Ctrl+Home and Ctrl+End (⌘↑ and ⌘↓ on a
// Mac), which the engine does not take for the book's scrolling box, and Tab, whose next link may
// lie in a file's section that is not laid out.
import { onBeforeUnmount, onMounted, type Ref } from 'vue';
import { store } from '../store';
import { bookEndFor } from '../shared/keys';
import type { BookPlaces } from './bookPlaces';
import { nearSectionOf, type SectionLayout } from './sectionLayout';
import { stopSmoothJump } from './smoothJump';

const FOCUSABLE = 'a[href], button, input, select, textarea, summary, [tabindex]:not([tabindex="-1"])';

export function useBookKeys(
  container: Ref<HTMLElement | null>,
  places: BookPlaces,
  layout: SectionLayout,
  hasBook: () => boolean,
) {
  // The end of the book is where its last file ends once laid out, so that file is laid out
  // before the view goes there.
  function goToEnd(end: 'top' | 'end') {
    const el = container.value;
    if (!el || !hasBook()) return;
    stopSmoothJump();
    const sections = places.sections();
    if (end === 'end' && sections.length > 0) layout.layOutSectionOf(sections[sections.length - 1]);
    el.scrollTop = end === 'top' ? 0 : el.scrollHeight;
    layout.layOutNearView();
  }

  // Listened for on the document, so the keys work wherever the focus is, except in a text field
  // or while a dialog is open.
  function onDocumentKeydown(event: KeyboardEvent) {
    const end = bookEndFor(event);
    if (!end || event.defaultPrevented || store.modals.font) return;
    const target = event.target as Element | null;
    if (target?.closest?.('input, textarea, select, [contenteditable]')) return;
    event.preventDefault();
    goToEnd(end);
  }

  // Tab moves the focus through the book's links in order; a file's section far from the view has
  // nothing on the page to focus. So when the focus is about to leave its file, the next file
  // holding a link, in the direction of the move, is laid out before the engine looks for it.
  function onKeydown(event: KeyboardEvent) {
    if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
    const sections = places.sections();
    const focused = document.activeElement;
    const from = focused?.closest('.kv-file');
    const index = from ? sections.indexOf(from as HTMLElement) : -1;
    if (!from || index < 0) return;
    const inFile = from.querySelectorAll(FOCUSABLE);
    const step = event.shiftKey ? -1 : 1;
    if (focused !== inFile[step > 0 ? inFile.length - 1 : 0]) return;
    for (let i = index + step; i >= 0 && i < sections.length; i += step) {
      if (!sections[i].querySelector(FOCUSABLE)) continue;
      nearSectionOf(sections[i]);
      return;
    }
  }

  onMounted(() => document.addEventListener('keydown', onDocumentKeydown));
  onBeforeUnmount(() => document.removeEventListener('keydown', onDocumentKeydown));

  return { onKeydown };
}
