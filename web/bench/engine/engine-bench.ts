// The renderer's stages timed in the web view's own engine: this page runs in a bare WebKitGTK
// window (e2e/bench/engine-bench.mjs serves it, the book and the program's stylesheet). With
// "?stage=marked" it times marked alone, untouched (the renderer, once loaded, changes marked's
// rules for the whole page, so it must not be loaded then); with "?stage=renderFiles" the renderer
// as the page runs it (render workers). Both are timed cold, on a fresh page's first pass, as the
// reader's first book of a session meets them. Otherwise it times the renderer on the page's
// thread with each stage measured, inserting, laying out and painting the result, and the language
// detection that follows. Figures are posted back to the server.
import type { BookFile } from '../../render/types';

interface Figures {
  [name: string]: number | string;
}

const now = () => performance.now();
const frames = () => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));

async function markedAlone(files: BookFile[]): Promise<Figures> {
  const { Marked } = await import('marked');
  const marked = new Marked({ gfm: true, breaks: false });
  const start = now();
  for (const file of files) marked.parse(file.content ?? '', { async: false });
  return { markedAloneMs: now() - start };
}

async function renderFilesAlone(files: BookFile[]): Promise<Figures> {
  const { renderFiles } = await import('../../render');
  const start = now();
  await renderFiles(files);
  return { renderFilesMs: now() - start };
}

function timed<T extends object>(owner: T, name: keyof T, bucket: { ms: number; calls: number }): () => void {
  const original = owner[name] as unknown as (...args: unknown[]) => unknown;
  (owner as Record<keyof T, unknown>)[name] = function (this: unknown, ...args: unknown[]) {
    const start = now();
    try {
      return original.apply(this, args);
    } finally {
      bucket.ms += now() - start;
      bucket.calls++;
    }
  };
  return () => ((owner as Record<keyof T, unknown>)[name] = original);
}

async function pipeline(files: BookFile[]): Promise<Figures> {
  const { renderFile, renderFiles, fileIdSlug } = await import('../../render');
  const hljs = (await import('../../render/highlight')).highlighter();
  const purifier = (await import('../../render/sanitize')).purifier();
  const { Marked } = await import('marked');
  const { anchorMarkedRules, fastTokenizer } = await import('../../render/markedFastPaths');

  // marked with the renderer's faster rules, without the renderer's own rules. The renderer
  // anchors marked's rules before its first document; here they are anchored before that.
  anchorMarkedRules();
  const patched = new Marked({ gfm: true, breaks: false, tokenizer: fastTokenizer });
  let start = now();
  for (const file of files) patched.parse(file.content ?? '', { async: false });
  const patchedMarkedMs = now() - start;

  // The renderer on this thread, stage by stage.
  const named = { ms: 0, calls: 0 };
  const detected = { ms: 0, calls: 0 };
  const sanitised = { ms: 0, calls: 0 };
  const undo = [timed(hljs, 'highlight', named), timed(hljs, 'highlightAuto', detected), timed(purifier, 'sanitize', sanitised)];
  start = now();
  for (const file of files) renderFile(file, fileIdSlug(file.name));
  const inThreadMs = now() - start;
  undo.forEach((restore) => restore());

  // The book as the page renders it, for the stages below (its time is taken cold, in a page of
  // its own: here the pass above has warmed the renderer).
  const rendered = await renderFiles(files);

  // Inserting the finished book, styling and laying out all of it and painting it.
  const article = document.querySelector('.kv-book-inner')!;
  const html = rendered.map((file) => `<section class="kv-file kv-near">${file.html}</section>`).join('\n');
  start = now();
  article.innerHTML = html;
  await frames();
  const insertMs = now() - start;
  const elements = article.getElementsByTagName('*').length;
  const plainSpans = article.querySelectorAll('pre code span').length;

  // Language detection, which the page does after the book is shown: first its cost on this
  // thread, then the pass as the page runs it (render workers), with the longest frame meanwhile.
  const { startDetection } = await import('../../passes/detectionPass');
  const { pendingDetectionSelector } = await import('../../render/detectionMark');
  const pending = Array.from(article.querySelectorAll(pendingDetectionSelector()), (code) => code.textContent ?? '');
  start = now();
  for (const text of pending) hljs.highlightAuto(text);
  const detectInThreadMs = now() - start;
  let longestFrameMs = 0;
  let watching = true;
  let last = now();
  const watch = (t: number) => {
    longestFrameMs = Math.max(longestFrameMs, t - last);
    last = t;
    if (watching) requestAnimationFrame(watch);
  };
  requestAnimationFrame(watch);
  start = now();
  await startDetection(article as HTMLElement);
  const detectPassMs = now() - start;
  watching = false;
  const highlightSpans = article.querySelectorAll('pre code span').length;

  return {
    patchedMarkedMs,
    inThreadMs,
    namedMs: named.ms,
    namedBlocks: named.calls,
    detectedMs: detected.ms,
    detectedBlocks: detected.calls,
    sanitiseMs: sanitised.ms,
    sanitisedFiles: sanitised.calls,
    markedAndRulesMs: inThreadMs - named.ms - detected.ms - sanitised.ms,
    insertMs,
    plainSpans,
    deferredBlocks: pending.length,
    detectInThreadMs,
    detectPassMs,
    longestFrameMs,
    elements,
    highlightSpans,
    htmlBytes: html.length,
  };
}

async function main() {
  const stage = new URLSearchParams(location.search).get('stage');
  let figures: Figures;
  try {
    const files = (await (await fetch('/book.json')).json()) as BookFile[];
    figures = stage === 'marked' ? await markedAlone(files) : stage === 'renderFiles' ? await renderFilesAlone(files) : await pipeline(files);
  } catch (error) {
    figures = { error: String(error) };
  }
  await fetch('/result', { method: 'POST', body: JSON.stringify(figures) });
}

void main();
