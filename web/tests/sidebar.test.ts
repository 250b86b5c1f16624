import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { mount } from '@vue/test-utils';
import { nextTick } from 'vue';
import { afterEach, describe, expect, it, vi } from 'vitest';
import Sidebar from '../components/Sidebar.vue';
import { HEADING_SLICE } from '../components/growingLimit';
import { scrollToShow } from '../components/scrollToShow';
import type { NavEntry } from '../render';

const h = (id: string, level: number, text = id) => ({ id, level, text });

// Three files: one with an outline of three levels, one without headings, one short.
const three: NavEntry[] = [
  { id: 'a--__file__', name: 'a.md', headings: [h('a--intro', 1), h('a--setup', 2), h('a--detail', 3)] },
  { id: 'b--__file__', name: 'b.md', headings: [] },
  { id: 'c--__file__', name: 'c.md', headings: [h('c--notes', 1)] },
];
const one: NavEntry[] = [three[0]];

function mountSidebar(props: Record<string, unknown> = {}) {
  return mount(Sidebar, { props: { nav: three, ...props }, attachTo: document.body });
}

const toggleAll = (w: ReturnType<typeof mountSidebar>) => w.get('.kv-toc-toggle');
const fileButton = (w: ReturnType<typeof mountSidebar>, id: string) => w.get(`.kv-nav-filebtn[data-nav-id="${id}"]`);
const isUnfolded = (w: ReturnType<typeof mountSidebar>, id: string) =>
  w.get(`[data-nav-id="${id}"]`).element.parentElement!.querySelector('.kv-nav-headings') !== null;

