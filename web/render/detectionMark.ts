// Code blocks whose language is detected after the book is shown carry this attribute on their
// code element, with the page's own mark as its value, so raw HTML of a document cannot make the
// pass rewrite its code. The pass removes the attribute with the highlighted markup in place.
import { ownIdMark } from './ownIds';

export const DETECTION_ATTR = 'data-kv-detect';

/** The attribute as the renderer writes it, leading space included. */
export function detectionMarkAttribute(): string {
  return ` ${DETECTION_ATTR}="${ownIdMark()}"`;
}

/** The selector of the code elements still waiting for detection. */
export function pendingDetectionSelector(): string {
  return `code[${DETECTION_ATTR}="${ownIdMark()}"]`;
}
