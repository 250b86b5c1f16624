// The shown article's text for find (bookText.ts), read afresh for another article and kept up to
// date as the article changes: a section that changed is read again, a code block highlighted
// after the book was shown keeps its text (only its nodes are looked up again).
import { BookText, keepsText } from './bookText';

export interface BookTextChange {
  /** The article was filled with another book. */
  replaced: boolean;
  /** Some text changed, so the matches found so far may be wrong. */
  textChanged: boolean;
}

export function watchBookText(onChange: (change: BookTextChange) => void) {
  let book: BookText | null = null;
  let observer: MutationObserver | null = null;

  function onMutations(records: MutationRecord[]) {
    if (!book) return;
    let replaced = false;
    let textChanged = false;
    for (const record of records) {
      if (record.target === book.article) {
        book.reset();
        replaced = textChanged = true;
        continue;
      }
      const section = book.sectionOf(record.target);
      if (section < 0) continue;
      if (keepsText(record)) {
        book.forgetNodes(section);
      } else {
        book.invalidate(section);
        textChanged = true;
      }
    }
    onChange({ replaced, textChanged });
  }

  /** The text of `article`; read afresh for another article. */
  function textOf(article: HTMLElement): BookText {
    if (book?.article === article) return book;
    observer?.disconnect();
    book = new BookText(article);
    observer = new MutationObserver(onMutations);
    observer.observe(article, { childList: true, subtree: true, characterData: true });
    return book;
  }

  // The first search would otherwise read the book's text while the user waits for its first
  // match: it is read while the bar is open and nothing is searched. Answers whether more is left.
  function readAhead(article: HTMLElement, timeUp: () => boolean): boolean {
    const text = textOf(article);
    for (let section = 0; section < text.count; section++) {
      if (text.isRead(section)) continue;
      text.text(section);
      if (timeUp()) return true;
    }
    return false;
  }

  return {
    textOf,
    readAhead,
    /** The text read last, if any. */
    current: () => book,
    disconnect: () => observer?.disconnect(),
  };
}
