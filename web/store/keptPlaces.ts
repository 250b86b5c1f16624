// The reading place kept across starts, per folder: the host keeps it in a file of its own beside
// the settings (reading-places.json); the page says what a place is. The manual is not kept.
import { hostCall } from './host';
import type { KeptPlace } from './hostContract';

export type { KeptPlace };

/** The place as the page takes it from the host; anything else is none. */
export function keptPlaceFrom(value: unknown): KeptPlace | null {
  if (!value || typeof value !== 'object') return null;
  const { file, id, offset } = value as Record<string, unknown>;
  if (typeof file !== 'string' || typeof id !== 'string' || typeof offset !== 'number' || !Number.isFinite(offset)) return null;
  return { file, id, offset };
}

/** The place kept for `folder`; none when there is none or the host cannot say. */
export async function keptPlaceOf(folder: string): Promise<KeptPlace | null> {
  try {
    return keptPlaceFrom(await hostCall('platform:reading_place', { folder }));
  } catch {
    return null;
  }
}

/** Keeps the place for `folder` (none: the book's top). */
export function keepReadingPlace(folder: string, place: KeptPlace | null): void {
  hostCall('platform:keep_reading_place', { folder, place }).catch(() => {});
}
