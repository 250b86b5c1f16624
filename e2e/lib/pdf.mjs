// Reading a printed PDF back with poppler's tools: text per page and page brightness.
import { readFileSync, readdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { run } from './processes.mjs';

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
      const { width, height, pixels } = readPgm(readFileSync(join(dir, name)));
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

// Binary PGM (P5, maxval 255): header of four tokens, then one byte per pixel.
function readPgm(buffer) {
  const tokens = [];
  let i = 0;
  while (tokens.length < 4) {
    while (/\s/.test(String.fromCharCode(buffer[i]))) i++;
    if (buffer[i] === 0x23) { while (buffer[i] !== 0x0a) i++; continue; }
    let token = '';
    while (!/\s/.test(String.fromCharCode(buffer[i]))) token += String.fromCharCode(buffer[i++]);
    tokens.push(token);
  }
  if (tokens[0] !== 'P5' || tokens[3] !== '255') throw new Error(`unexpected PGM header ${tokens.join(' ')}`);
  const width = Number(tokens[1]);
  const height = Number(tokens[2]);
  return { width, height, pixels: buffer.subarray(i + 1, i + 1 + width * height) };
}
