// Every action the user can choose, one row each, and the host events the shell answers. A row
// names the host event that runs it (the menu bar sends `menu:*`), or none when only the
// settings popover offers it. App subscribes to every row's event and provides the table; the
// popover runs its items by row id. A new action is one row here.
import type { InjectionKey } from 'vue';
import {
  checkForUpdate,
  openFolder,
  openManual,
  openRequestedFolder,
  printBook,
  quitApp,
  reloadChangedFolder,
  reloadFolder,
  saveSettingsRemote,
  store,
  zoomBodyText,
  type HostEventName,
} from '../store';
import { showsTitles } from './sidebarEntries';

/** What the find actions ask of the find bar. */
export interface FindControls {
  show(): unknown;
  next(): unknown;
  previous(): unknown;
}

/** What back and forward ask of the book view. */
export interface HistoryControls {
  back(): unknown;
  forward(): unknown;
}

export interface AppAction {
  event?: HostEventName;
  run(): unknown;
}

function saveSettings(): void {
  saveSettingsRemote().catch(() => {});
}

export function createAppActions(
  findBar: () => FindControls | null | undefined,
  bookView: () => HistoryControls | null | undefined = () => null,
) {
  // While a dialog is open, the find keys are not the book's: the find bar would open under the
  // dialog's backdrop and take the typing meant for the dialog.
  const unlessDialog = (action: (bar: FindControls | null | undefined) => unknown) => () =>
    store.modals.font ? undefined : action(findBar());

  return {
    'open-folder': { event: 'menu:open-folder', run: openFolder },
    reload: { event: 'menu:reload', run: reloadFolder },
    print: { event: 'menu:print', run: printBook },
    manual: { event: 'menu:manual', run: openManual },
    'check-update': { event: 'menu:check-update', run: () => checkForUpdate({ silent: false }) },
    find: { event: 'menu:find', run: unlessDialog((bar) => bar?.show()) },
    'find-next': { event: 'menu:find-next', run: unlessDialog((bar) => bar?.next()) },
    'find-previous': { event: 'menu:find-previous', run: unlessDialog((bar) => bar?.previous()) },
    back: { event: 'menu:back', run: () => bookView()?.back() },
    forward: { event: 'menu:forward', run: () => bookView()?.forward() },
    'zoom-in': { event: 'menu:zoom-in', run: () => zoomBodyText(1) },
    'zoom-out': { event: 'menu:zoom-out', run: () => zoomBodyText(-1) },
    'zoom-reset': { event: 'menu:zoom-reset', run: () => zoomBodyText(0) },
    font: {
      run() {
        store.modals.font = true;
      },
    },
    'toggle-dark': {
      run() {
        store.settings.darkMode = !store.settings.darkMode;
        saveSettings();
      },
    },
    // The switch shows what the sidebar shows now; turning it sets the reader's own choice.
    'toggle-titles': {
      run() {
        store.settings.chapterTitles = showsTitles(store.settings.chapterTitles, store.book.files) ? 'off' : 'on';
        saveSettings();
      },
    },
    'toggle-restore': {
      run() {
        store.settings.restoreLastFolder = !store.settings.restoreLastFolder;
        saveSettings();
      },
    },
    quit: {
      run() {
        if (window.confirm('アプリを終了しますか？')) void quitApp();
      },
    },
    // Not chosen by the user: the shown folder's files changed, and a folder waits to be opened.
    'reload-changed': { event: 'book:changed', run: reloadChangedFolder },
    'open-request': { event: 'app:open-request', run: openRequestedFolder },
  } satisfies Record<string, AppAction>;
}

export type AppActions = ReturnType<typeof createAppActions>;
export type AppActionId = keyof AppActions;

export const APP_ACTIONS: InjectionKey<Record<AppActionId, AppAction>> = Symbol('app actions');
