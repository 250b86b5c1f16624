// The renderer marks the elements whose ids it writes itself with this attribute and a value made
// when the page loads, which no document can know. The sanitiser keeps those ids and removes the
// mark. A render worker is handed the page's value before its first file.
export const OWN_ID_ATTR = 'data-kv-own';

let mark = Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(36)).join('');

export function ownIdMark(): string {
  return mark;
}

/** The mark of the page that started this worker. */
export function adoptOwnIdMark(value: string): void {
  mark = value;
}

/** The attribute as the renderer writes it, leading space included. */
export function ownIdAttribute(): string {
  return ` ${OWN_ID_ATTR}="${mark}"`;
}
