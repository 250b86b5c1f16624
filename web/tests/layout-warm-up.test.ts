import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { warmUpWhenIdle } from '../book/layoutWarmUp';

const sample = () => document.querySelector('.kv-layout-warm-up');

describe('the book layout warmed up before the first book', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'requestIdleCallback'] }));
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    document.body.replaceChildren();
  });

  it('lays a sample out behind the app, hidden from readers and paper, and removes it once painted', async () => {
    warmUpWhenIdle(() => true);
    expect(sample()).toBeNull();
    await vi.advanceTimersByTimeAsync(500);
    const shown = sample() as HTMLElement;
    expect(shown).not.toBeNull();
    expect(shown.getAttribute('aria-hidden')).toBe('true');
    expect(shown.hasAttribute('data-no-print')).toBe(true);
    expect(shown.inert).toBe(true);
    expect(shown.querySelector('article.kv-book-inner h1')).not.toBeNull();
    expect(shown.querySelector('section.kv-file'), 'nothing a book query counts as a file').toBeNull();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(sample()).toBeNull();
  });

  it('is skipped when a book began to load before the page was idle', async () => {
    let loading = false;
    warmUpWhenIdle(() => !loading);
    loading = true;
    await vi.advanceTimersByTimeAsync(500);
    expect(sample()).toBeNull();
  });

  it('is skipped in a hidden page, which paints nothing', async () => {
    vi.spyOn(document, 'hidden', 'get').mockReturnValue(true);
    warmUpWhenIdle(() => true);
    await vi.advanceTimersByTimeAsync(500);
    expect(sample()).toBeNull();
  });
});