afterEach(() => {
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('Sidebar folding', () => {
  it('starts a book of several files folded and unfolds all from the head button', async () => {
    const w = mountSidebar();
    expect(w.findAll('.kv-nav-headings')).toHaveLength(0);
    expect(w.findAll('.kv-nav-caret.collapsed')).toHaveLength(3);
    expect(toggleAll(w).attributes('title')).toBe('すべて展開');
    expect(toggleAll(w).attributes('aria-label')).toBe('すべて展開');

    await toggleAll(w).trigger('click');
    // b.md has no headings, so only two outlines show.
    expect(w.findAll('.kv-nav-headings')).toHaveLength(2);
    expect(toggleAll(w).attributes('title')).toBe('すべてたたむ');
  });

  it('starts a one-file book unfolded', () => {
    const w = mountSidebar({ nav: one });
    expect(w.findAll('.kv-nav-h')).toHaveLength(3);
    expect(toggleAll(w).attributes('title')).toBe('すべてたたむ');
  });

  it('folds again when a new book arrives, not when the same book\'s files fill in', async () => {
    const w = mountSidebar();
    await toggleAll(w).trigger('click');
    const unfolded = w.findAll('.kv-nav-headings').length;
    await w.setProps({ nav: three.map((entry) => ({ ...entry, headings: [...entry.headings] })) });
    expect(w.findAll('.kv-nav-headings')).toHaveLength(unfolded);
    await w.setProps({ nav: [...three], bookNumber: 1 });
    expect(w.findAll('.kv-nav-headings')).toHaveLength(0);
  });

  it('turns the caret without jumping, also for a file without headings', async () => {
    const w = mountSidebar();
    await w.get('[data-nav-id="b--__file__"] .kv-nav-caret').trigger('click');
    expect(w.emitted('jump')).toBeUndefined();
    expect(w.get('[data-nav-id="b--__file__"] .kv-nav-caret').classes()).not.toContain('collapsed');
    expect(isUnfolded(w, 'b--__file__')).toBe(false);

    await w.get('[data-nav-id="a--__file__"] .kv-nav-caret').trigger('click');
    expect(isUnfolded(w, 'a--__file__')).toBe(true);
    await w.get('[data-nav-id="a--__file__"] .kv-nav-caret').trigger('click');
    expect(isUnfolded(w, 'a--__file__')).toBe(false);
    expect(w.emitted('jump')).toBeUndefined();
  });

  it('unfolds a file by its button and never folds it by a second click', async () => {
    const w = mountSidebar();
    await fileButton(w, 'a--__file__').trigger('click');
    await fileButton(w, 'a--__file__').trigger('click');
    expect(isUnfolded(w, 'a--__file__')).toBe(true);
    expect(w.emitted('jump')).toEqual([['a--__file__'], ['a--__file__']]);
  });

  it('reads "fold all" after one file is unfolded, and then folds all three', async () => {
    const w = mountSidebar();
    await w.get('[data-nav-id="c--__file__"] .kv-nav-caret').trigger('click');
    expect(toggleAll(w).attributes('title')).toBe('すべてたたむ');
    await toggleAll(w).trigger('click');
    expect(w.findAll('.kv-nav-caret.collapsed')).toHaveLength(3);
    expect(toggleAll(w).attributes('title')).toBe('すべて展開');
  });

  it('emits the heading id on a heading click without changing folds', async () => {
    const w = mountSidebar({ nav: one });
    await w.get('[data-nav-id="a--setup"] button').trigger('click');
    expect(w.emitted('jump')).toEqual([['a--setup']]);
    expect(isUnfolded(w, 'a--__file__')).toBe(true);
  });
});

describe('Sidebar marks and empty state', () => {
  it.each([
    ['a file', one, 'a--__file__', ['a--__file__']],
    ['a heading', one, 'a--setup', ['a--setup']],
    ['a level-4 heading it does not list', one, 'a--setup--deep', []],
    ['a heading of a folded file, on the file', three, 'c--notes', ['c--__file__']],
    ['a folded file itself', three, 'b--__file__', ['b--__file__']],
    ['a level-4 heading of a folded file', three, 'a--setup--deep', []],
  ])('marks %s', (_, nav, activeId, marked) => {
    const w = mountSidebar({ nav, activeId });
    expect(w.findAll('.active').map((el) => el.attributes('data-nav-id'))).toEqual(marked);
  });

  it('moves the mark from a folded file onto its heading when the file unfolds, and back', async () => {
    const w = mountSidebar({ activeId: 'a--detail' });
    const marked = () => w.findAll('.active').map((el) => el.attributes('data-nav-id'));
    expect(marked()).toEqual(['a--__file__']);
    await w.get('[data-nav-id="a--__file__"] .kv-nav-caret').trigger('click');
    expect(marked()).toEqual(['a--detail']);
    await w.get('[data-nav-id="a--__file__"] .kv-nav-caret').trigger('click');
    expect(marked()).toEqual(['a--__file__']);
  });

  it('gives each file name its full name as its tooltip', () => {
    const w = mountSidebar();
    expect(w.findAll('.kv-nav-filename').map((el) => el.attributes('title'))).toEqual(['a.md', 'b.md', 'c.md']);
  });

  it.each([
    ['no folder', '', 'Korvane'],
    ['a folder without files', 'notes', 'notes'],
    ['the manual', '(取扱説明書)', '(取扱説明書)'],
  ])('shows the empty state with %s', async (_, folderName, title) => {
    const w = mountSidebar({ nav: [], folderName });
    expect(w.get('.kv-sidebar-title-text').text()).toBe(title);
    expect(w.find('.kv-toc-toggle').exists()).toBe(false);
    expect(w.get('.kv-empty p').text()).toBe('フォルダ未読み込み');
    await w.get('.kv-empty button').trigger('click');
    expect(w.emitted('open-folder')).toHaveLength(1);
  });
});

describe('scrollToShow', () => {
  const list = { top: 100, bottom: 300 };
  it.each([
    ['inside', { top: 120, bottom: 140 }, 0],
    ['on both edges', { top: 100, bottom: 300 }, 0],
    ['below', { top: 310, bottom: 330 }, 30],
    ['partly below', { top: 290, bottom: 310 }, 10],
    ['above', { top: 40, bottom: 60 }, -60],
    ['partly above', { top: 90, bottom: 110 }, -10],
    ['taller than the list, below it', { top: 250, bottom: 550 }, 150],
  ])('an item %s scrolls by %i', (_, item, delta) => {
    expect(scrollToShow(list, item)).toBe(delta);
  });
});

describe('Sidebar following the current entry', () => {
  // Thirty folded files, each button 20 px high, in a list showing 200 px from y = 100.
  const files: NavEntry[] = Array.from({ length: 30 }, (_, i) => ({
    id: `f${i}--__file__`,
    name: `f${i}.md`,
    headings: [h(`f${i}--h`, 1)],
  }));
  function layOut() {
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
      const list = this.closest('.kv-sidebar-body')!;
      if (this === list) return { top: 100, bottom: 300 } as DOMRect;
      const index = files.findIndex((f) => f.id === this.getAttribute('data-nav-id'));
      const top = 100 + 20 * index - list.scrollTop;
      return { top, bottom: top + 20 } as DOMRect;
    });
  }

  it('scrolls the least that shows a new current entry, and leaves a hand-scrolled list alone until the next one', async () => {
    const w = mountSidebar({ nav: files, activeId: files[0].id });
    layOut();
    const list = w.get('.kv-sidebar-body').element;
    const current = async (i: number) => {
      await w.setProps({ activeId: files[i].id });
      return list.scrollTop;
    };
    expect(await current(3)).toBe(0);
    expect(await current(20)).toBe(220);

    list.scrollTop = 0;
    expect(await current(20)).toBe(0);
    await w.get('[data-nav-id="f1--__file__"] .kv-nav-caret').trigger('click');
    expect(list.scrollTop).toBe(0);

    expect(await current(21)).toBe(240);
    expect(await current(2)).toBe(40);
    // A heading of a folded file shows on its file's entry.
    await w.setProps({ activeId: 'f29--h' });
    expect(list.scrollTop).toBe(400);
  });

  it('shows the current entry again after "unfold all" moves it', async () => {
    // Unfolded, each file lists one heading below it: every entry, file or heading, is 20 px.
    const w = mountSidebar({ nav: files, activeId: 'f12--h' });
    const list = w.get('.kv-sidebar-body').element;
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
      if (this === list) return { top: 100, bottom: 300 } as DOMRect;
      const entries = [...list.querySelectorAll('[data-nav-id]')];
      const top = 100 + 20 * entries.indexOf(this) - list.scrollTop;
      return { top, bottom: top + 20 } as DOMRect;
    });
    list.scrollTop = 140; // f12's entry at the list's bottom edge
    await toggleAll(w).trigger('click');
    // f12's heading is the 26th entry now: 100 + 500 - 140 = 460, past the bottom at 300.
    expect(list.scrollTop).toBe(320);
  });
});

