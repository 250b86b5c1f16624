// A small book that holds every construct the renderer writes: raw HTML, links with odd schemes,
// every table alignment, labelled, aliased, unknown-word and unlabelled code, diagrams.
export const book: Record<string, string> = {
  'headings.md': '# Intro\n\n## Intro\n\nSetext\n===\n\n### `code` and **bold** [link](http://a.example)\n\n# __file__\n\n# user-content-x\n\n#### 日本語の見出し\n',
  'inline.md': 'Text with *em*, **strong**, ~~del~~, `<b>code</b>`, \\*escaped\\*, &copy; &amp; &#60;b&#62; "quotes" \'apostrophes\'  \nhard break, a\u00a0non-breaking space.\n',
  'links.md': [
    '[anchor](#intro) [web](https://example.com/a?b=1&c=2 "Title") [HTTP](HTTP://EXAMPLE.COM) [mail](mailto:a@b.example)',
    '[relative](other.md) [empty]() [tel](tel:+81) [proto-relative](//example.com) <https://auto.example/x>',
    'www.bare.example and a@b.example and https://bare.example/path.',
    '[ref link][r] and [collapsed][]',
    '',
    '[r]: https://ref.example "Ref title"',
    '[collapsed]: #inline',
  ].join('\n'),
  'odd-schemes.md': [
    '[js](javascript:alert(1)) [JS](JAVASCRIPT:alert(1)) [vb](vbscript:msgbox) [data](data:text/html,<b>x</b>)',
    '[entity](&#106;avascript:alert(1)) [tabbed](java&#9;script:alert(1)) [spaced]( javascript:alert(1))',
    '<javascript:alert(1)> [unknown](foo:bar) [custom](web+app:x)',
  ].join('\n'),
  'titles.md': [
    '[t1](http://a.example "a --> b") [t2](http://a.example "</style>") [t3](http://a.example "self />")',
    '[t4](http://a.example " padded ") [t5](http://a.example "url(#x)") [t6](#x "]>")',
  ].join('\n'),
  'images.md': [
    '![alt](pic.png "T") ![data](data:image/png;base64,iVBORw0KGgo=) ![svg](data:image/svg+xml,<svg/>)',
    '![js](javascript:alert(1)) ![url](url(#x)) ![alt with "quotes" & <tags>](p.png) ![](empty-alt.png)',
    '[![nested](n.png)](https://example.com)',
  ].join('\n'),
  'tables.md': '| none | left | center | right |\n| --- | :-- | :-: | --: |\n| a | [l](http://x.example) | `c` | **r** |\n\n| only head |\n| --- |\n',
  'lists.md': '- [ ] open\n- [x] done\n\n3. three\n4. four\n\n> quote\n> > nested\n>\n> - item in quote\n\n---\n\n1. a\n   - b\n     ```\n     code in list\n     ```\n',
  'code.md': [
    '```js\nconst a = "<b>";\n```', '```JSON\n{"a": 1}\n```', '```sh\necho "$HOME" > /dev/null\n```',
    '```dockerfile\nFROM debian\n```', '```\nfunction f() { return 1 < 2; }\n```', '    indented <code>\n',
    '```c#\nclass A {}\n```', '```text\nplain & simple\n```', '```mermaid\ngraph TD; A-->B["<b>"]\n```',
  ].join('\n\n'),
  'raw-html.md': '<div id="box" onclick="x()">raw <b>html</b></div>\n\n<script>alert(1)</script>\n\nInline <span style="color:red">span</span> and <a href="javascript:alert(1)">bad</a> and <img src=x onerror=alert(1)>.\n\n<!-- comment -->\n\n<label for="box">label</label>\n\n```\nSELECT a FROM b WHERE c < 1;\n```\n',
  'inline-tag.md': 'Only one inline <kbd>tag</kbd> here, with a [link](#x).\n',
  'comment-only.md': 'Text\n\n<!-- a comment is raw HTML too -->\n',
  'entities.md': 'Named &nbsp; &hellip; &unknown; numeric &#x27; &#0; &#1114112; and [link &amp; co](http://x.example/?a&amp;b "&quot;t&quot;")\n',
  'empty.md': '',
};
