// Front matter: the YAML ("---") or TOML ("+++") block at the very start of a file, which static
// site builders and note tools read and which is not Markdown. It is shown as a small table of
// its keys and values at the top of the file, as the code-hosting site shows it, so what the
// author wrote there stays readable; it gives no heading and no rule.
//
// Only a plain subset is read: keys with scalar values, lists (flow "[a, b]" or block "- a"),
// maps nested by indentation and block scalars ("|", ">"). A block outside it (or not YAML or TOML
// at all) is left in the text and renders as before.
import { escapeHtml } from './slug';

type Entries = Array<[string, Value]>;
/** A nested map, told apart from a list. */
class Nested {
  constructor(readonly entries: Entries) {}
}
type Value = string | Value[] | Nested;

const YAML_FENCE = /^---[ \t]*$/;
const YAML_END = /^(?:---|\.\.\.)[ \t]*$/;
const TOML_FENCE = /^\+\+\+[ \t]*$/;

/** The front matter's source lines and the rest of the file; none when the file has none. */
function splitBlock(content: string): { kind: 'yaml' | 'toml'; lines: string[]; rest: string } | null {
  const text = content.startsWith('\ufeff') ? content.slice(1) : content;
  const firstEnd = text.indexOf('\n');
  if (firstEnd < 0) return null;
  const first = text.slice(0, firstEnd).replace(/\r$/, '');
  const kind = YAML_FENCE.test(first) ? 'yaml' : TOML_FENCE.test(first) ? 'toml' : null;
  if (!kind) return null;
  const end = kind === 'yaml' ? YAML_END : TOML_FENCE;
  const lines: string[] = [];
  let at = firstEnd + 1;
  while (at <= text.length) {
    const next = text.indexOf('\n', at);
    const lineEnd = next < 0 ? text.length : next;
    const line = text.slice(at, lineEnd).replace(/\r$/, '');
    if (end.test(line)) return { kind, lines, rest: next < 0 ? '' : text.slice(next + 1) };
    lines.push(line);
    at = lineEnd + 1;
  }
  return null;
}

// ---- YAML subset ----

