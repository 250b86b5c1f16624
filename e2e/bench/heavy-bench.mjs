// How long the real window takes to show a book of one adversarial file, and where the time goes.
//
//   shown          the open-folder action (the folder picked at once) to every section on screen
//                  and two animation frames later
//   longest frame  the longest gap between the page's frames meanwhile: how long it stopped
//                  answering
//   plain          whether the file was given up and shown as its text
//   nav items      how many heading entries the sidebar holds when the book is shown
//   article floor  the same finished article HTML inserted into a fresh program's empty book view
//                  and painted
//   sidebar floor  the same finished sidebar list inserted into a fresh program's sidebar, painted
//   list filled    after the book is shown, until the sidebar lists every heading, and the
//                  longest frame meanwhile
// What is left of "shown" after the two floors is parsing, sanitising and the page's own work.
//
// Usage: KORVANE_BIN=<build>/korvane node e2e/bench/heavy-bench.mjs [case-name ...]
import { startDisplay } from '../lib/display.mjs';
import { makeProfile } from '../lib/profile.mjs';
import { close, framesUntil, launched, watchFrames, whenShown } from './window-runs.mjs';
import { makeFolder, STALLING_DOCUMENTS } from '../lib/fixtures.mjs';

const MIB = 1024 * 1024;

/** `unit` repeated to just under `bytes`. */
const fill = (unit, bytes) => unit.repeat(Math.floor((bytes - 1) / unit.length));

export const HEAVY_CASES = {
  'stars-1mib': fill('*a', MIB),
  'stars-64kib': fill('*a', 64 * 1024),
  'nested-lists': `${'- '.repeat(10_000)}item\n`,
  'nested-quotes': `${'> '.repeat(10_000)}quote\n`,
  'same-headings': '# a\n'.repeat(20_000),
  'distinct-headings': Array.from({ length: 20_000 }, (_, i) => `# heading ${i}\n`).join(''),
  ...STALLING_DOCUMENTS,
};


function twoFrames(t0, done) {
  requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - t0)));
}

async function runProgram(display, folder) {
  const run = await launched(display, { KORVANE_FOLDER_PICK: folder });
  try {
    // The longest gap between frames while loading tells whether the page stayed responsive.
    const load = await run.app.driver.executeAsyncScript(`const done = arguments[0];
      const t0 = performance.now();
      const frames = (${watchFrames})(t0);
      window.__korvaneHostEvent('menu:open-folder', null);
      (${whenShown})(1, t0, (shown) => done({ shown, longest: frames.stop() }));`)
      .catch((err) => { console.error(`  ${err.message.split("\n")[0]}`); return null; });
    if (load === null) return { shown: null };
    const { shown, longest } = load;
    const navItems = await run.app.script("return document.querySelectorAll('.kv-nav-h').length");
    // Once the sidebar lists every heading of levels 1 to 3: how long that took from now.
    const listed = await run.app.driver.executeAsyncScript(`const done = arguments[0];
      const expected = document.querySelectorAll('.kv-book .kv-heading.kv-h1, .kv-book .kv-heading.kv-h2, .kv-book .kv-heading.kv-h3').length;
      (${framesUntil})(() => document.querySelectorAll('.kv-nav-h').length >= expected, done);`);
    const page = await run.app.script(`return {
      plain: !!document.querySelector('.kv-book pre.kv-plain-text'),
      article: document.querySelector('.kv-book-inner').innerHTML,
      nav: document.querySelector('.kv-sidebar-body').innerHTML }`);
    return { shown, longest, navItems, listed, ...page };
  } finally {
    await close(run);
  }
}

/** The finished HTML put into `selector` of a fresh program, until painted. */
async function runFloor(display, selector, html) {
  const run = await launched(display);
  try {
    return await run.app.driver.executeAsyncScript(`const [selector, html, done] = arguments;
      const t0 = performance.now();
      const target = document.querySelector(selector);
      target.innerHTML = html;
      // The page joins the text nodes the HTML parser splits a long run into, as the book view does.
      target.normalize();
      (${twoFrames})(t0, done);`, selector, html);
  } finally {
    await close(run);
  }
}

const seconds = (ms) => (ms === null ? 'over limit' : `${(ms / 1000).toFixed(1)} s`);

async function main() {
  const names = process.argv.slice(2).length ? process.argv.slice(2) : Object.keys(HEAVY_CASES);
  const display = await startDisplay();
  const profile = makeProfile();
  try {
    console.log('case                 size      shown       longest frame  plain  nav items  article floor  sidebar floor  list filled (longest frame)');
    for (const name of names) {
      const folder = makeFolder(profile.root, name, { [`${name}.md`]: HEAVY_CASES[name] });
      const result = await runProgram(display, folder);
      let article = null;
      let sidebar = null;
      if (result.shown !== null) {
        article = await runFloor(display, '.kv-book-inner', result.article);
        sidebar = await runFloor(display, '.kv-sidebar-body', result.nav);
      }
      console.log([
        name.padEnd(20),
        `${Math.round(HEAVY_CASES[name].length / 1024)} KiB`.padEnd(9),
        seconds(result.shown).padEnd(11),
        seconds(result.longest ?? null).padEnd(14),
        String(result.plain ?? '-').padEnd(6),
        String(result.navItems ?? '-').padEnd(10),
        seconds(article).padEnd(14),
        seconds(sidebar).padEnd(14),
        result.listed ? `${seconds(result.listed.ms)} (${seconds(result.listed.longest)})` : '-',
      ].join(' '));
    }
  } finally {
    profile.remove();
    await display.stop();
  }
}

await main();
