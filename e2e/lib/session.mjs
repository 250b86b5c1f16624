// The set-up every e2e file shares: one X display for the file, and the program started on a
// throw-away profile with the book, settings and environment a case needs, then stopped and its
// profile removed. `useDisplay` and `useKorvane` register node:test hooks at the level they are
// called from (a file's top or a describe); `startKorvane` is the one start for cases that are
// about the start itself and so start the program each.
import { before, after } from 'node:test';
import { startDisplay } from './display.mjs';
import { makeProfile } from './profile.mjs';
import { launchKorvane, wholeBookShown } from './korvane.mjs';
import { startDesktop } from './desktop.mjs';
import { makeFolder } from './fixtures.mjs';

/** Settings that have the program show `folder` again at its start, as after a session with it. */
const restoreSettings = (folder) => ({ lastFolder: folder, restoreLastFolder: true, hasOpenedFolder: true });

/**
 * Starts a display (Xvfb and a session bus) before the tests at this level and stops it after
 * them. Answers the holder whose `display` is set once started; `size` is the screen's
 * { width, height }.
 */
export function useDisplay(size) {
  const screen = {};
  before(async () => { screen.display = await startDisplay(size); });
  after(async () => { await screen.display?.stop(); });
  return screen;
}

/**
 * Starts the program on `display` and answers the session { app, profile, folder, display,
 * restart(), stop() } (with `desktop`, `program` in place of `app`). Options, each may be a
 * function of the session so far ({ profile, folder }), evaluated at the start:
 *   profile   a profile to start with, kept at stop (a new one, removed at stop, by default)
 *   book      { name, files }: a folder written into the profile (see makeFolder); the program
 *             shows it at its start unless `restore` is false
 *   settings  written as settings.json before the start (over the book's restore settings)
 *   prepare   called (and awaited) before the start, for what else the profile must hold
 *   env, args, cwd, bin   as for launchKorvane (startDesktop with `desktop`)
 *   desktop   start the program as a person does, without WebDriver (lib/desktop.mjs)
 *   sections  wait until the book view holds this many file sections
 *   drawn     also wait until the page has laid out the sections near the view
 * The page has mounted when this answers (not waited for with `desktop`).
 */
export async function startKorvane(display, options = {}) {
  const session = { display };
  const value = (option) => (typeof option === 'function' ? option(session) : option);
  const ownProfile = !options.profile;
  session.profile = value(options.profile) ?? makeProfile();
  let launch;
  session.restart = async () => {
    await session.app?.stop();
    await session.program?.stop();
    if (options.desktop) {
      session.program = startDesktop(display, session.profile, launch);
      return;
    }
    session.app = await launchKorvane(display, session.profile, launch);
    await session.app.waitPage();
    if (options.sections !== undefined) {
      await session.app.waitScript(wholeBookShown(options.sections),
        `the book's ${options.sections} files`, { timeout: 60000 });
    }
    if (options.drawn) {
      // Until the page has drawn the book its sections are not laid out: nothing in them can be
      // clicked and nothing has a place.
      await session.app.waitScript("return !!document.querySelector('.kv-book .kv-near')", 'the book drawn');
    }
  };
  session.stop = async () => {
    await session.app?.stop();
    await session.program?.stop();
    if (ownProfile) session.profile.remove();
  };
  try {
    const book = value(options.book);
    if (book) session.folder = makeFolder(session.profile.root, book.name, book.files);
    const settings = {
      ...(book && options.restore !== false ? restoreSettings(session.folder) : {}),
      ...value(options.settings),
    };
    if (Object.keys(settings).length > 0) session.profile.writeSettings(settings);
    await options.prepare?.(session);
    launch = { env: value(options.env) ?? {}, args: value(options.args), cwd: value(options.cwd), bin: value(options.bin) };
    for (const key of Object.keys(launch)) if (launch[key] === undefined) delete launch[key];
    await session.restart();
  } catch (err) {
    await session.stop().catch(() => {});
    throw err;
  }
  return session;
}

/**
 * One program for the tests at this level: started before them on `screen`'s display (see
 * useDisplay) with `options` (see startKorvane; a function of nothing is evaluated at the start,
 * after the hooks registered before this one), stopped after them. Answers the holder whose
 * `app`, `profile`, `folder` and `restart()` are set once started.
 */
export function useKorvane(screen, options = {}) {
  const session = {};
  before(async () => {
    const started = await startKorvane(screen.display, typeof options === 'function' ? options() : options);
    Object.assign(session, started);
    // restart() replaces the program: keep the holder's `app` the current one.
    session.restart = async () => {
      await started.restart();
      Object.assign(session, { app: started.app, program: started.program });
    };
  });
  after(async () => { await session.stop?.(); });
  return session;
}
