// The engine's first book costs it far more than any later one: the first layout of headings,
// tables, lists, highlighted code and Japanese text loads fonts and runs cold code, and the first
// painting of such text is slow as well. On the machine this was measured on, the frame that
// showed a one-file book took 0.4–0.6 s when it was the page's first book and 0.15 s for a second
// one. A small sample article, laid out and painted once behind the app while the page waits for
// the reader to choose a folder, makes the first book's frame as short as a later one's.
import { pagePainted } from '../render';
import { whenIdle } from '../shared/idle';
import { trimFontStacks } from './installedFonts';

/** One of each kind of content the renderer writes, in both scripts, with the renderer's classes.
 *  It is the program's own markup, never a document's. */
const SAMPLE_HTML = `<h1 class="kv-heading kv-h1">はじめに Getting started</h1>
<p>このフォルダには文書がまとめられています。各章の見出しから目次を作り、本のように続けて読めます。<strong>注意</strong>：変更は自動で反映されます。Read the <a href="#">guide</a>, then open <code>notes.md</code> or <em>any</em> other file.</p>
<h2 class="kv-heading kv-h2">設定と使い方 Settings</h2>
<ul><li>文字の大きさ、行間、配色を選べます。Fonts and colours.</li><li><input checked disabled type="checkbox"> 完了した項目 Done</li></ul>
<ol><li>手順一、フォルダを選ぶ。</li><li>Step two: read.</li></ol>
<blockquote><p>引用された文章です。A quoted line of text.</p></blockquote>
<h3 class="kv-heading kv-h3">表 Tables</h3>
<div class="kv-table-wrap"><table class="kv-table"><thead><tr><th align="left">項目</th><th align="center">Value</th><th align="right">数値</th></tr></thead><tbody><tr><td align="left">有効</td><td align="center"><code>true</code></td><td align="right">16px</td></tr></tbody></table></div>
<div class="kv-code-wrap"><div class="kv-code-lang">ts</div><pre class="kv-pre"><code class="hljs language-typescript"><span class="hljs-keyword">export</span> <span class="hljs-keyword">function</span> <span class="hljs-title function_">open</span>(<span class="hljs-params">path: <span class="hljs-built_in">string</span></span>): <span class="hljs-built_in">number</span> {
  <span class="hljs-keyword">return</span> <span class="hljs-number">42</span>; <span class="hljs-comment">// 日本語のコメント</span>
}</code></pre></div>
<hr><p><del>古い</del> <sup>1</sup> <kbd>Ctrl</kbd></p>`;

/** How long the sample stays after its first paint: the engine paints a scrolled area's tiles on
 *  threads of its own, after the frame, and the first book's frame was shorter when they were done. */
const SHOWN_AFTER_PAINT_MS = 1_000;

/** Lays the sample article out in a scrolled area and paints it, behind the app, then removes it. */
export function warmUpBookLayout(): void {
  // With the font stacks the book will be laid out with.
  trimFontStacks();
  const behind = document.createElement('div');
  behind.className = 'kv-book kv-layout-warm-up';
  behind.setAttribute('aria-hidden', 'true');
  behind.setAttribute('data-no-print', '');
  behind.inert = true;
  behind.innerHTML = `<article class="kv-book-inner">${SAMPLE_HTML}</article>`;
  document.body.append(behind);
  void pagePainted().then(() => setTimeout(() => behind.remove(), SHOWN_AFTER_PAINT_MS));
}

/** Warms the book's layout up once the page is idle, if `wanted()` still holds then (no book shown
 *  or loading: a book on its way warms the engine itself). Not in a hidden page, which paints
 *  nothing. */
export function warmUpWhenIdle(wanted: () => boolean): void {
  whenIdle(() => {
    if (wanted() && !document.hidden) warmUpBookLayout();
  });
}
