// Markdown to HTML for one file: marked with four replaced rules (headings, code, links, tables).
// Inline content of headings, table cells and link labels goes through marked's stock inline
// parser, so links there are plain anchors; links in running text get the kv-link classes.
import { Marked, Parser, Renderer, marked, setOptions, type Tokens, type Token } from 'marked';
import { anchorMarkedRules, fastTokenizer } from './markedFastPaths';
import { isWebAddress } from '../shared/webAddress';
import { headingText } from './headingText';
import { detectionMarkAttribute } from './detectionMark';
import { highlightDetected, highlighter } from './highlight';
import { mathExtensions, mathFence } from './mathSyntax';
import { typesetCount } from './mathTypeset';
import { ownIdAttribute } from './ownIds';
import { escapeHtml, fileAnchorId, slugify } from './slug';
import type { HeadingEntry } from './types';
import { UniqueIds } from './uniqueIds';
import { alertsExtension } from './alerts';
import { takeCustomId } from './customIds';
import { fenceLanguage } from './fenceWords';
import { endFileNotes, footnoteExtensions, footnoteReferenceRenderer, startFileNotes } from './footnotes';
import { readFrontMatter } from './frontMatter';
import { adjustToken } from './tokenPasses';

const MARKED_OPTIONS = { gfm: true, breaks: false } as const;

/** A web link whose text is its own address (an autolink, or [x](x)): print writes the address
 *  once, as its text, rather than again after it. */
const BARE_LINK_CLASS = 'kv-link-bare';
const isBareWebLink = (token: Tokens.Link) => isWebAddress(token.href ?? '') && token.text === token.href;

/** When code blocks without a known fence word are highlighted: "later" writes their text
 *  escaped and marked, for the pass after the book is shown (detection tries every language and
 *  costs far more than parsing); "now" detects while parsing. Both end in the same markup. */
export type Detection = 'now' | 'later';

/** State of the file being parsed; parsing is synchronous, so one slot suffices. */
interface FileContext {
  fileSlug: string;
  ids: UniqueIds;
  headings: HeadingEntry[];
  detection: Detection;
}
let current: FileContext | null = null;

function inline(tokens: Token[]): string {
  return Parser.parseInline(tokens);
}

function heading(token: Tokens.Heading): string {
  const ctx = current!;
  const level = token.depth;
  const customId = takeCustomId(token);
  const id = ctx.ids.claim(`${ctx.fileSlug}--${slugify(token.text)}`);
  const customAnchor = customId ? `<span${ownIdAttribute()} id="${ctx.ids.claim(`${ctx.fileSlug}--${customId}`)}"></span>` : '';
  ctx.headings.push({ id, text: headingText(token.tokens, token.text), level });
  // The mark tells the sanitiser that this id is the renderer's own (it leaves with the mark).
  return (
    `<h${level}${ownIdAttribute()} id="${id}" class="kv-heading kv-h${level}">` +
    `<a class="kv-anchor" href="#${id}" aria-hidden="true">#</a>${customAnchor}${inline(token.tokens)}</h${level}>\n`
  );
}

const FIRST_WORD = /^\S*/;

/** Highlighted HTML and the word that stays as the label ("" after automatic detection); the
 *  extra attributes of the code element. */
function highlightCode(text: string, fenceWord: string, detection: Detection): { html: string; word: string; mark: string } {
  const hljs = highlighter();
  const { label: word, language } = fenceLanguage(fenceWord);
  try {
    if (word && hljs.getLanguage(language)) {
      return { html: hljs.highlight(text, { language, ignoreIllegals: true }).value, word, mark: '' };
    }
  } catch {
    return { html: escapeHtml(text), word, mark: '' };
  }
  if (detection === 'later') return { html: escapeHtml(text), word: '', mark: detectionMarkAttribute() };
  return { html: highlightDetected(text), word: '', mark: '' };
}

function code(token: Tokens.Code): string {
  const word = (token.lang ?? '').trim().match(FIRST_WORD)![0];
  const text = token.text ?? '';
  if (word === 'math') return mathFence(text);
  if (word === 'mermaid') {
    return `<pre class="mermaid kv-mermaid" data-kv-mermaid="1">${escapeHtml(text)}</pre>\n`;
  }
  const result = highlightCode(text, word, current!.detection);
  const label = result.word ? `<div class="kv-code-lang">${escapeHtml(result.word)}</div>` : '';
  return (
    `<div class="kv-code-wrap">${label}<pre class="kv-pre">` +
    `<code class="hljs language-${escapeHtml(result.word)}"${result.mark}>${result.html}</code></pre></div>\n`
  );
}

function link(token: Tokens.Link): string {
  const href = token.href ?? '';
  const title = token.title ? ` title="${escapeHtml(token.title)}"` : '';
  let attrs: string;
  if (href.startsWith('#')) attrs = 'class="kv-link kv-link-anchor"';
  else if (isWebAddress(href)) {
    const bare = isBareWebLink(token) ? ` ${BARE_LINK_CLASS}` : '';
    attrs = `class="kv-link kv-link-external${bare}" data-external="1" target="_blank" rel="noreferrer noopener"`;
  } else attrs = 'class="kv-link"';
  // Autolinks carry their text literally; everything else is inline markup.
  const label = token.autolink ? escapeHtml(token.text) : inline(token.tokens);
  return `<a href="${escapeHtml(href)}"${title} ${attrs}>${label}</a>`;
}

