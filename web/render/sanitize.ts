// Sanitising one rendered document. A document is outside input: it may carry raw HTML, and that
// HTML must neither run, nor restyle or cover the page, nor take over the page's own ids.
//
// * <style> elements are removed: their rules would apply to the whole page (header, sidebar,
//   dialogs), and selectors alone can read the page (":has(...)" with a background address).
//   What style attributes can do is confined by the book view's stylesheet instead.
// * Popovers are removed: a shown popover sits in the top layer, above everything.
// * Ids and names from the document's HTML move under "user-content-", and so do the references
//   to them inside the document (label targets, SVG gradients and the like). The renderer's own
//   ids never begin that way, so a document cannot claim one; the book view still finds
//   "user-content-x" for a link to "#x".
import DOMPurify from 'dompurify';
import { DOCUMENT_ID_PREFIX } from './slug';

// The renderer marks the elements whose ids it writes itself with this attribute and a value
// made when the page loads, which no document can know. The mark is removed while sanitising.
export const OWN_ID_ATTR = 'data-kv-own';
export const OWN_ID_MARK = Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(36)).join('');

const CONFIG = {
  // The renderer's own attributes that DOMPurify's defaults would drop.
  ADD_ATTR: ['target', 'rel', 'data-external', 'data-kv-mermaid'],
  FORBID_TAGS: ['style'],
  FORBID_ATTR: ['popover', 'popovertarget', 'popovertargetaction'],
};

// Attributes that name other elements by id, as a list separated by spaces.
const ID_LIST_ATTRS = [
  'for',
  'headers',
  'list',
  'form',
  'aria-activedescendant',
  'aria-controls',
  'aria-describedby',
  'aria-details',
  'aria-errormessage',
  'aria-flowto',
  'aria-labelledby',
  'aria-owns',
];
const LOCAL_URL_REF = /(url\(\s*['"]?)#/gi;

/** A DOMPurify of its own: the hooks below must not touch what the diagram library sanitises. */
export const purifier = DOMPurify(window);

function prefixIdList(value: string): string {
  return value
    .split(/\s+/)
    .filter(Boolean)
    .map((id) => DOCUMENT_ID_PREFIX + id)
    .join(' ');
}

function moveDocumentIds(el: Element): void {
  const tag = el.localName;
  for (const attr of Array.from(el.attributes)) {
    const { name, value } = attr;
    let moved = value;
    if (name === 'id' || name === 'name') moved = DOCUMENT_ID_PREFIX + value;
    else if (ID_LIST_ATTRS.includes(name)) moved = prefixIdList(value);
    else if (name === 'usemap' && value.startsWith('#')) moved = `#${DOCUMENT_ID_PREFIX}${value.slice(1)}`;
    // Links keep "#x": the book view resolves it when clicked. Other elements (SVG text paths,
    // animations) point at their target directly.
    else if ((name === 'href' || name === 'xlink:href') && tag !== 'a' && tag !== 'area' && value.startsWith('#')) {
      moved = `#${DOCUMENT_ID_PREFIX}${value.slice(1)}`;
    } else if (value.includes('#')) moved = value.replace(LOCAL_URL_REF, `$1#${DOCUMENT_ID_PREFIX}`);
    if (moved !== value) el.setAttributeNS(attr.namespaceURI, name, moved);
  }
}

purifier.addHook('beforeSanitizeAttributes', (node) => {
  if (node.nodeType !== 1) return;
  const el = node as Element;
  const own = el.getAttribute(OWN_ID_ATTR) === OWN_ID_MARK;
  el.removeAttribute(OWN_ID_ATTR);
  if (!own) moveDocumentIds(el);
});

export function sanitizeDocument(html: string): string {
  return purifier.sanitize(html, CONFIG) as string;
}
