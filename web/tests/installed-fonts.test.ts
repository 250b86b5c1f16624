import { describe, expect, it } from 'vitest';
import { familiesOf, installedStack } from '../book/installedFonts';

describe('font stacks cut down to the installed families', () => {
  it('reads the families of a value, quotes and commas inside quotes kept', () => {
    expect(familiesOf(`"Söhne", -apple-system, 'A, B', Meiryo , sans-serif`)).toEqual([
      '"Söhne"',
      '-apple-system',
      "'A, B'",
      'Meiryo',
      'sans-serif',
    ]);
    expect(familiesOf('')).toEqual([]);
  });

  const installed = new Set(['Helvetica', 'Arial', '"Noto Sans CJK JP"']);
  const has = (family: string) => installed.has(family);
  it.each([
    ['missing ones dropped, order kept', `"Söhne", Helvetica, "Yu Gothic", Arial, sans-serif`, 'Helvetica, Arial, sans-serif'],
    ['generic families always kept', `"SF Mono", monospace`, 'monospace'],
    ['generic names in any case', `"Menlo", Monospace`, 'Monospace'],
    ['a quoted installed name', `"Meiryo", "Noto Sans CJK JP", serif`, '"Noto Sans CJK JP", serif'],
    ['nothing installed and no generic: the value as it was', `"Söhne", "Inter"`, `"Söhne", "Inter"`],
  ])('%s', (_, value, expected) => {
    expect(installedStack(value, has)).toBe(expected);
  });
});