function cells(row: Tokens.TableCell[], tag: 'th' | 'td'): string {
  let html = '<tr>';
  for (const cell of row) html += `<${tag} align="${cell.align ?? 'left'}">${inline(cell.tokens)}</${tag}>`;
  return html + '</tr>';
}

function table(token: Tokens.Table): string {
  let body = '';
  for (const row of token.rows) body += cells(row, 'td');
  return (
    `<div class="kv-table-wrap"><table class="kv-table"><thead>${cells(token.header, 'th')}</thead>` +
    `<tbody>${body}</tbody></table></div>\n`
  );
}

let parser: Marked | null = null;

/** The renderer's marked, set up on first use: the stock inline parser (headings, table cells,
 *  link labels) takes the global options and the bare-link mark, and every rule set is
 *  start-anchored (markedFastPaths.ts). Nothing of this is done at import, so a page or a
 *  benchmark that loads the module and parses nothing leaves marked as it is. */
function markdownParser(): Marked {
  if (parser) return parser;
  setOptions(MARKED_OPTIONS);
  anchorMarkedRules();
  // Links in headings and table cells stay the stock parser's plain anchors; bare ones get the mark.
  marked.use({
    extensions: [...mathExtensions, footnoteReferenceRenderer],
    renderer: {
      link(this: Renderer, token: Tokens.Link): string {
        const html = Renderer.prototype.link.call(this, token);
        return isBareWebLink(token) ? html.replace(/^<a /, `<a class="${BARE_LINK_CLASS}" `) : html;
      },
    },
  });
  parser = new Marked({ ...MARKED_OPTIONS, renderer: { heading, code, link, table }, tokenizer: fastTokenizer });
  parser.use({ extensions: mathExtensions });
  parser.use(alertsExtension(), { extensions: footnoteExtensions });
  return parser;
}

export interface ParsedDocument {
  /** The document's HTML, not yet sanitised; the renderer's own ids carry the own-id mark. */
  html: string;
  headings: HeadingEntry[];
  /** The document holds raw HTML (block or inline), which only the sanitiser may let through. */
  rawHtml: boolean;
  /** Without raw HTML: every distinct value that the document gave an attribute, as written into
   *  the HTML (name, value). Everything else in such a document is the renderer's own markup. */
  documentAttributes: Array<[string, string]>;
}

// Without raw HTML, every tag is written by the renderer with its values escaped, so a value
// never holds a quote and this finds each attribute whose value comes from the document: link
// and image addresses, titles and image descriptions.
const DOCUMENT_ATTRIBUTE = / (href|src|title|alt)="([^"]*)"/g;

function documentAttributes(html: string): Array<[string, string]> {
  const seen = new Set<string>();
  const found: Array<[string, string]> = [];
  for (const [, name, value] of html.matchAll(DOCUMENT_ATTRIBUTE)) {
    const key = `${name}=${value}`;
    if (seen.has(key)) continue;
    seen.add(key);
    found.push([name, value]);
  }
  return found;
}

function hasRawHtml(parser: Marked, tokens: Token[]): boolean {
  let found = false;
  parser.walkTokens(tokens, (token) => {
    if (token.type === 'html') found = true;
    adjustToken(token);
  });
  return found;
}

/** Parses one document; the headings are collected in order with ids unique within the file and
 *  different from the file's anchor id (a heading "__file__" gets "-2"). Runs without a DOM, so
 *  a render worker can run it too. */
export function markdownToHtml(content: string, fileSlug: string, detection: Detection = 'later'): ParsedDocument {
  const ctx: FileContext = { fileSlug, ids: new UniqueIds(), headings: [], detection };
  ctx.ids.reserve(fileAnchorId(fileSlug));
  const parser = markdownParser();
  const outer = current;
  current = ctx;
  const outerNotes = startFileNotes(fileSlug, ctx.ids);
  try {
    const frontMatter = readFrontMatter(content);
    const tokens = parser.lexer(frontMatter ? frontMatter.rest : content);
    const formulasBefore = typesetCount();
    // The walk also adjusts tokens (alerts, emoji, CJK line breaks), so it comes before parsing.
    const htmlInText = hasRawHtml(parser, tokens);
    const body = parser.parser(tokens);
    const html = (frontMatter?.html ?? '') + body + endFileNotes((notes) => parser.parser(notes), outerNotes);
    // Typeset formulas are the math library's markup, which the sanitiser judges like raw HTML.
    const rawHtml = htmlInText || typesetCount() !== formulasBefore;
    return { html, headings: ctx.headings, rawHtml, documentAttributes: rawHtml ? [] : documentAttributes(html) };
  } finally {
    current = outer;
  }
}
