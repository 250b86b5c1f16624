// Key names shown in the page. The accelerators are the native menu's: ⌘ on a Mac, Ctrl elsewhere.
import { currentPlatform } from '../shared/platform';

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