describe('Sidebar with thousands of headings', () => {
  // One file, so its list is unfolded; the current heading is the last one, far past the first slice.
  const count = HEADING_SLICE * 2 + 10;
  const many: NavEntry[] = [{ id: 'm--__file__', name: 'm.md', headings: Array.from({ length: count }, (_, i) => h(`m--h${i}`, 1)) }];
  const last = `m--h${count - 1}`;

  it('lists a first slice at once, the rest over the next frames, and then shows the current heading', async () => {
    const w = mountSidebar({ nav: many });
    const list = w.get('.kv-sidebar-body').element;
    // Each entry 20 px high, in a list showing 200 px from y = 100.
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
      if (this === list) return { top: 100, bottom: 300 } as DOMRect;
      const index = Number(/h(\d+)$/.exec(this.getAttribute('data-nav-id') ?? '')?.[1] ?? 0);
      const top = 120 + 20 * index - list.scrollTop;
      return { top, bottom: top + 20 } as DOMRect;
    });
    await w.setProps({ activeId: last });
    expect(w.findAll('.kv-nav-h')).toHaveLength(HEADING_SLICE);
    expect(list.scrollTop).toBe(0);

    await vi.waitFor(() => expect(w.findAll('.kv-nav-h')).toHaveLength(count));
    expect(w.findAll('.kv-nav-h').map((e) => e.attributes('data-nav-id'))).toEqual(many[0].headings.map((x) => x.id));
    await vi.waitFor(() => expect(list.scrollTop).toBe(20 * count - 180));
    expect(w.get('.kv-nav-h.active').attributes('data-nav-id')).toBe(last);
  });

  it('starts again from one slice when a new list arrives', async () => {
    const w = mountSidebar({ nav: many });
    await vi.waitFor(() => expect(w.findAll('.kv-nav-h')).toHaveLength(count));
    await w.setProps({ nav: [{ ...many[0], headings: [...many[0].headings] }] });
    expect(w.findAll('.kv-nav-h')).toHaveLength(HEADING_SLICE);
  });
});

