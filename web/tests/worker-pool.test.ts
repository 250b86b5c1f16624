// The render workers' pool, with workers that answer through the real worker code in this
// thread: every document gets exactly one result, a document that takes too long is given up
// and its worker replaced, and documents no worker could start on are handed back to the page.
import { describe, expect, it, vi } from 'vitest';
import { answer } from '../render/renderWorker';
import { renderInWorkers, type JobResult } from '../render/workerPool';
import { CRASH, FakeWorker, HANG } from './fake-worker';

async function run(contents: string[], createWorker = () => new FakeWorker()) {
  FakeWorker.started = FakeWorker.terminated = 0;
  const results = new Map<number, JobResult>();
  const jobs = contents.map((content, i) => ({ slug: `f${i}`, content }));
  await renderInWorkers(jobs, (i, result) => {
    expect(results.has(i)).toBe(false);
    results.set(i, result);
  }, { createWorker, workers: 2, timeLimitMs: 200 });
  return contents.map((_, i) => results.get(i));
}

const headingIds = (result: JobResult | undefined) =>
  result && result !== 'failed' ? result.headings.map((h) => h.id) : result;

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
      const settled: Array<[number, JobResult]> = [];
      const jobs = [{ slug: 'short', content: HANG, timeLimitMs: 20 }, { slug: 'long', content: HANG }];
      const done = renderInWorkers(jobs, (i, result) => settled.push([i, result]),
        { createWorker: () => new FakeWorker(), workers: 2, timeLimitMs: 200 });
      await vi.advanceTimersByTimeAsync(100);
      expect(settled).toEqual([[0, 'failed']]);
      await vi.advanceTimersByTimeAsync(200);
      await done;
      expect(settled).toEqual([[0, 'failed'], [1, 'failed']]);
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

describe('renderFiles with workers', () => {
  it('parses the large and the costly-looking files there, gives the same files as on the page thread and counts whole batches in book order', async () => {
    const { renderFiles, WORKER_FILE_CHARS } = await import('../render');
    // Every third file is large enough for a worker; the sixth is short but nests quotes deeper
    // than any written document.
    const padding = (i: number) =>
      i % 3 === 0 ? `\n\n${'word '.repeat(WORKER_FILE_CHARS / 5)}` : i === 5 ? `\n\n${'> '.repeat(300)}deep\n` : '';
    const files = Array.from({ length: 12 }, (_, i) => ({
      name: i === 3 ? 'A.md' : i === 4 ? 'a.md' : `f${i}.md`,
      content: i === 7 ? '' : `# Title ${i}\n\n[link](http://x.example) <b>raw</b>\n\n\`\`\`js\nlet a = ${i};\n\`\`\`${padding(i)}`,
    }));
    const inThread = await renderFiles(files);
    const progress: Array<[number, number]> = [];
    // Started as the page starts them, with the script's address, which the fake ignores.
    vi.stubGlobal('Worker', class extends FakeWorker { constructor() { super(false); } });
    FakeWorker.started = 0;
    FakeWorker.rendered = [];
    try {
      const inWorkers = await renderFiles(files, (done, total) => progress.push([done, total]));
      expect(inWorkers).toEqual(inThread);
      expect(FakeWorker.started).toBe(2);
      expect(FakeWorker.rendered.sort()).toEqual(['a', 'f0', 'f5', 'f6', 'f9']);
    } finally {
      vi.unstubAllGlobals();
    }
    expect(progress).toEqual([[5, 12], [10, 12], [12, 12]]);
  });
});
