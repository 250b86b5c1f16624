// Pictures of the book's folder in one rendered file. A relative picture address, which the page
// alone could not load, is rewritten to the host's picture scheme, which serves the folder of the
// book read last: "img/a b.png" becomes "korvane-book://book/img/a%20b.png". Addresses with a
// scheme, absolute ones and ones that lead out of the folder stay as written.
//
// This runs on the sanitised markup, so the sanitiser judges the addresses as the document wrote
// them. It works on the markup's text and only ever replaces the value of a src or srcset
// attribute of an <img> or <source> with an address made of URL characters; it parses nothing
// again and cannot add markup.
import { decodeHTMLAttribute } from 'entities/decode';
import { resolveBookPath } from './book-paths';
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
const NAME_END = /[\t\n\f\r />]/;
const MAY_HOLD_PICTURES = /<(?:img|source)[\t\n\f\r />]/i;

/** Rewrites the relative picture addresses of one file's sanitised markup. */
export function rewriteBookAddresses(html: string): string {
  if (!MAY_HOLD_PICTURES.test(html)) return html;
  let out = '';
  let copied = 0; // html before this index is in `out`
  let i = 0;
  const skipPast = (text: string, from: number) => {
    const at = html.indexOf(text, from);
    return at < 0 ? html.length : at + text.length;
  };
  while ((i = html.indexOf('<', i)) >= 0) {
    if (html.startsWith('<!--', i)) {
      i = skipPast('-->', i + 4);
      continue;
    }
    const first = html[i + 1] ?? '';
    if (!/[A-Za-z]/.test(first)) {
      // End tags, doctype and processing instructions carry no pictures.
      i = first === '/' || first === '!' || first === '?' ? skipPast('>', i + 1) : i + 1;
      continue;
    }
    let p = i + 1;
    while (p < html.length && !NAME_END.test(html[p])) p++;
    const tag = html.slice(i + 1, p).toLowerCase();
    const rewrite = PICTURE_TAGS.has(tag);
    // Attributes, as the HTML tokenizer reads them.
    while (p < html.length && html[p] !== '>') {
      if (SPACE.test(html[p]) || html[p] === '/') {
        p++;
        continue;
      }
      const nameStart = p;
      while (p < html.length && !NAME_END.test(html[p]) && html[p] !== '=') p++;
      const name = html.slice(nameStart, p).toLowerCase();
      while (p < html.length && SPACE.test(html[p])) p++;
      if (html[p] !== '=') continue;
      p++;
      while (p < html.length && SPACE.test(html[p])) p++;
      let valueStart = p;
      let valueEnd: number;
      const quote = html[p];
      if (quote === '"' || quote === "'") {
        valueStart = p + 1;
        valueEnd = html.indexOf(quote, valueStart);
        // A value that never ends makes no element; nothing after it is one either.
        if (valueEnd < 0) return copied === 0 ? html : out + html.slice(copied);
        p = valueEnd + 1;
      } else {
        while (p < html.length && !SPACE.test(html[p]) && html[p] !== '>') p++;
        valueEnd = p;
      }
      if (rewrite && (name === 'src' || name === 'srcset')) {
        const value = decodeHTMLAttribute(html.slice(valueStart, valueEnd));
        const rewritten = name === 'src' ? bookPictureAddress(value) : rewriteSrcset(value);
        if (rewritten !== value) {
          const attrStart = quote === '"' || quote === "'" ? valueStart - 1 : valueStart;
          out += `${html.slice(copied, attrStart)}"${escapeHtml(rewritten)}"`;
          copied = p;
        }
      }
    }
    i = p + 1;
    if (RAW_TEXT.has(tag)) {
      const end = new RegExp(`</${tag}`, 'ig');
      end.lastIndex = i;
      i = end.exec(html)?.index ?? html.length;
    }
  }
  return copied === 0 ? html : out + html.slice(copied);
}
