// The application's own requests to the host that components make: a web address for the
// system browser, quitting, the menu's events, and the processors the program may use.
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

/** How many processors the program may use, as the host knows it; 0 when it cannot say. */
export async function usableProcessors(): Promise<number> {
  try {
    const count = await hostCall('platform:processors');
    return typeof count === 'number' && count > 0 ? count : 0;
  } catch {
    return 0;
  }
}
