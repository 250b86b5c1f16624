// Language detection after the book is shown. Automatic detection tries every language on a
// block and costs several times more than parsing the whole book, so the renderer writes blocks
// without a known fence word as their escaped text (see render/detectionMark.ts) and this pass fills in
// the highlighted markup afterwards: the blocks on screen first, then the rest. Detection runs in
// the render workers; the page only swaps the results in, a few blocks per frame. Where no worker
// can run, the page detects in idle slices itself. Either way each block ends with exactly the
// markup that detection while parsing gives. Printing finishes the pass at once (the book view
// listens for it, book/useDetection.ts).
import { DETECTION_ATTR, pendingDetectionSelector } from '../render/detectionMark';
import { highlightDetected } from '../render/highlight';
import { runInWorkers, type PoolOptions } from '../render/workerPool';

/** Longest stretch of page-thread work at a time. */
const SLICE_MS = 8;
/** One worker: the page keeps the other core for scrolling and for laying the swapped blocks out
 *  (with two, the machine's two cores were both busy and the page's frames grew longer). */
const DETECTION_WORKERS = 1;
/** A block a worker has not finished by then keeps its plain text (as when detection fails). */
export const BLOCK_TIME_LIMIT_MS = 10_000;

interface Pass {
  controller: AbortController;
  /** Settles when the pass has highlighted every block or was stopped. */
  ended: Promise<void>;
  /** Results waiting for the next frame: the block, and its markup (null: keep the text). */
  results: Array<[HTMLElement, string | null]>;
  frame: number;
}

let current: Pass | null = null;

/** Puts a block's highlighted markup in place and removes its mark; null keeps the escaped text. */
function fill(code: HTMLElement, html: string | null): void {
  if (!code.hasAttribute(DETECTION_ATTR)) return;
  if (html !== null) code.innerHTML = html;
  code.removeAttribute(DETECTION_ATTR);
}

/** Pending blocks in `root`, those in the window's view first, each group in document order.
 *  Only blocks inside a file's section that is in view are measured: measuring a block makes the
 *  engine lay out its section, and the sections far from the view are not laid out. */
function pendingInViewFirst(root: HTMLElement): HTMLElement[] {
  const blocks = Array.from(root.querySelectorAll<HTMLElement>(pendingDetectionSelector()));
  const bottom = window.innerHeight;
  const isInView = (el: Element) => {
    const rect = el.getBoundingClientRect();
    return rect.bottom >= 0 && rect.top <= bottom;
  };
  const sectionsInView = new Set(Array.from(root.children).filter(isInView));
  const inView: HTMLElement[] = [];
  const later: HTMLElement[] = [];
  for (const block of blocks) {
    const section = block.closest('.kv-file');
    const near = !section || section.parentElement !== root || sectionsInView.has(section);
    (near && isInView(block) ? inView : later).push(block);
  }
  return inView.concat(later);
}

const timeUp = (started: number) => performance.now() - started >= SLICE_MS;

function nextFrame(pass: Pass, callback: () => void): void {
  pass.frame = requestAnimationFrame(() => {
    pass.frame = 0;
    callback();
  });
}

/** Swaps the waiting results in, a slice per frame; resolves when none is left. */
function flush(pass: Pass): Promise<void> {
  return new Promise((resolve) => {
    pass.controller.signal.addEventListener('abort', () => resolve(), { once: true });
    const step = () => {
      if (pass.controller.signal.aborted) return resolve();
      const started = performance.now();
      while (pass.results.length > 0 && !timeUp(started)) {
        const [code, html] = pass.results.shift()!;
        fill(code, html);
      }
      if (pass.results.length > 0) nextFrame(pass, step);
      else resolve();
    };
    nextFrame(pass, step);
  });
}

function idle(callback: (deadline: () => boolean) => void): void {
  if (typeof requestIdleCallback === 'function') {
    requestIdleCallback((deadline) => {
      const started = performance.now();
      callback(() => deadline.timeRemaining() <= 0 || timeUp(started));
    });
  } else {
    setTimeout(() => {
      const started = performance.now();
      callback(() => timeUp(started));
    }, 0);
  }
}

/** Detects on the page's thread, in idle slices, the blocks no worker could take. */
function detectOnPage(pass: Pass, blocks: HTMLElement[]): Promise<void> {
  return new Promise((resolve) => {
    let next = 0;
    const slice = (over: () => boolean) => {
      if (pass.controller.signal.aborted) return resolve();
      // At least one block per slice, so a long block cannot hold the pass up for ever.
      do {
        const block = blocks[next++];
        fill(block, highlightDetected(block.textContent ?? ''));
      } while (next < blocks.length && !over());
      if (next < blocks.length) idle(slice);
      else resolve();
    };
    if (blocks.length > 0) idle(slice);
    else resolve();
  });
}

/** Stops the running pass, if any; its blocks keep their text until printing or a new pass. */
export function cancelDetection(): void {
  if (!current) return;
  current.controller.abort();
  if (current.frame) cancelAnimationFrame(current.frame);
  current = null;
}

/** Highlights the pending blocks of `root`, replacing the pass of the previous book. Resolves
 *  when every block is done, or when the pass is cancelled. */
export function startDetection(root: HTMLElement, pool: PoolOptions = {}): Promise<void> {
  cancelDetection();
  const blocks = pendingInViewFirst(root);
  if (blocks.length === 0) return Promise.resolve();
  const pass: Pass = { controller: new AbortController(), ended: Promise.resolve(), results: [], frame: 0 };
  current = pass;
  pass.ended = runPass(pass, blocks, pool);
  return pass.ended;
}

async function runPass(pass: Pass, blocks: HTMLElement[], pool: PoolOptions): Promise<void> {
  const { signal } = pass.controller;

  const leftOver: HTMLElement[] = [];
  let flushing: Promise<void> = Promise.resolve();
  const queue = (block: HTMLElement, html: string | null) => {
    pass.results.push([block, html]);
    if (pass.results.length === 1 && !pass.frame) flushing = flush(pass);
  };
  if (typeof Worker === 'function' || pool.createWorker) {
    const tasks = blocks.map((block) => ({ kind: 'detect' as const, text: block.textContent ?? '' }));
    await runInWorkers(tasks, (index, reply) => {
      if (reply === null) leftOver.push(blocks[index]);
      else queue(blocks[index], reply.kind === 'detected' ? reply.html : null);
    }, { timeLimitMs: BLOCK_TIME_LIMIT_MS, workers: DETECTION_WORKERS, ...pool, signal });
  } else {
    leftOver.push(...blocks);
  }
  await detectOnPage(pass, leftOver);
  await flushing;
  if (signal.aborted) return;
  current = null;
}

/** Lets the running pass end in its workers, then highlights whatever still waits, at once
 *  (before printing): the page's thread would take seconds for the blocks of a large book that
 *  the workers do meanwhile. */
export async function finishDetectionSoon(): Promise<void> {
  // A pass that failed leaves its blocks waiting, and they are highlighted here all the same.
  await current?.ended.catch(() => undefined);
  finishDetection();
}

/** Highlights every block still waiting, at once (before printing). */
export function finishDetection(): void {
  const pass = current;
  cancelDetection();
  for (const [code, html] of pass?.results ?? []) fill(code, html);
  for (const block of Array.from(document.querySelectorAll<HTMLElement>(pendingDetectionSelector()))) {
    fill(block, highlightDetected(block.textContent ?? ''));
  }
}
