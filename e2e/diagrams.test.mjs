// Mermaid diagrams across a switch from dark to light.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { waitFor } from './lib/poll.mjs';
import { useDisplay, useKorvane } from './lib/session.mjs';

const screen = useDisplay();

const DIAGRAMS = `# 図

\`\`\`mermaid
flowchart LR
  A[開く] --> B[読む]
\`\`\`

\`\`\`mermaid
sequenceDiagram
  Alice->>Bob: こんにちは
\`\`\`

\`\`\`mermaid
flowchart LR
  A[壊れた --> B
\`\`\`
`;

describe('diagrams', () => {
  // Update server: a closed local port.
  const session = useKorvane(screen, { book: { name: 'diagrams', files: { 'diagrams.md': DIAGRAMS } } });

  const diagrams = () => session.app.script(`return {
      svgIds: [...document.querySelectorAll('.kv-book .kv-mermaid-wrap svg')].map((s) => s.id),
      shapeFills: [...document.querySelectorAll('.kv-book .kv-mermaid-wrap svg')].map((s) =>
        getComputedStyle(s.querySelector('g.node rect, g.node polygon, rect.actor')).fill),
      errors: [...document.querySelectorAll('.kv-book .kv-mermaid-error')].map((e) => e.textContent),
      waiting: document.querySelectorAll('.kv-book pre.kv-mermaid').length }`);
  const numbers = (ids) => ids.map((id) => Number(/^kv-mmd-(\d+)$/.exec(id)?.[1]));

  it('draws two diagrams in dark and shows the broken one as an error', async () => {
    await session.app.waitScript("return document.querySelectorAll('.kv-book .kv-mermaid-wrap svg').length === 2 && document.querySelectorAll('.kv-book .kv-mermaid-error').length === 1",
      'the diagram pass', { timeout: 30000 });
    const dark = await diagrams();
    assert.equal(dark.waiting, 0);
    assert.ok(numbers(dark.svgIds).every((n) => n >= 1), JSON.stringify(dark.svgIds));
    assert.ok(dark.shapeFills.every((f) => luminance(f) < 100), `shapes drawn dark: ${dark.shapeFills}`);
    assert.match(dark.errors[0], /^Mermaid render error: /);
    assert.ok(dark.errors[0].endsWith('\n\nflowchart LR\n  A[壊れた --> B'), JSON.stringify(dark.errors[0]));
    await session.app.script("document.querySelector('.kv-book .kv-mermaid-error').__kvE2eMark = 1");
    await session.app.screenshot('diagrams-dark');
  });

  it('redraws the diagrams after switching to light, leaving the error block alone', async () => {
    const before = numbers((await diagrams()).svgIds);
    await (await session.app.driver.findElement({ css: '.kv-header-right .kv-dd-trigger' })).click();
    await (await session.app.driver.findElement({ xpath: "//*[contains(@class,'kv-menu-row')][contains(normalize-space(.),'ダークモード')]" })).click();
    await session.app.waitScript("return document.documentElement.classList.contains('kv-light')", 'light mode');
    await session.app.script("document.querySelector('.kv-header-right .kv-dd-trigger').click()");
    const light = await waitFor(async () => {
      const d = await diagrams();
      const n = numbers(d.svgIds);
      return d.svgIds.length === 2 && n.every((x) => x > Math.max(...before)) ? d : null;
    }, { timeout: 30000, what: 'diagrams drawn again under new numbers' });
    assert.ok(light.shapeFills.every((f) => luminance(f) > 150), `shapes drawn light: ${light.shapeFills}`);
    assert.equal(light.errors.length, 1);
    assert.equal(await session.app.script("return document.querySelector('.kv-book .kv-mermaid-error').__kvE2eMark"), 1,
      'the error block is the same element, not drawn again');
    await session.app.screenshot('diagrams-light');
    assert.deepEqual(session.profile.dialogs(), [], 'no update dialog all along with no server');
  });
});

function luminance(rgb) {
  const [r, g, b] = rgb.match(/\d+(\.\d+)?/g).map(Number);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
