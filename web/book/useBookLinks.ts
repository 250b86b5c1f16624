// Links in the book view: a web address opens outside, "#x" and a link to another file of the
// book jump there (bookLinks.ts says where), and a link the view cannot follow shows its address
// as a tooltip.
import { openExternal } from '../store';
import type { RenderedFile } from '../render';
import { isWebAddress } from '../shared/webAddress';
import { bookLinkTarget, findPlace, markDeadLinks, type BookLinkTarget } from './bookLinks';
import { PENDING_FILE } from './sectionLayout';

// A file of the book named by a link: the place its fragment names within that file, else the
// file's top. A file not rendered yet has only its top so far: its place is looked for again once
// it is rendered.
function placeInFile(root: HTMLElement, target: BookLinkTarget): { place: HTMLElement | null; later?: () => HTMLElement | null } {
  const anchor = document.getElementById(target.file.fileId);
  const section = anchor?.parentElement;
  if (!anchor || !section || !root.contains(anchor)) return { place: null };
  const place = findPlace(section, target.fragment);
  if (place || !target.fragment || !section.classList.contains(PENDING_FILE)) return { place: place ?? anchor };
  return { place: anchor, later: () => findPlace(section, target.fragment) };
}

/** `jump` takes the view to a place a link named (none when the link names nothing shown);
 *  `later`, when given, finds the place meant once its file is rendered. */
export function useBookLinks(
  container: () => HTMLElement | null,
  files: () => RenderedFile[],
  jump: (place: HTMLElement | null, later?: () => HTMLElement | null) => void,
) {
  function onClick(event: MouseEvent) {
    const root = container();
    const target = event.target as Element | null;
    const link = target?.closest?.('a[href]');
    if (!root || !link || !root.contains(link)) return;
    const href = link.getAttribute('href') ?? '';
    if (link.getAttribute('data-external') === '1' || isWebAddress(href)) {
      event.preventDefault();
      openExternal(href);
    } else if (href.startsWith('#')) {
      event.preventDefault();
      jump(findPlace(root, href.slice(1)));
    } else {
      const target = bookLinkTarget(href, files());
      if (!target) return;
      event.preventDefault();
      const { place, later } = placeInFile(root, target);
      jump(place, later);
    }
  }

  /** Gives the dead links of an article just shown their address as a tooltip. */
  function markDead(article: HTMLElement) {
    markDeadLinks(article, files());
  }

  return { onClick, markDead };
}
