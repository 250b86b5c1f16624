// Back and forward in the book view: each jump keeps the reading place it leaves; going back or
// forward lays out the place's file and puts the view where the jump left it. The menu's 戻る and
// 進む are greyed out while there is nowhere to go.
import { onBeforeUnmount } from 'vue';
import { setMenuEnabled } from '../store';
import { createJumpHistory, type HistoryPlace } from './jumpHistory';

export function useJumpHistory(
  current: () => HistoryPlace,
  goTo: (place: HistoryPlace) => void,
) {
  const history = createJumpHistory();

  function showState() {
    setMenuEnabled('menu:back', history.canGoBack());
    setMenuEnabled('menu:forward', history.canGoForward());
  }

  /** A jump is about to leave the reading place. */
  function leaving() {
    history.leave(current());
    showState();
  }

  function go(direction: 'back' | 'forward') {
    const place = history[direction](current());
    if (place === undefined) return;
    goTo(place);
    showState();
  }

  /** A new article: a reload keeps the places still in it, another book starts afresh. */
  function newArticle(reload: boolean, exists: (id: string) => boolean) {
    if (reload) history.keepWhere(exists);
    else history.clear();
    showState();
  }

  onBeforeUnmount(() => {
    history.clear();
    showState();
  });

  return { leaving, back: () => go('back'), forward: () => go('forward'), newArticle };
}
