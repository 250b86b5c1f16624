import { afterEach, describe, expect, it, vi } from 'vitest';
import { addCopyButtons, codeOfButton, COPIED_FOR_MS, COPIED_TEXT, showCopied } from '../book/codeCopy';
import { shownArticle } from './render-helpers';

afterEach(() => {
  document.body.innerHTML = '';
  vi.useRealTimers();
});

const CODE = 'if (a < b && c > "d") {\n  return \'<tag>\';\n}\n\n// 日本語のコメント';

describe('copy buttons on code blocks', () => {
  it('gives each block one button, also when asked again', () => {
    const article = shownArticle({ 'a.md': `\`\`\`js\n${CODE}\n\`\`\`\n\n    indented\n\n\`\`\`\nplain\n\`\`\`\n` });
    addCopyButtons(article);
    addCopyButtons(article);
    const blocks = [...article.querySelectorAll('.kv-code-wrap')];
    expect(blocks).toHaveLength(3);
    expect(blocks.map((b) => b.querySelectorAll('.kv-copy').length)).toEqual([1, 1, 1]);
    const button = blocks[0].querySelector('.kv-copy')!;
    expect([button.tagName, button.hasAttribute('data-no-print'), button.textContent]).toEqual(['BUTTON', true, '']);
  });

  it.each([
    ['highlighted code, without its label or markup', `\`\`\`js\n${CODE}\n\`\`\``, CODE],
    ['code of an unknown language', '```nosuchlanguage\n<b>x</b>\n```', '<b>x</b>'],
    ['an indented block', '    line one\n      line two', 'line one\n  line two'],
  ])('copies %s exactly', (_, markdown, expected) => {
    const article = shownArticle({ 'a.md': markdown });
    addCopyButtons(article);
    expect(codeOfButton(article.querySelector('.kv-copy')!)).toBe(expected);
  });

  it('copies the source of a diagram shown as an error, not the message', () => {
    const article = document.createElement('article');
    article.innerHTML = '<pre class="kv-mermaid-error" data-source="graph TD; a--&gt;">Mermaid render error: bad\n\ngraph TD; a--&gt;</pre>';
    addCopyButtons(article);
    expect(codeOfButton(article.querySelector('.kv-mermaid-error > .kv-copy')!)).toBe('graph TD; a-->');
    expect(article.querySelector('pre')!.textContent).toBe('Mermaid render error: bad\n\ngraph TD; a-->');
  });

  it('says the text was copied for a moment, counted from the last copy', () => {
    vi.useFakeTimers();
    const button = document.createElement('button');
    showCopied(button);
    vi.advanceTimersByTime(COPIED_FOR_MS - 100);
    showCopied(button);
    vi.advanceTimersByTime(200);
    expect(button.getAttribute('data-copied')).toBe(COPIED_TEXT);
    vi.advanceTimersByTime(COPIED_FOR_MS);
    expect(button.hasAttribute('data-copied')).toBe(false);
  });
});
