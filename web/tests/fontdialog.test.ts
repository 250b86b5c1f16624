import { mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import FontSettingsDialog from '../components/FontSettingsDialog.vue';
import { FONT_DEFAULTS, store } from '../store';
import { installFakeApi, resetStore, type FakeApi } from './app-helpers';

let api: FakeApi;

function mountDialog() {
  return mount(FontSettingsDialog, { attachTo: document.body });
}

const rootStyle = (name: string) => document.documentElement.style.getPropertyValue(name);

beforeEach(() => {
  resetStore();
  api = installFakeApi();
});

afterEach(() => {
  document.body.innerHTML = '';
  document.documentElement.removeAttribute('style');
});

describe('font dialog', () => {
  it.each([
    [1.25, '125%'],
    [0.85, '85%'],
    [1.15, '115%'],
  ])('shows a heading scale of %s as %s', (scale, shown) => {
    store.settings.headingFontScale = scale;
    const w = mountDialog();
    expect(w.findAll('.kv-font-num').map((el) => el.text())).toEqual(['15px', shown, '13px', '100%']);
  });

  it('applies a slider at once, clamped, and saves only on closing', async () => {
    const w = mountDialog();
    const body = w.get('#kv-font-body-size');
    await body.setValue('20');
    expect(store.settings.bodyFontSize).toBe(20);
    expect(rootStyle('--kv-body-size')).toBe('20px');
    expect(w.findAll('.kv-font-num')[0].text()).toBe('20px');

    // A value past the end (a slider moved by script) stays within the range.
    const toc = w.get('#kv-font-toc-scale').element as HTMLInputElement;
    toc.value = '3';
    toc.dispatchEvent(new Event('input'));
    expect(store.settings.tocScale).toBe(1.4);
    expect(rootStyle('--kv-toc-scale')).toBe('1.4');
    expect(api.saveSettings).not.toHaveBeenCalled();

    await w.get('.kv-modal-foot .kv-btn-primary').trigger('click');
    expect(api.saveSettings).toHaveBeenCalledTimes(1);
    expect(api.saveSettings.mock.calls[0][0]).toMatchObject({ bodyFontSize: 20 });
    expect(w.emitted('close')).toHaveLength(1);
  });

  it('takes the slider limits from the ranges', () => {
    const w = mountDialog();
    const limits = ['body-size', 'head-scale', 'code-size', 'toc-scale'].map((id) => {
      const a = w.get(`#kv-font-${id}`).attributes();
      return [a.min, a.max, a.step];
    });
    expect(limits).toEqual([
      ['10', '28', '1'],
      ['0.8', '1.6', '0.05'],
      ['9', '24', '1'],
      ['0.8', '1.4', '0.05'],
    ]);
  });

  it('stores nothing new when a semicolon is typed, and cleans what it stores', async () => {
    const w = mountDialog();
    const field = w.get('#kv-font-body');
    await field.setValue('Noto Sans JP');
    expect(store.settings.bodyFontFamily).toBe('Noto Sans JP');
    await field.setValue('Noto Sans JP;');
    expect(store.settings.bodyFontFamily).toBe('Noto Sans JP');
    expect(rootStyle('--kv-body-font')).toBe('"Noto Sans JP", var(--kv-font-sans)');
    expect(api.saveSettings).not.toHaveBeenCalled();
  });

  it('resets, then saves the defaults again when the backdrop is pressed', async () => {
    Object.assign(store.settings, { bodyFontSize: 22, codeFontFamily: 'Fira Code', tocScale: 1.3 });
    const w = mountDialog();
    await w.get('.kv-modal-foot .kv-btn-ghost').trigger('click');
    expect(w.emitted('close')).toBeUndefined();
    expect((w.get('#kv-font-code').element as HTMLInputElement).value).toBe('');

    await w.get('.kv-modal').trigger('mousedown');
    expect(w.emitted('close')).toBeUndefined();
    await w.get('.kv-modal-backdrop').trigger('mousedown');
    expect(w.emitted('close')).toHaveLength(1);

    expect(api.saveSettings).toHaveBeenCalledTimes(2);
    for (const [record] of api.saveSettings.mock.calls) expect(record).toMatchObject(FONT_DEFAULTS);
  });

  it('closes by its head button too, and not by Escape', async () => {
    const w = mountDialog();
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(w.emitted('close')).toBeUndefined();
    await w.get('.kv-modal-head .kv-icon-btn').trigger('click');
    expect(w.get('.kv-modal-head .kv-icon-btn').attributes('aria-label')).toBe('閉じる');
    expect(w.emitted('close')).toHaveLength(1);
    expect(api.saveSettings).toHaveBeenCalledTimes(1);
  });
});
