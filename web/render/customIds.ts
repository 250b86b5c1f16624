// Custom heading ids as site generators write them: "## 見出し {#my-id}". The suffix is taken off
// the heading's text (and so off the sidebar), the heading keeps the id the file's scheme gives
// its text, and the custom id becomes a second anchor inside it, so "#my-id" finds the heading.
import type { Tokens } from 'marked';

const CUSTOM_ID = /[ \t]+\{#([A-Za-z0-9_][\w.:-]*)\}[ \t]*$/;

/** Takes a custom id off the end of a heading's text, changing the token; the id, or none when
 *  the heading has none. Only a suffix in the heading's plain text counts, not one in code. */
export function takeCustomId(token: Tokens.Heading): string | null {
  const last = token.tokens.at(-1);
  if (!last || last.type !== 'text' || !token.text.endsWith('}')) return null;
  const found = CUSTOM_ID.exec(last.text);
  if (!found || !CUSTOM_ID.test(token.text)) return null;
  const cut = (text: string) => text.replace(CUSTOM_ID, '');
  last.text = cut(last.text);
  last.raw = cut(last.raw);
  token.text = cut(token.text);
  if (last.text === '') token.tokens.pop();
  return found[1];
}
