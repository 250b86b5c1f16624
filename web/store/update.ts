// The update check: fetch the manifest from the update server, compare its version with the
// running one, and offer the download page. Nothing is downloaded or remembered.
import { currentApi } from './api';
import { appVersion, showMessage, updateBaseUrl } from './platform';

export interface PlatformEntry {
  url?: unknown;
}

export interface UpdateManifest {
  version?: unknown;
  notes?: unknown;
  page?: unknown;
  platforms?: { win?: unknown; mac?: unknown; [name: string]: unknown };
  [member: string]: unknown;
}

export const UPDATE_TITLE = '更新の確認';
export const DOWNLOAD_LABEL = 'ダウンロード';
export const LATER_LABEL = '後で';

/** Leading integer of one dotted piece; a piece that starts with no number counts as 0. */
function pieceValue(piece: string | undefined): number {
  const n = parseInt(piece ?? '', 10);
  return Number.isNaN(n) ? 0 : n;
}

/** 1 when a is newer, -1 when older, 0 when equal; missing pieces count as 0. */
export function compareVersions(a: unknown, b: unknown): -1 | 0 | 1 {
  const pa = String(a).split('.');
  const pb = String(b).split('.');
  const length = Math.max(pa.length, pb.length);
  for (let i = 0; i < length; i++) {
    const x = pieceValue(pa[i]);
    const y = pieceValue(pb[i]);
    if (x > y) return 1;
    if (x < y) return -1;
  }
  return 0;
}

function entryAddress(entry: unknown): string | undefined {
  if (typeof entry === 'string') return entry || undefined;
  if (entry && typeof entry === 'object') {
    const url = (entry as PlatformEntry).url;
    if (typeof url === 'string' && url) return url;
  }
  return undefined;
}

/** The download address for this platform, the manifest's page, or nothing. */
export function pickDownloadUrl(manifest: UpdateManifest): string | undefined {
  const entries = (manifest.platforms && typeof manifest.platforms === 'object' ? manifest.platforms : {}) as Record<
    string,
    unknown
  >;
  const page = entryAddress(manifest.page);
  const agent = navigator.userAgent;
  if (agent.includes('Windows')) return entryAddress(entries.win) ?? page;
  if (agent.includes('Mac')) return entryAddress(entries.mac) ?? page;
  return page;
}

function failureText(err: unknown): string {
  if (err && typeof err === 'object' && 'message' in err && (err as Error).message) return String((err as Error).message);
  return String(err);
}

async function fetchManifest(base: string): Promise<UpdateManifest> {
  const response = await fetch(`${base}/latest.json`, { cache: 'no-store' });
  if (response.status < 200 || response.status > 299) throw new Error(`HTTP ${response.status}`);
  const parsed: unknown = JSON.parse(await response.text());
  // Valid JSON that is no object has no members, and so no version to offer.
  return parsed && typeof parsed === 'object' ? (parsed as UpdateManifest) : {};
}

/** Runs one check. Silent, it speaks only to offer a newer version. Never rejects. */
export async function checkForUpdate({ silent = true }: { silent?: boolean } = {}): Promise<void> {
  let base: string;
  let manifest: UpdateManifest;
  try {
    base = await updateBaseUrl();
    manifest = await fetchManifest(base);
  } catch (err) {
    if (!silent) {
      const text = `更新情報を取得できませんでした。\nインターネット接続を確認してください。\n(${failureText(err)})`;
      await showMessage(text, { title: UPDATE_TITLE, kind: 'warning' }).catch(() => null);
    }
    return;
  }

  let current: string;
  try {
    current = String(await appVersion());
  } catch {
    return;
  }

  const latest = manifest.version;
  if (!latest || compareVersions(latest, current) <= 0) {
    if (!silent) {
      const text = `お使いのバージョンは最新です。\n現在のバージョン: ${current}`;
      await showMessage(text, { title: UPDATE_TITLE, kind: 'info' }).catch(() => null);
    }
    return;
  }

  const notes = manifest.notes ? `${manifest.notes}\n\n` : '';
  const text =
    `${notes}現在のバージョン: ${current} → 新しいバージョン: ${latest}\n` +
    '「ダウンロード」を押すとブラウザでダウンロードページを開きます。';
  const pressed = await showMessage(text, {
    title: `新しいバージョン ${latest} があります`,
    kind: 'info',
    buttons: [DOWNLOAD_LABEL, LATER_LABEL],
  }).catch(() => null);
  if (pressed === DOWNLOAD_LABEL) currentApi().openExternal(pickDownloadUrl(manifest) ?? `${base}/`);
}