const KEY_LINE = /^([^\s#:\-[\]{}'"][^:]*?|"[^"]*"|'[^']*'):(?:[ \t]+(.*))?$/;
const LIST_ITEM = /^-(?:[ \t]+(.*))?$/;
const COMMENT = /[ \t]+#.*$/;

const indentOf = (line: string) => line.length - line.trimStart().length;
const isBlankOrComment = (line: string) => /^[ \t]*(?:#.*)?$/.test(line);

/** A scalar as written: quotes removed, a comment after it dropped. Throws on what the subset
 *  does not read (anchors, tags, open quotes, flow maps). */
function scalar(written: string): Value {
  const text = written.trim();
  if (text.startsWith('"')) {
    const m = /^"((?:[^"\\]|\\.)*)"(?:[ \t]+#.*)?$/.exec(text);
    if (!m) throw new Error('quote');
    return m[1].replace(/\\(.)/g, (_, c: string) => ({ n: '\n', t: '\t' })[c] ?? c);
  }
  if (text.startsWith("'")) {
    const m = /^'((?:[^']|'')*)'(?:[ \t]+#.*)?$/.exec(text);
    if (!m) throw new Error('quote');
    return m[1].replace(/''/g, "'");
  }
  if (text.startsWith('[')) {
    const m = /^\[(.*)\](?:[ \t]+#.*)?$/.exec(text);
    if (!m) throw new Error('list');
    return m[1].trim() ? splitFlow(m[1]).map(scalar) : [];
  }
  if (/^[&*!{|>%@`]/.test(text)) throw new Error('unread');
  return text.replace(COMMENT, '');
}

/** The items of a flow list, split at commas outside quotes and brackets. */
function splitFlow(text: string): string[] {
  const items: string[] = [];
  let depth = 0;
  let quote = '';
  let from = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === quote) quote = '';
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '[') depth++;
    else if (c === ']') depth--;
    else if (c === ',' && depth === 0) {
      items.push(text.slice(from, i));
      from = i + 1;
    }
  }
  if (quote || depth !== 0) throw new Error('flow');
  const last = text.slice(from);
  if (last.trim()) items.push(last);
  return items;
}

class YamlLines {
  at = 0;
  constructor(private readonly lines: string[]) {}

  /** The next line that holds something, skipping blank lines and comments. */
  peek(): string | null {
    while (this.at < this.lines.length && isBlankOrComment(this.lines[this.at])) this.at++;
    return this.at < this.lines.length ? this.lines[this.at] : null;
  }

  /** The value of a key or list item whose own line held nothing after it: the block indented
   *  deeper below it, or an empty value. */
  nested(parentIndent: number): Value {
    const line = this.peek();
    if (line === null || indentOf(line) <= parentIndent) {
      // A list may stand at its key's own indentation.
      if (line !== null && indentOf(line) === parentIndent && LIST_ITEM.test(line.trim())) return this.list(parentIndent);
      return '';
    }
    return LIST_ITEM.test(line.trim()) ? this.list(indentOf(line)) : new Nested(this.map(indentOf(line)));
  }

  blockScalar(parentIndent: number, folded: boolean): string {
    const taken: string[] = [];
    while (this.at < this.lines.length) {
      const line = this.lines[this.at];
      if (line.trim() && indentOf(line) <= parentIndent) break;
      taken.push(line.trim());
      this.at++;
    }
    return taken.join(folded ? ' ' : '\n').trim();
  }

  value(rest: string | undefined, indent: number): Value {
    const text = (rest ?? '').replace(COMMENT, '').trim();
    if (text === '' || text.startsWith('#')) return this.nested(indent);
    if (/^[|>][+-]?$/.test(text)) return this.blockScalar(indent, text.startsWith('>'));
    return scalar(text);
  }

  list(indent: number): Value[] {
    const items: Value[] = [];
    for (let line = this.peek(); line !== null && indentOf(line) === indent; line = this.peek()) {
      const item = LIST_ITEM.exec(line.trim());
      if (!item) break;
      this.at++;
      if (item[1] && KEY_LINE.test(item[1])) throw new Error('map in list');
      items.push(this.value(item[1], indent));
    }
    return items;
  }

  map(indent: number): Entries {
    const entries: Entries = [];
    for (let line = this.peek(); line !== null && indentOf(line) === indent; line = this.peek()) {
      const key = KEY_LINE.exec(line.trim());
      if (!key) throw new Error('not a key');
      this.at++;
      entries.push([key[1].replace(/^(["'])(.*)\1$/, '$2'), this.value(key[2], indent)]);
    }
    return entries;
  }
}

function readYaml(lines: string[]): Entries {
  const reader = new YamlLines(lines);
  const entries = reader.peek() === null ? [] : reader.map(0);
  if (reader.peek() !== null) throw new Error('left over');
  return entries;
}

// ---- TOML subset ----

const TOML_TABLE = /^\[([A-Za-z0-9_.\- ]+)\][ \t]*(?:#.*)?$/;
const TOML_KEY = /^([A-Za-z0-9_-]+|"[^"]*")[ \t]*=[ \t]*(.+)$/;

function tomlValue(written: string): Value {
  const text = written.replace(/[ \t]+#[^"']*$/, '').trim();
  if (text.startsWith('"') || text.startsWith("'") || text.startsWith('[')) return scalar(text);
  if (/^(?:true|false|[+-]?[\d_.]+(?:[eE][+-]?\d+)?|\d{4}-\d\d-\d\d[T \d:.Z+-]*)$/.test(text)) return text;
  throw new Error('toml value');
}

function readToml(lines: string[]): Entries {
  const entries: Entries = [];
  let table: Entries = entries;
  for (const line of lines) {
    const text = line.trim();
    if (!text || text.startsWith('#')) continue;
    const header = TOML_TABLE.exec(text);
    if (header) {
      table = [];
      entries.push([header[1].trim(), new Nested(table)]);
      continue;
    }
    const pair = TOML_KEY.exec(text);
    if (!pair) throw new Error('not a key');
    table.push([pair[1].replace(/^"(.*)"$/, '$1'), tomlValue(pair[2])]);
  }
  return entries;
}

// ---- the table ----

/** A value's cell: text, a list's items joined, a nested map's own table. */
function valueHtml(value: Value): string {
  if (typeof value === 'string') return escapeHtml(value);
  if (value instanceof Nested) return tableHtml(value.entries);
  return value.map(valueHtml).join(', ');
}

function tableHtml(entries: Entries): string {
  let rows = '';
  for (const [key, value] of entries) {
    rows += `<tr><th>${escapeHtml(key)}</th><td>${valueHtml(value)}</td></tr>`;
  }
  return `<table><tbody>${rows}</tbody></table>`;
}

export interface FrontMatter {
  /** The table that shows it, as the file's first block. */
  html: string;
  /** The file's Markdown after it. */
  rest: string;
}

/** The front matter at the start of a file, read; none when the file begins otherwise, or the
 *  block is not one the subset reads, or holds no key. */
export function readFrontMatter(content: string): FrontMatter | null {
  if (content.charCodeAt(0) !== 45 && content.charCodeAt(0) !== 43 && content.charCodeAt(0) !== 0xfeff) return null;
  const block = splitBlock(content);
  if (!block) return null;
  try {
    const entries = block.kind === 'yaml' ? readYaml(block.lines) : readToml(block.lines);
    return entries.length ? { html: `<div class="kv-front-matter">${tableHtml(entries)}</div>\n`, rest: block.rest } : null;
  } catch {
    return null;
  }
}
