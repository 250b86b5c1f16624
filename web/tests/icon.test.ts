import { mount } from '@vue/test-utils';
import { describe, expect, it } from 'vitest';
import Icon from '../ui/Icon.vue';
import { ICON_PATHS } from '../ui/icons';

const NAMES = [
  'folder', 'folder-open', 'file', 'book', 'refresh', 'printer', 'settings',
  'sun', 'moon', 'x', 'chevron-down', 'chevron-right', 'alert', 'power', 'search', 'copy', 'list',
];

describe('Icon', () => {
  it('has a distinct drawing for each of its names', () => {
    expect(Object.keys(ICON_PATHS).sort()).toEqual([...NAMES].sort());
    expect(new Set(Object.values(ICON_PATHS)).size).toBe(NAMES.length);
  });

  it.each([
    ['an unknown name', 'does-not-exist'],
    ['a name from the object prototype', 'toString'],
  ])('draws the page icon for %s', (_, name) => {
    const d = mount(Icon, { props: { name } }).get('path').attributes('d');
    expect(d).toBe(ICON_PATHS.file);
  });

  it.each([
    [undefined, '16px'],
    [14, '14px'],
    ['1.5em', '1.5em'],
  ])('sizes %s as %s', (size, expected) => {
    const svg = mount(Icon, { props: { name: 'x', ...(size === undefined ? {} : { size }) } }).get('svg');
    expect(svg.attributes('width')).toBe(expected);
    expect(svg.attributes('height')).toBe(expected);
  });

  it('is a stroked 24-unit outline hidden from assistive technology', () => {
    const svg = mount(Icon, { props: { name: 'sun' } }).get('svg');
    expect(svg.attributes()).toMatchObject({
      class: 'kv-icon',
      viewBox: '0 0 24 24',
      fill: 'none',
      stroke: 'currentColor',
      'stroke-width': '1.75',
      'aria-hidden': 'true',
    });
  });
});
