// Sanitising one rendered document. A document is outside input: it may carry raw HTML, and that
// HTML must neither run, nor restyle or cover the page, nor take over the page's own ids.
//
// * <style> elements are removed: their rules would apply to the whole page (header, sidebar,
//   dialogs), and selectors alone can read the page (":has(...)" with a background address).
//   What style attributes can do is confined by the book view's stylesheet instead.
// * Popovers are removed: a shown popover sits in the top layer, above everything.
// * Form controls are removed: a document is read, not filled in, and some controls open windows
//   of their own (a colour input opens the system's colour chooser). Check boxes stay, disabled,
//   as the renderer writes task lists; their labels and a select's options stay as text.
// * Nothing but a picture element fetches: <img>, its srcset and a <picture>'s <source> may name
//   any address, while the other ways to a picture are closed. A video's poster and the old
//   background attributes go, an SVG element keeps only addresses within the document (or data:)
//   and references of its own ("url(#x)"), and a style attribute loses every declaration that
//   names an address. Media, frames, objects, style sheets and the rest are removed here or
//   refused by the page's content security policy.
// * Ids and names from the document's HTML move under "user-content-", and so do the references
//   to them inside the document (label targets, SVG gradients and the like). The renderer's own
//   ids never begin that way, so a document cannot claim one; the book view still finds
//   "user-content-x" for a link to "#x".
import DOMPurify from 'dompurify';
import type { ParsedDocument } from './markdown';
import { OWN_ID_ATTR, ownIdAttribute, ownIdMark } from './ownIds';
import { DOCUMENT_ID_PREFIX } from './slug';

