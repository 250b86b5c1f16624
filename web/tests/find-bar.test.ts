import './render-dom-shim';
import { mount, type VueWrapper } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nextTick, shallowRef } from 'vue';
import { BOOK_VIEW, type BookView } from '../book/bookView';
import FindBar from '../find/FindBar.vue';
import { renderFile } from '../render';
import { finishDetection } from '../passes/detectionPass';
import { store } from '../store';
import { resetStore } from './app-helpers';

// The page here has no layout: the whole book counts as in view and scrolling is recorded.
const revealed: string[] = [];
vi.mock('../find/findView', () => ({
  spansInView: (book: { count: number }) =>
    Array.from({ length: book.count }, (_, section) => ({ section, from: 0, to: Infinity })),
  revealRange: (_: HTMLElement, range: Range) => revealed.push(range.toString()),
  rangeInView: () => true,
}));

// Which queries were searched, to see that a frame searches once however much was typed.
const searched: string[] = [];
vi.mock('../find/findSearch', async (original) => {
  const mod = await original<typeof import('../find/findSearch')>();
  class RecordedSearch extends mod.FindSearch {
    constructor(...args: ConstructorParameters<typeof mod.FindSearch>) {
      super(...args);
      searched.push(args[1]);
    }
  }
  return { ...mod, FindSearch: RecordedSearch };
});

// The engine's highlight registry, which the page's test environment lacks.
class FakeHighlight extends Set<Range> {
  priority = 0;
}
const registry = new Map<string, FakeHighlight>();
function stubHighlights() {
  vi.stubGlobal('Highlight', FakeHighlight);
  vi.stubGlobal('CSS', { highlights: registry });
}
const paintedCurrent = () => [...(registry.get('kv-find-current') ?? [])].map((r) => r.toString());
const paintedCount = () => (registry.get('kv-find')?.size ?? 0) + (registry.get('kv-find-current')?.size ?? 0);

// Animation frames run when the test says so.
let frames: FrameRequestCallback[] = [];
beforeEach(() => {
  stubHighlights();
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (cb: FrameRequestCallback) => frames.push(cb));
  vi.stubGlobal('cancelAnimationFrame', (id: number) => {
    frames[id - 1] = () => {};
  });
});

async function settle() {
  for (let i = 0; i < 5; i++) {
    const due = frames;
    frames = [];
    for (const cb of due) cb(performance.now());
    await new Promise((resolve) => setTimeout(resolve, 0));
    await nextTick();
  }
}

// "fox" occurs in file a (twice) and file c, "灯台守" once in file b.
const files = () =>
  [
    ['a.md', '# Fox\n\nThe quick brown fox.'],
    ['b.md', '灯台守の話。'],
    ['c.md', '```\nFOX in code\n```'],
  ].map(([name, content]) => renderFile({ name, content }));

let wrapper: VueWrapper<InstanceType<typeof FindBar>>;
let focusBook: ReturnType<typeof vi.fn<() => void>>;
let article: HTMLElement;

function showBook(list = files()) {
  article.innerHTML = list.map((f) => `<section class="kv-file">${f.html}</section>`).join('\n');
  store.book.files = list;
}

beforeEach(() => {
  resetStore();
  revealed.length = 0;
  searched.length = 0;
  const container = document.createElement('div');
  article = document.createElement('article');
  container.append(article);
  document.body.append(container);
  store.book.folder = '/books/harbour';
  showBook();
  focusBook = vi.fn<() => void>();
  const bookView: BookView = { elements: () => ({ container, article }), layOutAround: () => {}, focus: focusBook, beforeJump: () => {} };
  wrapper = mount(FindBar, {
    global: { provide: { [BOOK_VIEW as symbol]: shallowRef(bookView) } },
    attachTo: document.body,
  });
});

afterEach(() => {
  wrapper.unmount();
  document.body.innerHTML = '';
  vi.unstubAllGlobals();
});

const field = () => wrapper.find<HTMLInputElement>('.kv-find-input');
const count = () => wrapper.find('.kv-find-count').text();
async function type(...texts: string[]) {
  for (const text of texts) await field().setValue(text);
}
async function key(name: string, init: KeyboardEventInit = {}) {
  field().element.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...init }));
  await settle();
}

