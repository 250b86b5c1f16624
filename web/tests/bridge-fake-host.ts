// A stand-in for the native host at the wire seam: the script message handler "korvane" that
// takes one JSON text per call and answers with a promise of JSON text. Handlers answer a value,
// or throw a string that the host would send as its error.
type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeHost {
  calls: { cmd: string; args: Record<string, unknown>; raw: string }[];
  handlers: Record<string, Handler>;
  /** Sends a host event to the page, as the host does. */
  emit(name: string, payload?: unknown): void;
}

export function installFakeHost(handlers: Record<string, Handler> = {}): FakeHost {
  const host: FakeHost = {
    calls: [],
    handlers,
    emit: (name, payload = null) => window.__korvaneHostEvent!(name, payload),
  };
  const korvane = {
    async postMessage(raw: string): Promise<unknown> {
      const { cmd, args } = JSON.parse(raw) as { cmd: string; args: Record<string, unknown> };
      host.calls.push({ cmd, args, raw });
      const handler = host.handlers[cmd];
      if (!handler) {
        if (cmd === 'platform:listen' || cmd === 'platform:unlisten') return 'null';
        throw new Error(`unknown command ${cmd}`);
      }
      try {
        return JSON.stringify((await handler(args)) ?? null);
      } catch (err) {
        // WebKit hands the page an error object whose message is the host's string.
        throw new Error(String(err));
      }
    },
  };
  window.webkit = { messageHandlers: { korvane } };
  return host;
}

export function removeFakeHost(): void {
  delete window.webkit;
}
