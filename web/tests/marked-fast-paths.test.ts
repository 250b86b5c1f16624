// marked's fast paths must leave its output exactly as it was: compare the renderer's marked
// (sticky rules, setext pre-check) with a separate, untouched copy of marked on documents that
// exercise every block and inline rule, and a sticky rule reused across texts.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { Lexer, Marked } from 'marked';
import { anchorMarkedRules, fastTokenizer } from '../render/markedFastPaths';

// marked's rules as the renderer sets them up before its first document.
anchorMarkedRules();

const require = createRequire(import.meta.url);
// The UMD build is a module instance of its own, so the renderer's change does not reach it.
const markedDir = dirname(require.resolve('marked/package.json'));
const umd = { exports: {} as typeof import('marked') };
new Function('module', 'exports', readFileSync(join(markedDir, 'lib/marked.umd.js'), 'utf8'))(umd, umd.exports);
const untouched = umd.exports;

const documents: Record<string, string> = {
  blocks: [
    '# Title', 'Setext', '======', 'Para one\nstill one', '', '---', '', '> quote\n> > nested', '',
    '- a\n- b\n  1. c\n  2. d', '', '    indented code', '', '```js\nlet a = 1;\n```', '',
    '| a | b |\n|:--|--:|\n| 1 | 2 |', '', '<div>raw</div>', '', '[ref]: http://x.example "T"', '',
    '***', '- [ ] task\n- [x] done', '', 'Term\n---',
  ].join('\n'),
  inline: 'A **bold** _em_ ~~del~~ `code` [link](http://a.example "t") ![img](i.png) <b>x</b> ' +
    'http://auto.example www.bare.example \\*escaped\\* [ref] <mail@x.example>  \nbreak ' +
    '***both*** __under__ *a*b* `` `tick` `` &amp; &copy;',
  interrupting: 'para\n# heading\npara\n> quote\npara\n```\nfence\n```\npara\n- list\n\n1) one\n2) two',
  setext: [
    'Title\n===', 'Two\nlines\n---\n', 'Spaced under\n   ===   \n\nafter', 'Blank then\n\n===',
    'Blank with spaces\n  \n---', 'Four spaces\n    ===', 'Not under\n=== x', 'List\n- a\n---',
    '> quoted\n===', 'Tab under\n---\t\nnext', '[d]: http://d.example\nAfter def\n===',
    'Heading between\n# h\nthen\n===', 'Quote between\n> q\n---', 'Hashes #no heading\n#tag\n===',
  ].join('\n\n'),
  manyParagraphs: Array.from({ length: 300 }, (_, i) => `Paragraph ${i} with *em* and \`c\`.\n`).join('\n'),
};

describe('marked fast paths', () => {
  it.each(Object.entries(documents))('%s renders exactly as untouched marked does', (_, text) => {
    const expected = new untouched.Marked({ gfm: true, breaks: false }).parse(text, { async: false });
    const fast = new Marked({ gfm: true, breaks: false, tokenizer: fastTokenizer });
    expect(fast.parse(text, { async: false })).toBe(expected);
  });

  let seed = 7;
  const random = (n: number) => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  const sameMatch = (found: RegExpExecArray | null) => found && [...found];

  // Random texts made of the characters that matter to a link, most of them starting like one.
  it('gives every text the link match marked\'s own rule gives', () => {
    const rule = Lexer.rules.inline.gfm.link;
    const original = untouched.Lexer.rules.inline.gfm.link;
    const pieces = ['[', ']', '(', ')', '!', '\\', '`', '<', '>', '"', "'", ' ', '\t', '\n', 'a', '日', '\x01', '#', ':', '.'];
    let plainMatches = 0;
    for (let i = 0; i < 50_000; i++) {
      let text = ['[', '![', ''][random(3)];
      const length = random(18);
      for (let j = 0; j < length; j++) text += pieces[random(pieces.length)];
      // Half of them get an ending that closes a plain link.
      if (random(2)) text += ['](x)', '](a b)', ']()', '](<u>)', '](x "t")'][random(5)];
      const expected = original.exec(text);
      const found = rule.exec(text);
      expect(sameMatch(found), JSON.stringify(text)).toEqual(sameMatch(expected));
      if (found && /^!?\[[^[\]\\`]*\]\([^ \t\n\x00-\x1f\\()<]*\)/.test(text)) plainMatches++;
    }
    // The case means something only if the shortcut answered many of them.
    expect(plainMatches).toBeGreaterThan(1_000);
  });

  // Random texts made of what ends a run of text: markup, web addresses, mail schemes, e-mail
  // addresses, hard line breaks, and the letters and spaces around them.
  it('gives every text the run of plain text marked\'s own rule gives', () => {
    const rule = Lexer.rules.inline.gfm.text;
    const original = untouched.Lexer.rules.inline.gfm.text;
    const pieces = ['a', 'h', 'H', 'w', 'x', 'm', '1', 'http://', 'HTTPS://', 'ftp://', 'www.', 'mailto:', 'xmpp:', '@',
      ' ', '  ', '  \n', '\n', '_', '*', '~', '`', '\\', '<', '!', '[', '(', '.', '-', '+', ':', '/', '日本', '\u3000', '\t'];
    const lengths = new Set<number>();
    for (let i = 0; i < 100_000; i++) {
      let text = '';
      const length = 1 + random(14);
      for (let j = 0; j < length; j++) text += pieces[random(pieces.length)];
      const found = rule.exec(text);
      expect(sameMatch(found), JSON.stringify(text)).toEqual(sameMatch(original.exec(text)));
      if (found) lengths.add(found[0].length);
    }
    expect(rule.exec('')).toBeNull();
    // Runs of many lengths were found, not only the first character.
    expect(lengths.size).toBeGreaterThan(20);
  });

  it('matches from the start of every text, whatever matched before', () => {
    const hr = Lexer.rules.block.gfm.hr;
    expect(hr.sticky).toBe(true);
    expect(hr.exec('---\nrest')?.[0]).toBe('---\n');
    expect(hr.exec('text\n---\n')).toBeNull();
    expect(hr.test('***')).toBe(true);
    expect('x'.split(hr)).toEqual(['x']);
  });
});
