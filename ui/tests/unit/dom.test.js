import { test } from 'node:test';
import assert from 'node:assert/strict';

import { escapeHtml } from '../../src/shell/dom.js';

test('escapeHtml blanks only missing values and escapes markup characters', () => {
  const cases = [
    [null, ''],
    [undefined, ''],
    [false, ''],
    [NaN, ''],
    ['', ''],
    [0, '0'],
    ['0', '0'],
    [12.5, '12.5'],
    [true, 'true'],
    ['plain text', 'plain text'],
    ['<a href="x">\'&\'</a>', '&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;'],
    ['&amp;', '&amp;amp;'],
    ['<b>Bold</b> & "Co"', '&lt;b&gt;Bold&lt;/b&gt; &amp; &quot;Co&quot;'],
    ['O\'Brien', 'O&#39;Brien'],
  ];
  for (const [value, expected] of cases) {
    assert.equal(escapeHtml(value), expected, String(value));
  }
});