const CONFIG = {
  // The renderer's own attributes that DOMPurify's defaults would drop.
  ADD_ATTR: ['target', 'rel', 'data-external', 'data-kv-mermaid'],
  FORBID_TAGS: ['style', 'button', 'select', 'option', 'optgroup', 'datalist', 'textarea', 'form', 'keygen'],
  FORBID_ATTR: ['popover', 'popovertarget', 'popovertargetaction', 'poster', 'background'],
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

const SVG_NAMESPACE = 'http://www.w3.org/2000/svg';
// A reference to an element of the document itself, which fetches nothing.
const LOCAL_REFERENCE = /url\(\s*(["']?)#[^)]*\)/gi;
// Whatever in a style value can name an address: url(), image-set() (whose strings are
// addresses) and escapes, which could spell either where a check reads the value.
const NAMES_ADDRESS = /url\(|image-set\(|\\/i;

/** Whether a value, after its references to the document's own elements, still names an address. */
const namesAddress = (value: string) => NAMES_ADDRESS.test(value.replace(LOCAL_REFERENCE, ''));

/** Removes every declaration of an element's style attribute that names an address, as the
 *  engine itself reads the attribute. */
function dropStyleAddresses(el: HTMLElement | SVGElement): void {
  const style = el.style;
  if (!style) return;
  const names = Array.from({ length: style.length }, (_, i) => style.item(i));
  for (const name of names) {
    if (namesAddress(style.getPropertyValue(name))) style.removeProperty(name);
  }
  if (style.length === 0) el.removeAttribute('style');
}

/** An SVG element keeps only addresses within the document or data: in its href, and references
 *  to its own elements in presentation attributes (fill, mask, filter, clip-path, markers). */
function dropSvgAddresses(el: Element): void {
  if (el.localName === 'a') return;
  for (const attr of Array.from(el.attributes)) {
    const value = attr.value.trim();
    const isHref = attr.localName === 'href';
    const fetches = isHref ? !value.startsWith('#') && !/^data:/i.test(value) : namesAddress(value);
    if (fetches) el.removeAttributeNode(attr);
  }
}

function prefixIdList(value: string): string {
  return value
    .split(/\s+/)
    .filter(Boolean)
    .map((id) => DOCUMENT_ID_PREFIX + id)
    .join(' ');
}

/** The value an attribute of a document's element gets when its ids move under the prefix. */
function movedValue(tag: string, name: string, value: string): string {
  if (name === 'id' || name === 'name') return DOCUMENT_ID_PREFIX + value;
  if (ID_LIST_ATTRS.includes(name)) return prefixIdList(value);
  if (name === 'usemap' && value.startsWith('#')) return `#${DOCUMENT_ID_PREFIX}${value.slice(1)}`;
  // Links keep "#x": the book view resolves it when clicked. Other elements (SVG text paths,
  // animations) point at their target directly.
  if ((name === 'href' || name === 'xlink:href') && tag !== 'a' && tag !== 'area' && value.startsWith('#')) {
    return `#${DOCUMENT_ID_PREFIX}${value.slice(1)}`;
  }
  return value.includes('#') ? value.replace(LOCAL_URL_REF, `$1#${DOCUMENT_ID_PREFIX}`) : value;
}

function moveDocumentIds(el: Element): void {
  const tag = el.localName;
  for (const attr of Array.from(el.attributes)) {
    const moved = movedValue(tag, attr.name, attr.value);
    if (moved !== attr.value) el.setAttributeNS(attr.namespaceURI, attr.name, moved);
  }
}

let made: ReturnType<typeof DOMPurify> | null = null;

/** The renderer's DOMPurify, made on first use: an instance of its own (the hooks below must not
 *  touch what the diagram library sanitises), its rules set once, so that sanitising and the
 *  attribute check apply the same ones. */
export function purifier(): ReturnType<typeof DOMPurify> {
  if (made) return made;
  made = DOMPurify(window);
  made.setConfig(CONFIG);
  made.addHook('beforeSanitizeAttributes', (node) => {
    if (node.nodeType !== 1) return;
    const el = node as Element;
    const own = el.getAttribute(OWN_ID_ATTR) === ownIdMark();
    el.removeAttribute(OWN_ID_ATTR);
    if (!own) moveDocumentIds(el);
  });

  made.addHook('uponSanitizeElement', (node, data) => {
    if (data.tagName === 'input' && (node as Element).getAttribute('type')?.toLowerCase() !== 'checkbox') (node as Element).remove();
  });

  made.addHook('afterSanitizeAttributes', (node) => {
    if (node.nodeType !== 1) return;
    const el = node as Element;
    if (el.localName === 'input') el.setAttribute('disabled', '');
    if (el.namespaceURI === SVG_NAMESPACE) dropSvgAddresses(el);
    if (el.hasAttribute('style')) dropStyleAddresses(el as HTMLElement);
  });
  return made;
}

export function sanitizeDocument(html: string): string {
  return purifier().sanitize(html) as string;
}

/** True when the sanitiser would keep this attribute of a document's element exactly as it is:
 *  its ids do not move, it has no white space to trim and it passes the sanitiser's own checks
 *  of names, values and address schemes. */
export function keepsAttribute(tag: string, name: string, value: string): boolean {
  if (movedValue(tag, name, value) !== value) return false;
  if (value.trim() !== value) return false;
  return purifier().isValidAttribute(tag, name, value);
}

// The elements that carry the attributes a document gives values to (see ParsedDocument).
const TAG_OF_ATTRIBUTE: Record<string, string> = { href: 'a', title: 'a', src: 'img', alt: 'img' };
let decoder: HTMLTemplateElement | null = null;

/** An attribute value as written into HTML, read back as the HTML parser reads it. */
function decodeAttribute(written: string): string {
  if (!written.includes('&')) return written;
  decoder ??= document.createElement('template');
  decoder.innerHTML = `<a title="${written}"></a>`;
  return (decoder.content.firstChild as Element).getAttribute('title') ?? '';
}

/** The sanitised HTML of a parsed document. A document without raw HTML is markup of the
 *  renderer's own, escaped throughout; when the sanitiser would also keep every value the document
 *  gave an attribute, its result is that same markup, so the document is not parsed and walked
 *  for nothing: only the own-id marks go. Every other document goes through the sanitiser. */
export function sanitizeParsed(parsed: ParsedDocument): string {
  const keepsAll =
    !parsed.rawHtml &&
    parsed.documentAttributes.every(([name, written]) =>
      keepsAttribute(TAG_OF_ATTRIBUTE[name] ?? 'a', name, decodeAttribute(written)),
    );
  return keepsAll ? parsed.html.replaceAll(ownIdAttribute(), '') : sanitizeDocument(parsed.html);
}
