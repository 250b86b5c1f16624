// The update check's own calls to the host: the running version, the update server's address,
// the manifest (which the host fetches) and the native message dialog.
import { hostCall } from './host';
import type { ManifestAnswer, MessageKind } from './hostContract';

export type { ManifestAnswer };

interface MessageOptions {
  title: string;
  kind: MessageKind;
  /** [confirm, cancel] labels; without them the dialog has its single OK button. */
  buttons?: [string, string];
}

export function appVersion(): Promise<string> {
  return hostCall('platform:app_version');
}

/** The update server's base address (a build-time default the environment may override). */
export function updateBaseUrl(): Promise<string> {
  return hostCall('platform:update_base_url');
}

export function fetchUpdateManifest(): Promise<ManifestAnswer> {
  return hostCall('platform:fetch_update_manifest');
}

/** Shows the host's message dialog; answers the pressed button's label, or null. */
export function showMessage(text: string, { title, kind, buttons }: MessageOptions): Promise<string | null> {
  return hostCall('platform:message', buttons ? { text, title, kind, buttons } : { text, title, kind });
}
