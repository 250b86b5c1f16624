import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { beforeEach, describe, expect, it, vi, type Mock } from 'vitest';

// The page's background in each look, as the stylesheet sets it; the host paints the window in the
// dark one before the page exists. Diagrams must be drawn on the same colour.
const ROOT = join(dirname(fileURLToPath(import.meta.url)), '../..');
const source = (path: string) => readFileSync(join(ROOT, path), 'utf8');
const themeCss = source('web/styles/theme.css');
const cssBackground = (selector: string) =>
  new RegExp(`${selector} \\{[^}]*--kv-bg: (#[0-9a-f]{6});`).exec(themeCss)?.[1];
const LIGHT_BACKGROUND = cssBackground(':root');
const DARK_BACKGROUND = cssBackground('html\\.kv-dark');

// The diagram library, replaced at its import seam; the real drawing is checked in the running
// program.
const lib = vi.hoisted(() => ({
  loads: 0,
  failLoad: false,
  active: 0,
  maxActive: 0,
  gate: null as Promise<void> | null,
  initialize: null as unknown as Mock<(options: { theme?: string; themeVariables?: Record<string, string> }) => void>,
  render: null as unknown as Mock<(id: string, source: string) => Promise<{ svg: string }>>,
}));

// Vitest keeps a mocked module across resets, so each load is counted (and made to fail) where the
// loader takes the module's default export.
vi.mock('mermaid', () => ({
  get default() {
    lib.loads++;
    if (lib.failLoad) throw new Error('chunk missing');
    return {
      initialize: (options: object) => lib.initialize(options),
      render: (id: string, source: string) => lib.render(id, source),
    };
  },
}));

async function fresh() {
  vi.resetModules();
  return import('../passes/diagrams');
}

function book(html: string): HTMLElement {
  const el = document.createElement('div');
  el.innerHTML = html;
  document.body.replaceChildren(el);
  return el;
}

const placeholder = (src: string) => `<pre class="mermaid kv-mermaid" data-kv-mermaid="1">${src}</pre>`;

beforeEach(() => {
  Object.assign(lib, { loads: 0, failLoad: false, active: 0, maxActive: 0, gate: null });
  lib.initialize = vi.fn();
  lib.render = vi.fn(async (id: string, source: string) => {
    lib.maxActive = Math.max(lib.maxActive, ++lib.active);
    try {
      if (lib.gate) await lib.gate;
      await Promise.resolve();
      if (source.includes('bad')) {
        // Like the real library, a failure leaves the scratch container behind in the page.
        document.body.insertAdjacentHTML('beforeend', `<div id="d${id}"><svg>error drawing</svg></div>`);
        throw new Error(`Parse error: ${source}`);
      }
      if (source.includes('odd')) throw 'plain failure';
      return { svg: `<svg id="${id}"><text>${source}</text></svg>` };
    } finally {
      lib.active--;
    }
  });
});

