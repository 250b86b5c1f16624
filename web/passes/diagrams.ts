// Diagram passes over the shown book: each placeholder <pre class="mermaid"> becomes the drawn
// SVG, or an error block with the message and source. The diagram library is loaded only when a
// book first holds a diagram, and kept from then on.
import type { MermaidConfig } from 'mermaid';
import { errorText } from '../shared/errorText';

/** The two calls the passes make; the loaded library provides both. */
interface DiagramLibrary {
  initialize(config: MermaidConfig): void;
  render(id: string, source: string): Promise<{ svg: string }>;
}

let library: DiagramLibrary | null = null;
// Page-wide, never reset: element ids stay unique across books, passes and theme switches.
let counter = 0;

// Keys a diagram's own front matter or init directive may not set: the library turns them into the
// diagram's style sheet, and a selector there can read the whole page and send what it finds to a
// server in a picture address. The library drops these keys at every depth of a document's config;
// the first six are its own defaults. A document's diagram keeps the page's fonts and colours.
const SECURE_KEYS = [
  'secure',
  'securityLevel',
  'startOnLoad',
  'maxTextSize',
  'suppressErrorRendering',
  'maxEdges',
  'themeCSS',
  'themeVariables',
  'fontFamily',
  'altFontFamily',
];

export const DARK_OPTIONS: MermaidConfig = {
  startOnLoad: false,
  secure: SECURE_KEYS,
  theme: 'dark',
  securityLevel: 'strict',
  fontFamily: 'inherit',
  flowchart: { htmlLabels: true, curve: 'basis' },
  themeVariables: {
    background: '#212121',
    primaryColor: '#2f2f2f',
    primaryTextColor: '#ececec',
    primaryBorderColor: '#505050',
    lineColor: '#9aa0a6',
    secondaryColor: '#1e3a8a',
    tertiaryColor: '#171717',
  },
};

export const LIGHT_OPTIONS: MermaidConfig = {
  startOnLoad: false,
  secure: SECURE_KEYS,
  theme: 'default',
  securityLevel: 'strict',
  fontFamily: 'inherit',
  flowchart: { htmlLabels: true, curve: 'basis' },
  themeVariables: { background: '#ffffff' },
};

async function loadLibrary(): Promise<DiagramLibrary | null> {
  if (library) return library;
  try {
    const mod = (await import('mermaid')) as { default?: DiagramLibrary } & Partial<DiagramLibrary>;
    library = (mod.default ?? mod) as DiagramLibrary;
  } catch {
    // Placeholders keep showing their source; the next pass tries again.
    return null;
  }
  return library;
}

function diagramWrapper(source: string, svg: string): HTMLElement {
  const wrap = document.createElement('div');
  wrap.className = 'kv-mermaid-wrap';
  wrap.setAttribute('data-kv-rendered', '1');
  wrap.setAttribute('data-source', source);
  wrap.innerHTML = svg;
  return wrap;
}

function errorBlock(source: string, err: unknown): HTMLElement {
  const pre = document.createElement('pre');
  pre.className = 'kv-mermaid-error';
  pre.setAttribute('data-kv-rendered', '1');
  pre.setAttribute('data-source', source);
  pre.textContent = `Mermaid render error: ${errorText(err)}\n\n${source}`;
  return pre;
}

/** Draws every placeholder in the container that is not drawn yet, one after another. */
export async function renderDiagrams(container?: HTMLElement | null, darkMode = true): Promise<void> {
  if (!container) return;
  const blocks = Array.from(container.querySelectorAll<HTMLElement>('pre.mermaid')).filter(
    (el) => el.getAttribute('data-kv-rendered') !== '1',
  );
  if (blocks.length === 0) return;
  const lib = await loadLibrary();
  if (!lib) return;
  lib.initialize(darkMode ? DARK_OPTIONS : LIGHT_OPTIONS);
  for (const block of blocks) {
    const source = block.textContent ?? '';
    const id = `kv-mmd-${++counter}`;
    let replacement: HTMLElement;
    try {
      const { svg } = await lib.render(id, source);
      replacement = diagramWrapper(source, svg);
    } catch (err) {
      // The library leaves its scratch container (with an error drawing) at the end of the page
      // when a diagram fails; it is not part of the book.
      document.getElementById(`d${id}`)?.remove();
      replacement = errorBlock(source, err);
    }
    // The book may have been replaced, or another pass got here first, while this one waited.
    if (block.isConnected) block.replaceWith(replacement);
  }
}

/** Turns drawn diagrams back into placeholders and draws them again in the given mode. Error
 *  blocks stay as they are. */
export async function rerenderDiagrams(container?: HTMLElement | null, darkMode = true): Promise<void> {
  if (!container) return;
  for (const wrap of Array.from(container.querySelectorAll<HTMLElement>('.kv-mermaid-wrap[data-source]'))) {
    const pre = document.createElement('pre');
    pre.className = 'mermaid kv-mermaid';
    pre.textContent = wrap.getAttribute('data-source') ?? '';
    wrap.replaceWith(pre);
  }
  await renderDiagrams(container, darkMode);
}

/** Paper is white: while the page is dark, draws the book's diagrams in the light theme for
 *  printing. Answers what draws them dark again once printing is done. */
export async function diagramsForPaper(container: HTMLElement | null, darkMode: boolean): Promise<() => void> {
  if (!container || !darkMode || !container.querySelector('.kv-mermaid-wrap')) return () => {};
  await rerenderDiagrams(container, false);
  return () => void rerenderDiagrams(container, true);
}
