import { test } from 'node:test';
import assert from 'node:assert/strict';

import { escapeHtml, html, setMarkup } from '../../src/app/dom.js';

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

test('html escapes every interpolation unless it is html markup or a list of it', () => {
  const hostile = '<img src=x onerror=alert(1)>';
  const cases = [
    ['text', html`<p>${'a & b < c'}</p>`, '<p>a &amp; b &lt; c</p>'],
    ['markup in text', html`<p>${hostile}</p>`, '<p>&lt;img src=x onerror=alert(1)&gt;</p>'],
    ['attribute', html`<a title="${'x" onclick="y'}" data-n='${"it's"}'>`, '<a title="x&quot; onclick=&quot;y" data-n=\'it&#39;s\'>'],
    ['zero', html`<td>${0}</td>`, '<td>0</td>'],
    ['null, undefined, false', html`<td>${null}${undefined}${false}</td>`, '<td></td>'],
    ['nested result', html`<div>${html`<b>${'<i>'}</b>`}</div>`, '<div><b>&lt;i&gt;</b></div>'],
    ['array of results', html`<ul>${['a', '<b>'].map((t) => html`<li>${t}</li>`)}</ul>`, '<ul><li>a</li><li>&lt;b&gt;</li></ul>'],
    ['array of texts', html`<p>${['<a>', 'b']}</p>`, '<p>&lt;a&gt;b</p>'],
    ['nested arrays', html`${[[html`<i></i>`], [0, '&']]}`, '<i></i>0&amp;'],
    ['empty array', html`<ul>${[]}</ul>`, '<ul></ul>'],
    ['literal parts stay', html`<p class="x">&rarr; ${1}</p>`, '<p class="x">&rarr; 1</p>'],
    ['an object is text', html`${{ toString: () => '<u>' }}`, '&lt;u&gt;'],
  ];
  for (const [name, result, expected] of cases) assert.equal(String(result), expected, name);
  // Only the tag's own results count as markup: a lookalike object is escaped.
  assert.equal(String(html`${{ markup: '<u>' }}`), '[object Object]');
});

/** An element that records every markup write made to it. */
function recordingElement() {
  const writes = [];
  return {
    writes,
    set innerHTML(text) {
      writes.push(['children', text]);
    },
    set outerHTML(text) {
      writes.push(['element', text]);
    },
    insertAdjacentHTML(place, text) {
      writes.push([place, text]);
    },
  };
}

test('setMarkup writes an html result in place of the children, the element, or beside them', () => {
  const markup = html`<li>${'a < b'}</li>`;
  for (const place of [undefined, 'children', 'element', 'beforebegin', 'afterbegin', 'beforeend', 'afterend']) {
    const target = recordingElement();
    setMarkup(target, markup, place);
    assert.deepEqual(target.writes, [[place ?? 'children', '<li>a &lt; b</li>']], String(place));
  }
  const list = recordingElement();
  setMarkup(list, html`${['a', 'b'].map((t) => html`<li>${t}</li>`)}`);
  assert.deepEqual(list.writes, [['children', '<li>a</li><li>b</li>']], 'a list wrapped in html has nothing between its items');
});

test('setMarkup refuses anything but an html result, with an error naming it, and writes nothing', () => {
  const cases = [
    ['an array of html results', [html`<li>a</li>`, html`<li>b</li>`], /not an array/],
    ['an empty array', [], /not an array/],
    ['a plain string', '<li>a</li>', /not a string/],
    ['an empty string', '', /not a string/],
    ['a number', 0, /not a number/],
    ['null', null, /not null/],
    ['undefined', undefined, /not undefined/],
    ['a lookalike object', { markup: '<li>a</li>' }, /not an object/],
    ['a String object', new String('<li>a</li>'), /not an object/],
  ];
  for (const [name, value, kind] of cases) {
    const target = recordingElement();
    assert.throws(
      () => setMarkup(target, value),
      (error) => error instanceof Error && /^Markup must be an html`` result/.test(error.message) && kind.test(error.message),
      name,
    );
    assert.deepEqual(target.writes, [], name);
  }
  const target = recordingElement();
  assert.throws(() => setMarkup(target, html`<p></p>`, 'inside'), /Unknown place for markup: inside/);
  assert.deepEqual(target.writes, []);
});
