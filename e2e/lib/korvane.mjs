// Starts the real program under WebKitWebDriver and drives it.
//
// WebKitWebDriver launches the program itself (capabilities browserName "Korvane" and
// webkitgtk:browserOptions.binary); the program inherits the driver's environment, so each
// start gets its own driver, started with the profile's HOME/XDG folders and the test's
// variables. The `binary` is a small wrapper that records the program's pid and exit status,
// since the driver owns the process; the program is tied to the wrapper's life (pdeathsig),
// so nothing outlives a stopped driver.
import { writeFileSync, readFileSync, existsSync, mkdirSync, chmodSync } from 'node:fs';
import { createServer } from 'node:net';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder } from 'selenium-webdriver';
import { startProcess, stopProcess, pidAlive, waitPidGone, run } from './processes.mjs';
import { waitFor, withTimeout } from './poll.mjs';

export const REPO_ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const OUTPUT_DIR = '/tmp/korvane-e2e-output';

/** For page scripts: defines `scrollToElement(el, block)`, which scrolls the book to an element
 *  (a promise) as a reader's jump does. A file's section far from the view has no place on the
 *  page until it is laid out: it is marked near first, and the page lets a frame lay it out and
 *  account for its height before the view moves. */
export const SCROLL_TO_ELEMENT = `const scrollToElement = async (el, block = 'start') => {
  const section = el.closest('.kv-file');
  if (section && !section.classList.contains('kv-near')) {
    section.classList.add('kv-near');
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  }
  el.scrollIntoView({ block });
};`;

/** A page script: whether a book of `count` files is shown whole, every file rendered (none a
 *  placeholder) and the progress line gone. */
export function wholeBookShown(count) {
  return `return document.querySelectorAll('.kv-book section.kv-file').length === ${count}
    && !document.querySelector('.kv-book section.kv-pending') && !document.querySelector('.kv-progress')`;
}

/** A line describing the book view: sections, pending ones, those laid out, the progress line. */
const BOOK_STATE = `const sections = [...document.querySelectorAll('.kv-book section.kv-file')];
  return JSON.stringify({
    sections: sections.length,
    pending: sections.filter((s) => s.classList.contains('kv-pending')).length,
    near: sections.filter((s) => s.classList.contains('kv-near')).length,
    progress: document.querySelector('.kv-progress')?.textContent ?? null,
    header: document.querySelector('.kv-header')?.textContent?.slice(0, 80) ?? null,
  });`;

export function korvaneBin() {
  const bin = process.env.KORVANE_BIN;
  if (!bin || !existsSync(bin)) {
    throw new Error(`KORVANE_BIN must name the built program (got ${JSON.stringify(bin)})`);
  }
  return resolve(bin);
}

function freePort() {
  return new Promise((res, rej) => {
    const server = createServer();
    server.unref();
    server.on('error', rej);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => res(port));
    });
  });
}

/**
 * The environment of one program start: the profile's folders, the display and its bus, and
 * `env` on top (a value of undefined removes the variable).
 */
export function programEnvironment(display, profile, env = {}) {
  const programEnv = {
    PATH: process.env.PATH,
    LANG: 'C.UTF-8',
    DISPLAY: display.display,
    DBUS_SESSION_BUS_ADDRESS: display.dbusAddress,
    HOME: profile.home,
    XDG_DATA_HOME: profile.dataHome,
    XDG_CONFIG_HOME: profile.configHome,
    XDG_CACHE_HOME: profile.cacheHome,
    XDG_RUNTIME_DIR: profile.runtimeDir,
    NO_AT_BRIDGE: '1',
    GTK_A11Y: 'none',
    // The update check at every start must never leave the machine: a closed local port.
    KORVANE_UPDATE_URL: 'http://127.0.0.1:1/setup/korvane',
    ...env,
  };
  for (const [k, v] of Object.entries(programEnv)) if (v === undefined) delete programEnv[k];
  return programEnv;
}

let launchCount = 0;
const CALL_TIMEOUT = 60000; // no single WebDriver call may hang a test

