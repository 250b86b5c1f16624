// A render worker: parses and highlights documents, and detects the language of code blocks
// without a known fence word, off the page's thread. It needs no DOM; the page sanitises and
// shows what it sends back. A document the parser cannot take (its stack overflows) comes back as
// failed; one that takes too long is stopped by the page. A worker warms its parser and
// highlighter on a small document as it starts, before the first book's files reach it.
import { highlightDetected } from './highlight';
import { markdownToHtml } from './markdown';
import { loadMathLibrary, takeMathWanted } from './mathTypeset';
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

/** The answer, with the math library loaded first when the document turned out to hold a
 *  formula: the first such document is parsed again once the library is there. */
export async function answerWithMath(request: WorkerRequest): Promise<WorkerReply | null> {
  takeMathWanted();
  const reply = answer(request);
  if (!takeMathWanted() || !(await loadMathLibrary())) return reply;
  return answer(request);
}

/** A document with the parts most files have, parsed once as the worker starts. */
const WARM_UP = '# a\n\nSome *text* with `code` and a [link](b.md).\n\n- item\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```js\nconst a = 1;\n```\n';

if ('WorkerGlobalScope' in globalThis) {
  try {
    // Long enough for the engine to compile the parser's and highlighter's busy paths, which a
    // first file would otherwise run slowly in the engine's interpreter.
    markdownToHtml(WARM_UP.repeat(100), 'kv-warm-up');
  } catch {
    // Warming is only for speed.
  }
  // The pool sends a worker its next task only after the answer to the last one.
  scope.onmessage = async (event) => {
    const reply = await answerWithMath(event.data);
    if (reply) scope.postMessage(reply);
  };
  scope.postMessage({ kind: 'ready' });
}
