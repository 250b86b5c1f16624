// A soft line break between two CJK characters: Japanese and Chinese text is hard-wrapped without
// spaces between words, so the break is joined with nothing rather than shown as a space (which
// reads as a gap, "かかるほど 深い", and keeps find from matching across it). Korean separates
// words with spaces, so Hangul keeps the space.
const CJK = '\\p{Script=Han}\\p{Script=Hiragana}\\p{Script=Katakana}\\u3000-\\u303f\\u30fc\\uff01-\\uff60\\uffe0-\\uffe6';
const BREAK_BETWEEN_CJK = new RegExp(`([${CJK}])[ \\t]*\\n[ \\t]*(?=[${CJK}])`, 'gu');

/** Inline text with its soft breaks between CJK characters removed. */
export function joinCjkBreaks(text: string): string {
  return text.includes('\n') ? text.replace(BREAK_BETWEEN_CJK, '$1') : text;
}
