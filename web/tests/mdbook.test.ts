import './render-dom-shim';
import { mount, type VueWrapper } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nextTick } from 'vue';
import MdBook from '../book/MdBook.vue';
import { renderFile } from '../render';
import { renderDiagrams, rerenderDiagrams } from '../passes/diagrams';
import { pendingDetectionSelector } from '../render/detectionMark';
import { store } from '../store';
import { installFakeApi, resetStore, type FakeApi } from './app-helpers';

// Where the view was sent: instant scrolls through the engine, smooth jumps through the page's
// own animation (tested on its own), both named by their target.
const scrolledTo = (el: Element) => scrolled.push(el.id || `name=${el.getAttribute('name')}`);
vi.mock('../book/smoothJump', () => ({
  smoothJump: (_: HTMLElement, place: HTMLElement) => scrolledTo(place),
  stopSmoothJump: () => {},
}));

// The diagram passes are only checked for being started with the right container and mode.
vi.mock('../passes/diagrams', () => ({
  renderDiagrams: vi.fn(async () => {}),
  rerenderDiagrams: vi.fn(async () => {}),
}));

const book = () => [
  renderFile({
    name: 'a.md',
    content: [
      '# Intro',
      '',
      '[site](https://example.com/a) [top](#a--intro) [same](#setup) [next](other.md) [mail](mailto:x@example.com)',
      '',
      '| link |',
      '|---|',
      '| [cell](HTTPS://example.org/t) |',
      '',
      '## Setup',
    ].join('\n'),
  }),
  renderFile({ name: 'b.md', content: '## Setup\n\n[back](#setup) [none](#nowhere) [bare](#)' }),
];

let api: FakeApi;
let wrapper: VueWrapper<InstanceType<typeof MdBook>> | null = null;
let scrolled: string[];

function mountBook(files = book()) {
  wrapper = mount(MdBook, { props: { files }, attachTo: document.body });
  return wrapper;
}

/** Clicks the link with this text and tells whether the page cancelled the click. */
function click(text: string): boolean {
  const link = [...wrapper!.element.querySelectorAll('a')].find((a) => a.textContent === text)!;
  const event = new MouseEvent('click', { bubbles: true, cancelable: true });
  link.dispatchEvent(event);
  return event.defaultPrevented;
}

beforeEach(() => {
  resetStore();
  api = installFakeApi();
  scrolled = [];
  vi.spyOn(HTMLElement.prototype, 'scrollIntoView').mockImplementation(function (this: HTMLElement) {
    scrolledTo(this);
  });
  vi.mocked(renderDiagrams).mockClear();
  vi.mocked(rerenderDiagrams).mockClear();
});

