// The update check: fetch the manifest (the host reads it from the update server), compare its
// version with the running one, and offer the download page. Nothing is downloaded or remembered.
import { errorText } from '../shared/errorText';
import { currentPlatform } from '../shared/platform';
import { currentApi } from './api';
import { hostCall } from './host';
import type { ManifestAnswer } from './hostContract';

interface PlatformEntry {
  url?: unknown;
}

interface UpdateManifest {
  version?: unknown;
  notes?: unknown;
  page?: unknown;
  platforms?: { win?: unknown; mac?: unknown; [name: string]: unknown };
  [member: string]: unknown;
}

const UPDATE_TITLE = '更新の確認';

/** How much of a manifest's text (notes, version) the offer shows: a dialog with megabytes of
 *  text holds the window for many seconds while it is laid out. */
const MAX_SHOWN_CHARS = 2000;
const MAX_SHOWN_LINES = 30;
const DOWNLOAD_LABEL = 'ダウンロード';
const LATER_LABEL = '後で';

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
  const platform = currentPlatform();
  if (platform === 'win32') return entryAddress(entries.win) ?? page;
  if (platform === 'darwin') return entryAddress(entries.mac) ?? page;
  return page;
}

/** The failure's text for the warning: the host's reasons in the program's words. */
function failureReason(answer: Exclude<ManifestAnswer, { status: number }>): string {
  if (answer.failure === 'timeout') return '15 秒以内に応答がありませんでした';
  if (answer.failure === 'too-large') return '更新情報が 1 MiB を超えています';
  return answer.message;
}

async function fetchManifest(): Promise<UpdateManifest> {
  const answer = await hostCall('platform:fetch_update_manifest');
  if ('failure' in answer) throw new Error(failureReason(answer));
  if (answer.status < 200 || answer.status > 299) throw new Error(`HTTP ${answer.status}`);
  // A byte-order mark is no part of the JSON text.
  const parsed: unknown = JSON.parse((answer.body ?? '').replace(/^\uFEFF/, ''));
  // Valid JSON that is no object has no members, and so no version to offer.
  return parsed && typeof parsed === 'object' ? (parsed as UpdateManifest) : {};
}

/** Where the text's first `count` lines end (before the line break that follows them). */
function endOfLines(text: string, count: number): number {
  const lineBreak = /\r\n|\r|\n/g;
  for (let line = 1; line <= count; line++) {
    const found = lineBreak.exec(text);
    if (!found) break;
    if (line === count) return found.index;
  }
  return text.length;
}

/** Where the text's first `count` characters end; a character outside the BMP is never cut. */
function endOfChars(text: string, count: number): number {
  let end = 0;
  for (let chars = 0; chars < count && end < text.length; chars++) {
    end += (text.codePointAt(end) ?? 0) > 0xffff ? 2 : 1;
  }
  return end;
}

/** A manifest's text as the offer shows it: the first lines and characters, then "…". */
export function shownText(text: string): string {
  const end = Math.min(endOfLines(text, MAX_SHOWN_LINES), endOfChars(text, MAX_SHOWN_CHARS));
  if (end === text.length) return text;
  const kept = text.slice(0, end);
  // Only blank lines cut off at the end: nothing the reader misses.
  return /\S/.test(text.slice(end)) ? `${kept}…` : kept;
}

/** Runs one check. Silent, it speaks only to offer a newer version. Never rejects. */
export async function checkForUpdate({ silent = true }: { silent?: boolean } = {}): Promise<void> {
  let manifest: UpdateManifest;
  try {
    manifest = await fetchManifest();
  } catch (err) {
    if (!silent) {
      const text = `更新情報を取得できませんでした。\nインターネット接続を確認してください。\n(${errorText(err)})`;
      await hostCall('platform:message', { text, title: UPDATE_TITLE, kind: 'warning' }).catch(() => null);
    }
    return;
  }

  let current: string;
  try {
    current = String(await hostCall('platform:app_version'));
  } catch {
    return;
  }

  const latest = manifest.version;
  if (!latest || compareVersions(latest, current) <= 0) {
    if (!silent) {
      const text = `お使いのバージョンは最新です。\n現在のバージョン: ${current}`;
      await hostCall('platform:message', { text, title: UPDATE_TITLE, kind: 'info' }).catch(() => null);
    }
    return;
  }

  const notes = manifest.notes ? `${shownText(String(manifest.notes))}\n\n` : '';
  const shownLatest = shownText(String(latest));
  const text =
    `${notes}現在のバージョン: ${current} → 新しいバージョン: ${shownLatest}\n` +
    '「ダウンロード」を押すとブラウザでダウンロードページを開きます。';
  const pressed = await hostCall('platform:message', {
    text,
    title: `新しいバージョン ${shownLatest} があります`,
    kind: 'info',
    buttons: [DOWNLOAD_LABEL, LATER_LABEL],
  }).catch(() => null);
  if (pressed !== DOWNLOAD_LABEL) return;
  const address = pickDownloadUrl(manifest) ?? (await hostCall('platform:update_base_url').then((base) => `${base}/`, () => undefined));
  currentApi().openExternal(address);
}