describe('renderDiagrams', () => {
  it('never loads the library for a book without diagrams, nor without a container', async () => {
    const { renderDiagrams, rerenderDiagrams } = await fresh();
    const el = book('<p>text</p><div class="kv-code-wrap"><pre class="kv-pre"><code>x</code></pre></div>');
    await renderDiagrams(el, true);
    await rerenderDiagrams(el, false);
    await renderDiagrams(null);
    await rerenderDiagrams(undefined);
    expect(lib.loads).toBe(0);
  });

  it('draws every placeholder in order, one at a time, under page-wide ids', async () => {
    const { renderDiagrams } = await fresh();
    const el = book(placeholder('graph TD; A---B') + '<p>between</p><pre class="mermaid">pie title raw</pre>');
    await renderDiagrams(el);
    expect(lib.loads).toBe(1);
    expect(lib.render.mock.calls).toEqual([
      ['kv-mmd-1', 'graph TD; A---B'],
      ['kv-mmd-2', 'pie title raw'],
    ]);
    expect(lib.maxActive).toBe(1);
    const wraps = el.querySelectorAll('div.kv-mermaid-wrap');
    expect(Array.from(wraps, (w) => [w.getAttribute('data-kv-rendered'), w.getAttribute('data-source'), w.innerHTML])).toEqual([
      ['1', 'graph TD; A---B', '<svg id="kv-mmd-1"><text>graph TD; A---B</text></svg>'],
      ['1', 'pie title raw', '<svg id="kv-mmd-2"><text>pie title raw</text></svg>'],
    ]);
    expect(el.querySelector('pre.mermaid')).toBeNull();

    // A second book keeps counting, and drawn diagrams are not collected again.
    const next = book(placeholder('graph LR; x'));
    await renderDiagrams(next);
    await renderDiagrams(next);
    expect(lib.render.mock.calls.at(-1)).toEqual(['kv-mmd-3', 'graph LR; x']);
    expect(lib.render).toHaveBeenCalledTimes(3);
    expect(lib.loads).toBe(1);
  });

  it.each([
    [true, { theme: 'dark', background: DARK_BACKGROUND }],
    [false, { theme: 'default', background: LIGHT_BACKGROUND }],
  ])('initialises strictly with the mode options (dark %s)', async (dark, expected) => {
    const { renderDiagrams } = await fresh();
    await renderDiagrams(book(placeholder('graph TD')), dark);
    const options = lib.initialize.mock.calls[0][0];
    expect(options).toMatchObject({ startOnLoad: false, securityLevel: 'strict', theme: expected.theme });
    expect(options.themeVariables?.background).toBe(expected.background);
  });

  it('finds the dark background in the stylesheet and the host alike', () => {
    expect(DARK_BACKGROUND).toMatch(/^#/);
    expect(LIGHT_BACKGROUND).toMatch(/^#/);
    expect(source('host/src/lib/app_identity.h')).toContain(`kDarkBackground = "${DARK_BACKGROUND}"`);
  });

  it('writes an error block with the message and the source', async () => {
    const { renderDiagrams } = await fresh();
    const el = book(placeholder('graph bad &lt;') + placeholder('odd one') + placeholder('graph ok'));
    await renderDiagrams(el);
    const errors = el.querySelectorAll('pre.kv-mermaid-error');
    expect(Array.from(errors, (e) => [e.getAttribute('data-kv-rendered'), e.textContent])).toEqual([
      ['1', 'Mermaid render error: Parse error: graph bad <\n\ngraph bad <'],
      ['1', 'Mermaid render error: plain failure\n\nodd one'],
    ]);
    expect(el.querySelectorAll('.kv-mermaid-wrap')).toHaveLength(1);
    expect(document.getElementById('dkv-mmd-1')).toBeNull();
    expect(document.body.children).toHaveLength(1);
  });

  it('leaves a block alone that left the document while it was drawn', async () => {
    const { renderDiagrams } = await fresh();
    let open!: () => void;
    lib.gate = new Promise<void>((resolve) => (open = resolve));
    const el = book(placeholder('graph TD'));
    const pass = renderDiagrams(el);
    await vi.waitFor(() => expect(lib.render).toHaveBeenCalled());
    el.innerHTML = '<p>another book</p>';
    open();
    await pass;
    expect(el.innerHTML).toBe('<p>another book</p>');
  });

  it('keeps the placeholders when the library cannot load, and loads it on the next pass', async () => {
    const { renderDiagrams } = await fresh();
    const el = book(placeholder('graph TD'));
    lib.failLoad = true;
    await expect(renderDiagrams(el)).resolves.toBeUndefined();
    expect(el.innerHTML).toBe(placeholder('graph TD'));
    lib.failLoad = false;
    await renderDiagrams(el);
    expect(lib.loads).toBe(2);
    expect(el.querySelector('.kv-mermaid-wrap')?.getAttribute('data-source')).toBe('graph TD');
  });
});

describe('rerenderDiagrams', () => {
  it('turns drawn diagrams back and draws them again, leaving error blocks as they are', async () => {
    const { renderDiagrams, rerenderDiagrams } = await fresh();
    const el = book(placeholder('graph TD; A---B') + placeholder('graph bad'));
    await renderDiagrams(el, true);
    const errorBefore = el.querySelector('.kv-mermaid-error')!;
    await rerenderDiagrams(el, false);
    expect(lib.initialize.mock.calls.map((c) => c[0].theme)).toEqual(['dark', 'default']);
    expect(lib.render.mock.calls.map((c) => c[0])).toEqual(['kv-mmd-1', 'kv-mmd-2', 'kv-mmd-3']);
    expect(lib.render.mock.calls[2][1]).toBe('graph TD; A---B');
    expect(el.querySelector('.kv-mermaid-wrap svg')?.id).toBe('kv-mmd-3');
    expect(el.querySelector('.kv-mermaid-error')).toBe(errorBefore);
  });

  it('makes placeholders with the mermaid classes from the kept source', async () => {
    const { rerenderDiagrams } = await fresh();
    lib.failLoad = true;
    const el = book('<div class="kv-mermaid-wrap" data-kv-rendered="1" data-source="graph TD; a&lt;b"><svg></svg></div>');
    await rerenderDiagrams(el, true);
    expect(el.innerHTML).toBe('<pre class="mermaid kv-mermaid">graph TD; a&lt;b</pre>');
  });
});

describe('diagramsForPaper', () => {
  it.each([
    [true, ['dark', 'default', 'dark']],
    [false, ['default']],
  ])('draws the diagrams light for paper and back in the page mode afterwards (dark %s)', async (dark, themes) => {
    const { renderDiagrams, diagramsForPaper } = await fresh();
    const el = book(placeholder('graph TD'));
    await renderDiagrams(el, dark);
    const restore = await diagramsForPaper(el, dark);
    const onPaper = lib.initialize.mock.calls.at(-1)![0].theme;
    expect(el.querySelectorAll('.kv-mermaid-wrap')).toHaveLength(1);
    restore();
    await vi.waitFor(() => expect(lib.initialize.mock.calls.map(([o]) => o.theme)).toEqual(themes));
    expect(onPaper).toBe('default');
    expect(el.querySelectorAll('.kv-mermaid-wrap')).toHaveLength(1);
  });
});
