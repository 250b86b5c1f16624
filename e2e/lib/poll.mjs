// Bounded waiting: every wait in the suite polls a condition until a deadline, never sleeps blind.

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Calls `probe` until it returns a value other than undefined/false/null, and returns that value.
 * Errors thrown by `probe` count as "not yet". After `timeout` ms it throws, naming `what` and
 * the last value or error seen, so a failure says what was awaited and what was there instead.
 */
export async function waitFor(probe, { timeout = 15000, interval = 100, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      // A probe that hangs (a page stuck in a long task) must not outlast the deadline.
      const value = await withTimeout(Promise.resolve().then(probe), Math.max(deadline - Date.now(), interval), what);
      if (value !== undefined && value !== false && value !== null) return value;
      last = value;
    } catch (err) {
      last = err;
    }
    if (Date.now() >= deadline) {
      const seen = last instanceof Error ? last.message : JSON.stringify(last);
      throw new Error(`timed out after ${timeout} ms waiting for ${what} (last seen: ${seen})`);
    }
    await sleep(interval);
  }
}

/** Rejects when `promise` has not settled within `ms`. */
export function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} did not finish within ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}
