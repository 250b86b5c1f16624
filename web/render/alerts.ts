// Alert blocks: "> [!NOTE]" quotes as the code-hosting site shows them (marked-alert finds them
// and writes the block with its icon), and the site generators' containers "::: tip" … ":::"
// shown as the same blocks. The labels are the interface's Japanese words.
import markedAlert from 'marked-alert';
import type { MarkedExtension, Token, TokenizerExtension, RendererExtension, Tokens } from 'marked';
import { escapeHtml } from './slug';

const ALERT_CLASS = 'kv-alert';
const LABELS: Record<string, string> = { note: '注記', tip: 'ヒント', important: '重要', warning: '警告', caution: '注意' };

/** What each container word is shown as. */
const CONTAINER_KINDS: Record<string, string> = {
  note: 'note',
  info: 'note',
  tip: 'tip',
  important: 'important',
  warning: 'warning',
  caution: 'caution',
  danger: 'caution',
};

let alert: ReturnType<typeof markedAlert> | null = null;
const alertExtension = () => (alert ??= markedAlert({ className: ALERT_CLASS }));

interface AlertToken {
  type: 'alert';
  meta: { variant: string; title: string };
}

/** Turns a quote that begins with an alert marker into an alert, in place; every other token is
 *  left as it is. Called for every token of a document, once it is lexed. */
export function markAlert(token: Token): void {
  if (token.type !== 'blockquote') return;
  const text = (token as Tokens.Blockquote).text;
  if (!text.startsWith('[!')) return;
  alertExtension().walkTokens!(token);
  const converted = token as unknown as AlertToken;
  if (converted.type === 'alert') converted.meta.title = LABELS[converted.meta.variant];
}

/** An alert of `kind` holding `tokens`: a quote with its marker, turned into an alert. */
function alertToken(kind: string, title: string, raw: string, tokens: Token[]): Token {
  const marker = `[!${kind.toUpperCase()}]`;
  const paragraph = { type: 'paragraph', raw: marker, text: marker, tokens: [{ type: 'text', raw: marker, text: marker }] };
  const quote = { type: 'blockquote', raw, text: `${marker}\n`, tokens: [paragraph, ...tokens] } as Tokens.Blockquote;
  markAlert(quote);
  if (title) (quote as unknown as AlertToken).meta.title = escapeHtml(title);
  return quote;
}

// "::: word title" opens a container (three or more colons, up to three spaces before them) and
// a line of as many colons or more closes it; containers nest.
const OPEN = /^ {0,3}(:{3,})[ \t]*([A-Za-z]+)(?:[ \t]+([^\n]*?))?[ \t]*(?:\n|$)/;
const FENCE_LINE = /^ {0,3}(:{3,})[ \t]*(\S*)/;

/** The container's body and the length of its source, to the end of its closing line; none when
 *  it is never closed. */
function containerBody(src: string, openLength: number, colons: number): { body: string; length: number } | null {
  let depth = 0;
  let at = openLength;
  while (at < src.length) {
    const end = src.indexOf('\n', at);
    const lineEnd = end < 0 ? src.length : end;
    const fence = FENCE_LINE.exec(src.slice(at, lineEnd));
    if (fence) {
      if (fence[2]) depth++;
      else if (depth > 0) depth--;
      else if (fence[1].length >= colons) return { body: src.slice(openLength, at), length: Math.min(src.length, lineEnd + 1) };
    }
    at = lineEnd + 1;
  }
  return null;
}

const containerTokenizer: TokenizerExtension = {
  name: 'kvContainer',
  level: 'block',
  tokenizer(src) {
    // Most blocks begin otherwise; this keeps the rule off them.
    if (!src.startsWith(':::') && !/^ {1,3}:::/.test(src.slice(0, 6))) return undefined;
    const open = OPEN.exec(src);
    if (!open) return undefined;
    const word = open[2].toLowerCase();
    const kind = CONTAINER_KINDS[word];
    if (!kind && word !== 'details') return undefined;
    const found = containerBody(src, open[0].length, open[1].length);
    if (!found) return undefined;
    const raw = src.slice(0, found.length);
    // The body is read as blocks of a document of its own, as a quote's is.
    const top = this.lexer.state.top;
    this.lexer.state.top = true;
    const tokens = this.lexer.blockTokens(found.body);
    this.lexer.state.top = top;
    const title = open[3] ?? '';
    if (word === 'details') return { type: 'kvDetails', raw, title: title || '詳細', tokens };
    return alertToken(kind, title, raw, tokens) as ReturnType<NonNullable<TokenizerExtension['tokenizer']>>;
  },
};

const detailsRenderer: RendererExtension = {
  name: 'kvDetails',
  renderer(token) {
    return (
      `<details class="kv-details"><summary>${escapeHtml(token.title)}</summary>\n` +
      `${this.parser.parse(token.tokens ?? [])}</details>\n`
    );
  },
};

/** The marked extension for alerts and containers. */
export function alertsExtension(): MarkedExtension {
  return { extensions: [...alertExtension().extensions!, containerTokenizer, detailsRenderer] };
}
