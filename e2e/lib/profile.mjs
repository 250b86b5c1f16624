// A throw-away user for one or more program starts: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME and XDG_RUNTIME_DIR in a temporary folder, with a recording web-address handler
// registered as the default for http and https so that nothing ever opens a real browser.
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, existsSync, rmSync, chmodSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const APP_ID = 'zuz.eravevu.vudozoz';

export function makeProfile() {
  const root = mkdtempSync(join(tmpdir(), 'korvane-e2e-'));
  const p = {
    root,
    home: join(root, 'home'),
    dataHome: join(root, 'data'),
    configHome: join(root, 'config'),
    cacheHome: join(root, 'cache'),
    runtimeDir: join(root, 'runtime'),
    openedLog: join(root, 'opened.log'),
    dialogLog: join(root, 'dialogs.log'),
  };
  for (const dir of [p.home, p.configHome, p.cacheHome, join(p.dataHome, 'applications')]) {
    mkdirSync(dir, { recursive: true });
  }
  mkdirSync(p.runtimeDir, { mode: 0o700 });
  p.appDataDir = join(p.dataHome, APP_ID);
  p.settingsPath = join(p.appDataDir, 'settings.json');

  const recorder = join(root, 'record-url.sh');
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${p.openedLog}'\n`);
  chmodSync(recorder, 0o755);
  writeFileSync(join(p.dataHome, 'applications', 'korvane-e2e-recorder.desktop'), [
    '[Desktop Entry]', 'Type=Application', 'Name=Korvane test URL recorder',
    `Exec=${recorder} %u`, 'NoDisplay=true',
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;', '',
  ].join('\n'));
  writeFileSync(join(p.configHome, 'mimeapps.list'), [
    '[Default Applications]',
    'x-scheme-handler/http=korvane-e2e-recorder.desktop',
    'x-scheme-handler/https=korvane-e2e-recorder.desktop', '',
  ].join('\n'));

  p.opened = () => (existsSync(p.openedLog) ? readFileSync(p.openedLog, 'utf8').split('\n').filter(Boolean) : []);
  p.dialogs = () => (existsSync(p.dialogLog)
    ? readFileSync(p.dialogLog, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l))
    : []);
  p.settingsText = () => (existsSync(p.settingsPath) ? readFileSync(p.settingsPath, 'utf8') : null);
  p.writeSettings = (obj) => {
    mkdirSync(p.appDataDir, { recursive: true });
    writeFileSync(p.settingsPath, JSON.stringify(obj, null, 2));
  };
  p.remove = () => rmSync(root, { recursive: true, force: true });
  return p;
}
