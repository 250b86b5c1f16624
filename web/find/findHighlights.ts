// Painting the matches with the engine's custom highlights (CSS.highlights and ::highlight()),
// which colour text ranges without touching the document. The stylesheet gives the two names
// their colours (styles/find.css).
//
// The two highlights are registered once and then only emptied and filled: WebKitGTK repaints
// the text of ranges taken out of a registered highlight, but not when a highlight is deleted
// from the registry or replaced by another, which would leave old matches painted.

export const MATCH_HIGHLIGHT = 'kv-find';
export const CURRENT_HIGHLIGHT = 'kv-find-current';

interface RangeSet {
  priority: number;
  add(range: Range): unknown;
  clear(): void;
}

interface HighlightApi {
  registry: { set(name: string, highlight: RangeSet): unknown };
  Highlight: new () => RangeSet;
}

let painted: { matches: RangeSet; current: RangeSet } | null = null;

function highlights(): { matches: RangeSet; current: RangeSet } | null {
  if (painted) return painted;
  const registry = (globalThis.CSS as unknown as { highlights?: HighlightApi['registry'] } | undefined)?.highlights;
  const Highlight = (globalThis as unknown as { Highlight?: HighlightApi['Highlight'] }).Highlight;
  if (!registry || !Highlight) return null;
  painted = { matches: new Highlight(), current: new Highlight() };
  painted.current.priority = 1; // drawn above the other matches
  registry.set(MATCH_HIGHLIGHT, painted.matches);
  registry.set(CURRENT_HIGHLIGHT, painted.current);
  return painted;
}

/** Shows `ranges` as matches and `current` as the current match, in place of what was shown. */
export function paintMatches(ranges: Range[], current: Range | null): void {
  const shown = highlights();
  if (!shown) return;
  shown.matches.clear();
  for (const range of ranges) shown.matches.add(range);
  shown.current.clear();
  if (current) shown.current.add(current);
}

export function clearMatches(): void {
  if (!painted) return;
  painted.matches.clear();
  painted.current.clear();
}
