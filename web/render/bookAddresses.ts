// Pictures of the book's folder in one rendered file. A relative picture address, which the page
// alone could not load, is rewritten to the host's picture scheme, which serves the folder of the
// book read last: "img/a b.png" becomes "korvane-book://book/img/a%20b.png". Addresses with a
// scheme, absolute ones and ones that lead out of the folder stay as written.
//
// This runs on the sanitised markup, so the sanitiser judges the addresses as the document wrote
// them. It works on the markup's text and only ever replaces the text inside the quotes of a src
// or srcset attribute of an <img> or <source>, escaped; it parses nothing again and cannot add
// markup.
import { decodeHTMLAttribute } from 'entities/decode';
import { resolveBookPath } from './bookPaths';
import { escapeHtml } from './slug';

export const BOOK_PICTURE_BASE = 'korvane-book://book/';

/** The picture scheme's address for a relative picture address, or the address as written. */
export function bookPictureAddress(address: string): string {
  const path = resolveBookPath(address);
  return path ? BOOK_PICTURE_BASE + path.segments.join('/') : address;
}

const SPACE = /[\t\n\f\r ]/;

/** Rewrites each address of a srcset list; the descriptors ("2x", "480w") stay. */
export function rewriteSrcset(value: string): string {
  const candidates: string[] = [];
  let i = 0;
  while (i < value.length) {
    while (i < value.length && (SPACE.test(value[i]) || value[i] === ',')) i++;
    if (i >= value.length) break;
    let end = i;
    while (end < value.length && !SPACE.test(value[end])) end++;
    let url = value.slice(i, end);
    i = end;
    let descriptors = '';
    if (url.endsWith(',')) url = url.replace(/,+$/, '');
    else {
      // Descriptors run to the next comma outside parentheses.
      let depth = 0;
      for (; i < value.length; i++) {
        const c = value[i];
        if (c === '(') depth++;
        else if (c === ')' && depth > 0) depth--;
        else if (c === ',' && depth === 0) break;
        descriptors += c;
      }
      descriptors = descriptors.trim();
    }
    candidates.push(descriptors ? `${bookPictureAddress(url)} ${descriptors}` : bookPictureAddress(url));
  }
  return candidates.join(', ');
}

// Elements whose content is text up to their end tag: a "<" inside them starts no element.
const RAW_TEXT = new Set(['script', 'style', 'xmp', 'iframe', 'noembed', 'noframes', 'noscript', 'textarea', 'title']);
const PICTURE_TAGS = new Set(['img', 'source']);
const MAY_HOLD_PICTURES = /<(?:img|source)[\t\n\f\r />]/i;
const TAG_NAME = /[A-Za-z][^\t\n\f\r />]*/y;
// One attribute as the HTML tokenizer reads it: a name (which may begin with "=" and hold
// quotes), then maybe "=" and a value in double quotes (group 2), single quotes or none.
const ATTRIBUTE = /[\t\n\f\r /]*([^\t\n\f\r />][^\t\n\f\r />=]*)(?:[\t\n\f\r ]*=[\t\n\f\r ]*(?:"([^"]*)"|'[^']*'|[^\t\n\f\r >]*))?/y;

/** Rewrites the relative picture addresses of one file's sanitised markup. Only values in double
 *  quotes are rewritten, as the browser's serialiser and the Markdown renderer write them all, and
 *  only their text between the quotes changes, escaped, so no value can end early. */
export function rewriteBookAddresses(html: string): string {
  if (!MAY_HOLD_PICTURES.test(html)) return html;
  let out = '';
  let copied = 0; // html before this index is in `out`
  let i = 0;
  while ((i = html.indexOf('<', i)) >= 0) {
    if (html.startsWith('<!--', i)) {
      const end = html.indexOf('-->', i + 4);
      i = end < 0 ? html.length : end + 3;
      continue;
    }
    TAG_NAME.lastIndex = i + 1;
    const name = TAG_NAME.exec(html);
    if (!name) {
      // End tags, doctype and processing instructions carry no pictures.
      const next = html[i + 1];
      i = next === '/' || next === '!' || next === '?' ? html.indexOf('>', i) : i + 1;
      if (i < 0) break;
      continue;
    }
    const tag = name[0].toLowerCase();
    const pictures = PICTURE_TAGS.has(tag);
    let p = TAG_NAME.lastIndex;
    for (;;) {
      ATTRIBUTE.lastIndex = p;
      const attribute = ATTRIBUTE.exec(html);
      if (!attribute) break;
      p = ATTRIBUTE.lastIndex;
      const value = attribute[2];
      if (!pictures || value === undefined) continue;
      const attributeName = attribute[1].toLowerCase();
      if (attributeName !== 'src' && attributeName !== 'srcset') continue;
      const address = decodeHTMLAttribute(value);
      const rewritten = attributeName === 'src' ? bookPictureAddress(address) : rewriteSrcset(address);
      if (rewritten === address) continue;
      const valueStart = p - 1 - value.length;
      out += html.slice(copied, valueStart) + escapeHtml(rewritten);
      copied = p - 1;
    }
    const end = html.indexOf('>', p);
    if (end < 0) break;
    i = end + 1;
    if (RAW_TEXT.has(tag)) {
      const close = new RegExp(`</${tag}`, 'ig');
      close.lastIndex = i;
      i = close.exec(html)?.index ?? html.length;
    }
  }
  return copied === 0 ? html : out + html.slice(copied);
}
