// What the render benchmark loads, bundled into one module so the renderer, the highlighter and
// the sanitiser it times are the very instances the renderer uses. The DOM fix comes first: the
// sanitiser reads the DOM's getters when it is created.
import '../tests/render-dom-shim';
import { Marked } from 'marked';
import { highlighter } from '../render/highlight';
import { renderFiles } from '../render/index';
import { purifier } from '../render/sanitize';

/** marked with its stock rules and the renderer's options, for the baseline. */
export const plainMarked = new Marked({ gfm: true, breaks: false });

export const DOMPurify = purifier();
export const hljs = highlighter();
export { renderFiles };
