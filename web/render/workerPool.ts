// Render workers: parsing, highlighting and language detection off the page's thread, so the page
// stays free to insert, lay out and answer the reader. A pool keeps its workers and hands them
// tasks from one queue, front first; a task can be moved to the front (the reader wants that
// file now) or cancelled. A task a worker has not finished within its time limit is given up: the
// worker is stopped (a parser on the page's thread could not be) and a fresh one takes its place.
//
// The book's render pool is started with the page (`warmRenderPool`), so its workers have loaded
// and warmed their engines before the first book arrives; the detection pass runs a short-lived
// pool of its own (`runInWorkers`).
import { createHolds } from './holds';
import { ownIdMark } from './ownIds';
import type { TaskReply, WorkerReply, WorkerRequest, WorkerTask } from './workerMessages';

export const FILE_TIME_LIMIT_MS = 15_000;
/** A task still running after this long, with others waiting, gets a worker beside it for them
 *  (one at most), so a file slow to parse does not hold the rest of the book back. */
export const SLOW_TASK_MS = 500;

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

/** Render workers for a machine of `processors`: one per processor beside the page's thread, two
 *  at most. With two busy workers on a machine of two processors, the page's thread went without
 *  the processor for up to half a second at a time while a book loaded; with one, the page
 *  answers and both processors still work (the page sanitises and inserts what the worker
 *  parses). The host knows the count (the engine's own figure is rounded: it said 4 on a machine
 *  of 2). */
export function workerCount(processors = globalThis.navigator?.hardwareConcurrency || 2): number {
  return Math.max(1, Math.min(2, processors - 1));
}

export interface PoolOptions {
  createWorker?: WorkerFactory;
  workers?: number;
  /** How long a task may take when it names no limit of its own. */
  timeLimitMs?: number;
}

/** A task handed to the pool. Its reply is the worker's answer; a failed reply when the task was
 *  given up or its worker failed; null when no worker could take it (the page does it itself)
 *  or it was cancelled. */
export interface PoolJob {
  readonly reply: Promise<TaskReply | null>;
  /** Moves the task to the front of the queue, if it still waits. */
  hurry(): void;
  /** Drops the task; one a worker is on is stopped with its worker. */
  cancel(): void;
}

export interface WorkerPool {
  run(task: WorkerTask, timeLimitMs?: number): PoolJob;
  /** Starts the workers now, so they are ready when the first task comes. */
  warm(): void;
  /** Whether tasks can still go to workers (false once none could start). */
  usable(): boolean;
  /** Stops every worker; the tasks left get null. */
  close(): void;
  /** Hands no further task to a worker until `settled` settles; the tasks running go on. */
  holdUntil(settled: Promise<unknown>): void;
}

interface Job {
  task: WorkerTask;
  id: number;
  limit: number;
  done: boolean;
  settle(reply: TaskReply | null): void;
}

interface Slot {
  worker: WorkerLike;
  /** The worker has loaded its script and answered. */
  ready: boolean;
  job: Job | null;
  timer?: ReturnType<typeof setTimeout>;
  slowTimer?: ReturnType<typeof setTimeout>;
  /** Its task has run past SLOW_TASK_MS. */
  slow?: boolean;
}

