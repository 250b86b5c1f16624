/** Runs `work` when the page is next idle (at the latest after a second), or in the next task
 *  where the engine has no idle callbacks. */
export function whenIdle(work: () => void): void {
  if (typeof requestIdleCallback === 'function') requestIdleCallback(() => work(), { timeout: 1000 });
  else setTimeout(work, 0);
}
