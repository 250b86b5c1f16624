// Child processes the suite starts. Each runs in its own process group so that stopping it also
// stops what it started (WebKitWebDriver → wrapper → korvane → web processes). Whatever is
// still running when the test process exits, normally or not, is killed.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { waitFor } from './poll.mjs';

const running = new Set();

function killGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    try { child.kill(signal); } catch { /* already gone */ }
  }
}

process.on('exit', () => {
  for (const child of running) killGroup(child, 'SIGKILL');
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => process.exit(130));
}

/** Starts a tracked process in its own group. Output is collected (bounded) for diagnostics. */
export function startProcess(command, args, options = {}) {
  const child = spawn(command, args, {
    stdio: ['ignore', 'pipe', 'pipe', ...(options.extraStdio ?? [])],
    detached: true,
    env: options.env ?? process.env,
    cwd: options.cwd,
  });
  child.output = '';
  const keep = (chunk) => {
    child.output = (child.output + chunk.toString()).slice(-20000);
  };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => {
    running.delete(child);
    resolve({ code, signal });
  }));
  child.on('error', (err) => { child.output += `\n[spawn error] ${err.message}`; });
  running.add(child);
  return child;
}

/** Stops a tracked process group: SIGTERM, then SIGKILL after a grace period. */
export async function stopProcess(child, graceMs = 3000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  killGroup(child, 'SIGTERM');
  const timer = setTimeout(() => killGroup(child, 'SIGKILL'), graceMs);
  await child.exited;
  clearTimeout(timer);
  // The group may outlive its leader (a web process still shutting down): end it too.
  killGroup(child, 'SIGKILL');
}

export function pidAlive(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

/** Waits until a pid has gone (or is a zombie). */
export async function waitPidGone(pid, timeout = 10000) {
  await waitFor(() => !pidAlive(pid), { timeout, what: `process ${pid} to end` });
}

/** Runs a short command to completion and returns its output; rejects on failure. */
export function run(command, args, options = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (c) => { stdout += c; });
    child.stderr.on('data', (c) => { stderr += c; });
    child.on('error', reject);
    // 'close', not 'exit': the process can exit before its output has all been read, and a read
    // on 'exit' then answers an empty or cut output.
    child.on('close', (code) => {
      if (code === 0) resolve(stdout);
      else reject(new Error(`${command} ${args.join(' ')} exited with ${code}: ${stderr.trim()}`));
    });
  });
}
