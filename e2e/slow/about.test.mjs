// The About panel shows the program's picture, from the build tree as well as installed.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { korvaneBin, REPO_ROOT } from '../lib/korvane.mjs';
import { run } from '../lib/processes.mjs';
import { waitFor } from '../lib/poll.mjs';
import { startKorvane, useDisplay } from '../lib/session.mjs';

const screen = useDisplay();
let prefix;
before(async () => {
  prefix = mkdtempSync(join(tmpdir(), 'korvane-e2e-prefix-'));
  await run('cmake', ['--install', join(korvaneBin(), '..'), '--prefix', prefix]);
});
after(() => {
  if (prefix) rmSync(prefix, { recursive: true, force: true });
});

/** Pixels of the picture's blue sea and navy sky; GTK's grey panel and its placeholder have none. */
function bluePixels({ width, height, pixels }) {
  let count = 0;
  for (let p = 0; p < width * height; p++) {
    const [r, g, b] = [pixels[3 * p], pixels[3 * p + 1], pixels[3 * p + 2]];
    if (b >= r + 40 && b >= g + 10) count++;
  }
  return count;
}

describe('About panel', () => {
  // The build tree as `make run` starts it, and an installation whose icons are not in the
  // icon theme's search path: the picture comes from the program itself in both.
  const layouts = [
    { name: 'the build tree', bin: () => korvaneBin(), cwd: () => REPO_ROOT },
    { name: 'an installation', bin: () => join(prefix, 'bin', 'korvane'), cwd: ({ profile }) => profile.home },
  ];
  for (const layout of layouts) {
    it(`shows the program's picture, started from ${layout.name}`, async () => {
      const session = await startKorvane(screen.display, { desktop: true, bin: layout.bin(), cwd: layout.cwd });
      const { program } = session;
      try {
        const main = await program.mainWindow();
        // The application menu "Korvane" at the left end of the menu bar, then its first item.
        const about = await waitFor(async () => {
          await program.click(main, 25, 12);
          await program.keys(main, 'Down', 'Return');
          return program.findWindow('^About Korvane$', { timeout: 5000 }).catch(() => undefined);
        }, { timeout: 30000, interval: 0, what: 'the About panel' });
        // The logo is 128 × 128 pixels, nearly all of it sea and sky.
        await waitFor(async () => bluePixels(await program.pixels(about)) > 128 * 128 / 2,
          { what: 'the program\'s picture as the logo (over half of 128 × 128 pixels blue)' });
      } finally {
        await session.stop();
      }
    });
  }
});
