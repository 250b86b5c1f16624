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

function isStartAnchored(value: unknown): value is RegExp {
  return value instanceof RegExp && value.source.startsWith('^') && !/[gmy]/.test(value.flags);
}

/** Replaces, once, every start-anchored rule of marked's block and inline rule sets. */
export function anchorMarkedRules(): void {
  const { block, inline } = Lexer.rules;
  for (const set of [...Object.values(block), ...Object.values(inline)]) {
    const rules = set as Record<string, unknown>;
    for (const [name, rule] of Object.entries(rules)) {
      if (isStartAnchored(rule) && !(rule instanceof StartAnchored)) rules[name] = new StartAnchored(rule);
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
