// Which desktop the page runs on, read from the web view's user-agent string: it decides the
// shortcut names shown and which download an update offers.
export type Platform = 'darwin' | 'win32' | 'linux';

export function platformOf(userAgent: string): Platform {
  if (userAgent.includes('Mac')) return 'darwin';
  if (userAgent.includes('Windows')) return 'win32';
  return 'linux';
}

/** The platform of this page; "linux" where there is no navigator. */
export function currentPlatform(): Platform {
  return platformOf(typeof navigator !== 'undefined' ? navigator.userAgent : '');
}
