// Footnotes as the code-hosting site writes them: "text[^1]" refers to "[^1]: the note". The
// references are numbered in the order they first appear, the notes are listed at the end of
// their own file, and both link to each other. Their ids follow the file's id scheme
// ("<file>--fn-<label>", "<file>--fnref-<label>"), claimed from the file's ids like headings, so
// two files that both have "[^1]" never share one.
import type { Lexer, RendererExtension, Token, TokenizerExtension } from 'marked';
import { ownIdAttribute } from './ownIds';
import { escapeHtml, slugify } from './slug';
import type { UniqueIds } from './uniqueIds';

interface Note {
  label: string;
  tokens: Token[];
  number: number;
  noteId: string;
  referenceIds: string[];
}

/** The notes of the file being parsed; parsing is synchronous, so one slot suffices. */
interface FileNotes {
  fileSlug: string;
  ids: UniqueIds;
  defined: Map<string, Token[]>;
  /** Notes referred to so far, in the order of their numbers. */
  used: Note[];
  byLabel: Map<string, Note>;
}
let current: FileNotes | null = null;

/** Starts the notes of one file; what was started before is handed back for `endFileNotes`. */
export function startFileNotes(fileSlug: string, ids: UniqueIds): FileNotes | null {
  const outer = current;
  current = { fileSlug, ids, defined: new Map(), used: [], byLabel: new Map() };
  return outer;
}

// Labels are matched as the site matches them: case and runs of white space do not count.
const labelKey = (label: string) => label.trim().replace(/\s+/g, ' ').toLowerCase();

// Sticky rules, tried at the text's start only (see atStart).
const DEFINITION = / {0,3}\[\^([^\]\s]+)\]:[ \t]*([^\n]*)(?:\n|$)/y;
// After the first line, a note goes on over lines indented by four spaces (or a tab) and the
// blank lines between them.
const CONTINUATION = /(?:[ \t]*\n)*(?: {4}|\t)[^\n]*(?:\n|$)/y;
const INDENT = /^(?: {4}|\t)/gm;

/** A sticky rule's match at the very start of `text`: the engine tries no other position, so a
 *  block that is no footnote costs one comparison, whatever follows it. */
function atStart(rule: RegExp, text: string): RegExpExecArray | null {
  rule.lastIndex = 0;
  return rule.exec(text);
}

const definitionTokenizer: TokenizerExtension = {
  name: 'kvFootnoteDefinition',
  level: 'block',
  tokenizer(src) {
    if (!current || (src[0] !== '[' && src[0] !== ' ')) return undefined;
    const first = atStart(DEFINITION, src);
    if (!first) return undefined;
    let raw = first[0];
    let more = '';
    for (let line = atStart(CONTINUATION, src.slice(raw.length)); line; line = atStart(CONTINUATION, src.slice(raw.length))) {
      raw += line[0];
      more += line[0];
    }
    const body = `${first[2]}\n${more.replace(INDENT, '')}`;
    const lexer = (this as unknown as { lexer: Lexer }).lexer;
    const top = lexer.state.top;
    lexer.state.top = true;
    const tokens = lexer.blockTokens(body.replace(/\n+$/, ''));
    lexer.state.top = top;
    const key = labelKey(first[1]);
    // The first definition of a label counts, as with link references.
    if (!current.defined.has(key)) current.defined.set(key, tokens);
    return { type: 'kvFootnoteDefinition', raw, tokens };
  },
};

const REFERENCE = /\[\^([^\]\s]+)\]/y;

const referenceTokenizer: TokenizerExtension = {
  name: 'kvFootnoteReference',
  level: 'inline',
  tokenizer(src) {
    if (src.charCodeAt(0) !== 91 || src.charCodeAt(1) !== 94 || !current) return undefined;
    const found = atStart(REFERENCE, src);
    // A reference to no note stays text, as written.
    if (!found || !current.defined.has(labelKey(found[1]))) return undefined;
    return { type: 'kvFootnoteReference', raw: found[0], label: labelKey(found[1]) };
  },
};

/** A reference: the note's number, linking to the note; the first one also numbers the note. */
function referenceHtml(label: string): string {
  const notes = current!;
  let note = notes.byLabel.get(label);
  if (!note) {
    note = {
      label,
      tokens: notes.defined.get(label) ?? [],
      number: notes.used.length + 1,
      noteId: notes.ids.claim(`${notes.fileSlug}--fn-${slugify(label)}`),
      referenceIds: [],
    };
    notes.used.push(note);
    notes.byLabel.set(label, note);
  }
  const id = notes.ids.claim(`${notes.fileSlug}--fnref-${slugify(label)}`);
  note.referenceIds.push(id);
  return (
    `<sup class="kv-fnref"><a${ownIdAttribute()} id="${id}" href="#${note.noteId}" class="kv-link kv-link-anchor">` +
    `${note.number}</a></sup>`
  );
}

const renderers: RendererExtension[] = [
  { name: 'kvFootnoteDefinition', renderer: () => '' },
  { name: 'kvFootnoteReference', renderer: (token) => (current ? referenceHtml(token.label) : escapeHtml(token.raw)) },
];

/** The tokenizers and renderers of footnotes, for the renderer's marked. */
export const footnoteExtensions = [
  { ...definitionTokenizer, renderer: renderers[0].renderer },
  { ...referenceTokenizer, renderer: renderers[1].renderer },
];

/** The reference renderer alone, for marked's stock inline parser (headings, table cells). */
export const footnoteReferenceRenderer = renderers[1];

const BACK_LINK_CLASS = 'kv-link kv-link-anchor kv-fn-back';

/** The file's notes, the ones referred to, in their numbers' order, each with links back to its
 *  references; "" when none was referred to. Ends the file's notes. */
export function endFileNotes(render: (tokens: Token[]) => string, outer: FileNotes | null): string {
  const notes = current!;
  let items = '';
  try {
    // A note may refer to other notes, which are numbered and listed after it.
    for (let i = 0; i < notes.used.length; i++) {
      const note = notes.used[i];
      const back = note.referenceIds
        .map((id, n) => ` <a href="#${id}" class="${BACK_LINK_CLASS}" aria-label="戻る">↩${n > 0 ? `<sup>${n + 1}</sup>` : ''}</a>`)
        .join('');
      const body = render(note.tokens).trimEnd();
      const html = body.endsWith('</p>') ? `${body.slice(0, -4)}${back}</p>` : `${body}<p>${back}</p>`;
      items += `<li${ownIdAttribute()} id="${note.noteId}">${html}</li>\n`;
    }
  } finally {
    current = outer;
  }
  return items ? `<section class="kv-footnotes"><hr>\n<ol>\n${items}</ol>\n</section>\n` : '';
}
