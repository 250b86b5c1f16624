// The language of a code fence as real folders write it. Book tools add attributes after a comma
// ("rust,ignore", "rust,should_panic") and site generators add line marks after a brace or a
// colon ("js{6}", "ts:line-numbers"); the word before them is the language and the label.

const ATTRIBUTES_START = /[,{:]/;

/** Languages the highlighter knows under another name: single-file components are highlighted
 *  as the HTML they mostly are. */
const HIGHLIGHTED_AS: Record<string, string> = { vue: 'xml', 'vue-html': 'xml' };

export interface FenceLanguage {
  /** The label shown on the block. */
  label: string;
  /** The name the highlighter is asked for. */
  language: string;
}

/** The label and highlighter language of a fence's first word. A word that begins with one of
 *  the separators ("{.python}") is kept whole, as before. */
export function fenceLanguage(word: string): FenceLanguage {
  const cut = word.search(ATTRIBUTES_START);
  const label = cut > 0 ? word.slice(0, cut) : word;
  return { label, language: HIGHLIGHTED_AS[label.toLowerCase()] ?? label };
}
