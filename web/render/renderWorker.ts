// A render worker: parses and highlights documents, and detects the language of code blocks
// without a known fence word, off the page's thread. It needs no DOM; the page sanitises and
// shows what it sends back. A document the parser cannot take (its stack overflows) comes back as
// failed; one that takes too long is stopped by the page.
import { highlightDetected } from './highlight';
import { markdownToHtml } from './markdown';
import { adoptOwnIdMark } from './ownIds';
import type { WorkerReply, WorkerRequest } from './workerMessages';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(reply: WorkerReply): void;
};

/** The answer to one request; separate from the message plumbing so tests can call it. */
export function answer(request: WorkerRequest): WorkerReply | null {
  if (request.kind === 'mark') {
    adoptOwnIdMark(request.mark);
    return null;
  }
  try {
    if (request.kind === 'detect') return { kind: 'detected', id: request.id, html: highlightDetected(request.text) };
    return { kind: 'parsed', id: request.id, parsed: markdownToHtml(request.content, request.slug) };
  } catch {
    return { kind: 'failed', id: request.id };
  }
}

if ('WorkerGlobalScope' in globalThis) {
  scope.onmessage = (event) => {
    const reply = answer(event.data);
    if (reply) scope.postMessage(reply);
  };
  scope.postMessage({ kind: 'ready' });
}
