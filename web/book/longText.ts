// The HTML parser splits a text longer than 65,536 characters into several adjacent text nodes,
// and the web view lays such split text out in time that grows with the square of its length
// (a 400 KB line took over two minutes; the same text as one node, five seconds). A section
// whose HTML holds such a run is merged back into whole text nodes after it is inserted.

const PARSER_TEXT_CHUNK = 65_536;

/** True when the HTML holds a run of text (no tag inside) that the parser would split. The run
 *  is measured as written, entities included, so it is never shorter than the text it gives. */
export function hasLongTextRun(html: string): boolean {
  let start = 0;
  while (start < html.length) {
    const tag = html.indexOf('<', start);
    const end = tag < 0 ? html.length : tag;
    if (end - start >= PARSER_TEXT_CHUNK) return true;
    if (tag < 0) return false;
    start = html.indexOf('>', tag) + 1 || html.length;
  }
  return false;
}
