// Decoding the binary Netpbm pictures that poppler and ImageMagick write: grey (P5) and
// colour (P6), maxval 255, one byte per sample.

/** Answers { width, height, channels, pixels } with `channels` samples per pixel. */
export function readNetpbm(buffer) {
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
