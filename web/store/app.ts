// The application's own requests to the host that components make: a web address for the
// system browser, quitting, and the menu's events.
import { currentApi } from './api';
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
