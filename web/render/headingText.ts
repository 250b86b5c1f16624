// The text of a heading as a reader sees it on the page, for lists such as the sidebar: inline
// markup and tags gone, character references decoded, white space collapsed. The heading's id
// is made from its source text, not from this.
import { decodeHTML } from 'entities/decode';
import type { Token } from 'marked';

const SPACE_RUN = /\s+/g;
const LINE_BREAK_TAG = /^<br[\s/>]/i;

function textOf(tokens: Token[]): string {
  let text = '';
  for (const token of tokens) {
    switch (token.type) {
      case 'text':
        // Text of its own holds the literal source, references still written out.
        text += 'tokens' in token && token.tokens ? textOf(token.tokens) : decodeHTML(token.text);
        break;
      case 'escape':
      case 'codespan':
        text += token.text;
        break;
      case 'br':
        text += ' ';
        break;
      case 'html':
        // Tags show nothing themselves; a line break reads as a space on one line.
        if (LINE_BREAK_TAG.test(token.text)) text += ' ';
        break;
      case 'image':
        // A picture is not text.
        break;
      default:
        if ('tokens' in token && token.tokens) text += textOf(token.tokens);
    }
  }
  return text;
}

/** The shown text of a heading from its inline tokens; the source text when that is empty (a
 *  heading made only of a picture or of tags). */
export function headingText(tokens: Token[], source: string): string {
  const text = textOf(tokens).replace(SPACE_RUN, ' ').trim();
  return text || source;
}
