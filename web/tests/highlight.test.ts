import { describe, expect, it } from 'vitest';
import { highlighter } from '../render/highlight';

const hljs = highlighter();

describe('highlighter', () => {
  it('has exactly the common languages, in registration order', () => {
    expect(hljs.listLanguages()).toEqual([
      'xml', 'bash', 'c', 'cpp', 'csharp', 'css', 'markdown', 'diff', 'ruby', 'go', 'graphql', 'ini',
      'java', 'javascript', 'json', 'kotlin', 'less', 'lua', 'makefile', 'perl', 'objectivec', 'php',
      'php-template', 'plaintext', 'python', 'python-repl', 'r', 'rust', 'scss', 'shell', 'sql', 'swift',
      'yaml', 'typescript', 'vbnet', 'wasm',
    ]);
  });

  it.each([
    ['js', 'JavaScript'],
    ['JS', 'JavaScript'],
    ['ts', 'TypeScript'],
    ['sh', 'Bash'],
    ['zsh', 'Bash'],
    ['html', 'HTML, XML'],
    ['yml', 'YAML'],
    ['py', 'Python'],
    ['md', 'Markdown'],
    ['console', 'Shell Session'],
    ['toml', 'TOML, also INI'],
    ['text', 'Plain text'],
    ['txt', 'Plain text'],
    ['JSON', 'JSON'],
  ])('finds %j as %s', (word, language) => {
    expect(hljs.getLanguage(word)?.name).toBe(language);
  });

  it.each([['dockerfile'], ['mermaid'], ['a&b']])('knows no %j', (word) => {
    expect(hljs.getLanguage(word)).toBeUndefined();
  });

  it('never detects C or plain text, which are used only when named', () => {
    const snippets = [
      '#include <stdio.h>\nint main(void) {\n  printf("hi\\n");\n  return 0;\n}',
      'static int add(int a, int b) { return a + b; }\ntypedef struct { char *name; } item_t;',
      'hello there',
    ];
    for (const code of snippets) expect(['c', 'plaintext']).not.toContain(hljs.highlightAuto(code).language);
    expect(hljs.highlight(snippets[0], { language: 'c', ignoreIllegals: true }).language).toBe('c');
  });
});
