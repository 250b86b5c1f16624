// Changes made to a document's tokens once it is lexed, token by token, in the one walk the
// renderer makes over them: quotes that are alerts, emoji short codes and line breaks between
// CJK characters in running text.
import type { Token } from 'marked';
import { markAlert } from './alerts';
import { joinCjkBreaks } from './cjkBreaks';
import { replaceShortCodes } from './emoji';

export function adjustToken(token: Token): void {
  if (token.type === 'blockquote') markAlert(token);
  else if (token.type === 'text' && !('tokens' in token && token.tokens) && !token.escaped) {
    token.text = joinCjkBreaks(replaceShortCodes(token.text));
  }
}
