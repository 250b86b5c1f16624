// Key names shown in the page. The accelerators are the native menu's: ⌘ on a Mac, Ctrl elsewhere.
import { currentPlatform } from './platform';

function isMac(): boolean {
  return currentPlatform() === 'darwin';
}

/** "⌘O" on a Mac, "Ctrl+O" elsewhere. */
export function accelerator(key: string): string {
  return isMac() ? `⌘${key}` : `Ctrl+${key}`;
}

/** The web view's own key for scrolling to the top: ⌘↑ on a Mac, Ctrl+Home elsewhere. */
export function toTopKey(): string {
  return isMac() ? '⌘↑' : 'Ctrl+Home';
}

/** Which end of the book a key goes to: Ctrl+Home / Ctrl+End (⌘↑ / ⌘↓ on a Mac), else null. */
export function bookEndFor(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>): 'top' | 'end' | null {
  if (event.altKey || event.shiftKey) return null;
  const [modifier, other, toTop, toEnd] = isMac()
    ? [event.metaKey, event.ctrlKey, 'ArrowUp', 'ArrowDown']
    : [event.ctrlKey, event.metaKey, 'Home', 'End'];
  if (!modifier || other) return null;
  if (event.key === toTop) return 'top';
  if (event.key === toEnd) return 'end';
  return null;
}

/** The sidebar filter's key: Ctrl+Shift+F (⌘⇧F on a Mac). */
export function isFilterKey(event: Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey'>): boolean {
  const [modifier, other] = isMac() ? [event.metaKey, event.ctrlKey] : [event.ctrlKey, event.metaKey];
  return modifier && !other && event.shiftKey && !event.altKey && (event.code === 'KeyF' || event.key.toLowerCase() === 'f');
}

/** "⌘⇧F" on a Mac, "Ctrl+Shift+F" elsewhere. */
export function filterKeyName(): string {
  return isMac() ? '⌘⇧F' : 'Ctrl+Shift+F';
}
