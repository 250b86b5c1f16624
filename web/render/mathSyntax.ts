// TeX formulas in Markdown, written as the code-hosting sites take them: `$…$` in running text,
// `$$…$$` displayed (on lines of their own, or within a paragraph), `$`…`$` for a formula that
// holds dollars or backticks, and fenced ```math blocks (markdown.ts hands those to mathFence).
//
// Prices stay text: an inline formula opens with a "$" not followed by white space and closes with
// a "$" not preceded by white space nor followed by a letter or digit, so "$5 and $10" is no
// formula. "\$" is marked's escape and stays a dollar; code spans and code blocks are tokenized
// before a "$" inside them is ever looked at.
import type { Token, TokenizerAndRendererExtension, Tokens } from 'marked';
import { typesetMath, type MathPlace } from './mathTypeset';

const MATH_TOKEN = 'kvMath';

interface MathToken extends Tokens.Generic {
  type: typeof MATH_TOKEN;
  raw: string;
  text: string;
  place: MathPlace;
  /** The source as text, so that lists of headings (the sidebar) read the formula's source. */
  tokens: Tokens.Text[];
}

const mathToken = (raw: string, tex: string, place: MathPlace): MathToken => ({
  type: MATH_TOKEN,
  raw,
  text: tex,
  place,
  tokens: [{ type: 'text', raw: tex, text: tex, escaped: false }],
});

// A displayed block: "$$" alone on a line (up to three spaces before it), the formula, "$$" alone
// on a line. Without a closing line it is not a formula.
const BLOCK = /^ {0,3}\$\$[ \t]*\n([\s\S]*?)\n {0,3}\$\$[ \t]*(?:\n+|$)/;

// Within a paragraph: a character of the formula is an escaped pair ("\$" stays in the formula)
// or anything but a backslash or a dollar.
const BACKTICKED = /^\$`([^`]+)`\$/;
const DISPLAYED = /^\$\$((?:\\[\s\S]|[^\\$])+?)\$\$/;
const INLINE = /^\$((?:\\[\s\S]|[^\\$\s])(?:(?:\\[\s\S]|[^\\$])*?(?:\\[\s\S]|[^\\$\s]))?)\$(?!\w)/;
const BLANK = /^\s*$/;

function inlineMath(src: string, before: Token[]): MathToken | undefined {
  if (src.charCodeAt(0) !== 36 /* $ */) return undefined;
  // The rest of a run of dollars ("$$$$") opens nothing.
  if (before.at(-1)?.raw.endsWith('$')) return undefined;
  let match = BACKTICKED.exec(src);
  if (match) return mathToken(match[0], match[1], 'inline');
  match = DISPLAYED.exec(src);
  if (match) return BLANK.test(match[1]) ? undefined : mathToken(match[0], match[1], 'display');
  match = INLINE.exec(src);
  return match ? mathToken(match[0], match[1], 'inline') : undefined;
}

function blockMath(src: string): MathToken | undefined {
  // Cheap refusal first: this runs at the start of every block.
  let at = 0;
  while (at < 3 && src.charCodeAt(at) === 32) at++;
  if (src.charCodeAt(at) !== 36 || src.charCodeAt(at + 1) !== 36) return undefined;
  const match = BLOCK.exec(src);
  return match ? mathToken(match[0], match[1], 'block') : undefined;
}

const render = (token: Tokens.Generic) => typesetMath(token.text, (token as MathToken).place);

/** The marked extensions for formulas. The block rule has no start: a "$$" line right after a
 *  paragraph's text belongs to the paragraph, where the inline rule takes it as displayed. */
export const mathExtensions: TokenizerAndRendererExtension[] = [
  { name: MATH_TOKEN, level: 'block', tokenizer: blockMath, renderer: render },
  {
    name: MATH_TOKEN,
    level: 'inline',
    // Plain text is cut only before a dollar, the one place a formula may begin.
    start: (src: string) => {
      const at = src.indexOf('$');
      return at < 0 ? undefined : at;
    },
    tokenizer: inlineMath,
    renderer: render,
  },
];

/** A fenced ```math block. */
export function mathFence(tex: string): string {
  return typesetMath(tex, 'block');
}
