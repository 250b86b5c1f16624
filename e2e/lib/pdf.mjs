// Reading a printed PDF back with poppler's tools: text per page, word boxes, page brightness
// and the extent of dark ink.
//
// Text is compared in its flattened form (flatText): how pdftotext splits a line into words
// depends on the glyph spacing of the fonts the machine has ("ht tps://…" with some), and a
// CJK font may hand back compatibility forms of its characters (U+2F42 for 文).
import { readFileSync, readdirSync, mkdtempSync, rmSync, existsSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { run } from './processes.mjs';
import { waitFor } from './poll.mjs';
import { readNetpbm } from './netpbm.mjs';

/** Points per millimetre: PDF coordinates are in points (1/72 in). */
export const PT_PER_MM = 72 / 25.4;

/** The text with compatibility forms folded (NFKC) and every white space removed. */
export function flatText(text) {
  return text.normalize('NFKC').replace(/\s+/g, '');
}

/** Waits until the program has written `pdf` completely: poppler reads it and its size holds. */
export async function waitForPdf(pdf, { timeout = 30000 } = {}) {
  let lastSize = -1;
  await waitFor(async () => {
    if (!existsSync(pdf)) return false;
    const size = statSync(pdf).size;
    const stable = size > 0 && size === lastSize;
    lastSize = size;
    return stable && (await pageCount(pdf).then(() => true, () => false));
  }, { timeout, interval: 300, what: `the printed PDF ${pdf}` });
}

export async function pageCount(pdf) {
  const info = await run('pdfinfo', [pdf]);
  return Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
}

/** The document's title as the PDF records it; empty when it has none. */
export async function pdfTitle(pdf) {
  const info = await run('pdfinfo', [pdf]);
  return /^Title:\s*(.*)$/m.exec(info)?.[1].trim() ?? '';
}

/** The text of each page, in reading order. */
export async function pageTexts(pdf) {
  const pages = await pageCount(pdf);
  const texts = [];
  for (let p = 1; p <= pages; p++) texts.push(await run('pdftotext', ['-f', String(p), '-l', String(p), '-layout', pdf, '-']));
  return texts;
}

const unescapeXml = (s) => s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
  .replace(/&apos;/g, "'").replace(/&amp;/g, '&');

/** Per page: its size in points and the box of every word, { text, xMin, yMin, xMax, yMax }. */
export async function pageWords(pdf) {
  const xml = await run('pdftotext', ['-bbox', pdf, '-']);
  const pages = [];
  for (const [, width, height, body] of xml.matchAll(/<page width="([\d.]+)" height="([\d.]+)">([\s\S]*?)<\/page>/g)) {
    const words = [...body.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)]
      .map(([, xMin, yMin, xMax, yMax, text]) => ({
        text: unescapeXml(text), xMin: Number(xMin), yMin: Number(yMin), xMax: Number(xMax), yMax: Number(yMax),
      }));
    pages.push({ width: Number(width), height: Number(height), words });
  }
  return pages;
}

/** Renders pages in grey at `dpi` into a temporary folder and answers their decoded pixels. */
async function greyPages(pdf, dpi, range = []) {
  const dir = mkdtempSync(join(tmpdir(), 'korvane-e2e-pdf-'));
  try {
    await run('pdftoppm', ['-gray', '-r', String(dpi), ...range, pdf, join(dir, 'page')]);
    return readdirSync(dir).sort().map((name) => readNetpbm(readFileSync(join(dir, name))));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/**
 * Renders every page in grey at a low resolution and answers, per page, the share of pixels
 * that are near white and the grey value of the four corners.
 */
export async function pageBrightness(pdf) {
  return (await greyPages(pdf, 24)).map(({ width, height, pixels }) => {
    let white = 0;
    for (const v of pixels) if (v >= 235) white++;
    const at = (x, y) => pixels[y * width + x];
    return {
      whiteShare: white / pixels.length,
      corners: [at(0, 0), at(width - 1, 0), at(0, height - 1), at(width - 1, height - 1)],
    };
  });
}

/** The box, in points, around every dark pixel (grey below 128) of page `page` (from 1). */
export async function inkBox(pdf, page) {
  const dpi = 144;
  const [{ width, height, pixels }] = await greyPages(pdf, dpi, ['-f', String(page), '-l', String(page)]);
  let box = null;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (pixels[y * width + x] >= 128) continue;
      box ??= { xMin: x, yMin: y, xMax: x, yMax: y };
      box.xMin = Math.min(box.xMin, x);
      box.xMax = Math.max(box.xMax, x);
      box.yMin = Math.min(box.yMin, y);
      box.yMax = Math.max(box.yMax, y);
    }
  }
  if (!box) return null;
  const pt = 72 / dpi;
  return { xMin: box.xMin * pt, yMin: box.yMin * pt, xMax: (box.xMax + 1) * pt, yMax: (box.yMax + 1) * pt };
}

/** How many pixels of one page, rendered in colour at `dpi`, lie within `tolerance` of `rgb` in
 *  every channel. Pictures drawn as vectors (SVG) are found this way. */
export async function colourPixels(pdf, page, rgb, { dpi = 48, tolerance = 16 } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'korvane-e2e-pdf-'));
  try {
    const base = join(dir, 'page');
    await run('pdftoppm', ['-r', String(dpi), '-f', String(page), '-l', String(page), '-singlefile', pdf, base]);
    const { pixels, channels } = readNetpbm(readFileSync(`${base}.ppm`));
    let count = 0;
    for (let i = 0; i < pixels.length; i += channels) {
      if (rgb.every((v, c) => Math.abs(pixels[i + c] - v) <= tolerance)) count++;
    }
    return count;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** The raster pictures in the PDF, as `pdfimages -list` reports them: page, width, height. */
export async function pdfImages(pdf) {
  const rows = (await run('pdfimages', ['-list', pdf])).split('\n').slice(2).filter((l) => l.trim());
  return rows.map((row) => {
    const [page, , type, width, height] = row.trim().split(/\s+/);
    return { page: Number(page), type, width: Number(width), height: Number(height) };
  });
}
