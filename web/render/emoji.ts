// Emoji short codes (":rocket:") as the code-hosting site writes them, named by its gemoji list.
// Only running text is read: code spans and blocks are tokens of their own and keep their text.
import { gemoji } from 'gemoji';

const SHORT_CODE = /:([a-z0-9_+-]+):/g;
let byName: Map<string, string> | null = null;

function emojiNamed(name: string): string | undefined {
  if (!byName) {
    byName = new Map();
    for (const entry of gemoji) for (const alias of entry.names) byName.set(alias, entry.emoji);
  }
  return byName.get(name);
}

/** The text with each known short code replaced by its emoji; unknown ones stay as written. */
export function replaceShortCodes(text: string): string {
  if (!text.includes(':')) return text;
  let out = '';
  let from = 0;
  SHORT_CODE.lastIndex = 0;
  for (let m = SHORT_CODE.exec(text); m; m = SHORT_CODE.exec(text)) {
    const emoji = emojiNamed(m[1]);
    if (emoji === undefined) {
      // The closing colon may open the next short code ("10:30:rocket:").
      SHORT_CODE.lastIndex = m.index + m[0].length - 1;
      continue;
    }
    out += text.slice(from, m.index) + emoji;
    from = m.index + m[0].length;
  }
  return from === 0 ? text : out + text.slice(from);
}
