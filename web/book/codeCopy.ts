// Copy buttons on the book's code blocks. The renderer's HTML passes the sanitiser, which keeps no
// buttons, so the book view adds one to each block once the block is on the page: highlighted
// code, and a diagram whose source is shown as an error. The button holds only a drawing, so the
// book's text (find, the sidebar) is the same with it as without.
import { iconPath } from '../ui/icons';

export const COPY_BUTTON = 'kv-copy';
export const COPIED_TEXT = 'コピーしました';
const COPY_LABEL = 'コードをコピー';
/** How long the button says the text was copied. */
export const COPIED_FOR_MS = 1500;
/** The blocks that get a button. */
const CODE_BLOCKS = '.kv-code-wrap, pre.kv-mermaid-error';

let template: HTMLButtonElement | null = null;

function newButton(): HTMLButtonElement {
  if (!template) {
    template = document.createElement('button');
    template.type = 'button';
    template.className = COPY_BUTTON;
    template.setAttribute('data-no-print', '');
    template.title = COPY_LABEL;
    template.setAttribute('aria-label', COPY_LABEL);
    template.innerHTML =
      '<svg class="kv-icon" width="14" height="14" viewBox="0 0 24 24" fill="none" stroke="currentColor" ' +
      `stroke-width="1.75" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="${iconPath('copy')}"/></svg>`;
  }
  return template.cloneNode(true) as HTMLButtonElement;
}

/** Gives every code block under `root` that has none its copy button. */
export function addCopyButtons(root: ParentNode): void {
  for (const block of Array.from(root.querySelectorAll(CODE_BLOCKS))) {
    if (block.lastElementChild?.classList.contains(COPY_BUTTON)) continue;
    block.append(newButton());
  }
}

/** The text a copy button takes: the code as written in the document, without the label or the
 *  highlighter's markup; for a diagram shown as an error, its source without the message. */
export function codeOfButton(button: Element): string | null {
  const block = button.parentElement;
  if (!block) return null;
  const source = block.getAttribute('data-source');
  if (source !== null) return source;
  return block.querySelector('pre code')?.textContent ?? null;
}

const copiedTimers = new WeakMap<Element, ReturnType<typeof setTimeout>>();

/** Shows on the button, for a moment, that its text was copied (a second copy shows it anew). */
export function showCopied(button: Element): void {
  clearTimeout(copiedTimers.get(button));
  button.setAttribute('data-copied', COPIED_TEXT);
  copiedTimers.set(button, setTimeout(() => button.removeAttribute('data-copied'), COPIED_FOR_MS));
}
