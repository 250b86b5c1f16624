// The shown book's text, as find in the book searches it: one folded string per file section,
// built once per section and kept until the section changes, with the text as written (for the
// excerpts of the results list) and where each heading's text begins; and, for the few sections
// where a match is shown, a map from text offsets back to the text nodes.
//
// A section's string is read natively (Range.toString between the left-out elements), which
// touches no text node from script; on a 10 MiB book that is several times quicker than a walk
// over its million text nodes. The node map is that walk, made for one section at a time.
import { foldCase } from './findText';

/** Elements whose text is not the document's: heading anchors ("#"), code-language labels, a
 *  footnote's links back ("↩") and what is never shown (style sheets and descriptions inside
 *  diagrams). */
const LEFT_OUT = '.kv-anchor, .kv-code-lang, .kv-fn-back, style, script, template, svg title, svg desc';

/** The headings a reader's place can be (the sidebar lists them). */
const HEADINGS = '.kv-heading[id]';

/** Where a heading's text begins and ends in its section's text. */
export interface HeadingSpan {
  id: string;
  offset: number;
  end: number;
}

export interface NodeMap {
  /** The section's text nodes in document order, left-out elements skipped. */
  nodes: Text[];
  /** Offset of each node's first character in the section's string. */
  starts: number[];
  /** The section's child elements (its blocks) and the offset where each one's text begins. */
  blocks: Element[];
  blockStarts: number[];
}

/** A section's text as written, and its headings. */
interface ReadSection {
  text: string;
  headings: HeadingSpan[];
}

interface Section {
  element: HTMLElement;
  read: ReadSection | null;
  /** `read.text` folded, which is what find searches. */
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
    this.sections = elements.map((element) => ({ element, read: null, text: null, map: null }));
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
      section.read = null;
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
    if (section.text === null) section.text = foldCase(this.read(index).text);
    return section.text;
  }

  /** The section's text as written; its offsets are those of the folded text. */
  writtenText(index: number): string {
    return this.read(index).text;
  }

  /** The section's headings, in document order, where their text begins and ends. */
  headings(index: number): readonly HeadingSpan[] {
    return this.read(index).headings;
  }

  private read(index: number): ReadSection {
    const section = this.sections[index];
    section.read ??= readText(section.element);
    return section.read;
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

/** The text of `root` without the left-out elements, read between them, and where each heading
 *  begins and ends in it (read up to each heading's edges, in the same pass). */
function readText(root: Element): ReadSection {
  const marks = root.querySelectorAll(`${LEFT_OUT}, ${HEADINGS}`);
  if (marks.length === 0) return { text: root.textContent ?? '', headings: [] };
  const parts: string[] = [];
  const headings: HeadingSpan[] = [];
  let length = 0;
  let skipped: Element | null = null; // the left-out element read last; what lies inside goes with it
  let heading: Element | null = null; // the heading being read
  const range = document.createRange();
  range.setStart(root, 0);
  const read = () => {
    const part = range.toString();
    parts.push(part);
    length += part.length;
  };
  const endHeading = () => {
    range.setEndAfter(heading!);
    read();
    headings[headings.length - 1].end = length;
    range.setStartAfter(heading!);
    heading = null;
  };
  for (const el of marks) {
    if (skipped?.contains(el)) continue;
    if (heading && !heading.contains(el)) endHeading();
    range.setEndBefore(el);
    read();
    if (el.matches(LEFT_OUT)) {
      skipped = el;
      range.setStartAfter(el);
    } else {
      headings.push({ id: el.id, offset: length, end: length });
      heading = el;
      range.setStartBefore(el);
    }
  }
  if (heading) endHeading();
  range.setEnd(root, root.childNodes.length);
  read();
  return { text: parts.join(''), headings };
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
