// Language detection after the book is shown: once the pass is over, every code block has exactly
// the markup that detection while parsing gives, whether the workers or the page detected it;
// printing finishes the pass first, and a new book stops the pass of the previous one.
import './render-dom-shim';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { pendingDetectionSelector } from '../render/detectionMark';
import { cancelDetection, startDetection } from '../passes/detectionPass';
import { printBook } from '../store';
import { FakeWorker, HANG } from './fake-worker';
import { book } from './fixture-book';
import { normalised, plainPipeline, shownArticle as shown } from './render-helpers';

afterEach(() => {
  cancelDetection();
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

/** The book as the page once rendered it: every language detected while parsing. */
const detectedWhileParsing = (files: Record<string, string>) =>
  Object.entries(files)
    .map(([name, content]) => `<section class="kv-file">${plainPipeline(name, content, 'now')}</section>`)
    .join('\n');
const pending = (root: ParentNode) => root.querySelectorAll(pendingDetectionSelector()).length;
const workers = { createWorker: () => new FakeWorker(), workers: 2 };

describe('the detection pass', () => {
  it.each([
    ['on the page', {}],
    ['in workers', workers],
  ])('leaves every block as detection while parsing writes it (%s)', async (_, pool) => {
    const article = shown(book);
    expect(pending(article)).toBe(5);
    await startDetection(article, pool);
    expect(pending(article)).toBe(0);
    expect(article.innerHTML).toBe(normalised(detectedWhileParsing(book)));
  });

  it('keeps the text of a block a worker does not finish in time, and goes on with the others', async () => {
    const files = { 'a.md': `\`\`\`\n${HANG}\n\`\`\`\n\n\`\`\`\nlet a = 1;\n\`\`\`` };
    const article = shown(files);
    await startDetection(article, { ...workers, timeLimitMs: 50 });
    const blocks = article.querySelectorAll('code');
    expect([pending(article), blocks[0].innerHTML, blocks[1].querySelector('span') !== null]).toEqual([0, HANG, true]);
  });

  it('does not touch code that raw HTML of a document writes like a waiting block', async () => {
    const files = { 'a.md': '<pre class="kv-pre"><code class="hljs language-" data-kv-detect="x">let a = 1;</code></pre>' };
    const article = shown(files);
    const before = article.innerHTML;
    await startDetection(article);
    expect(article.innerHTML).toBe(before);
  });

  it('is stopped by the next book: its workers end and its blocks stay as they are', async () => {
    const first = shown(book);
    FakeWorker.started = FakeWorker.terminated = 0;
    const firstPass = startDetection(first, workers);
    const second = shown({ 'b.md': '```\nlet b = 2;\n```' });
    await startDetection(second, workers);
    await firstPass;
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect([pending(first), pending(second)]).toEqual([5, 0]);
    expect(FakeWorker.terminated).toBe(FakeWorker.started);
  });
});

describe('printing', () => {
  it('highlights every waiting block before the print dialog opens, the running pass in its workers', async () => {
    const article = shown(book);
    FakeWorker.detected = 0;
    void startDetection(article, workers);
    const printed: string[] = [];
    vi.stubGlobal('print', () => printed.push(article.innerHTML));
    await printBook();
    vi.unstubAllGlobals();
    expect(printed).toEqual([normalised(detectedWhileParsing(book))]);
    // The page's thread would freeze for the blocks of a large book that the workers detect meanwhile.
    expect(FakeWorker.detected).toBe(5);
  });

  it('highlights the blocks of a pass that was stopped on the page', async () => {
    const article = shown(book);
    void startDetection(article, workers);
    cancelDetection();
    const printed: string[] = [];
    vi.stubGlobal('print', () => printed.push(article.innerHTML));
    await printBook();
    vi.unstubAllGlobals();
    expect(printed).toEqual([normalised(detectedWhileParsing(book))]);
  });
});
