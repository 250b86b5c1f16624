// Keeps marked fast in the web view's regular-expression engine, with output unchanged.
//
// marked tokenizes by running each rule, anchored with "^", against the whole rest of the
// document. WebKit's engine runs many of these rules without its compiler and then does not stop
// at the first position: every failed rule scans the remaining text, so parsing grows with the
// square of the file's length (a 300 KB file took 24 s in the window). The sticky flag makes the
// engine try position 0 only, which for a "^" rule that is matched from position 0 is exactly the
// same match, so the output does not change.
import { Lexer, type TokenizerObject } from 'marked';

class StartAnchored extends RegExp {
  // Derived expressions made by split() and friends are plain ones again.
  static get [Symbol.species]() {
    return RegExp;
  }

  constructor(rule: RegExp) {
    super(rule.source, `${rule.flags}y`);
  }

  // Every call starts at position 0, as the unflagged rule would; sticky matching would otherwise
  // continue from the previous match's end.
  exec(text: string): RegExpExecArray | null {
    this.lastIndex = 0;
    return super.exec(text);
  }
}

// The inline link rule is the slowest rule left in this engine (a 30-character link took 0.1 ms:
// its label and address parts nest alternatives the engine runs without its compiler). Most
// links are plain: a label without brackets, backslashes or backticks, an address without
// spaces, parentheses, backslashes or "<", no title. For those the rule's match is exactly this
// simple expression's (label and address as the groups, no title), which the compiler takes;
// every other text goes to marked's own rule.
const PLAIN_LINK = /^!?\[([^[\]\\`]*)\]\(([^ \t\n\x00-\x1f\\()<]*)\)/;

class LinkRule extends StartAnchored {
  exec(text: string): RegExpExecArray | null {
    const plain = PLAIN_LINK.exec(text);
    if (!plain) return super.exec(text);
    plain.push(undefined as unknown as string); // the title's group, absent
    return plain;
  }
}

// The inline text rule (GFM) runs at every run of plain text and was the other slow rule: it
// steps through the text one character at a time, trying a dozen look-arounds at each, two of
// them look-behinds, which keep the engine's compiler away. This is the same rule written out as
// a scan. A run of text ends before the first character that may start inline markup, a web
// address (http://, https://, ftp:// after a non-letter; www. after a space or one of *_~( ),
// or at the end; or after a character followed by a hard line break, "mailto:"/"xmpp:" or an
// e-mail address. Before that, the rule looks at the very start for an e-mail address or a
// "mailto:" and takes the first character, or a run of backticks or tildes, as it is.
const EMAIL_START = /^[A-Za-z0-9.+-]+(?=@)/;
const MAIL_SCHEME = /^(?:mailto|xmpp):/;
const WEB_SCHEME = /^(?:[hH][tT][tT][pP][sS]?|[fF][tT][pP]):\/\//;
const EMAIL_AHEAD = /^[a-zA-Z0-9.!#$%&'*+/=?_`{|}~-]+@/;
const HARD_BREAK_AHEAD = /^ {2,}\n/;
const SPACE = /\s/;

/** Flags by ASCII code: 1 may start inline markup, 2 may be in an e-mail address. */
const ASCII_FLAGS = new Uint8Array(128);
for (const c of '\\<![`*~_') ASCII_FLAGS[c.charCodeAt(0)] |= 1;
for (const c of "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.!#$%&'*+/=?_`{|}~-") {
  ASCII_FLAGS[c.charCodeAt(0)] |= 2;
}
const MARKUP = 1;
const EMAIL = 2;
const has = (code: number, flag: number) => code < 128 && (ASCII_FLAGS[code] & flag) !== 0;
const isAsciiLetter = (code: number) => (code >= 97 && code <= 122) || (code >= 65 && code <= 90);
const isAsciiAlnum = (code: number) => isAsciiLetter(code) || (code >= 48 && code <= 57);

/** Whether the run of text ends just before position p (p > 0). */
function stopsBefore(text: string, p: number): boolean {
  if (p === text.length) return true;
  const code = text.charCodeAt(p);
  if (has(code, MARKUP)) return true;
  const before = text.charCodeAt(p - 1);
  // h, H, f, F
  if ((code === 104 || code === 72 || code === 102 || code === 70) && !isAsciiLetter(before)) {
    if (WEB_SCHEME.test(text.slice(p, p + 8))) return true;
  }
  // www. after a space or one of *_~(
  return code === 119 && text.startsWith('www.', p) && (SPACE.test(text[p - 1]) || '*_~('.includes(text[p - 1]));
}

/** Whether the run ends just after the character at p: it comes before a hard line break, a
 *  mail scheme or an e-mail address. */
function stopsAfter(text: string, p: number): boolean {
  const code = text.charCodeAt(p);
  const next = text.charCodeAt(p + 1);
  // A space: two or more of them and a line break.
  if (next === 32) return code !== 32 && text.charCodeAt(p + 2) === 32 && HARD_BREAK_AHEAD.test(text.slice(p + 1));
  // m, x
  if ((next === 109 || next === 120) && !isAsciiAlnum(code) && MAIL_SCHEME.test(text.slice(p + 1, p + 8))) return true;
  return has(next, EMAIL) && !has(code, EMAIL) && EMAIL_AHEAD.test(text.slice(p + 1));
}

function textRunMatch(text: string, end: number, first: string | undefined): RegExpExecArray {
  const match = [text.slice(0, end), first] as unknown as RegExpExecArray;
  match.index = 0;
  match.input = text;
  return match;
}

class TextRule extends StartAnchored {
  exec(text: string): RegExpExecArray | null {
    if (text.length === 0) return null;
    const email = EMAIL_START.exec(text);
    if (email) return textRunMatch(text, email[0].length, undefined);
    if (!isAsciiAlnum(text.charCodeAt(0)) && MAIL_SCHEME.test(text.slice(1, 8))) return textRunMatch(text, 1, undefined);
    let p = 1;
    if (text[0] === '`' || text[0] === '~') while (text[p] === text[0]) p++;
    const first = text.slice(0, p);
    if (p < text.length && (text[p] === '`' || text[p] === '~' || HARD_BREAK_AHEAD.test(text.slice(p)) ||
      (has(text.charCodeAt(p), EMAIL) && EMAIL_AHEAD.test(text.slice(p))))) {
      return textRunMatch(text, p, first);
    }
    for (; ; p++) {
      if (stopsBefore(text, p)) return textRunMatch(text, p, first);
      if (stopsAfter(text, p)) return textRunMatch(text, p + 1, first);
    }
  }
}

function isStartAnchored(value: unknown): value is RegExp {
  return value instanceof RegExp && value.source.startsWith('^') && !/[gmy]/.test(value.flags);
}

/** Replaces, once, every start-anchored rule of marked's block and inline rule sets. */
export function anchorMarkedRules(): void {
  const { block, inline } = Lexer.rules;
  for (const set of [...Object.values(block), ...Object.values(inline)]) {
    const rules = set as Record<string, unknown>;
    for (const [name, rule] of Object.entries(rules)) {
      if (!isStartAnchored(rule) || rule instanceof StartAnchored) continue;
      const Rule = set !== inline.gfm ? StartAnchored : name === 'link' ? LinkRule : name === 'text' ? TextRule : StartAnchored;
      rules[name] = new Rule(rule);
    }
  }
}

// The setext heading rule ("Title" over "===") is the slowest block rule there and is tried on
// every paragraph. Its text cannot run past a blank line, a heading line or a quote line, so it
// can only match when an underline line comes first; one plain search tells, and only then does
// marked's own rule run. The search stops at the first such line, so a file without blank lines
// is not read to its end for every paragraph.
const FIRST_STOP_LINE = /\n(?:( {0,3}(?:=+|-+)[ \t]*(?:\n|$))|[ \t]*(?:\n|$)| {0,3}(?:#{1,6}(?:[ \t\n]|$)|>))/;

function mayBeSetextHeading(src: string): boolean {
  return FIRST_STOP_LINE.exec(src)?.[1] !== undefined;
}

/** Tokenizer overrides for a Marked instance: false hands over to marked's own rule,
 *  undefined tells marked that no setext heading starts here. */
export const fastTokenizer: TokenizerObject = {
  lheading(src: string) {
    return mayBeSetextHeading(src) ? false : undefined;
  },
};
