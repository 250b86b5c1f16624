// The page's low-level client for the native host: the one place that knows the wire format.
//
// Wire format. The page posts one JSON text per call to the script message handler "korvane":
//   {"cmd": "<name>", "args": {...}}
// and gets a promise that resolves with the answer as JSON text (parsed here, so objects keep
// the host's key order) or rejects with the host's error string. The names, their arguments and
// answers are in hostContract.ts (HostCalls); the host refuses anything else. Host events
// arrive as a call of
//   window.__korvaneHostEvent(name, payload)
// which this module installs.
import { errorText } from '../shared/errorText';
import type { HostCallAnswer, HostCallArgs, HostCallName, HostEventName, HostEvents } from './hostContract';

type Listener = (payload: unknown) => void;

interface MessageHandler {
  postMessage(message: string): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
    __korvaneHostEvent?: (name: string, payload: unknown) => void;
  }
}

const HANDLER_NAME = 'korvane';
const listeners = new Map<string, Set<Listener>>();

function handler(): MessageHandler {
  const h = window.webkit?.messageHandlers?.[HANDLER_NAME];
  if (!h) throw '本体との接続がありません';
  return h;
}

// JSON.stringify writes half of a surrogate pair as an escape (\ud800) and never escapes a whole
// pair, so each such escape in its text is a lone surrogate. The host reads the text as UTF-8 and
// cannot decode one, which would lose the whole call; it gets U+FFFD in its place instead, as a
// text decoder would give. An escape after an escaped backslash ("\\ud800") is plain text.
const LONE_SURROGATE_ESCAPE = /(?<!\\)((?:\\\\)*)\\u[dD][89a-fA-F][0-9a-fA-F]{2}/g;

/** The call as the host receives it: JSON text holding well-formed Unicode only. */
function callText(cmd: HostCallName, args: object): string {
  return JSON.stringify({ cmd, args }).replace(LONE_SURROGATE_ESCAPE, '$1\\ufffd');
}

/** The arguments of a call: optional when the call takes none. */
type ArgsParameter<Name extends HostCallName> =
  Record<string, never> extends HostCallArgs<Name> ? [args?: HostCallArgs<Name>] : [args: HostCallArgs<Name>];

/** Calls a host command or platform operation; rejects with the host's error string. */
export async function hostCall<Name extends HostCallName>(
  cmd: Name,
  ...[args = {} as HostCallArgs<Name>]: ArgsParameter<Name>
): Promise<HostCallAnswer<Name>> {
  try {
    const text = await handler().postMessage(callText(cmd, args));
    // The host answers as its contract says; the callers that show an answer check its shape.
    return JSON.parse(text as string) as HostCallAnswer<Name>;
  } catch (err) {
    throw errorText(err);
  }
}

/** Subscribes to a host event. The removal function is returned at once; the host is told
 *  asynchronously, and an unsubscribe before that confirmation still takes effect in order. */
export function listenHost<Name extends HostEventName>(event: Name, fn: (payload: HostEvents[Name]) => void): () => void {
  let set = listeners.get(event);
  const first = !set;
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  set.add(fn as Listener);
  if (first) hostCall('platform:listen', { event }).catch(() => {});
  return () => {
    const current = listeners.get(event);
    if (!current || !current.delete(fn as Listener)) return;
    if (current.size === 0) {
      listeners.delete(event);
      hostCall('platform:unlisten', { event }).catch(() => {});
    }
  };
}

function deliver(name: string, payload: unknown): void {
  const set = listeners.get(name);
  if (!set) return;
  for (const fn of [...set]) {
    try {
      fn(payload);
    } catch (err) {
      console.error(err);
    }
  }
}

if (typeof window !== 'undefined' && !window.__korvaneHostEvent) {
  Object.defineProperty(window, '__korvaneHostEvent', { value: deliver, writable: false, configurable: true });
}
