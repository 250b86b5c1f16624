// The program started as a person starts it: no WebDriver and no automation mode, driven
// through the X server with xdotool. For what automation mode changes, such as the print dialog
// (a page under WebDriver has window.print() switched off).
import { spawn } from 'node:child_process';
import { programEnvironment, korvaneBin } from './korvane.mjs';
import { startProcess, stopProcess, run } from './processes.mjs';
import { waitFor } from './poll.mjs';
import { readNetpbm } from './netpbm.mjs';

/** Starts the program for `profile` on `display`; `cwd` is the profile's home by default. */
export function startDesktop(display, profile, { env = {}, cwd = profile.home, bin = korvaneBin() } = {}) {
  const child = startProcess(bin, [], { env: programEnvironment(display, profile, env), cwd });
  const xenv = { env: { ...process.env, DISPLAY: display.display } };

  /** The visible X window whose title matches `name` (a regular expression), once there is one. */
  const findWindow = (name, { timeout = 30000, what = `the window "${name}"` } = {}) => waitFor(async () => {
    if (child.exitCode !== null) throw new Error(`the program ended (${child.exitCode}): ${child.output}`);
    const out = await run('xdotool', ['search', '--onlyvisible', '--name', name], xenv).catch(() => '');
    return out.split('\n').filter(Boolean)[0];
  }, { timeout, what });

  return {
    output: () => child.output,
    findWindow,
    /** Focuses the window and types `keys` into it, as a user would. */
    async keys(windowId, ...keys) {
      await run('xdotool', ['windowfocus', '--sync', windowId], xenv);
      await run('xdotool', ['key', '--clearmodifiers', ...keys], xenv);
    },
    /** Clicks the window at (x, y), counted from its top left corner. */
    async click(windowId, x, y) {
      await run('xdotool', ['mousemove', '--window', windowId, String(x), String(y), 'click', '1'], xenv);
    },
    /** The window as the X server shows it: { width, height, channels: 3, pixels } (RGB). */
    async pixels(windowId) {
      const file = await new Promise((resolve, reject) => {
        const chunks = [];
        const child = spawn('import', ['-window', windowId, '-depth', '8', 'ppm:-'], { ...xenv, stdio: ['ignore', 'pipe', 'inherit'] });
        child.stdout.on('data', (c) => chunks.push(c));
        child.on('error', reject);
        child.on('exit', (code) => (code === 0 ? resolve(Buffer.concat(chunks)) : reject(new Error(`import exited with ${code}`))));
      });
      return readNetpbm(file);
    },
    mainWindow: () => findWindow('RE Divozu', { what: 'the main window' }),
    stop: () => stopProcess(child),
  };
}
