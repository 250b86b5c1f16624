import { afterEach, describe, expect, it } from 'vitest';
import { revealRange } from '../find/findView';

afterEach(() => {
  document.body.innerHTML = '';
});

/** A range over the first "fox" in `html`, revealed in a book view holding it; answers which
 *  `<details>` (by id) are open afterwards. */
function revealFoxIn(html: string): string[] {
  const container = document.createElement('div');
  container.innerHTML = html;
  document.body.append(container);
  const walker = document.createTreeWalker(container, NodeFilter.SHOW_TEXT);
  let text: Node | null;
  while ((text = walker.nextNode()) && !text.textContent!.includes('fox'));
  const range = document.createRange();
  const at = text!.textContent!.indexOf('fox');
  range.setStart(text!, at);
  range.setEnd(text!, at + 3);
  revealRange(container, range, 72, 40, () => {});
  return [...container.querySelectorAll('details')].filter((d) => d.open).map((d) => d.id);
}

describe('revealing a match inside <details>', () => {
  it.each([
    ['in the body of a closed one', '<details id="a"><summary>s</summary><p>a fox</p></details>', ['a']],
    [
      'in nested closed ones, each of them',
      '<details id="outer"><summary>s</summary><details id="inner"><summary>t</summary>fox</details></details>',
      ['outer', 'inner'],
    ],
    ['in the summary of a closed one, which shows already', '<details id="a"><summary>the fox</summary><p>x</p></details>', []],
    [
      'in the summary of an inner one inside a closed outer one',
      '<details id="outer"><summary>s</summary><details id="inner"><summary>fox</summary>x</details></details>',
      ['outer'],
    ],
    ['next to a closed one', '<details id="a"><summary>s</summary>x</details><p>fox</p>', []],
  ])('opens what hides it: %s', (_, html, open) => {
    expect(revealFoxIn(html)).toEqual(open);
  });
});
