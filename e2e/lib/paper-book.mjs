// The book printed on paper in the print cases: a box, wide code and a wide table, and a long
// paragraph; and the checks of its paper (A4, the book's margins, CSS sizes printed true).
import assert from 'node:assert/strict';
import { PT_PER_MM, inkBox, pageWords } from './pdf.mjs';

const A4 = { width: 210 * PT_PER_MM, height: 297 * PT_PER_MM };
const MARGIN = { top: 14 * PT_PER_MM, bottom: 14 * PT_PER_MM, left: 16 * PT_PER_MM, right: 16 * PT_PER_MM };

export const LONG_CODE = '0123456789'.repeat(30); // 300 characters with nowhere to break
const PROSE_WORDS = ['ab', 'cd', 'ef', 'gh'];
// The letter Q appears nowhere else in the book: counting it finds the whole last column.
export const LAST_CELL = 'Q'.repeat(12);

export const PAPER_BOOK = {
  // Alone on its page, so that its ink is the box's.
  '1-box.md': '<div style="width:100mm;height:20mm;background:#000"></div>\n',
  '2-wide.md': [
    'Scalemark', '',
    '```', LONG_CODE, '```', '',
    `| ${'abcdefgh'.split('').join(' | ')} |`,
    `|${'---|'.repeat(8)}`,
    `| ${[...'abcdefg'].map((c) => c.repeat(30)).join(' | ')} | ${LAST_CELL} |`, '',
  ].join('\n'),
  // One paragraph over several pages: its lines reach every edge of the printable area.
  '3-prose.md': `${Array(1200).fill(PROSE_WORDS.join(' ')).join(' ')}\n`,
};

/** The pages of the one long paragraph, each filled to the bottom (the last one is not). */
function prosePages(pages) {
  return pages.filter((page) => page.words.length > 0 && page.words.every((w) => PROSE_WORDS.includes(w.text)));
}

/** Checks the paper: A4, every word inside the margins, and the margins neither wider. */
export async function assertPaper(pdf) {
  const pages = await pageWords(pdf);
  const edge = { left: MARGIN.left, right: A4.width - MARGIN.right, top: MARGIN.top, bottom: A4.height - MARGIN.bottom };
  for (const [i, page] of pages.entries()) {
    assert.ok(Math.abs(page.width - A4.width) < 1 && Math.abs(page.height - A4.height) < 1,
      `page ${i + 1} is A4 (${page.width} × ${page.height} pt)`);
    for (const w of page.words) {
      const inside = w.xMin >= edge.left - 0.5 && w.xMax <= edge.right + 0.5 && w.yMin >= edge.top - 0.5 && w.yMax <= edge.bottom + 0.5;
      assert.ok(inside, `"${w.text}" on page ${i + 1} lies inside the margins (${JSON.stringify(w)}, printable ${JSON.stringify(edge)})`);
    }
  }
  const prose = prosePages(pages);
  assert.ok(prose.length >= 3, `the paragraph fills several pages (${prose.length})`);
  const words = prose.flatMap((page) => page.words);
  const extent = {
    left: Math.min(...words.map((w) => w.xMin)),
    right: Math.max(...words.map((w) => w.xMax)),
    top: Math.min(...words.map((w) => w.yMin)),
    bottom: Math.min(...prose.slice(0, -1).map((page) => Math.max(...page.words.map((w) => w.yMax)))),
  };
  // A line starts at the margin and ends within a word of it; the top line sits within its
  // leading of the margin, and a full page ends within about a line of the bottom margin.
  assert.ok(Math.abs(extent.left - edge.left) < 1, `lines start at the left margin (${extent.left} pt, want ${edge.left})`);
  assert.ok(extent.right > edge.right - 25, `lines reach the right margin (${extent.right} pt, want near ${edge.right})`);
  assert.ok(extent.top < edge.top + 15, `text starts at the top margin (${extent.top} pt, want near ${edge.top})`);
  assert.ok(extent.bottom > edge.bottom - 40, `full pages reach the bottom margin (${extent.bottom} pt, want near ${edge.bottom})`);

  // The 100 mm box prints 100 mm wide, at the top left corner of the printable area.
  const box = await inkBox(pdf, 1);
  assert.ok(box, 'the box is printed');
  assert.ok(Math.abs(box.xMax - box.xMin - 100 * PT_PER_MM) < 1.5, `the box is 100 mm wide (${(box.xMax - box.xMin) / PT_PER_MM} mm)`);
  assert.ok(Math.abs(box.xMin - edge.left) < 1 && Math.abs(box.yMin - edge.top) < 1,
    `the box starts at the margins (${box.xMin}, ${box.yMin} pt)`);
}
