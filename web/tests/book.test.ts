import './render-dom-shim';
import { beforeEach, describe, expect, it } from 'vitest';
import { MANUAL_LABEL, loadBook, openFolder, openGivenFolder, openManual, reloadFolder, restoreLastFolder, store } from '../store';
import type { LoadResult } from '../store';
import { bookOf, installFakeApi, resetStore, type FakeApi } from './app-helpers';
import { installFakeHost, removeFakeHost } from './bridge-fake-host';

let api: FakeApi;

beforeEach(() => {
  resetStore();
  api = installFakeApi();
});

const shownNames = () => store.book.files.map((file) => file.name);

describe('the load path', () => {
  type Reader = 'selectFolder' | 'readFolder' | 'readManual';
  // action, the host's failure, the banner, whether a shown error goes as soon as the load
  // starts, the client call the action reads with
  it.each<[string, LoadResult, string, boolean, () => Promise<void>, Reader]>([
    ['openFolder', { ok: false, error: 'ダイアログを開けません' }, 'ダイアログを開けません', true, openFolder, 'selectFolder'],
    ['openFolder', { ok: false, error: '' }, '読み込みに失敗しました', true, openFolder, 'selectFolder'],
    ['reloadFolder', { ok: false, error: 'フォルダが見つかりません' }, 'フォルダが見つかりません', true, reloadFolder, 'readFolder'],
    ['reloadFolder', { ok: false }, '読み込みに失敗しました', true, reloadFolder, 'readFolder'],
    ['openManual', { ok: false, error: '' }, '取扱説明書を開けません', false, openManual, 'readManual'],
    ['restoreLastFolder', { ok: false, error: 'フォルダが見つかりません' }, 'old', false, restoreLastFolder, 'readFolder'],
  ])('%s failing with %j leaves the banner %j and the shown book', async (_, failure, banner, clears, action, reader) => {
    await loadBook(bookOf('/shown', 2));
    Object.assign(store.settings, { lastFolder: '/shown', hasOpenedFolder: true });
    store.book.error = 'old';
    let during: { loading: boolean; error: string } | null = null;
    api[reader].mockImplementation(async () => {
      during = { loading: store.book.loading, error: store.book.error };
      return failure;
    });
    await action();
    expect(during).toEqual({ loading: true, error: clears ? '' : 'old' });
    expect(store.book.error).toBe(banner);
    expect(store.book.loading).toBe(false);
    expect(store.book.folder).toBe('/shown');
    expect(shownNames()).toEqual(['01-part.md', '02-part.md']);
    expect(api.saveSettings).not.toHaveBeenCalled();
  });

  it('leaves everything as it was when the picker is closed, but for a shown error', async () => {
    await loadBook(bookOf('/shown', 1));
    store.book.error = 'old';
    await openFolder();
    expect(store.book).toMatchObject({ folder: '/shown', error: '', loading: false });
    expect(api.saveSettings).not.toHaveBeenCalled();
  });

  it('takes a record without folder, files or a warning list as an empty book', async () => {
    store.book.activeId = 'stale';
    await loadBook({ warnings: 'not a list' as unknown as string[] });
    expect(store.book).toMatchObject({
      source: { kind: 'folder', path: '' },
      folder: '',
      files: [],
      warnings: [],
      activeId: '',
      progress: { done: 0, total: 0 },
    });
  });
});

describe('book sources', () => {
  it('a folder from the picker is shown under the path the host answered, and remembered', async () => {
    api.selectFolder.mockResolvedValue(bookOf('/home/u/docs', 1));
    await openFolder();
    expect(store.book.source).toEqual({ kind: 'folder', path: '/home/u/docs' });
    expect(store.book.folder).toBe('/home/u/docs');
    expect(store.settings).toMatchObject({ lastFolder: '/home/u/docs', hasOpenedFolder: true });
    expect(api.saveSettings).toHaveBeenCalledTimes(1);
  });

  it('the manual is shown under its label, its folder is not remembered, and a reload reads it again', async () => {
    store.settings.lastFolder = '/last';
    const manual = { ok: true, folder: '/opt/korvane/docs', files: bookOf('/opt/korvane/docs', 2).files };
    api.readManual.mockResolvedValue(manual);
    await openManual();
    expect(store.book.source).toEqual({ kind: 'manual' });
    expect(store.book.folder).toBe(MANUAL_LABEL);
    expect(store.book.warnings).toEqual([]);

    api.readManual.mockResolvedValue({ ...manual, files: bookOf('/opt/korvane/docs', 3).files });
    await reloadFolder();
    expect(api.readManual).toHaveBeenCalledTimes(2);
    expect(api.readFolder).not.toHaveBeenCalled();
    expect(store.book.source).toEqual({ kind: 'manual' });
    expect(shownNames()).toHaveLength(3);
    expect(store.settings.lastFolder).toBe('/last');
    expect(api.saveSettings).not.toHaveBeenCalled();
  });

  it('a reload after the manual and then a folder reads that folder', async () => {
    api.readManual.mockResolvedValue({ ok: true, folder: '/opt/docs', files: [] });
    api.selectFolder.mockResolvedValue(bookOf('/b', 1));
    api.readFolder.mockResolvedValue(bookOf('/b', 2));
    await openManual();
    await openFolder();
    await reloadFolder();
    expect(api.readFolder.mock.calls).toEqual([['/b']]);
    expect(api.readManual).toHaveBeenCalledTimes(1);
    expect(store.book.source).toEqual({ kind: 'folder', path: '/b' });
  });
});