/**
 * Starts the program for `profile` on `display`. Options: env (extra variables), cwd (the
 * program's current folder; the repository root by default, as with `make run`), bin, args (the
 * program's command-line arguments).
 */
export async function launchKorvane(display, profile,
  { env = {}, cwd = REPO_ROOT, bin = korvaneBin(), args = [] } = {}) {
  const state = join(profile.root, `run-${++launchCount}`);
  mkdirSync(state, { recursive: true });
  const pidFile = join(state, 'pid');
  const exitFile = join(state, 'exit');
  const wrapper = join(state, 'korvane-wrapper.sh');
  const startFile = join(state, 'start');
  writeFileSync(wrapper, `#!/bin/bash
date +%s%N > '${startFile}'
setpriv --pdeathsig KILL -- '${bin}' "$@" &
child=$!
echo "$child" > '${pidFile}'
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
while :; do
  wait "$child"; status=$?
  kill -0 "$child" 2>/dev/null || break
done
echo "$status" > '${exitFile}.tmp' && mv '${exitFile}.tmp' '${exitFile}'
exit "$status"
`);
  chmodSync(wrapper, 0o755);

  const programEnv = programEnvironment(display, profile,
    { KORVANE_AUTOMATION: '1', KORVANE_DIALOG_LOG: profile.dialogLog, ...env });

  const port = await freePort();
  const driverProcess = startProcess('/usr/bin/WebKitWebDriver', [`--port=${port}`], { env: programEnv, cwd });
  const serverUrl = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${serverUrl}/status`)).ok,
    { timeout: 15000, what: 'WebKitWebDriver to listen' }).catch((err) => {
    throw new Error(`${err.message}\n${driverProcess.output}`);
  });

  let driver;
  try {
    driver = await withTimeout(new Builder().usingServer(serverUrl).withCapabilities({
      browserName: 'Korvane',
      'webkitgtk:browserOptions': { binary: wrapper, args },
    }).build(), 60000, 'starting a WebDriver session');
  } catch (err) {
    await stopProcess(driverProcess);
    throw new Error(`${err.message}\n--- driver and program output ---\n${driverProcess.output}`);
  }
  await driver.manage().setTimeouts({ script: 60000 });
  const pid = Number(await waitFor(() => existsSync(pidFile) && readFileSync(pidFile, 'utf8').trim(),
    { what: 'the wrapper to record the pid' }));

  const app = {
    driver, pid, profile, state, display,
    output: () => driverProcess.output,

    /** When the wrapper started the program, in epoch milliseconds. */
    startedAt() {
      return Number(readFileSync(startFile, 'utf8').trim()) / 1e6;
    },

    /** Exit status recorded by the wrapper, or null while the program runs. */
    exitStatus() {
      return existsSync(exitFile) ? Number(readFileSync(exitFile, 'utf8').trim()) : null;
    },
    async waitExit(timeout = 15000) {
      return waitFor(() => { const s = app.exitStatus(); return s === null ? null : { status: s }; },
        { timeout, what: 'the program to exit' }).then((r) => r.status);
    },

    script(fn, ...args) {
      return withTimeout(driver.executeScript(fn, ...args), CALL_TIMEOUT, 'a script in the page');
    },

    /** Calls a host command or platform operation through the page's bridge, as the page does. */
    // The host answers with JSON text, which the page parses; parsing it here keeps the key order.
    async bridge(cmd, args = {}) {
      const answer = await withTimeout(driver.executeAsyncScript(function (cmd, args, done) {
        try {
          window.webkit.messageHandlers.korvane.postMessage(JSON.stringify({ cmd, args })).then(
            (text) => done({ ok: true, text }),
            (e) => done({ ok: false, kind: typeof e, error: typeof e === 'string' ? e : (e && e.message) }));
        } catch (e) {
          done({ ok: false, kind: 'throw', error: String(e) });
        }
      }, cmd, args), CALL_TIMEOUT, `the bridge call ${cmd}`);
      return answer.ok ? { ok: true, value: JSON.parse(answer.text) } : answer;
    },

    /** Waits until the page's application shell is mounted. */
    async waitPage(timeout = 30000) {
      await waitFor(() => driver.executeScript("return !!document.querySelector('.kv-app')"),
        { timeout, what: 'the page to mount' });
    },

    async waitScript(source, what, { timeout = 15000, args = [] } = {}) {
      try {
        return await waitFor(() => driver.executeScript(source, ...args), { timeout, what });
      } catch (err) {
        // Say what the book view held when the wait gave up, so a failure seen once can be read.
        const state = await withTimeout(driver.executeScript(BOOK_STATE), 2000, 'the book state').catch((e) => e.message);
        err.message += `; the page then: ${state}`;
        throw err;
      }
    },

    /** Waits until the book view has settled: every file rendered, and neither its scroll offset
     *  nor the set of sections the page has the engine lay out (those near the view) changed for
     *  two frames. A script that reads places right after it moved the view would see sections
     *  the engine is about to lay out before the view is kept in place for them. */
    async bookSettled() {
      await withTimeout(driver.executeAsyncScript(`const done = arguments[0];
        const book = document.querySelector('.kv-book');
        const state = () => book.scrollTop + ' ' + [...book.querySelectorAll('section.kv-file')]
          .map((s, i) => (s.classList.contains('kv-pending') ? 'p' + i : s.classList.contains('kv-near') ? i : '')).join()
          + (document.querySelector('.kv-progress') ? ' loading' : '');
        // Unchanged over two frames and 300 ms: longer than the view must stand still before the
        // page lays out the files ahead of the reader and takes down those left behind.
        let last = state();
        let same = 0;
        let changedAt = performance.now();
        const tick = (t) => {
          const now = state();
          if (now === last) same++;
          else { same = 0; changedAt = t; }
          last = now;
          const rendered = !book.querySelector('section.kv-pending') && !document.querySelector('.kv-progress');
          if (rendered && same >= 2 && t - changedAt >= 300) done(); else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);`), CALL_TIMEOUT, 'the book view to settle');
    },

    /** The program's top-level X window (the main window, found by the program's pid). */
    async windowId() {
      return waitFor(async () => {
        const out = await run('xdotool', ['search', '--onlyvisible', '--pid', String(pid), '--name', 'RE Divozu'],
          { env: { ...process.env, DISPLAY: display.display } }).catch(() => '');
        return out.split('\n').filter(Boolean)[0];
      }, { what: 'the main window' });
    },

    /** Sends keys to the real window as a user would: focus it, then type. */
    async key(...keys) {
      await app.focusWindow();
      await run('xdotool', ['key', '--clearmodifiers', ...keys], { env: { ...process.env, DISPLAY: display.display } });
    },

    /** Gives the window the X server's input focus, as a person's click on it would: the engine
     *  follows the pointer (hover) and the Tab key only in the window that has it. */
    async focusWindow() {
      const id = await app.windowId();
      await run('xdotool', ['windowfocus', '--sync', id], { env: { ...process.env, DISPLAY: display.display } });
    },

    // Taken from the X server, so it shows the window as a person sees it (menu bar included).
    async screenshot(name) {
      mkdirSync(OUTPUT_DIR, { recursive: true });
      const file = join(OUTPUT_DIR, `${name}.png`);
      // Let the page produce its current frame before the window is captured.
      await withTimeout(driver.executeAsyncScript(
        'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));'), CALL_TIMEOUT, 'a frame');
      await run('import', ['-window', await app.windowId(), file], { env: { ...process.env, DISPLAY: display.display } });
      return file;
    },

    /** Ends the session and everything it started; safe to call twice or after an exit. */
    async stop() {
      if (app.stopped) return;
      app.stopped = true;
      if (pidAlive(pid)) {
        await withTimeout(driver.quit(), 10000, 'ending the WebDriver session').catch(() => {});
      }
      await stopProcess(driverProcess);
      if (pidAlive(pid)) {
        try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
      }
      await waitPidGone(pid).catch(() => {});
    },
  };
  return app;
}