describe('the find bar', () => {
  it('opens with a focused empty field and no count, and selects its text when asked again', async () => {
    expect(wrapper.find('.kv-find').exists()).toBe(false);
    await wrapper.vm.show();
    const bar = wrapper.get('.kv-find');
    expect(bar.attributes()).toHaveProperty('data-no-print');
    expect(field().attributes('placeholder')).toBe('ページ内を検索');
    expect(document.activeElement).toBe(field().element);
    expect(count()).toBe('');
    await type('fox');
    field().element.setSelectionRange(3, 3);
    await wrapper.vm.show();
    expect([field().element.selectionStart, field().element.selectionEnd]).toEqual([0, 3]);
  });

  it('searches once per frame for what was typed by then, and shows the first match', async () => {
    await wrapper.vm.show();
    await settle(); // the book's text is read ahead meanwhile
    await type('f', 'fo', 'FOX');
    expect(searched).toEqual([]);
    await settle();
    expect(searched).toEqual(['FOX']);
    expect([count(), paintedCurrent(), revealed]).toEqual(['1 / 3', ['Fox'], ['Fox']]);
    expect(paintedCount()).toBe(3);
  });

  it.each([
    ['a Japanese word', '灯台守', '1 / 1', false],
    ['a word that is nowhere', 'zebra', '見つかりません', true],
    ['an empty field', '', '', false],
  ])('counts %s', async (_, text, shown, error) => {
    await wrapper.vm.show();
    await type('fox');
    await settle();
    await type(text);
    await settle();
    expect(count()).toBe(shown);
    expect(wrapper.find('.kv-find-count').classes('kv-find-none')).toBe(error);
    if (!text || error) expect(paintedCount()).toBe(0);
  });

  it('steps with Enter and Shift+Enter and the buttons, wrapping round, but not while converting', async () => {
    await wrapper.vm.show();
    await type('fox');
    await settle();
    const seen = [count()];
    await key('Enter');
    seen.push(count());
    await key('Enter');
    seen.push(count());
    await key('Enter'); // past the last: back to the first
    seen.push(count());
    await key('Enter', { shiftKey: true }); // before the first: the last
    seen.push(count());
    await key('Enter', { isComposing: true }); // confirms the input method's conversion only
    seen.push(count());
    await wrapper.get('.kv-find-prev').trigger('click');
    await settle();
    seen.push(count());
    await wrapper.get('.kv-find-next').trigger('click');
    await settle();
    seen.push(count());
    expect(seen).toEqual(['1 / 3', '2 / 3', '3 / 3', '1 / 3', '3 / 3', '3 / 3', '2 / 3', '3 / 3']);
    expect(revealed.at(-1)).toBe('FOX');
  });

  it('closes on Escape, giving the book the focus and clearing the paint, and finds again on opening', async () => {
    await wrapper.vm.show();
    await type('fox');
    await settle();
    await key('Escape');
    expect(wrapper.find('.kv-find').exists()).toBe(false);
    expect(focusBook).toHaveBeenCalledTimes(1);
    expect(paintedCount()).toBe(0);
    await wrapper.vm.show();
    await settle();
    expect([field().element.value, count()]).toEqual(['fox', '1 / 3']);
  });

  // Closed at the second match: find next and previous go on from it; the bar opened again
  // (Ctrl+F) searches from the view, here the top of the book.
  it.each([
    ['find next', 'next', '3 / 3', 'FOX'],
    ['find previous', 'previous', '1 / 3', 'Fox'],
    ['opening the bar', 'show', '1 / 3', 'Fox'],
  ] as const)('opens on %s while closed at the second match', async (_, action, shown, match) => {
    await wrapper.vm.show();
    await type('fox');
    await settle();
    await key('Enter');
    expect(count()).toBe('2 / 3');
    await key('Escape');
    await wrapper.vm[action]();
    await settle();
    expect(wrapper.find('.kv-find').exists()).toBe(true);
    expect([count(), paintedCurrent()]).toEqual([shown, [match]]);
  });

  it('keeps its matches when a code block is highlighted after the book is shown, and paints them in the new text', async () => {
    await wrapper.vm.show();
    await type('fox');
    await settle();
    await key('Enter');
    await key('Enter');
    expect([count(), paintedCurrent()]).toEqual(['3 / 3', ['FOX']]);
    const code = article.querySelector('pre.kv-pre > code')!;
    finishDetection();
    await settle();
    expect(code.querySelector('span')).not.toBeNull();
    expect([searched, count(), paintedCurrent()]).toEqual([['fox'], '3 / 3', ['FOX']]);
    const current = [...registry.get('kv-find-current')!][0];
    expect(code.contains(current.startContainer)).toBe(true);
  });

  it('empties the field when another book is shown and keeps the bar open', async () => {
    await wrapper.vm.show();
    await type('fox');
    await settle();
    store.book.folder = '/books/other';
    showBook([renderFile({ name: 'x.md', content: 'fox' })]);
    await settle();
    expect(wrapper.find('.kv-find').exists()).toBe(true);
    expect([field().element.value, count(), paintedCount()]).toEqual(['', '', 0]);
  });

  // A book still arriving: a file fills in between the typing and the frame that searches. The
  // match shown for the previous text must not make the new one count as shown.
  it('shows the match of a new query when a file fills in before its search begins', async () => {
    await wrapper.vm.show();
    await type('fox');
    await settle();
    expect(revealed).toEqual(['Fox']);
    await type('灯台守');
    article.children[2].insertAdjacentHTML('beforeend', '<p>filled in</p>');
    await nextTick();
    await settle();
    expect([count(), paintedCurrent(), revealed]).toEqual(['1 / 1', ['灯台守'], ['Fox', '灯台守']]);
  });

  it('searches the same folder read again for the query', async () => {
    await wrapper.vm.show();
    await type('fox');
    await settle();
    showBook([renderFile({ name: 'a.md', content: 'fox and fox' })]);
    await settle();
    expect([field().element.value, count(), paintedCurrent()]).toEqual(['fox', '1 / 2', ['fox']]);
  });
});

