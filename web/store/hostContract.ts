// The bridge contract, page side: HostCalls is the one table of every name the page may call on
// the host, with its arguments and its answer; HostEvents gives every host event its payload.
// hostCall and listenHost take their types from here, so a wrong name, a missing argument or a
// misread answer fails to compile. The host's tests read HostCalls as text and compare its names
// with the host's route table: each entry begins a line of its own, `  name: { args: …`.
import type { BookRecord } from './bookRecord';

/** A call that takes no arguments. */
type NoArgs = Record<string, never>;

export type MessageKind = 'info' | 'warning';

/**
 * The host's answer for latest.json under the update address: the response (its body only for
 * a 2xx status), or why there is none.
 */
export type ManifestAnswer =
  | { status: number; body?: string }
  | { failure: 'timeout' }
  | { failure: 'too-large' }
  | { failure: 'network'; message: string };

/** A folder given on the command line or by a second start; `file` names the file to show first. */
export interface OpenRequest {
  folder: string;
  file: string | null;
}

/** Where the reader left a folder's book: the file by its name, the place in it (a heading or the
 *  file's anchor) and how far the view's top lay below it. The host keeps it uninterpreted. */
export interface KeptPlace {
  file: string;
  id: string;
  offset: number;
}

/** What platform:message shows. Without `buttons` the dialog has its single OK button. */
interface MessageArgs {
  text: string;
  title: string;
  kind: MessageKind;
  buttons?: [confirm: string, cancel: string];
}

/** Every call the page may make: what it sends and what the host answers. The seven commands
 *  first, then the granted platform operations. */
export interface HostCalls {
  md_read_folder: { args: { folder: string }; answer: BookRecord };
  md_read_manual: { args: NoArgs; answer: BookRecord };
  /** The stored settings object as the host keeps it, uninterpreted (the page cleans it). */
  db_get_settings: { args: NoArgs; answer: unknown };
  db_save_settings: { args: { patch: Record<string, unknown> }; answer: unknown };
  app_exe_dir: { args: NoArgs; answer: string };
  app_docs_dir: { args: NoArgs; answer: string };
  app_quit: { args: NoArgs; answer: unknown };
  /** The host starts sending `event` to the page. */
  'platform:listen': { args: { event: HostEventName }; answer: null };
  'platform:unlisten': { args: { event: HostEventName }; answer: null };
  'platform:app_version': { args: NoArgs; answer: string };
  'platform:processors': { args: NoArgs; answer: number };
  /** The update server's base address (a build-time default the environment may override). */
  'platform:update_base_url': { args: NoArgs; answer: string };
  /** The chosen folder's path, or null when the picker was closed without a choice. */
  'platform:pick_folder': { args: { title: string }; answer: string | null };
  /** The pressed button's label, or null. */
  'platform:message': { args: MessageArgs; answer: string | null };
  /** The reading place kept for the folder (what the page kept, uninterpreted), or null. */
  'platform:reading_place': { args: { folder: string }; answer: unknown };
  /** Keeps the folder's reading place (null: the book's top) as the most recent. */
  'platform:keep_reading_place': { args: { folder: string; place: KeptPlace | null }; answer: null };
  /** Greys out (false) or enables (true) the menu item that sends `event`. */
  'platform:menu_enabled': { args: { event: HostEventName; enabled: boolean }; answer: null };
  /** The host checks the address again before it hands it to the system opener. */
  'platform:open_url': { args: { url: string }; answer: null };
  /** latest.json under the update address, read by the host (at most 1 MiB, within 15 s). */
  'platform:fetch_update_manifest': { args: NoArgs; answer: ManifestAnswer };
  /** The waiting open request, once (a second take answers null). */
  'platform:take_open_request': { args: NoArgs; answer: OpenRequest | null };
  /** What the host has to tell the user once about its start (a settings file it could not
   *  read), for the error banner; null when nothing (and on every later take). */
  'platform:take_start_notice': { args: NoArgs; answer: string | null };
}

export type HostCallName = keyof HostCalls;
export type HostCallArgs<Name extends HostCallName> = HostCalls[Name]['args'];
export type HostCallAnswer<Name extends HostCallName> = HostCalls[Name]['answer'];

/** The events the host sends, with their payloads. The menu's items send null. */
export interface HostEvents {
  /** Markdown files of the shown folder were created, changed, deleted or renamed. */
  'book:changed': null;
  /** A folder waits to be opened (take it with platform:take_open_request). */
  'app:open-request': null;
  'menu:open-folder': null;
  'menu:reload': null;
  'menu:print': null;
  'menu:manual': null;
  'menu:check-update': null;
  'menu:find': null;
  'menu:find-next': null;
  'menu:find-previous': null;
  'menu:back': null;
  'menu:forward': null;
  'menu:zoom-in': null;
  'menu:zoom-out': null;
  'menu:zoom-reset': null;
}

export type HostEventName = keyof HostEvents;
