import { describe, expect, it } from 'vitest';
import { bookEndFor } from '../shared/keys';

const key = (name: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey', boolean>> = {}) => ({
  key: name,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe('the keys to the ends of the book (not on a Mac)', () => {
  it.each([
    ['Ctrl+Home', key('Home', { ctrlKey: true }), 'top'],
    ['Ctrl+End', key('End', { ctrlKey: true }), 'end'],
    // Home and End alone are the engine's own; with Shift they extend a selection.
    ['Home alone', key('Home'), null],
    ['Shift+Ctrl+End', key('End', { ctrlKey: true, shiftKey: true }), null],
    ['Ctrl+Alt+Home', key('Home', { ctrlKey: true, altKey: true }), null],
    ['the Mac key elsewhere', key('ArrowUp', { metaKey: true }), null],
  ])('%s', (_, event, end) => {
    expect(bookEndFor(event)).toBe(end);
  });
});
