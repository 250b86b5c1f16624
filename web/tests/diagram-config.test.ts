// What a document can set in its diagrams' config, checked with the real diagram library: its own
// front matter and init directives are read the way a drawing reads them, and the config the
// drawing would use is inspected.
import mermaid from 'mermaid';
import { describe, expect, it } from 'vitest';
import { DARK_OPTIONS, LIGHT_OPTIONS } from '../passes/diagrams';

const PROBE = 'url(http://127.0.0.1:9/probe)';
const PAGE_READER = `span:is(:root:has(.kv-header-folder[title^="/home/"]) *) { background-image: ${PROBE} }`;
const GRAPH = 'graph TD\n  A-->B';
const json = (value: unknown) => JSON.stringify(value);

const HOSTILE: [string, string][] = [
  ['init directive themeCSS', `%%{init: ${json({ themeCSS: PAGE_READER })}}%%\n${GRAPH}`],
  ['initialize directive themeCSS', `%%{initialize: ${json({ themeCSS: PAGE_READER })}}%%\n${GRAPH}`],
  ['@scope in themeCSS', `%%{init: ${json({ themeCSS: `@scope (html:has(.kv-sidebar)) { span { background: ${PROBE} } }` })}}%%\n${GRAPH}`],
  ['front matter themeCSS', `---\nconfig:\n  themeCSS: '${PAGE_READER}'\n---\n${GRAPH}`],
  ['css inside fontFamily', `%%{init: ${json({ fontFamily: `x} ${PAGE_READER} :root{--y: z` })}}%%\n${GRAPH}`],
  ['css inside altFontFamily', `---\nconfig:\n  altFontFamily: 'x} ${PAGE_READER} :root{--y: z'\n---\n${GRAPH}`],
  ['css inside a theme variable', `%%{init: ${json({ themeVariables: { primaryColor: `red; background: ${PROBE}`, fontFamily: `a} ${PAGE_READER} b{c:d` } })}}%%\n${GRAPH}`],
];

function strings(value: unknown, found: string[] = []): string[] {
  if (typeof value === 'string') found.push(value);
  else if (value && typeof value === 'object') for (const v of Object.values(value)) strings(v, found);
  return found;
}

describe('a diagram config written in the document', () => {
  for (const [dark, options] of [
    [true, DARK_OPTIONS],
    [false, LIGHT_OPTIONS],
  ] as const) {
    it.each(HOSTILE)(`carries no style sheet text (${dark ? 'dark' : 'light'}): %s`, async (_name, source) => {
      mermaid.initialize(options);
      await mermaid.parse(source);
      const used = mermaid.mermaidAPI.getConfig();
      expect(used.themeCSS).toBeUndefined();
      expect(used.fontFamily).toBe('inherit');
      expect(used.altFontFamily).toBeUndefined();
      expect(strings(used).filter((s) => s.includes('url(') || s.includes('{'))).toEqual([]);
      expect(used.themeVariables?.background).toBe(options.themeVariables?.background);
    });
  }

  it('still applies its harmless settings', async () => {
    mermaid.initialize(DARK_OPTIONS);
    await mermaid.parse(`---\nconfig:\n  flowchart:\n    curve: linear\n---\n%%{init: {"themeCSS": "x{}"}}%%\n${GRAPH}`);
    const used = mermaid.mermaidAPI.getConfig();
    expect(used.flowchart?.curve).toBe('linear');
    expect(used.themeCSS).toBeUndefined();
  });
});
