// The update check's own calls to the host: the running version, the update server's address,
// the manifest (which the host fetches) and the native message dialog.
import { hostCall } from './host';

export type MessageKind = 'info' | 'warning';

export interface MessageOptions {
  title: string;
  kind: MessageKind;
  /** [confirm, cancel] labels; without them the dialog has its single OK button. */
  buttons?: [string, string];
}

export function appVersion(): Promise<string> {
  return hostCall<string>('platform:app_version');
}

/** The update server's base address (a build-time default the environment may override). */
export function updateBaseUrl(): Promise<string> {
  return hostCall<string>('platform:update_base_url');
}

/**
 * The host's answer for latest.json under the update address: the response (its body only for
 * a 2xx status), or why there is none. The host reads at most 1 MiB and waits at most 15 s.
 */
export type ManifestAnswer =
  | { status: number; body?: string }
  | { failure: 'timeout' }
  | { failure: 'too-large' }
  | { failure: 'network'; message: string };

export function fetchUpdateManifest(): Promise<ManifestAnswer> {
  return hostCall<ManifestAnswer>('platform:fetch_update_manifest');
}

/** Shows the host's message dialog; answers the pressed button's label, or null. */
export function showMessage(text: string, options: MessageOptions): Promise<string | null> {
  const args: Record<string, unknown> = { text, title: options.title, kind: options.kind };
  if (options.buttons) args.buttons = options.buttons;
  return hostCall<string | null>('platform:message', args);
}