describe('reloads', () => {
  /** A read the test ends by hand. */
  function heldRead() {
    let finish: (result: LoadResult) => void = () => {};
    const read = new Promise<LoadResult>((resolve) => (finish = resolve));
    return { read, finish };
  }

  it('run one at a time: a reload asked for meanwhile waits, and further ones join it', async () => {
    await loadBook(bookOf('/shown', 1));
    const first = heldRead();
    api.readFolder.mockImplementationOnce(() => first.read).mockResolvedValue(bookOf('/shown', 3));
    const running = reloadFolder();
    const waiting = [reloadFolder(), reloadFolder(), reloadFolder()];
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(api.readFolder).toHaveBeenCalledTimes(1);
    expect(waiting[1]).toBe(waiting[0]);
    first.finish(bookOf('/shown', 2));
    await running;
    await Promise.all(waiting);
    expect(api.readFolder).toHaveBeenCalledTimes(2);
    expect(shownNames()).toEqual(['01-part.md', '02-part.md', '03-part.md']);
    await reloadFolder();
    expect(api.readFolder).toHaveBeenCalledTimes(3);
  });

  it('keep the reading place of the same book; a new book starts at the top', async () => {
    api.readFolder.mockResolvedValue(bookOf('/shown', 2));
    store.settings.lastFolder = '/shown';
    await reloadFolder();
    expect(store.book.arrival).toEqual({ kind: 'top' }) ;
    store.book.activeId = '02-part--part-2';
    // Edited since, so that it is shown again.
    api.readFolder.mockResolvedValue(bookOf('/shown', 2, [], 1));
    await reloadFolder();
    expect(store.book.arrival).toEqual({ kind: 'keep' });
    expect(store.book.activeId).toBe('02-part--part-2');
    api.selectFolder.mockResolvedValue(bookOf('/other', 1));
    await openFolder();
    expect(store.book.arrival).toEqual({ kind: 'top' });
    expect(store.book.activeId).toBe('01-part--__file__');
  });
});


describe('the place kept across starts', () => {
  const KEPT = { file: '02-part.md', id: '02-part--part-2', offset: 30 };
  const asked = (host: ReturnType<typeof installFakeHost>) =>
    host.calls.filter((c) => c.cmd === 'platform:reading_place').map((c) => c.args.folder);
  beforeEach(() => {
    Object.assign(store.settings, { lastFolder: '/shown', hasOpenedFolder: true, restoreLastFolder: true });
    api.readFolder.mockResolvedValue(bookOf('/shown', 3));
    api.readManual.mockResolvedValue(bookOf('/docs', 2));
    return removeFakeHost;
  });

  it.each<[string, unknown, () => Promise<unknown>, unknown, string[]]>([
    ['the restored last folder', KEPT, restoreLastFolder, { kind: 'kept', id: KEPT.id, offset: 30, fileId: '02-part--__file__' }, ['/shown']],
    ['a folder from the command line', KEPT, () => openGivenFolder({ folder: '/shown', file: null }), { kind: 'kept', id: KEPT.id, offset: 30, fileId: '02-part--__file__' }, ['/shown']],
    ['a named file, which wins', KEPT, () => openGivenFolder({ folder: '/shown', file: '03-part.md' }), { kind: 'place', id: '03-part--__file__' }, []],
    ['the manual, never kept', KEPT, openManual, { kind: 'top' }, []],
    ['a kept file no longer in the folder', { ...KEPT, file: 'gone.md' }, restoreLastFolder, { kind: 'top' }, ['/shown']],
    ['an answer that is no place', { file: 2, id: 'x' }, restoreLastFolder, { kind: 'top' }, ['/shown']],
    ['no place kept', null, restoreLastFolder, { kind: 'top' }, ['/shown']],
  ])('opens %s where it says', async (_, answer, action, arrival, folders) => {
    const host = installFakeHost({ 'platform:reading_place': () => answer });
    await action();
    expect(store.book.arrival).toEqual(arrival);
    expect(asked(host)).toEqual(folders);
  });

  it('opens at the top when the host cannot say', async () => {
    installFakeHost({ 'platform:reading_place': () => { throw 'broken'; } });
    await restoreLastFolder();
    expect([store.book.arrival, store.book.folder]).toEqual([{ kind: 'top' }, '/shown']);
  });
});
