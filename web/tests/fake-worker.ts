// A render worker for tests: it answers through the real worker code in this thread, after a
// turn of the event loop as a worker would. A task of HANG is never answered, one of CRASH
// fails the worker; a broken one fails before it is ready (its script could not be loaded).
import { answer } from '../render/renderWorker';
import type { WorkerReply, WorkerRequest } from '../render/workerMessages';
import type { WorkerLike } from '../render/workerPool';

export const HANG = 'hang forever';
export const CRASH = 'crash the worker';

export class FakeWorker implements WorkerLike {
  static started = 0;
  static terminated = 0;
  static rendered: string[] = [];
  /** Detection results handed back to the page. */
  static detected = 0;
  onmessage: ((event: MessageEvent<WorkerReply>) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  private stopped = false;
  /** `readyAfterMs`: how long the worker takes to load and warm before it answers anything. */
  constructor(readonly broken = false, readyAfterMs = 0) {
    FakeWorker.started++;
    setTimeout(() => {
      if (broken) return this.onerror?.(new Event('error'));
      this.reply({ kind: 'ready' });
      // Messages sent while it started are read now, in order, as a worker reads its queue.
      this.started = true;
      for (const request of this.held.splice(0)) this.postMessage(request);
    }, readyAfterMs);
  }
  private started = false;
  private held: WorkerRequest[] = [];
  postMessage(request: WorkerRequest): void {
    if (!this.started && !this.broken) {
      this.held.push(request);
      return;
    }
    const body = request.kind === 'render' ? request.content : request.kind === 'detect' ? request.text : '';
    if (this.broken || body === HANG) return;
    if (body === CRASH) {
      setTimeout(() => !this.stopped && this.onerror?.(new Event('error')));
      return;
    }
    if (request.kind === 'render') FakeWorker.rendered.push(request.slug);
    const reply = answer(request);
    if (reply) setTimeout(() => this.reply(reply));
  }
  terminate(): void {
    if (!this.stopped) FakeWorker.terminated++;
    this.stopped = true;
  }
  private reply(data: WorkerReply) {
    if (this.stopped) return;
    if (data.kind === 'detected') FakeWorker.detected++;
    this.onmessage?.({ data } as MessageEvent<WorkerReply>);
  }
}
