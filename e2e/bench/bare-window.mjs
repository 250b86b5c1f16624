// The bare WebKitGTK window of static_floor.cpp, built once with pkg-config, and the environment
// it runs in under the benchmark's display.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, renameSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = dirname(fileURLToPath(import.meta.url));

export function buildBareWindow() {
  const source = join(HERE, 'static_floor.cpp');
  // Named by its sources, so worktrees with different sources never run each other's window.
  const hash = createHash('sha256').update(readFileSync(source))
    .update(readFileSync(join(HERE, '../../host/src/platform/gtk/pdf_print_settings.h')))
    .update(readFileSync(join(HERE, '../../host/src/lib/engine_painting.h'))).digest('hex').slice(0, 12);
  const out = join('/tmp', 'korvane-bench', `static_floor-${hash}`);
  if (!existsSync(out)) {
    mkdirSync(dirname(out), { recursive: true });
    const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0', 'webkit2gtk-4.1'], { encoding: 'utf8' })
      .trim().split(/\s+/);
    // Built beside it and moved in place, so a build cut short never leaves a broken window.
    const building = `${out}.${process.pid}`;
    execFileSync('c++', ['-O2', '-std=c++20', source, ...flags, '-o', building], { stdio: 'inherit' });
    renameSync(building, out);
  }
  return out;
}

export function bareWindowEnv(display, profile) {
  return {
    PATH: process.env.PATH, LANG: 'C.UTF-8', DISPLAY: display.display, DBUS_SESSION_BUS_ADDRESS: display.dbusAddress,
    HOME: profile.home, XDG_DATA_HOME: profile.dataHome, XDG_CONFIG_HOME: profile.configHome,
    XDG_CACHE_HOME: profile.cacheHome, XDG_RUNTIME_DIR: profile.runtimeDir, NO_AT_BRIDGE: '1', GTK_A11Y: 'none',
  };
}
