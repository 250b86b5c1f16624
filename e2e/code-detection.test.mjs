// Code blocks without a fence word in the real window: shown as their text at first, then
// highlighted by detection, also those far below the view; printing waits for every block.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { waitForPdf } from './lib/pdf.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const UNLABELLED = '```\nfunction greet(name) {\n  return `Hello, ${name}`;\n}\n```\n';
const filler = (n) => Array.from({ length: n }, (_, i) => `段落 ${i + 1}。本文が続きます。\n`).join('\n');

const screen = useDisplay();

describe('code blocks without a fence word', () => {
  const files = { '01-top.md': `# Top\n\n${UNLABELLED}\n${filler(300)}\n\n${UNLABELLED}` };
  // Enough blocks that the pass is still running when printing is asked for right away.
  for (let i = 2; i <= 40; i++) files[`${String(i).padStart(2, '0')}-more.md`] = `# More ${i}\n\n${UNLABELLED.repeat(20)}`;
  const session = useKorvane(screen, {
    book: { name: 'code', files },
    env: ({ profile }) => ({ KORVANE_PRINT_TO: join(profile.root, 'book.pdf') }),
    sections: 40,
  });

  it('print with every block highlighted, also when printing is asked for at once', async () => {
    await session.app.script(`window.__pendingAtPrint = null;
      const print = window.print;
      window.print = function () {
        window.__pendingAtPrint = document.querySelectorAll('.kv-book code[data-kv-detect]').length;
        return print.call(this);
      };`);
    await session.app.key('ctrl+p');
    await waitForPdf(join(session.profile.root, 'book.pdf'));
    assert.equal(await session.app.script('return window.__pendingAtPrint'), 0);
  });

  it('end highlighted, without a label, those far below the view too', async () => {
    await session.app.waitScript("return !document.querySelector('.kv-book code[data-kv-detect]')", 'every block highlighted');
    const blocks = await session.app.script(`return [...document.querySelectorAll('.kv-book section.kv-file')[0].querySelectorAll('.kv-code-wrap')]
      .map((wrap) => ({
        label: !!wrap.querySelector('.kv-code-lang'),
        className: wrap.querySelector('code').className,
        keyword: wrap.querySelector('code .hljs-keyword')?.textContent ?? null,
        text: wrap.querySelector('code').textContent,
      }))`);
    const block = { label: false, className: 'hljs language-', keyword: 'function', text: 'function greet(name) {\n  return `Hello, ${name}`;\n}' };
    assert.deepEqual(blocks, [block, block]);
  });
});
