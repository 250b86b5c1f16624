// Renders documents in Web Workers: parsing and highlighting use the machine's other core while
// the page's thread sanitises, inserts and stays responsive. A document that a worker has not
// finished after FILE_TIME_LIMIT_MS is given up: the worker is stopped (a renderer on the page's
// thread could not be) and a fresh one takes the next document. The same workers detect the
// languages of code blocks after a book is shown.
import type { ParsedDocument } from './markdown';
import { ownIdMark } from './ownIds';
import type { TaskReply, WorkerReply, WorkerRequest, WorkerTask } from './workerMessages';

export const FILE_TIME_LIMIT_MS = 15_000;

export interface RenderJob {
  slug: string;
  content: string;
  /** How long this document may take, when not the pool's limit. */
  timeLimitMs?: number;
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
  new Worker(new URL('./renderWorker.ts', import.meta.url), { type: 'module' }) as WorkerLike;

export function workerCount(): number {
  return Math.max(1, Math.min(2, globalThis.navigator?.hardwareConcurrency || 2));
}

export interface PoolOptions {
  createWorker?: WorkerFactory;
  workers?: number;
  timeLimitMs?: number;
  /** The time limit of one task, when tasks differ; `timeLimitMs` when it answers undefined. */
  timeLimitOf?: (index: number) => number | undefined;
  /** Aborting stops every worker at once; no result is reported after that. */
  signal?: AbortSignal;
}

/** Runs every task, calling `onReply` once per task as replies come in (in any order): the
 *  worker's reply, a failed reply for a task given up, or null for a task no worker could start
 *  on. */
export function runInWorkers(
  tasks: WorkerTask[],
  onReply: (index: number, reply: TaskReply | null) => void,
  { createWorker = createRenderWorker, workers = workerCount(), timeLimitMs = FILE_TIME_LIMIT_MS, timeLimitOf, signal }: PoolOptions = {},
): Promise<void> {
  return new Promise((resolve) => {
    let next = 0;
    let pending = tasks.length;
    let alive = 0;
    const stops = new Set<() => void>();
    if (pending === 0 || signal?.aborted) return resolve();
    signal?.addEventListener('abort', () => {
      for (const stop of stops) stop();
      stops.clear();
      resolve();
    }, { once: true });

    const settle = (index: number, reply: TaskReply | null) => {
      if (signal?.aborted) return;
      onReply(index, reply);
      if (--pending === 0) resolve();
    };

    function start(): void {
      if (signal?.aborted) return;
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
      const stop = () => {
        clearTimeout(timer);
        worker.terminate();
      };
      stops.add(stop);
      const retire = () => {
        stops.delete(stop);
        stop();
        alive--;
      };

      const takeNext = () => {
        current = next < tasks.length ? next++ : -1;
        if (current < 0) return retire();
        worker.postMessage({ ...tasks[current], id: current });
        timer = setTimeout(() => {
          retire();
          const given = current;
          current = -1;
          start();
          settle(given, { kind: 'failed', id: given });
        }, timeLimitOf?.(current) ?? timeLimitMs);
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
        settle(done, data);
      };
      worker.onerror = () => {
        retire();
        const given = current;
        current = -1;
        if (!ready) {
          // The worker never started (its script could not be loaded): hand its task back.
          if (given >= 0) settle(given, null);
          return lost();
        }
        if (given >= 0) settle(given, { kind: 'failed', id: given });
        start();
      };
      worker.postMessage({ kind: 'mark', mark: ownIdMark() });
      takeNext();
    }

    // When no worker runs any more, the tasks left are given back for the page to do.
    function lost(): void {
      if (alive > 0) return;
      while (next < tasks.length) settle(next++, null);
    }

    for (let i = 0; i < Math.min(workers, tasks.length); i++) start();
  });
}

/** Renders every job, calling `onResult` once per job as results come in (in any order). */
export function renderInWorkers(
  jobs: RenderJob[],
  onResult: (index: number, result: JobResult) => void,
  options: PoolOptions = {},
): Promise<void> {
  const tasks = jobs.map(({ slug, content }): WorkerTask => ({ kind: 'render', slug, content }));
  const timeLimitOf = (index: number) => jobs[index].timeLimitMs;
  return runInWorkers(tasks, (index, reply) => onResult(index, reply && (reply.kind === 'parsed' ? reply.parsed : 'failed')),
    { timeLimitOf, ...options });
}
