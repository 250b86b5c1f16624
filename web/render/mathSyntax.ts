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

// Two facts carried from one position of a paragraph to the next, so that a long paragraph with
// many dollars (or many other marks and no dollar) costs time in proportion to its length. marked
// tries the inline rule at every position of a paragraph with the same token list, the text left
// growing shorter from the front, and asks `start` right after, at that same position.
//
// A dollar right after a dollar opens nothing. Reading the last token's text to see that would
// flatten marked's ever-growing text token each time: a refused dollar is remembered instead.
let refusedIn: Token[] | null = null;
let refusedLength = 0;
// The position last tried, and the next dollar found after it, counted from the text's end
// (0: none), which stays right for any later position of the same paragraph before it.
let triedIn: Token[] | null = null;
let triedLength = 0;
let dollarIn: Token[] | null = null;
let dollarFromEnd = 0;

function afterDollar(src: string, before: Token[]): boolean {
  const last = before.at(-1);
  if (!last) return false;
  // marked's text stops before every dollar, so a text token ends with one only where a refused
  // dollar was taken as text; other tokens (formulas, "\$") are short.
  if (last.type !== 'text') return last.raw.endsWith('$');
  return refusedIn === before && refusedLength === src.length + 1;
}

function inlineMath(src: string, before: Token[]): MathToken | undefined {
  triedIn = before;
  triedLength = src.length;
  if (src.charCodeAt(0) !== 36 /* $ */) return undefined;
  const token = afterDollar(src, before) ? undefined : formulaAt(src);
  if (!token) {
    refusedIn = before;
    refusedLength = src.length;
  }
  return token;
}

function formulaAt(src: string): MathToken | undefined {
  let match = BACKTICKED.exec(src);
  if (match) return mathToken(match[0], match[1], 'inline');
  match = DISPLAYED.exec(src);
  if (match) return BLANK.test(match[1]) ? undefined : mathToken(match[0], match[1], 'display');
  match = INLINE.exec(src);
  return match ? mathToken(match[0], match[1], 'inline') : undefined;
}

/** Where the next dollar is in `rest`, the paragraph after the position just tried. */
function nextDollarIn(rest: string): number | undefined {
  const samePlace = triedIn !== null && rest.length === triedLength - 1;
  if (samePlace && dollarIn === triedIn) {
    if (dollarFromEnd === 0) return undefined;
    if (dollarFromEnd <= rest.length) return rest.length - dollarFromEnd;
  }
  const at = rest.indexOf('$');
  dollarIn = samePlace ? triedIn : null;
  dollarFromEnd = at < 0 ? 0 : rest.length - at;
  return at < 0 ? undefined : at;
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
    start: nextDollarIn,
    tokenizer: inlineMath,
    renderer: render,
  },
];

/** A fenced ```math block. */
export function mathFence(tex: string): string {
  return typesetMath(tex, 'block');
}
