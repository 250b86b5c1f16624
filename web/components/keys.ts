// Key names shown in the page. The accelerators are the native menu's: ⌘ on a Mac, Ctrl elsewhere.
export function isMac(): boolean {
  return typeof navigator !== 'undefined' && navigator.userAgent.includes('Mac');
}

/** "⌘O" on a Mac, "Ctrl+O" elsewhere. */
export function accelerator(key: string): string {
  return isMac() ? `⌘${key}` : `Ctrl+${key}`;
}

/** The web view's own key for scrolling to the top: ⌘↑ on a Mac, Ctrl+Home elsewhere. */
export function toTopKey(): string {
  return isMac() ? '⌘↑' : 'Ctrl+Home';
}