describe('Sidebar scale', () => {
  // happy-dom resolves var() but leaves calc() as written; evaluate "calc(Npx * F)" here.
  function px(value: string): number {
    const calc = /^calc\(([\d.]+)px \* ([\d.]+)\)$/.exec(value);
    if (calc) return Math.round(Number(calc[1]) * Number(calc[2]) * 1000) / 1000;
    return Number(/^([\d.]+)px$/.exec(value)![1]);
  }

  it('multiplies file names and level-1/2 headings by the scale, not level-3 headings', () => {
    const style = document.createElement('style');
    style.textContent = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../styles/sidebar.css'), 'utf8');
    document.head.appendChild(style);
    document.documentElement.style.setProperty('--kv-toc-scale', '1.4');
    try {
      const w = mountSidebar({ nav: one });
      const size = (selector: string) => px(getComputedStyle(w.get(selector).element).fontSize);
      expect(size('.kv-nav-filebtn')).toBe(17.5);
      expect(size('.kv-nav-h1 > button')).toBe(16.8);
      expect(size('.kv-nav-h2 > button')).toBe(16.8);
      expect(size('.kv-nav-h3 > button')).toBe(11.5);
    } finally {
      style.remove();
      document.documentElement.style.removeProperty('--kv-toc-scale');
    }
  });
});

describe('Sidebar filter and titles', () => {
  it('opens on Ctrl+Shift+F, narrows as typed, jumps to the first on Enter and clears on Escape', async () => {
    const w = mountSidebar();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F', code: 'KeyF', ctrlKey: true, shiftKey: true }));
    await nextTick();
    await nextTick();
    const field = w.get<HTMLInputElement>('.kv-sidebar-filter-field');
    expect(document.activeElement).toBe(field.element);

    await field.setValue('SETUP');
    expect(w.findAll('.kv-nav-filebtn').map((b) => b.attributes('data-nav-id'))).toEqual(['a--__file__']);
    // The matching heading shows although its file is folded.
    expect(w.findAll('.kv-nav-h').map((li) => li.attributes('data-nav-id'))).toEqual(['a--setup']);
    await field.trigger('keydown', { key: 'Enter' });
    expect(w.emitted('jump')).toEqual([['a--setup']]);

    await field.trigger('keydown', { key: 'Escape' });
    expect(field.element.value).toBe('');
    expect(w.findAll('.kv-nav-filebtn')).toHaveLength(3);
    await field.trigger('keydown', { key: 'Escape' });
    expect(w.find('.kv-sidebar-filter-field').exists()).toBe(false);
  });

  it('says so when nothing matches', async () => {
    const w = mountSidebar();
    await w.get('.kv-filter-toggle').trigger('click');
    await w.get('.kv-sidebar-filter-field').setValue('該当なし');
    expect(w.findAll('.kv-nav-filebtn')).toHaveLength(0);
    expect(w.get('.kv-filter-none').text()).toBe('一致する項目はありません');
  });

  it('shows a title with the file name on hover, and a name alone as it is', () => {
    const w = mountSidebar({ nav: [{ ...three[0], label: 'はじめに' }, three[1]] });
    const names = w.findAll('.kv-nav-filename');
    expect(names.map((n) => [n.text(), n.attributes('title')])).toEqual([
      ['はじめに', 'はじめに\na.md'],
      ['b.md', 'b.md'],
    ]);
  });
});

// A book of hundreds of files changes one entry at a time (a file rendered, the current place
// moving): only the entries concerned are drawn again.
describe('Sidebar redraws', () => {
  function mountCounting(props: Record<string, unknown>) {
    const redrawn: string[] = [];
    const w = mount(Sidebar, {
      props: { nav: three, ...props },
      attachTo: document.body,
      global: {
        mixins: [{
          updated(this: { $props: { entry?: NavEntry } }) {
            if (this.$props.entry) redrawn.push(this.$props.entry.id);
          },
        }],
      },
    });
    return { w, redrawn };
  }

  it.each([
    ['the current heading moving to another file', { activeId: 'a--setup' }, { activeId: 'c--notes' }, ['a--__file__', 'c--__file__']],
    ['the current heading moving within a file', { activeId: 'a--intro' }, { activeId: 'a--setup' }, ['a--__file__']],
    ['one file rendered', {}, { nav: [three[0], { ...three[1], headings: [h('b--new', 1)] }, three[2]] }, ['b--__file__']],
  ])('only the entries concerned: %s', async (_, before, after, expected) => {
    const { w, redrawn } = mountCounting({ bookNumber: 1, ...before });
    await nextTick();
    redrawn.length = 0;
    await w.setProps(after);
    await nextTick();
    expect([...new Set(redrawn)].sort()).toEqual(expected);
  });
});