afterEach(() => {
  wrapper?.unmount();
  wrapper = null;
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('MdBook clicks', () => {
  it.each([
    ['a marked external link', 'site', 'https://example.com/a'],
    ['an unmarked link in a table cell', 'cell', 'HTTPS://example.org/t'],
  ])('opens %s in the browser', (_, text, href) => {
    mountBook();
    expect(click(text)).toBe(true);
    expect(api.openExternal).toHaveBeenCalledWith(href);
    expect(scrolled).toEqual([]);
  });

  it.each([
    ['an exact id', 'top', ['a--intro']],
    ['a bare slug, to its first match in book order', 'same', ['a--setup']],
    ['a bare slug from a later file, still to the first match', 'back', ['a--setup']],
    ['an id that matches nothing', 'none', []],
    ['a lone hash', 'bare', []],
  ])('jumps inside the book for %s', (_, text, ids) => {
    mountBook();
    expect(click(text)).toBe(true);
    expect(scrolled).toEqual(ids);
    expect(api.openExternal).not.toHaveBeenCalled();
  });

  it.each([
    ['"#x" to the document\'s own id x', 'x', ['user-content-x']],
    ['"#y" to the document\'s own anchor named y', 'y', ['name=user-content-y']],
    ['a bare heading slug past a document id with the same ending', 's', ['c--setup']],
    ['the moved id written out', 'ux', ['user-content-x']],
  ])('jumps for %s', (_, text, ids) => {
    const raw = renderFile({
      name: 'c.md',
      content: '<span id="q--setup"></span> <a name="y"></a> <b id="x"></b>\n\n[x](#x) [y](#y) [s](#setup) [ux](#user-content-x)\n\n## Setup',
    });
    mountBook([raw]);
    expect(click(text)).toBe(true);
    expect(scrolled).toEqual(ids);
  });

  it.each([
    ['a relative path', 'next'],
    ['a mail address', 'mail'],
  ])('lets %s through', (_, text) => {
    mountBook();
    expect(click(text)).toBe(false);
    expect(api.openExternal).not.toHaveBeenCalled();
    expect(scrolled).toEqual([]);
  });

  it('jumps from the outside by id', () => {
    const w = mountBook();
    w.vm.scrollTo('setup');
    w.vm.scrollTo('b--setup');
    expect(scrolled).toEqual(['a--setup', 'b--setup']);
  });
});

describe('MdBook links between files', () => {
  const linked = () => [
    renderFile({
      name: 'a.md',
      content: [
        '[next](b.md) [setup](./b.md#Setup) [inst](b.md#インストール) [page](b.html#setup) [top](b.md#nowhere)',
        '[raw](<#Raw Identifiers>) [gone](missing.md "見出し") [lic](../LICENSE) [sub](docs/) [設定](設定.txt)',
        '',
        '## Raw identifiers',
      ].join('\n'),
    }),
    renderFile({ name: 'b.md', content: '# B\n\n## Setup\n\n## インストール' }),
  ];

  it.each([
    ['a file', 'next', 'b--__file__'],
    ['a heading of a file by its text', 'setup', 'b--setup'],
    ['a Japanese heading of a file', 'inst', 'b--インストール'],
    ['the page named like a file', 'page', 'b--setup'],
    ['the top of a file whose fragment names nothing', 'top', 'b--__file__'],
    ['a heading of this file by its text with a space', 'raw', 'a--raw-identifiers'],
  ])('jumps to %s and makes it the current place', (_, text, id) => {
    const w = mountBook(linked());
    expect(click(text)).toBe(true);
    expect(scrolled).toEqual([id]);
    expect(w.emitted('active-change')).toEqual([[id]]);
  });

  it.each([
    ['a file not in the book (below the link\'s own title)', 'gone', '見出し\nmissing.md'],
    ['a way out of the folder', 'lic', '../LICENSE'],
    ['a folder', 'sub', 'docs/'],
    ['another kind of file (decoded as written)', '設定', '設定.txt'],
  ])('leaves a link to %s alone and shows its address', (_, text, title) => {
    const w = mountBook(linked());
    const link = [...w.element.querySelectorAll('a')].find((a) => a.textContent === text)!;
    expect(link.getAttribute('title')).toBe(title);
    expect(click(text)).toBe(false);
    expect(scrolled).toEqual([]);
    expect(w.emitted('active-change')).toBeUndefined();
  });

  it('gives links that work no tooltip of their own', () => {
    const w = mountBook(linked());
    const titled = [...w.element.querySelectorAll('a[title]')].map((a) => a.textContent);
    expect(titled).toEqual(['gone', 'lic', 'sub', '設定']);
  });
});

describe('MdBook scrolling', () => {
  // Places the book's headings and anchors at fixed tops and lets one animation frame run.
  function layOut(w: NonNullable<typeof wrapper>, tops: Record<string, number>) {
    const root = w.element as HTMLElement;
    vi.spyOn(root, 'getBoundingClientRect').mockReturnValue({ top: 100 } as DOMRect);
    for (const el of root.querySelectorAll<HTMLElement>('[id]')) {
      vi.spyOn(el, 'getBoundingClientRect').mockReturnValue({ top: tops[el.id] ?? 10_000 } as DOMRect);
    }
    // A file's section begins where its first place (the file's anchor) does.
    for (const section of root.querySelectorAll<HTMLElement>('section.kv-file')) {
      const first = section.querySelector('[id]');
      vi.spyOn(section, 'getBoundingClientRect').mockReturnValue({ top: (first && tops[first.id]) ?? 10_000 } as DOMRect);
    }
  }
  async function scrollTo(w: NonNullable<typeof wrapper>, offset: number, events = 1) {
    w.element.scrollTop = offset;
    for (let i = 0; i < events; i++) w.element.dispatchEvent(new Event('scroll'));
    await new Promise((resolve) => requestAnimationFrame(() => resolve(null)));
    await nextTick();
  }

  it('reports the last place at or above the line 80 px below the top, once per frame', async () => {
    const w = mountBook();
    // Container top 100, so the line is at 180.
    layOut(w, { 'a--__file__': -400, 'a--intro': 120, 'a--setup': 180, 'b--__file__': 181, 'b--setup': 400 });
    await scrollTo(w, 300, 3);
    expect(w.emitted('active-change')).toEqual([['a--setup']]);
    await scrollTo(w, 300);
    expect(w.emitted('active-change')).toEqual([['a--setup'], ['a--setup']]);
  });

  it('reports nothing while the first place is below the line', async () => {
    const w = mountBook();
    layOut(w, {});
    await scrollTo(w, 10);
    expect(w.emitted('active-change')).toBeUndefined();
  });

  it('shows back-to-top only beyond 600 px, without touching the article', async () => {
    const w = mountBook();
    layOut(w, {});
    const marker = document.createElement('i');
    w.get('article').element.appendChild(marker);

    await scrollTo(w, 600);
    expect(w.find('.kv-to-top').exists()).toBe(false);
    await scrollTo(w, 601);
    expect(w.get('.kv-to-top').attributes('title')).toBe('先頭へ戻る（Ctrl+Home）');
    expect(marker.isConnected).toBe(true);

    await w.setProps({ files: [] });
    await scrollTo(w, 900);
    expect(w.find('.kv-to-top').exists()).toBe(false);
    expect(w.find('.kv-book-empty').exists()).toBe(true);
  });
});

describe('MdBook books and themes', () => {
  it('shows a new book from its top and starts the diagram pass in the current mode', async () => {
    const w = mountBook([]);
    expect(w.get('.kv-book-empty h2').text()).toBe('フォルダを開いてください');
    expect(w.get('.kv-book-empty p').text()).toContain('(⌘O / Ctrl+O)');
    w.element.scrollTop = 500;
    store.settings.darkMode = false;
    await nextTick();
    vi.mocked(rerenderDiagrams).mockClear();

    await w.setProps({ files: book() });
    await nextTick();
    expect(w.element.scrollTop).toBe(0);
    expect(w.findAll('section.kv-file')).toHaveLength(2);
    expect(renderDiagrams).toHaveBeenCalledWith(w.element, false);
    expect(w.find('.kv-book-empty').exists()).toBe(false);
  });

  it('redraws diagrams on a theme switch without rewriting the article', async () => {
    const w = mountBook();
    const article = w.get('article').element;
    const first = article.firstElementChild;
    store.settings.darkMode = false;
    await nextTick();
    await nextTick();
    expect(rerenderDiagrams).toHaveBeenCalledWith(w.element, false);
    expect(article.firstElementChild).toBe(first);
  });

  it('highlights every block waiting for detection when printing starts, only while shown', async () => {
    const unlabelled = () => [renderFile({ name: 'c.md', content: '```\nconst answer = 42;\n```' })];
    const pending = (root: Element) => root.querySelectorAll(pendingDetectionSelector()).length;
    const w = mountBook(unlabelled());
    expect(pending(w.element)).toBe(1);
    window.dispatchEvent(new Event('beforeprint'));
    expect(pending(w.element)).toBe(0);

    // An unmounted view leaves printing alone: its blocks keep waiting.
    const article = w.get('article').element;
    article.innerHTML = renderFile({ name: 'd.md', content: '```\nlet x = 1;\n```' }).html;
    w.unmount();
    wrapper = null;
    document.body.append(article);
    window.dispatchEvent(new Event('beforeprint'));
    expect(pending(article)).toBe(1);
  });
});
