// What the page and its render workers say to each other.
import type { ParsedDocument } from './markdown';

/** A piece of work for a worker, as the pool hands it out (the pool adds the id). */
export type WorkerTask = { kind: 'render'; slug: string; content: string } | { kind: 'detect'; text: string };

export type WorkerRequest = { kind: 'mark'; mark: string } | (WorkerTask & { id: number });

/** A worker's answer to one task. */
export type TaskReply =
  | { kind: 'parsed'; id: number; parsed: ParsedDocument }
  | { kind: 'detected'; id: number; html: string }
  | { kind: 'failed'; id: number };

export type WorkerReply = { kind: 'ready' } | TaskReply;
