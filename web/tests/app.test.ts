import './render-dom-shim';
import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nextTick, watch } from 'vue';
import App from '../components/App.vue';
import { folderDisplayName } from '../shared/folderName';
import { SETTINGS_KEYS, checkForUpdate, store } from '../store';
import { bookOf, installFakeApi, resetStore, type FakeApi } from './app-helpers';

// The update check talks to the host's platform operations; here it only has to be started.
vi.mock('../store', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../store')>()),
  checkForUpdate: vi.fn(async () => {}),
}));

let api: FakeApi;
let wrapper: ReturnType<typeof mount> | null = null;

async function start(stored: Record<string, unknown> | Error = {}) {
  api = installFakeApi(stored);
  wrapper = mount(App, { attachTo: document.body });
  await settle();
  return wrapper;
}

/** Lets host answers, the renderer's batches and Vue's updates run out. */
// A book renders a file per turn of the event loop here (no workers): a load is waited for to
// its end.
async function settle() {
  for (let i = 0; i < 5 || (store.book.loading && i < 500); i++) {
    await flushPromises();
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
}

const text = (selector: string) => wrapper!.findAll(selector).map((el) => el.text());

beforeEach(() => {
  resetStore();
  vi.mocked(checkForUpdate).mockClear();
});

afterEach(() => {
  wrapper?.unmount();
  wrapper = null;
  document.body.innerHTML = '';
});

describe('start-up', () => {
  const RESTORE = { restoreLastFolder: true, hasOpenedFolder: true, lastFolder: '/home/u/notes' };

  it('subscribes to the menu events in order and starts a silent update check', async () => {
    await start();
    expect(api.subscribed()).toEqual([
      'menu:open-folder',
      'menu:reload',
      'menu:print',
      'menu:manual',
      'menu:check-update',
      'menu:find',
      'menu:find-next',
      'menu:find-previous',
      'menu:back',
      'menu:forward',
      'menu:zoom-in',
      'menu:zoom-out',
      'menu:zoom-reset',
      'book:changed',
      'app:open-request',
    ]);
    expect(checkForUpdate).toHaveBeenCalledWith({ silent: true });
    expect(document.documentElement.classList.contains('kv-dark')).toBe(true);
    expect(wrapper!.find('.kv-empty').exists()).toBe(true);
    expect(wrapper!.find('.kv-book-empty').exists()).toBe(true);
  });

  it('applies a stored light scheme, and each later switch at once', async () => {
    await start({ darkMode: false });
    expect([...document.documentElement.classList]).toEqual(['kv-light']);
    store.settings.darkMode = true;
    await nextTick();
    expect([...document.documentElement.classList]).toEqual(['kv-dark']);
  });

  it('restores the last folder when all three conditions hold', async () => {
    await start(RESTORE);
    expect(api.readFolder).toHaveBeenCalledWith('/home/u/notes');
    expect(api.selectFolder).not.toHaveBeenCalled();
    expect(store.book.loading).toBe(false);
  });

  it.each([
    ['restore switched off', { ...RESTORE, restoreLastFolder: false }],
    ['no folder ever opened', { ...RESTORE, hasOpenedFolder: false }],
    ['no last folder', { ...RESTORE, lastFolder: '' }],
  ])('does not restore with %s', async (_, stored) => {
    await start(stored);
    expect(api.readFolder).not.toHaveBeenCalled();
  });

  it('shows a restored book with its first file current', async () => {
    api = installFakeApi(RESTORE);
    api.readFolder.mockResolvedValue(bookOf('/home/u/notes', 3));
    wrapper = mount(App, { attachTo: document.body });
    await settle();
    expect(text('.kv-nav-filename')).toEqual(['01-part.md', '02-part.md', '03-part.md']);
    expect(store.book.activeId).toBe('01-part--__file__');
    expect(wrapper.get('.kv-nav-filebtn.active').attributes('data-nav-id')).toBe(store.book.activeId);
  });

  it('shows nothing when the restore fails', async () => {
    const w = await start(RESTORE);
    expect(api.readFolder).toHaveBeenCalled();
    expect(w.find('.kv-banner').exists()).toBe(false);
    expect(store.book.error).toBe('');
    expect(w.find('.kv-book-empty').exists()).toBe(true);
  });

  it('stops after unreadable settings: no subscriptions, no update check, no restore', async () => {
    await start(new Error('設定を読めません'));
    expect(api.onMenu).not.toHaveBeenCalled();
    expect(checkForUpdate).not.toHaveBeenCalled();
    expect(api.readFolder).not.toHaveBeenCalled();
    expect(document.documentElement.className).toBe('kv-dark');
  });

  it('removes its subscriptions when taken down', async () => {
    await start();
    wrapper!.unmount();
    wrapper = null;
    api.fire('menu:open-folder');
    expect(api.selectFolder).not.toHaveBeenCalled();
  });
});

describe('openFolder', () => {
  it('keeps the shown book when the picker is closed, but clears a shown error', async () => {
    const w = await start();
    api.readFolder.mockResolvedValue(bookOf('/a', 2));
    store.settings.lastFolder = '/a';
    api.fire('menu:reload');
    await settle();
    store.book.error = 'old';
    api.fire('menu:open-folder');
    await settle();
    expect(store.book.error).toBe('');
    expect(store.book.folder).toBe('/a');
    expect(store.book.loading).toBe(false);
    expect(api.saveSettings).not.toHaveBeenCalled();
    expect(w.findAll('.kv-nav-file')).toHaveLength(2);
  });

  it.each([
    ['the host error', 'フォルダが見つかりません', 'フォルダが見つかりません'],
    ['the fallback text', '', '読み込みに失敗しました'],
  ])('shows %s in the error banner on failure', async (_, error, shown) => {
    const w = await start();
    api.selectFolder.mockResolvedValue({ ok: false, error });
    await w.get('.kv-empty button').trigger('click');
    await settle();
    expect(w.get('.kv-banner-error').text()).toBe(shown);
    expect(store.settings.hasOpenedFolder).toBe(false);
    expect(api.saveSettings).not.toHaveBeenCalled();
    expect(store.book.loading).toBe(false);
  });

  it('loads the chosen folder, remembers it and saves all settings once', async () => {
    const w = await start();
    api.selectFolder.mockResolvedValue(bookOf('/home/u/docs', 2, ['ファイル数が上限を超えました']));
    api.fire('menu:open-folder');
    await settle();
    expect(store.settings.lastFolder).toBe('/home/u/docs');
    expect(store.settings.hasOpenedFolder).toBe(true);
    expect(api.saveSettings).toHaveBeenCalledTimes(1);
    const saved = api.saveSettings.mock.calls[0][0] as Record<string, unknown>;
    expect(Object.keys(saved)).toEqual([...SETTINGS_KEYS]);
    expect(saved).toMatchObject({ lastFolder: '/home/u/docs', hasOpenedFolder: true });
    expect(text('.kv-banner-warn')).toEqual(['ファイル数が上限を超えました']);
    expect(w.get('.kv-header-folder').attributes('title')).toBe('/home/u/docs');
  });
});

describe('reloadFolder', () => {
  it.each([
    ['the shown folder', { source: { kind: 'folder', path: '/shown' }, folder: '/shown' }, { lastFolder: '/last' }, 'readFolder', ['/shown']],
    ['the last folder when none is shown', { folder: '' }, { lastFolder: '/last' }, 'readFolder', ['/last']],
    ['the folder picker when there is neither', { folder: '' }, { lastFolder: '' }, 'selectFolder', []],
    ['the manual while the manual is shown', { source: { kind: 'manual' }, folder: '(取扱説明書)' }, { lastFolder: '/last' }, 'readManual', []],
  ] as const)('reads %s', async (_, book, settings, call, args) => {
    await start();
    Object.assign(store.book, book);
    Object.assign(store.settings, settings);
    api.fire('menu:reload');
    await settle();
    const called = (['readFolder', 'selectFolder', 'readManual'] as const).filter(
      (name) => api[name].mock.calls.length > 0,
    );
    expect(called).toEqual([call]);
    expect(api[call].mock.calls[0]).toEqual(args);
  });

  /** Reloads the last folder, then what the first reload showed. */
  async function reloadTwice(lastFolder: string) {
    store.settings.lastFolder = lastFolder;
    for (let i = 0; i < 2; i++) {
      api.fire('menu:reload');
      await settle();
    }
  }

  it("reloads a folder whose path is the manual's label as that folder", async () => {
    await start();
    api.readFolder.mockResolvedValue(bookOf('(取扱説明書)', 1));
    await reloadTwice('(取扱説明書)');
    expect(api.readFolder.mock.calls).toEqual([['(取扱説明書)'], ['(取扱説明書)']]);
    expect(api.readManual).not.toHaveBeenCalled();
  });

  it('keeps the shown book and saves nothing when the reload fails', async () => {
    const w = await start();
    api.readFolder.mockResolvedValueOnce(bookOf('/a', 1));
    await reloadTwice('/a');
    expect(w.get('.kv-banner-error').text()).toBe('フォルダが見つかりません');
    expect(w.findAll('.kv-nav-file')).toHaveLength(1);
    expect(api.saveSettings).not.toHaveBeenCalled();
  });
});

describe('a folder given on the command line or by a second start', () => {
  it('opens instead of the last folder, is remembered, and shows the named file', async () => {
    api = installFakeApi({ restoreLastFolder: true, hasOpenedFolder: true, lastFolder: '/last' });
    api.takeOpenRequest.mockResolvedValueOnce({ folder: '/given', file: '02-part.md' });
    api.readFolder.mockResolvedValue(bookOf('/given', 3));
    wrapper = mount(App, { attachTo: document.body });
    await settle();
    expect(api.readFolder.mock.calls).toEqual([['/given']]);
    expect(store.settings).toMatchObject({ lastFolder: '/given', hasOpenedFolder: true });
    expect(api.saveSettings).toHaveBeenCalledTimes(1);
    expect(store.book.activeId).toBe('02-part--__file__');
  });

  it("shows the reader's error for a folder that cannot be read, and remembers nothing", async () => {
    api = installFakeApi({ restoreLastFolder: true, hasOpenedFolder: true, lastFolder: '/last' });
    api.takeOpenRequest.mockResolvedValueOnce({ folder: '/missing', file: null });
    wrapper = mount(App, { attachTo: document.body });
    await settle();
    expect(api.readFolder.mock.calls).toEqual([['/missing']]);
    expect(wrapper.get('.kv-banner-error').text()).toBe('フォルダが見つかりません');
    expect(store.settings.lastFolder).toBe('/last');
    expect(api.saveSettings).not.toHaveBeenCalled();
  });

  it('a running page takes the request when the host says one waits', async () => {
    await start();
    api.readFolder.mockResolvedValue(bookOf('/second', 1));
    api.takeOpenRequest.mockResolvedValueOnce({ folder: '/second', file: null });
    api.fire('app:open-request');
    await settle();
    expect(store.book.folder).toBe('/second');
  });
});

describe('live reload', () => {
  it('reads the shown folder again on book:changed and keeps the folding of files still there', async () => {
    const w = await start();
    api.readFolder.mockResolvedValue(bookOf('/a', 3));
    store.settings.lastFolder = '/a';
    api.fire('menu:reload');
    await settle();
    const caret = (i: number) => w.findAll('.kv-nav-caret')[i];
    expect(w.findAll('.kv-nav-h')).toHaveLength(0);
    await caret(1).trigger('click');
    expect(w.findAll('.kv-nav-h').map((el) => el.text())).toEqual(['Part 2']);

    // 01 is gone, 02 stays unfolded, 04 is new and folded as a file of a longer book starts.
    const record = bookOf('/a', 4);
    api.readFolder.mockResolvedValue({ ...record, files: record.files!.slice(1) });
    api.fire('book:changed');
    await settle();
    expect(api.readFolder).toHaveBeenCalledTimes(2);
    expect(text('.kv-nav-filename')).toEqual(['02-part.md', '03-part.md', '04-part.md']);
    expect(w.findAll('.kv-nav-h').map((el) => el.text())).toEqual(['Part 2']);
  });

  it('drops a late notice while the manual is shown', async () => {
    await start();
    api.readManual.mockResolvedValue({ ok: true, folder: '/opt/docs', files: bookOf('/opt/docs', 1).files });
    api.fire('menu:manual');
    await settle();
    api.fire('book:changed');
    await settle();
    expect(api.readManual).toHaveBeenCalledTimes(1);
    expect(api.readFolder).not.toHaveBeenCalled();
  });
});

describe('openManual', () => {
  it('shows the manual under its label without remembering it', async () => {
    const w = await start({ lastFolder: '/last', hasOpenedFolder: true, restoreLastFolder: false });
    api.readManual.mockResolvedValue({ ok: true, folder: '/opt/docs', files: bookOf('/opt/docs', 2).files });
    api.fire('menu:manual');
    await settle();
    expect(store.book.folder).toBe('(取扱説明書)');
    expect(store.book.warnings).toEqual([]);
    expect(w.get('.kv-header-folder').text()).toBe('(取扱説明書)');
    expect(w.get('.kv-header-folder').attributes('title')).toBe('(取扱説明書)');
    expect(w.get('.kv-sidebar-title-text').text()).toBe('(取扱説明書)');
    expect(store.settings.lastFolder).toBe('/last');
    expect(api.saveSettings).not.toHaveBeenCalled();
  });

  it('shows its own fallback text when the manual cannot be read', async () => {
    const w = await start();
    api.fire('menu:manual');
    await settle();
    expect(w.get('.kv-banner-error').text()).toBe('取扱説明書を開けません');
  });
});

describe('a book shown as its files are rendered', () => {
  /** Runs `action` at the moment a book is shown with files still pending. */
  function whenFirstShownWithPending(action: () => void) {
    const stop = watch(() => store.book.files, (files) => {
      if (!files.some((file) => file.pending)) return;
      stop();
      action();
    }, { flush: 'sync' });
  }

  /** What the page shows at the moment the store first takes the new book's files. */
  function whenShown(w: ReturnType<typeof mount>, name: string) {
    const at: { pending: number; sections: number; pendingSections: number; navFiles: number }[] = [];
    const stop = watch(
      () => store.book.files,
      (files) => {
        if (files[0]?.name !== name) return;
        const pending = files.filter((file) => file.pending).length;
        void nextTick(() => at.push({
          pending,
          sections: w.findAll('section.kv-file').length,
          pendingSections: w.findAll('section.kv-file.kv-pending').length,
          navFiles: w.findAll('.kv-nav-file').length,
        }));
      },
      { flush: 'sync' },
    );
    return { at, stop };
  }

  it('replaces the shown book once its first screen is rendered, lists every file at once and fills in the rest', async () => {
    const w = await start();
    const seen = whenShown(w, '01-part.md');
    api.selectFolder.mockResolvedValue(bookOf('/big', 12));
    api.fire('menu:open-folder');
    await settle();
    seen.stop();
    expect(seen.at[0].pending).toBeGreaterThan(0);
    expect(seen.at[0]).toMatchObject({ sections: 12, navFiles: 12, pendingSections: seen.at[0].pending });
    expect(w.findAll('section.kv-file.kv-pending')).toHaveLength(0);
    expect(w.findAll('.kv-book h1.kv-heading')).toHaveLength(12);
    expect(w.findAll('.kv-nav-file')).toHaveLength(12);
  });

  it('renders first, on a reload, the file holding the reading place', async () => {
    const w = await start();
    api.selectFolder.mockResolvedValue(bookOf('/big', 12));
    api.fire('menu:open-folder');
    await settle();
    store.book.activeId = store.book.files[9].headings[0].id;
    // Every file edited, so that every file is rendered again.
    api.readFolder.mockResolvedValue(bookOf('/big', 12, [], 1));
    let firstShown: boolean[] = [];
    const stop = watch(() => store.book.files, (files) => (firstShown = files.map((file) => !file.pending)), { flush: 'sync' });
    api.fire('menu:reload');
    await settle();
    stop();
    expect(firstShown[9]).toBe(true);
    expect(firstShown[0]).toBe(false);
    expect(w.findAll('section.kv-file.kv-pending')).toHaveLength(0);
  });

  it('keeps, on a reload, the records and the sections of the files that did not change', async () => {
    const w = await start();
    api.selectFolder.mockResolvedValue(bookOf('/big', 12));
    api.fire('menu:open-folder');
    await settle();
    const records = [...store.book.files];
    const sections = w.findAll('section.kv-file').map((s) => s.element);
    const shownBooks = store.book.shownBooks;
    // Nothing changed: the book on screen stays as it is.
    api.readFolder.mockResolvedValue(bookOf('/big', 12));
    api.fire('menu:reload');
    await settle();
    expect(store.book.shownBooks).toBe(shownBooks);
    w.findAll('section.kv-file').forEach((section, i) => expect(section.element).toBe(sections[i]));

    const edited = bookOf('/big', 12);
    edited.files![4].content += '\nAn added line.\n';
    api.readFolder.mockResolvedValue(edited);
    api.fire('menu:reload');
    await settle();
    const after = w.findAll('section.kv-file').map((s) => s.element);
    expect(after).toHaveLength(12);
    after.forEach((section, i) => expect(section === sections[i], `section ${i} kept`).toBe(i !== 4));
    store.book.files.forEach((file, i) => expect(file === records[i], `record ${i} kept`).toBe(i !== 4));
    expect(after[4].textContent).toContain('An added line.');
    expect(w.findAll('section.kv-file.kv-pending')).toHaveLength(0);
    expect(w.find('.kv-progress').exists()).toBe(false);

    // Another folder with the same files is a new book: nothing is kept.
    api.selectFolder.mockResolvedValue(bookOf('/copy', 12));
    api.fire('menu:open-folder');
    await settle();
    w.findAll('section.kv-file').forEach((section, i) => expect(section.element === after[i]).toBe(false));
  });

  it('stops a load when another book is opened, and shows only the newer book', async () => {
    const w = await start();
    api.selectFolder.mockResolvedValueOnce(bookOf('/first', 12)).mockResolvedValueOnce(bookOf('/second', 3));
    whenFirstShownWithPending(() => api.fire('menu:open-folder'));
    api.fire('menu:open-folder');
    await settle();
    expect(store.book.folder).toBe('/second');
    expect(w.findAll('section.kv-file')).toHaveLength(3);
    expect(w.findAll('section.kv-file.kv-pending')).toHaveLength(0);
    expect(w.find('.kv-progress').exists()).toBe(false);
    expect(store.book.loading).toBe(false);
  });

  it('prints only once every file is rendered', async () => {
    const w = await start();
    let pendingAtPrint = -1;
    Object.defineProperty(window, 'print', {
      value: () => (pendingAtPrint = w.findAll('section.kv-file.kv-pending').length),
      configurable: true,
      writable: true,
    });
    api.selectFolder.mockResolvedValue(bookOf('/big', 12));
    whenFirstShownWithPending(() => api.fire('menu:print'));
    api.fire('menu:open-folder');
    await settle();
    await vi.waitFor(() => expect(pendingAtPrint).toBe(0));
    expect(w.findAll('section.kv-file')).toHaveLength(12);
  });
});

describe('loadBook', () => {
  it('reports 0, 5, 10 and 12 of 12 and shows the counts between batches', async () => {
    const w = await start();
    const seen: string[] = [];
    const shown: string[] = [];
    // Every value the store takes, and what the page shows once Vue has updated after it.
    const stop = watch(
      () => store.book.progress,
      (p) => {
        const value = `${p.done} / ${p.total}`;
        if (seen.at(-1) !== value) seen.push(value); // the end is set twice, by callback and after
        void nextTick(() => {
          const line = w.find('.kv-progress').exists() ? w.get('.kv-progress').text() : '';
          if (shown.at(-1) !== line) shown.push(line);
        });
      },
      { flush: 'sync' },
    );
    api.selectFolder.mockResolvedValue(bookOf('/big', 12));
    api.fire('menu:open-folder');
    await settle();
    stop();
    expect(seen).toEqual(['0 / 12', '5 / 12', '10 / 12', '12 / 12']);
    expect(shown.filter(Boolean).slice(0, 2)).toEqual(['パース中… 5 / 12', 'パース中… 10 / 12']);
    expect(w.find('.kv-progress').exists()).toBe(false);
    expect(store.book.activeId).toBe(store.book.files[0].fileId);
  });

  it("adds a notice after the folder's warnings for each file shown as text", async () => {
    const w = await start();
    const record = bookOf('/deep', 3, ['ファイル数が 200 を超えるため、先頭 200 件のみ読み込みました（全 201 件中）']);
    record.files![1] = { name: '深い引用.md', path: '/deep/深い引用.md', content: '>'.repeat(50_000) };
    api.selectFolder.mockResolvedValue(record);
    api.fire('menu:open-folder');
    await settle();
    expect(text('.kv-banner-warn')).toEqual([
      'ファイル数が 200 を超えるため、先頭 200 件のみ読み込みました（全 201 件中）',
      '「深い引用.md」は Markdown として表示できないため、テキストのまま表示しました',
    ]);
    expect(w.findAll('section.kv-file')).toHaveLength(3);
    expect(w.findAll('.kv-book h1.kv-heading')).toHaveLength(2);
    expect(record.warnings).toHaveLength(1);
  });

  it('leaves no current place for an empty book', async () => {
    await start();
    store.book.activeId = 'stale';
    api.selectFolder.mockResolvedValue({ ok: true, folder: '/empty', files: [], warnings: [] });
    api.fire('menu:open-folder');
    await settle();
    expect(store.book.activeId).toBe('');
    expect(store.book.files).toEqual([]);
  });
});

describe('header and actions', () => {
  it.each([
    ['', ''],
    ['/Users/a/notes/', 'notes'],
    ['C:\\Users\\a\\メモ', 'メモ'],
    ['///', '///'],
    ['(取扱説明書)', '(取扱説明書)'],
  ])('shows folder %j as %j', (folder, name) => {
    expect(folderDisplayName(folder)).toBe(name);
  });

  it('prints through the web view and opens the font dialog from the popover', async () => {
    const print = vi.fn();
    Object.defineProperty(window, 'print', { value: print, configurable: true, writable: true });
    const w = await start();
    api.fire('menu:print');
    // Printing waits for the diagrams to be drawn for paper, if any, so it starts a moment later.
    await vi.waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    await w.get('.kv-dd-trigger').trigger('click');
    const item = w.findAll('.kv-menu-item').find((el) => el.text().includes('フォント設定'))!;
    await item.trigger('click');
    expect(w.find('.kv-modal').exists()).toBe(true);
    await w.get('.kv-modal-foot .kv-btn-primary').trigger('click');
    expect(w.find('.kv-modal').exists()).toBe(false);
  });

  it.each(['menu:find', 'menu:find-next', 'menu:find-previous'])('leaves %s to an open dialog', async (event) => {
    const w = await start();
    store.modals.font = true;
    await nextTick();
    const focused = w.get<HTMLInputElement>('.kv-modal input').element;
    focused.focus();
    api.fire(event);
    await settle();
    expect(w.find('.kv-find').exists()).toBe(false);
    expect(document.activeElement).toBe(focused);
    // Once the dialog is closed, the key is the book's again.
    store.modals.font = false;
    api.fire(event);
    await settle();
    expect(w.find('.kv-find').exists()).toBe(true);
  });

  it('makes a sidebar jump the current place', async () => {
    api = installFakeApi({});
    api.selectFolder.mockResolvedValue(bookOf('/b', 1));
    wrapper = mount(App, { attachTo: document.body });
    await settle();
    api.fire('menu:open-folder');
    await settle();
    await wrapper.get('.kv-nav-h button').trigger('click');
    expect(store.book.activeId).toBe(wrapper.get('.kv-nav-h').attributes('data-nav-id'));
    expect(wrapper.get('.kv-nav-h').classes()).toContain('active');
  });

  it('reaches the shown book from find: closing the bar gives the book the keys back', async () => {
    api = installFakeApi({});
    api.selectFolder.mockResolvedValue(bookOf('/b', 2));
    wrapper = mount(App, { attachTo: document.body });
    await settle();
    api.fire('menu:open-folder');
    await settle();
    api.fire('menu:find');
    await settle();
    const field = wrapper.get<HTMLInputElement>('.kv-find-input');
    expect(document.activeElement).toBe(field.element);
    await field.trigger('keydown', { key: 'Escape' });
    expect(wrapper.find('.kv-find').exists()).toBe(false);
    expect(document.activeElement).toBe(wrapper.get('.kv-book').element);
  });
});
