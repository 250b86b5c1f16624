// Reading a printed PDF back with poppler's tools: text per page, page brightness, pictures
// and colours.
import { existsSync, readFileSync, readdirSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { run } from './processes.mjs';
import { waitFor } from './poll.mjs';

export async function pageCount(pdf) {
  const info = await run('pdfinfo', [pdf]);
  return Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
}

/** The text of each page, in reading order. */
export async function pageTexts(pdf) {
  const pages = await pageCount(pdf);
  const texts = [];
  for (let p = 1; p <= pages; p++) texts.push(await run('pdftotext', ['-f', String(p), '-l', String(p), '-layout', pdf, '-']));
  return texts;
}

/**
 * Renders every page in grey at a low resolution and answers, per page, the share of pixels
 * that are near white and the grey value of the four corners.
 */
export async function pageBrightness(pdf) {
  const dir = mkdtempSync(join(tmpdir(), 'korvane-e2e-pdf-'));
  try {
    await run('pdftoppm', ['-gray', '-r', '24', pdf, join(dir, 'page')]);
    return readdirSync(dir).sort().map((name) => {
      const { width, height, pixels } = readNetpbm(readFileSync(join(dir, name)));
      let white = 0;
      for (const v of pixels) if (v >= 235) white++;
      const at = (x, y) => pixels[y * width + x];
      return {
        whiteShare: white / pixels.length,
        corners: [at(0, 0), at(width - 1, 0), at(0, height - 1), at(width - 1, height - 1)],
      };
    });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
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

// Binary PGM (P5) or PPM (P6), maxval 255: header of four tokens, then the pixels' bytes.
function readNetpbm(buffer) {
  const tokens = [];
  let i = 0;
  while (tokens.length < 4) {
    while (/\s/.test(String.fromCharCode(buffer[i]))) i++;
    if (buffer[i] === 0x23) { while (buffer[i] !== 0x0a) i++; continue; }
    let token = '';
    while (!/\s/.test(String.fromCharCode(buffer[i]))) token += String.fromCharCode(buffer[i++]);
    tokens.push(token);
  }
  const channels = { P5: 1, P6: 3 }[tokens[0]];
  if (!channels || tokens[3] !== '255') throw new Error(`unexpected Netpbm header ${tokens.join(' ')}`);
  const width = Number(tokens[1]);
  const height = Number(tokens[2]);
  return { width, height, channels, pixels: buffer.subarray(i + 1, i + 1 + width * height * channels) };
}

/** Waits until the printed PDF is complete: its size has stopped changing and poppler reads it. */
export async function waitForPdf(pdf, { timeout = 30000 } = {}) {
  let lastSize = -1;
  await waitFor(async () => {
    if (!existsSync(pdf)) return false;
    const size = statSync(pdf).size;
    const stable = size > 0 && size === lastSize;
    lastSize = size;
    return stable && (await pageCount(pdf).then(() => true, () => false));
  }, { timeout, interval: 300, what: 'the printed PDF' });
}

/** The raster pictures in the PDF, as `pdfimages -list` reports them: page, width, height. */
export async function pdfImages(pdf) {
  const rows = (await run('pdfimages', ['-list', pdf])).split('\n').slice(2).filter((l) => l.trim());
  return rows.map((row) => {
    const [page, , type, width, height] = row.trim().split(/\s+/);
    return { page: Number(page), type, width: Number(width), height: Number(height) };
  });
}
