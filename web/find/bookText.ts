// The shown book's text, as find in the book searches it: one folded string per file section,
// built once per section and kept until the section changes, and, for the few sections where a
// match is shown, a map from text offsets back to the text nodes.
//
// A section's string is read natively (Range.toString between the left-out elements), which
// touches no text node from script; on a 10 MiB book that is several times quicker than a walk
// over its million text nodes. The node map is that walk, made for one section at a time.
import { foldCase } from './findText';

/** Elements whose text is not the document's: heading anchors ("#"), code-language labels, a
 *  footnote's links back ("↩") and what is never shown (style sheets and descriptions inside
 *  diagrams). */
const LEFT_OUT = '.kv-anchor, .kv-code-lang, .kv-fn-back, style, script, template, svg title, svg desc';

export interface NodeMap {
  /** The section's text nodes in document order, left-out elements skipped. */
  nodes: Text[];
  /** Offset of each node's first character in the section's string. */
  starts: number[];
  /** The section's child elements (its blocks) and the offset where each one's text begins. */
  blocks: Element[];
  blockStarts: number[];
}

interface Section {
  element: HTMLElement;
  text: string | null;
  map: NodeMap | null;
}

export class BookText {
  private sections: Section[] = [];
  private bySection = new Map<Element, number>();

  constructor(readonly article: HTMLElement) {
    this.reset();
  }

  /** Forgets everything and takes the article's sections afresh (a new book was shown). */
  reset(): void {
    const elements = Array.from(this.article.querySelectorAll<HTMLElement>(':scope > section.kv-file'));
    this.sections = elements.map((element) => ({ element, text: null, map: null }));
    this.bySection = new Map(elements.map((element, index) => [element, index]));
  }

  get count(): number {
    return this.sections.length;
  }

  element(index: number): HTMLElement {
    return this.sections[index].element;
  }

  /** The section that holds `node`, or -1 when it lies outside every section. */
  sectionOf(node: Node | null): number {
    const el = node instanceof Element ? node : node?.parentElement;
    const section = el?.closest('section.kv-file');
    return section ? (this.bySection.get(section) ?? -1) : -1;
  }

  /** Drops what was read from one section, after its content changed (a diagram drawn). */
  invalidate(index: number): void {
    const section = this.sections[index];
    if (section) {
      section.text = null;
      section.map = null;
    }
  }

  /** Drops only the node map of one section, after its nodes changed but not its text. */
  forgetNodes(index: number): void {
    const section = this.sections[index];
    if (section) section.map = null;
  }

  isRead(index: number): boolean {
    return this.sections[index].text !== null;
  }

  /** The section's folded text. */
  text(index: number): string {
    const section = this.sections[index];
    if (section.text === null) section.text = foldCase(readText(section.element));
    return section.text;
  }

  map(index: number): NodeMap {
    const section = this.sections[index];
    if (!section.map) section.map = mapNodes(section.element);
    return section.map;
  }

  /** A range over `length` characters from `offset` of the section's text. */
  range(index: number, offset: number, length: number): Range {
    const { nodes, starts } = this.map(index);
    const first = nodeAt(starts, offset);
    const last = nodeAt(starts, offset + length - 1);
    const range = document.createRange();
    range.setStart(nodes[first], offset - starts[first]);
    range.setEnd(nodes[last], offset + length - starts[last]);
    return range;
  }
}

/** True for a change that swaps the nodes inside a code block and keeps its text: the language
 *  detection after a book is shown wraps a block's text in highlighting spans, and nothing else
 *  changes the inside of a code block. */
export function keepsText(record: MutationRecord): boolean {
  const target = record.target;
  return record.type === 'childList' && target instanceof Element && target.closest('pre.kv-pre > code') !== null;
}

function leftOutElements(root: Element): Element[] {
  const all = root.querySelectorAll(LEFT_OUT);
  const outer: Element[] = [];
  for (const el of all) {
    // One inside another that is left out already goes with it.
    if (outer.length === 0 || !outer[outer.length - 1].contains(el)) outer.push(el);
  }
  return outer;
}

/** The text of `root` without the left-out elements, read between them. */
function readText(root: Element): string {
  const skipped = leftOutElements(root);
  if (skipped.length === 0) return root.textContent ?? '';
  const parts: string[] = [];
  const range = document.createRange();
  range.setStart(root, 0);
  for (const el of skipped) {
    range.setEndBefore(el);
    parts.push(range.toString());
    range.setStartAfter(el);
  }
  range.setEnd(root, root.childNodes.length);
  parts.push(range.toString());
  return parts.join('');
}

function mapNodes(root: Element): NodeMap {
  const skipped = new Set(leftOutElements(root));
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
    acceptNode: (node) => (skipped.has(node as Element) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  const map: NodeMap = { nodes: [], starts: [], blocks: [], blockStarts: [] };
  let length = 0;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeType === Node.TEXT_NODE) {
      const text = node as Text;
      map.nodes.push(text);
      map.starts.push(length);
      length += text.data.length;
    } else if (node.parentNode === root) {
      map.blocks.push(node as Element);
      map.blockStarts.push(length);
    }
  }
  return map;
}

/** Index of the node that holds the character at `offset`: the last one starting at or before
 *  it. Empty text nodes share their start with the next node and are passed over. */
function nodeAt(starts: readonly number[], offset: number): number {
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >>> 1;
    if (starts[mid] <= offset) low = mid;
    else high = mid - 1;
  }
  return low;
}