describe('the results list', () => {
  const listed = () => store.book.files.map((file) => ({ label: file.name, headings: file.headings }));
  const rows = () => wrapper.findAll('.kv-fr-row:not(.kv-fr-more)').map((row) => row.text());
  const activeRow = () => wrapper.findAll('.kv-fr-row').findIndex((row) => row.classes('active'));
  const listOpen = () => wrapper.find('.kv-find-results').exists();
  async function openList(query: string) {
    await wrapper.setProps({ listedFiles: listed() });
    await wrapper.vm.show();
    await type(query);
    await settle();
    await key('Enter', { altKey: true });
  }

  it('opens on Alt+Enter with every match by file and heading, at the current match, not printed', async () => {
    await wrapper.setProps({ listedFiles: listed() });
    await wrapper.vm.show();
    await type('fox');
    await settle();
    await key('Enter'); // the second match is current
    await key('Enter', { altKey: true });
    const names = wrapper.findAll('.kv-fr-file-name').map((name) => [name.get('.kv-fr-file-label').text(), name.get('.kv-fr-count').text()]);
    expect(names).toEqual([['a.md', '2 件'], ['c.md', '1 件']]);
    expect(wrapper.findAll('.kv-fr-heading').map((heading) => heading.text())).toEqual(['Fox']);
    expect(rows()).toEqual(['Fox', 'The quick brown fox.', 'FOX in code']);
    expect(wrapper.findAll('.kv-fr-match').map((mark) => mark.text())).toEqual(['Fox', 'fox', 'FOX']);
    expect([activeRow(), wrapper.get('.kv-find-results-head').text()]).toEqual([1, '3 件']);
    expect(field().attributes('aria-activedescendant')).toBe(wrapper.get('.kv-fr-row.active').attributes('id'));
    expect(wrapper.get('.kv-find-results').attributes()).toHaveProperty('data-no-print');
    expect(document.activeElement).toBe(field().element);
  });

  it('moves with the arrows within its ends and chooses with Enter; Escape closes it before the bar', async () => {
    await openList('fox');
    const seen = [activeRow()];
    for (const name of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp']) {
      await key(name);
      seen.push(activeRow());
    }
    expect(seen).toEqual([0, 1, 2, 2, 1]);
    await key('Enter');
    expect([listOpen(), count(), paintedCurrent(), revealed.at(-1)]).toEqual([false, '2 / 3', ['fox'], 'fox']);
    expect(document.activeElement).toBe(field().element);
    await key('Enter'); // the list closed, Enter goes on from the match chosen
    expect(count()).toBe('3 / 3');
    await key('Enter', { altKey: true });
    await key('Escape');
    expect([listOpen(), wrapper.find('.kv-find').exists()]).toEqual([false, true]);
    await key('Escape');
    expect(wrapper.find('.kv-find').exists()).toBe(false);
  });

  it('chooses the row clicked', async () => {
    await openList('fox');
    await wrapper.findAll('.kv-fr-row')[2].trigger('click');
    await settle();
    expect([listOpen(), count(), paintedCurrent()]).toEqual([false, '3 / 3', ['FOX']]);
  });

  it('follows the query as it changes', async () => {
    await openList('fox');
    await type('quick');
    await settle();
    expect(rows()).toEqual(['The quick brown fox.']);
    await type('zebra');
    await settle();
    expect([rows(), wrapper.get('.kv-find-results-head').text()]).toEqual([[], '見つかりません']);
  });

  it('takes in a file that fills in while it is open, keeping the row the reader is at', async () => {
    await openList('fox');
    await key('ArrowDown');
    // File b's section is filled with new text, as a file rendered late fills its placeholder.
    article.querySelectorAll('section.kv-file')[1].innerHTML = renderFile({ name: 'b.md', content: 'A fox at sea.' }).html;
    await settle();
    expect(rows()).toEqual(['Fox', 'The quick brown fox.', 'A fox at sea.', 'FOX in code']);
    expect([activeRow(), wrapper.get('.kv-find-results-head').text()]).toEqual([1, '4 件']);
  });

  it("keeps the row the reader moved to when the current match's row is built only later", async () => {
    await wrapper.setProps({ listedFiles: listed() });
    await wrapper.vm.show();
    await type('fox');
    await settle();
    await key('Enter');
    await key('Enter'); // the current match is in file c
    // A slow page: each slice of building gets through one file only.
    let clock = 0;
    vi.spyOn(performance, 'now').mockImplementation(() => (clock += 10));
    const press = (init: KeyboardEventInit) =>
      field().element.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));
    press({ key: 'Enter', altKey: true });
    await nextTick();
    await nextTick();
    expect(rows()).toEqual(['Fox', 'The quick brown fox.']); // file a alone so far
    press({ key: 'ArrowDown' });
    await settle();
    vi.restoreAllMocks();
    expect(rows()).toEqual(['Fox', 'The quick brown fox.', 'FOX in code']);
    expect(activeRow()).toBe(1);
  });

  it('shows the first rows of a file and more on request, going on at the first row added', async () => {
    showBook([renderFile({ name: 'a.md', content: Array.from({ length: 25 }, (_, i) => `fox${i}`).join(' ') })]);
    await openList('fox');
    expect([rows().length, wrapper.get('.kv-fr-more').text()]).toEqual([20, 'さらに表示（残り 5 件）']);
    await key('PageDown');
    await key('PageDown'); // past the twentieth row: 「さらに表示」
    expect(wrapper.get('.kv-fr-more').classes('active')).toBe(true);
    await key('Enter');
    // (The list puts in the page only the lines near its view, which this page without layout
    // counts as its top: the rows around the active one are looked at, not all of them.)
    expect(wrapper.find('.kv-fr-more').exists()).toBe(false);
    expect(wrapper.get('.kv-fr-row.active .kv-fr-match').element.nextSibling?.textContent).toMatch(/^20 /);
    expect(rows().at(-1)).toMatch(/fox24$/);
  });
});
