// Renders documents in Web Workers: parsing and highlighting use the machine's other core while
// the page's thread sanitises, inserts and stays responsive. A document that a worker has not
// finished after FILE_TIME_LIMIT_MS is given up: the worker is stopped (a renderer on the page's
// thread could not be) and a fresh one takes the next document.
import type { ParsedDocument } from './markdown';
import { ownIdMark } from './own-ids';
import type { WorkerReply, WorkerRequest } from './worker-messages';

export const FILE_TIME_LIMIT_MS = 15_000;

export interface RenderJob {
  slug: string;
  content: string;
}

/** A parsed document; "failed" when the parser could not take it or was stopped; null when no
 *  worker could start, so the page renders the document itself. */
export type JobResult = ParsedDocument | 'failed' | null;

/** The part of a Worker the pool uses; tests hand in their own. */
export interface WorkerLike {
  postMessage(message: WorkerRequest): void;
  terminate(): void;
  onmessage: ((event: MessageEvent<WorkerReply>) => void) | null;
  onerror: ((event: Event) => void) | null;
}

export type WorkerFactory = () => WorkerLike;

export const createRenderWorker: WorkerFactory = () =>
  new Worker(new URL('./render-worker.ts', import.meta.url), { type: 'module' }) as WorkerLike;

export function workerCount(): number {
  return Math.max(1, Math.min(2, navigator.hardwareConcurrency || 2));
}

/** Renders every job, calling `onResult` once per job as results come in (in any order). */
export function renderInWorkers(
  jobs: RenderJob[],
  onResult: (index: number, result: JobResult) => void,
  { createWorker = createRenderWorker, workers = workerCount(), timeLimitMs = FILE_TIME_LIMIT_MS } = {},
): Promise<void> {
  return new Promise((resolve) => {
    let next = 0;
    let pending = jobs.length;
    let alive = 0;
    if (pending === 0) return resolve();

    const settle = (index: number, result: JobResult) => {
      onResult(index, result);
      if (--pending === 0) resolve();
    };

    function start(): void {
      let worker: WorkerLike;
      try {
        worker = createWorker();
      } catch {
        return lost();
      }
      alive++;
      let ready = false;
      let current = -1;
      let timer: ReturnType<typeof setTimeout> | undefined;

      const takeNext = () => {
        current = next < jobs.length ? next++ : -1;
        if (current < 0) {
          worker.terminate();
          alive--;
          return;
        }
        const { slug, content } = jobs[current];
        worker.postMessage({ kind: 'render', id: current, slug, content });
        timer = setTimeout(() => {
          worker.terminate();
          alive--;
          const given = current;
          current = -1;
          start();
          settle(given, 'failed');
        }, timeLimitMs);
      };

      worker.onmessage = ({ data }) => {
        if (data.kind === 'ready') {
          ready = true;
          return;
        }
        if (data.id !== current) return;
        clearTimeout(timer);
        const done = current;
        takeNext();
        settle(done, data.kind === 'parsed' ? data.parsed : 'failed');
      };
      worker.onerror = () => {
        clearTimeout(timer);
        worker.terminate();
        alive--;
        const given = current;
        current = -1;
        if (!ready) {
          // The worker never started (its script could not be loaded): hand its document back.
          if (given >= 0) settle(given, null);
          return lost();
        }
        if (given >= 0) settle(given, 'failed');
        start();
      };
      worker.postMessage({ kind: 'mark', mark: ownIdMark() });
      takeNext();
    }

    // When no worker runs any more, the documents left are given back for the page to render.
    function lost(): void {
      if (alive > 0) return;
      while (next < jobs.length) settle(next++, null);
    }

    for (let i = 0; i < Math.min(workers, jobs.length); i++) start();
  });
}