export function createWorkerPool({
  createWorker = createRenderWorker,
  workers = workerCount(),
  timeLimitMs = FILE_TIME_LIMIT_MS,
}: PoolOptions = {}): WorkerPool {
  const queue: Job[] = [];
  const slots = new Set<Slot>();
  let nextId = 0;
  /** No worker could start: every task goes back to the page. */
  let broken = false;
  let closed = false;
  /** Holds asked for and not yet over (holdUntil); the queue goes on when one ends. */
  const holds = createHolds(() => dispatch());

  function finish(job: Job, reply: TaskReply | null): void {
    if (job.done) return;
    job.done = true;
    job.settle(reply);
  }

  function retire(slot: Slot): void {
    clearTimeout(slot.timer);
    clearTimeout(slot.slowTimer);
    slot.worker.terminate();
    slots.delete(slot);
  }

  // When no worker runs any more, the tasks left are given back for the page to do.
  function lost(): void {
    if (slots.size > 0) return;
    broken = true;
    for (const job of queue.splice(0)) finish(job, null);
  }

  function startWorker(): void {
    if (broken || closed) return;
    let worker: WorkerLike;
    try {
      worker = createWorker();
    } catch {
      return lost();
    }
    const slot: Slot = { worker, ready: false, job: null };
    slots.add(slot);
    worker.onmessage = ({ data }) => {
      if (data.kind === 'ready') {
        slot.ready = true;
        if (slot.job) startClock(slot, slot.job);
        return;
      }
      const job = slot.job;
      if (!job || data.id !== job.id) return;
      clearTimeout(slot.timer);
      clearTimeout(slot.slowTimer);
      slot.job = null;
      slot.slow = false;
      // A worker started beside a slow task goes once that task is over.
      if (slots.size > workers && !Array.from(slots).some((other) => other.slow)) retire(slot);
      dispatch();
      finish(job, data);
    };
    worker.onerror = () => {
      const job = slot.job;
      retire(slot);
      if (!slot.ready) {
        // The worker never started (its script could not be loaded): hand its task back.
        if (job) finish(job, null);
        return lost();
      }
      if (job) finish(job, { kind: 'failed', id: job.id });
      replace();
    };
    worker.postMessage({ kind: 'mark', mark: ownIdMark() });
  }

  /** A worker was stopped or failed: a fresh one goes on with the queue. */
  function replace(): void {
    startWorker();
    dispatch();
  }

  function dispatch(): void {
    if (holds.on()) return;
    for (const slot of slots) {
      if (slot.job) continue;
      const job = queue.shift();
      if (!job) return;
      slot.job = job;
      slot.worker.postMessage({ ...job.task, id: job.id });
      if (slot.ready) startClock(slot, job);
    }
  }

  // A task's time counts from when its worker is ready: a fresh worker first loads its script and
  // warms its parser, which on a busy machine alone can take longer than a short file's limit.
  function startClock(slot: Slot, job: Job): void {
    slot.timer = setTimeout(() => {
      retire(slot);
      finish(job, { kind: 'failed', id: job.id });
      replace();
    }, job.limit);
    slot.slowTimer = setTimeout(() => {
      if (slot.job !== job) return;
      slot.slow = true;
      if (queue.length === 0 || slots.size > workers) return;
      startWorker();
      dispatch();
    }, Math.min(SLOW_TASK_MS, job.limit));
  }

  function warm(): void {
    while (!broken && !closed && slots.size < workers) {
      const before = slots.size;
      startWorker();
      if (slots.size === before) return;
    }
  }

  function run(task: WorkerTask, limit = timeLimitMs): PoolJob {
    let settle: (reply: TaskReply | null) => void = () => {};
    const reply = new Promise<TaskReply | null>((resolve) => (settle = resolve));
    const job: Job = { task, id: nextId++, limit, done: false, settle };
    if (broken || closed) finish(job, null);
    else {
      queue.push(job);
      warm();
      dispatch();
    }
    return {
      reply,
      hurry() {
        const at = queue.indexOf(job);
        if (at > 0) queue.unshift(...queue.splice(at, 1));
      },
      cancel() {
        if (job.done) return;
        const at = queue.indexOf(job);
        if (at >= 0) queue.splice(at, 1);
        for (const slot of slots) {
          if (slot.job !== job) continue;
          retire(slot);
          replace();
        }
        finish(job, null);
      },
    };
  }

  function close(): void {
    closed = true;
    for (const slot of Array.from(slots)) retire(slot);
    for (const job of queue.splice(0)) finish(job, null);
  }

  return { run, warm, usable: () => !broken && !closed, close, holdUntil: holds.until };
}

let renderPool: WorkerPool | null = null;

/** The pool that renders books, made on first use; null where the page cannot start workers. */
export function bookRenderPool(): WorkerPool | null {
  if (typeof Worker !== 'function') return null;
  renderPool ??= createWorkerPool();
  return renderPool;
}

/** Starts the book render pool's workers with the page, so the first book finds them warm; sized
 *  for `processors` when known (0: the engine's figure). */
export function warmRenderPool(processors = 0): void {
  if (typeof Worker !== 'function') return;
  renderPool ??= createWorkerPool({ workers: workerCount(processors || undefined) });
  renderPool.warm();
}

/** Runs every task on a pool of its own, calling `onReply` once per task as replies come in (in
 *  any order): the worker's reply, a failed reply for a task given up, or null for a task no
 *  worker could start on. Aborting stops every worker at once; nothing is reported after that.
 *  The pool's workers are stopped when the last task is answered. */
export async function runInWorkers(
  tasks: WorkerTask[],
  onReply: (index: number, reply: TaskReply | null) => void,
  { signal, timeLimitOf, ...options }: PoolOptions & {
    /** The time limit of one task, when tasks differ; the pool's when it answers undefined. */
    timeLimitOf?: (index: number) => number | undefined;
    signal?: AbortSignal;
  } = {},
): Promise<void> {
  if (tasks.length === 0 || signal?.aborted) return;
  const pool = createWorkerPool({ ...options, workers: Math.min(options.workers ?? workerCount(), tasks.length) });
  const aborted = new Promise<void>((resolve) => signal?.addEventListener('abort', () => resolve(), { once: true }));
  const replies = tasks.map((task, index) =>
    pool.run(task, timeLimitOf?.(index) ?? options.timeLimitMs ?? FILE_TIME_LIMIT_MS).reply.then((reply) => {
      if (!signal?.aborted) onReply(index, reply);
    }),
  );
  await Promise.race([Promise.all(replies), aborted]);
  pool.close();
}
