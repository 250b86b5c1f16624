// The render workers' pool, with workers that answer through the real worker code in this
// thread: every document gets exactly one result, a document that takes too long is given up
// and its worker replaced, documents no worker could start on are handed back to the page, and
// the book's pool takes the files the reader wants first.
import { describe, expect, it, vi } from 'vitest';
import { answer } from '../render/renderWorker';
import { createWorkerPool, runInWorkers, workerCount } from '../render/workerPool';
import type { TaskReply } from '../render/workerMessages';
import { CRASH, FakeWorker, HANG } from './fake-worker';

type Result = TaskReply | null;

async function run(contents: string[], createWorker = () => new FakeWorker()) {
  FakeWorker.started = FakeWorker.terminated = 0;
  const results = new Map<number, Result>();
  const tasks = contents.map((content, i) => ({ kind: 'render' as const, slug: `f${i}`, content }));
  await runInWorkers(tasks, (i, result) => {
    expect(results.has(i)).toBe(false);
    results.set(i, result);
  }, { createWorker, workers: 2, timeLimitMs: 200 });
  return contents.map((_, i) => results.get(i));
}

const headingIds = (result: Result | undefined) =>
  result?.kind === 'parsed' ? result.parsed.headings.map((h) => h.id) : result && result.kind;

describe('render workers', () => {
  it('render every document once, with its own slug, on two workers that stop when done', async () => {
    const results = await run(['# A', '# B', '# C', '# D', '# E']);
    expect(results.map(headingIds)).toEqual([['f0--a'], ['f1--b'], ['f2--c'], ['f3--d'], ['f4--e']]);
    expect(FakeWorker.started).toBe(2);
    expect(FakeWorker.terminated).toBe(2);
  });

  it('give up a document that takes too long and go on with a fresh worker', async () => {
    const results = await run(['# A', HANG, '# C', '# D']);
    expect(results.map(headingIds)).toEqual([['f0--a'], 'failed', ['f2--c'], ['f3--d']]);
    expect(FakeWorker.started).toBe(3);
  });

  it('give a document with its own time limit up at that limit, the others at the pool\'s', async () => {
    vi.useFakeTimers();
    try {
      const settled: Array<[number, string | undefined]> = [];
      const tasks = [{ kind: 'render' as const, slug: 'short', content: HANG }, { kind: 'render' as const, slug: 'long', content: HANG }];
      const done = runInWorkers(tasks, (i, result) => settled.push([i, result?.kind]),
        { createWorker: () => new FakeWorker(), workers: 2, timeLimitMs: 200, timeLimitOf: (i) => (i === 0 ? 20 : undefined) });
      await vi.advanceTimersByTimeAsync(100);
      expect(settled).toEqual([[0, 'failed']]);
      await vi.advanceTimersByTimeAsync(200);
      await done;
      expect(settled).toEqual([[0, 'failed'], [1, 'failed']]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('count a task\'s time from when its worker is ready, not from when it was handed over', async () => {
    vi.useFakeTimers();
    try {
      const settled: Array<string | undefined> = [];
      const pool = createWorkerPool({ createWorker: () => new FakeWorker(false, 300), workers: 1, timeLimitMs: 200 });
      void pool.run({ kind: 'render', slug: 'a', content: '# A' }).reply.then((reply) => settled.push(reply?.kind));
      await vi.advanceTimersByTimeAsync(250);
      expect(settled).toEqual([]);
      await vi.advanceTimersByTimeAsync(100);
      expect(settled).toEqual(['parsed']);
      pool.close();
    } finally {
      vi.useRealTimers();
    }
  });

  it('count a worker that fails mid-document as that document failing', async () => {
    const results = await run(['# A', CRASH, '# C']);
    expect(results.map(headingIds)).toEqual([['f0--a'], 'failed', ['f2--c']]);
  });

  it('hand every document back when no worker can start', async () => {
    expect(await run(['# A', '# B', '# C'], () => new FakeWorker(true))).toEqual([null, null, null]);
    const throwing = () => {
      throw new Error('workers are not allowed here');
    };
    expect(await run(['# A'], throwing)).toEqual([null]);
  });

  it('answer a parser that overflows its stack with a failed document', () => {
    expect(answer({ kind: 'render', id: 7, slug: 'd', content: '>'.repeat(50_000) })).toEqual({ kind: 'failed', id: 7 });
  });
});

describe('a pool that stays', () => {
  it.each([[1, 1], [2, 1], [3, 2], [16, 2]])('on %i processors has %i workers, a processor left for the page', (processors, workers) => {
    expect(workerCount(processors)).toBe(workers);
  });

  const task = (content: string) => ({ kind: 'render' as const, slug: content.replace(/\W/g, ''), content });
  const order = (replies: Array<Promise<Result>>) => {
    const seen: string[] = [];
    replies.forEach((reply, i) => void reply.then(() => seen.push(String(i))));
    return seen;
  };

  it('starts its workers when warmed, before any task, and keeps them between tasks', async () => {
    FakeWorker.started = FakeWorker.terminated = 0;
    const pool = createWorkerPool({ createWorker: () => new FakeWorker(), workers: 2 });
    pool.warm();
    expect(FakeWorker.started).toBe(2);
    await pool.run(task('# A')).reply;
    await pool.run(task('# B')).reply;
    expect([FakeWorker.started, FakeWorker.terminated]).toEqual([2, 0]);
    pool.close();
    expect(FakeWorker.terminated).toBe(2);
  });

  it('takes a hurried task before those queued ahead of it', async () => {
    const pool = createWorkerPool({ createWorker: () => new FakeWorker(), workers: 1 });
    const jobs = ['# A', '# B', '# C', '# D'].map((text) => pool.run(task(text)));
    jobs[3].hurry();
    const seen = order(jobs.map((job) => job.reply));
    await Promise.all(jobs.map((job) => job.reply));
    expect(seen).toEqual(['0', '3', '1', '2']);
    pool.close();
  });

  it('starts one worker beside a slow task for all those waiting, and lets it go after', async () => {
    FakeWorker.started = FakeWorker.terminated = 0;
    const pool = createWorkerPool({ createWorker: () => new FakeWorker(), workers: 1, timeLimitMs: 60_000 });
    const slow = pool.run(task(HANG));
    const waiting = ['# B', '# C', '# D'].map((text) => pool.run(task(text)));
    expect((await Promise.all(waiting.map((job) => job.reply))).map(headingIds)).toEqual([['B--b'], ['C--c'], ['D--d']]);
    expect([FakeWorker.started, FakeWorker.terminated]).toEqual([2, 0]);
    slow.cancel();
    // The fresh worker in the slow one's place and the one beside it: the next answer lets one go.
    await pool.run(task('# E')).reply;
    expect(FakeWorker.terminated).toBe(2);
    pool.close();
  });

  it('stops the worker of a cancelled task and goes on with a fresh one', async () => {
    FakeWorker.started = FakeWorker.terminated = 0;
    const pool = createWorkerPool({ createWorker: () => new FakeWorker(), workers: 1, timeLimitMs: 60_000 });
    const stuck = pool.run(task(HANG));
    const next = pool.run(task('# Next'));
    await new Promise((resolve) => setTimeout(resolve, 5));
    stuck.cancel();
    expect(await stuck.reply).toBeNull();
    expect(headingIds(await next.reply)).toEqual(['Next--next']);
    expect([FakeWorker.started, FakeWorker.terminated]).toEqual([2, 1]);
    pool.close();
  });
});

describe('rendering a book', () => {
  const book = (contents: string[]) => contents.map((content, i) => ({ name: `f${i}.md`, content }));

  it.each([
    [5, [], [0, 1, 2, 3, 4]],
    [5, [3], [3, 4, 2, 1, 0]],
    [5, [2, 3], [2, 3, 1, 4, 0]],
    [4, [9, -1, 1, 1], [1, 2, 0, 3]],
    [0, [0], []],
  ])('of %i files, with %j first, goes in the order %j', async (count, first, expected) => {
    const { renderOrder } = await import('../render');
    expect(renderOrder(count, first)).toEqual(expected);
  });

  it('in workers gives the same files as the page, the first screen first, then the nearest', async () => {
    const { renderFiles, startBookRender } = await import('../render');
    const files = book(['# A\n\n<b>raw</b> [x](http://x.example)', '', '# C', '# D\n\n```js\nlet d;\n```', '# E']);
    const onPage = await renderFiles(files, undefined, { pool: null });
    const seen: number[] = [];
    const inWorkers: unknown[] = [];
    const pool = createWorkerPool({ createWorker: () => new FakeWorker(), workers: 1 });
    const render = startBookRender(files, { first: [3], pool, onRendered: (i, file) => { seen.push(i); inWorkers[i] = file; } });
    expect(render.placeholders.map((f) => [f.fileId, f.pending, f.html])).toEqual(
      files.map((_, i) => [`f${i}--__file__`, true, `<a id="f${i}--__file__" class="kv-file-anchor" aria-hidden="true"></a>`]));
    await render.firstRendered;
    expect(seen).toContain(3);
    await render.done;
    pool.close();
    expect(inWorkers).toEqual(onPage);
    // The empty file needs no worker; the others come in the order asked for.
    expect(seen.filter((i) => i !== 1)).toEqual([3, 4, 2, 0]);
  });

  it('takes a file the reader wants next, and stops when asked, reporting nothing more', async () => {
    const { startBookRender } = await import('../render');
    const pool = createWorkerPool({ createWorker: () => new FakeWorker(), workers: 1 });
    const seen: number[] = [];
    const render = startBookRender(book(['# 0', '# 1', '# 2', '# 3', '# 4', '# 5']), { pool, onRendered: (i) => seen.push(i) });
    render.prioritise(4);
    await vi.waitFor(() => expect(seen.length).toBeGreaterThanOrEqual(2));
    render.stop();
    const count = seen.length;
    await render.done;
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(seen.length).toBe(count);
    expect(seen.slice(0, 2)).toEqual([0, 4]);
    pool.close();
  });

  // A book just shown is painted first: meanwhile no file is handed over and no worker starts
  // another file; the file a worker is on goes on.
  it('holds the hand-over and the next files until asked, then goes on with them all', async () => {
    const { startBookRender } = await import('../render');
    const pool = createWorkerPool({ createWorker: () => new FakeWorker(), workers: 1 });
    const seen: number[] = [];
    FakeWorker.rendered = [];
    const names = Array.from({ length: 12 }, (_, i) => `# ${i}`);
    const render = startBookRender(book(names), { first: [0], pool, onRendered: (i) => seen.push(i) });
    await render.firstRendered;
    let paint = () => {};
    render.holdUntil(new Promise<void>((resolve) => (paint = resolve)));
    const handed = seen.length;
    const parsed = FakeWorker.rendered.length;
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(seen.length).toBe(handed);
    // The file its worker was on when the hold began, at most.
    expect(FakeWorker.rendered.length - parsed).toBeLessThanOrEqual(1);
    expect(FakeWorker.rendered.length).toBeLessThan(names.length);
    paint();
    await render.done;
    expect([...seen].sort((a, b) => a - b)).toEqual(names.map((_, i) => i));
    pool.close();
  });

  it('shows as text a short file its worker has not parsed within the short files\' limit, and renders the rest', async () => {
    const { SHORT_FILE_TIME_LIMIT_MS, startBookRender } = await import('../render');
    vi.useFakeTimers();
    try {
      const pool = createWorkerPool({ createWorker: () => new FakeWorker(), workers: 2 });
      const files: Record<number, { renderFailed?: true; html: string }> = {};
      const render = startBookRender(book([HANG, '# B']), { pool, onRendered: (i, file) => (files[i] = file) });
      await vi.advanceTimersByTimeAsync(SHORT_FILE_TIME_LIMIT_MS - 100);
      expect(Object.keys(files)).toEqual(['1']);
      await vi.advanceTimersByTimeAsync(200);
      await render.done;
      expect(files[0].renderFailed).toBe(true);
      expect(files[0].html).toContain(`<pre class="kv-plain-text">${HANG}</pre>`);
      pool.close();
    } finally {
      vi.useRealTimers();
    }
  });

  it('waits first for the files needed only, not for a slow one after them', async () => {
    const { startBookRender } = await import('../render');
    const pool = createWorkerPool({ createWorker: () => new FakeWorker(), workers: 2, timeLimitMs: 60_000 });
    const seen: number[] = [];
    const render = startBookRender(book(['# A', HANG, '# C']), { first: [0, 1], needed: 1, pool, onRendered: (i) => seen.push(i) });
    await render.firstRendered;
    expect(seen).toContain(0);
    expect(seen).not.toContain(1);
    render.stop();
    pool.close();
  });

  it('renders on the page, the page running between the frames that take the files, where no worker can start', async () => {
    const { startBookRender } = await import('../render');
    vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => setTimeout(() => cb(performance.now()), 16));
    const pool = createWorkerPool({ createWorker: () => new FakeWorker(true) });
    let turns = 0;
    const timer = setInterval(() => turns++, 0);
    const seenAt: number[] = [];
    const render = startBookRender(book(['# A', '# B', '# C']), { pool, onRendered: () => seenAt.push(turns) });
    await render.done;
    clearInterval(timer);
    vi.unstubAllGlobals();
    expect(seenAt).toHaveLength(3);
    expect(seenAt[2]).toBeGreaterThan(seenAt[0]);
  });
});
