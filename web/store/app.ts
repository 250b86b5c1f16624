// The application's own requests to the host that components make: a web address for the
// system browser, quitting, the menu's events and items, and the processors the program may use.
import { currentApi } from './api';
import { hostCall } from './host';
import type { HostEventName } from './hostContract';

/** Shows an http or https address in the default browser; anything else is ignored. */
export function openExternal(url: unknown): void {
  currentApi().openExternal(url);
}

/** Ends the program; the caller has asked the user first. */
export function quitApp(): Promise<unknown> {
  return currentApi().quit();
}

/** Subscribes to a host event (the menu's choices); answers the removal function at once. */
export function onMenu(event: HostEventName, handler: () => void): () => void {
  return currentApi().onMenu(event, handler);
}

// The menu items the page greys out, as last told to the host (they start greyed out).
const menuItemsEnabled = new Map<HostEventName, boolean>();

/** Greys out or enables the menu item that sends `event`; the host is told only of a change. */
export function setMenuEnabled(event: HostEventName, enabled: boolean): void {
  if ((menuItemsEnabled.get(event) ?? false) === enabled) return;
  menuItemsEnabled.set(event, enabled);
  hostCall('platform:menu_enabled', { event, enabled }).catch(() => {});
}

/** How many processors the program may use, as the host knows it; 0 when it cannot say. */
export async function usableProcessors(): Promise<number> {
  try {
    const count = await hostCall('platform:processors');
    return typeof count === 'number' && count > 0 ? count : 0;
  } catch {
    return 0;
  }
}
