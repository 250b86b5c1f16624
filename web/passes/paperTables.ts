// Tables on paper. Their cells wrap between words (print.css), so that a column is never narrower
// than its longest word and ordinary words print whole. A table whose longest words cannot all
// stand side by side within the paper's width would then run off the page: such a table is found
// before printing and marked, and on paper it takes the paper's width in columns of equal share,
// where a word too long for its column breaks.

export const WIDE_ON_PAPER = 'kv-paper-wide';

/** Lays copies of the book's tables out at the paper's printable width (the probe's width in
 *  print.css) and answers which of them would be wider. */
function tablesWiderThanPaper(tables: HTMLTableElement[]): HTMLTableElement[] {
  // The copies take the book's styles; the probe is gone again before anything else runs.
  const probe = document.createElement('div');
  probe.className = 'kv-book kv-paper-probe';
  probe.setAttribute('aria-hidden', 'true');
  const inner = document.createElement('div');
  inner.className = 'kv-book-inner';
  probe.append(inner);
  for (const table of tables) inner.append(table.cloneNode(true));
  document.body.append(probe);
  try {
    const paper = inner.getBoundingClientRect().width;
    const copies = Array.from(inner.children);
    return tables.filter((_, i) => copies[i].getBoundingClientRect().width > paper + 0.5);
  } finally {
    probe.remove();
  }
}

/** Marks the tables of the book that are too wide for paper with whole words; answers what takes
 *  the marks off again once printing is done. */
export function markTablesForPaper(container: HTMLElement | null): () => void {
  const tables = Array.from(container?.querySelectorAll<HTMLTableElement>('.kv-book-inner table') ?? []);
  if (tables.length === 0) return () => {};
  const wide = tablesWiderThanPaper(tables);
  for (const table of wide) table.classList.add(WIDE_ON_PAPER);
  return () => {
    for (const table of wide) table.classList.remove(WIDE_ON_PAPER);
  };
}
