// What the page and its render workers say to each other.
import type { ParsedDocument } from './markdown';

export type WorkerRequest =
  | { kind: 'mark'; mark: string }
  | { kind: 'render'; id: number; slug: string; content: string };

export type WorkerReply =
  | { kind: 'ready' }
  | { kind: 'parsed'; id: number; parsed: ParsedDocument }
  | { kind: 'failed'; id: number };
