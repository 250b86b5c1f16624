import { mount } from '@vue/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import { h } from 'vue';
import NavDropdown from '../components/NavDropdown.vue';

function mountDropdown(props: Record<string, unknown> = {}) {
  return mount(NavDropdown, {
    props,
    slots: { toggle: () => 'gear', default: () => h('button', { class: 'inside' }, 'item') },
    attachTo: document.body,
  });
}

const menu = (w: ReturnType<typeof mountDropdown>) => w.find('.kv-dd-menu');

afterEach(() => {
  document.body.innerHTML = '';
});

describe('NavDropdown', () => {
  it('toggles on the trigger and lines the menu up with the chosen edge', async () => {
    const w = mountDropdown({ align: 'start' });
    expect(menu(w).exists()).toBe(false);
    await w.get('.kv-dd-trigger').trigger('click');
    expect(w.classes()).toContain('open');
    expect(menu(w).classes()).toEqual(['kv-dd-menu', 'kv-dd-menu-start']);
    await w.get('.kv-dd-trigger').trigger('click');
    expect(menu(w).exists()).toBe(false);
  });

  it.each([
    [true, false],
    [false, true],
  ])('with closeOnInner %s an inside click leaves it open: %s', async (closeOnInner, staysOpen) => {
    const w = mountDropdown({ closeOnInner });
    await w.get('.kv-dd-trigger').trigger('click');
    await w.get('.inside').trigger('click');
    expect(menu(w).exists()).toBe(staysOpen);
  });

  it('closes on a press outside but not on one inside', async () => {
    const outside = document.createElement('div');
    document.body.appendChild(outside);
    const w = mountDropdown();
    await w.get('.kv-dd-trigger').trigger('click');
    w.get('.inside').element.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    await w.vm.$nextTick();
    expect(menu(w).exists()).toBe(true);
    outside.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    await w.vm.$nextTick();
    expect(menu(w).exists()).toBe(false);
  });

  it('closes on Escape only', async () => {
    const w = mountDropdown();
    await w.get('.kv-dd-trigger').trigger('click');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    await w.vm.$nextTick();
    expect(menu(w).exists()).toBe(true);
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    await w.vm.$nextTick();
    expect(menu(w).exists()).toBe(false);
  });

  it('opens and closes through its exposed operations', async () => {
    const w = mountDropdown();
    (w.vm as unknown as { open(): void }).open();
    await w.vm.$nextTick();
    expect(menu(w).exists()).toBe(true);
    (w.vm as unknown as { close(): void }).close();
    await w.vm.$nextTick();
    expect(menu(w).exists()).toBe(false);
  });
});
