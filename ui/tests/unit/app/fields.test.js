import { test } from 'node:test';
import assert from 'node:assert/strict';

import { html } from '../../../src/app/dom.js';
import { fieldGroup, formFields, labelledControl } from '../../../src/app/fields.js';

const deskLook = { bareSelect: true, selectClass: 'student-filter-select ops-select' };
const select = { id: 'kind', label: 'KIND', kind: 'select', options: [{ value: 'a&b', label: '<A>' }] };

test('a field is its label and its control, texts escaped; a desk select stands outside the input frame', () => {
  const cases = [
    [
      fieldGroup({ id: 'name', label: 'NAME <b>', kind: 'text', placeholder: 'e.g. "Asha"' }),
      '<div class="field-group"><label class="field-label" for="name">NAME &lt;b&gt;</label><div class="field-input-wrap">'
        + '<input type="text" id="name" placeholder="e.g. &quot;Asha&quot;" autocomplete="off"></div></div>',
    ],
    [
      fieldGroup({ id: 'price', label: 'PRICE', kind: 'number', min: 0, step: '0.01', value: 0, required: true }, deskLook),
      '<div class="field-group"><label class="field-label" for="price">PRICE</label><div class="field-input-wrap">'
        + '<input type="number" id="price" autocomplete="off" min="0" step="0.01" value="0" required></div></div>',
    ],
    [
      fieldGroup(select),
      '<div class="field-group"><label class="field-label" for="kind">KIND</label><div class="field-input-wrap">'
        + '<select id="kind"><option value="a&amp;b">&lt;A&gt;</option></select></div></div>',
    ],
    [
      fieldGroup(select, deskLook),
      '<div class="field-group"><label class="field-label" for="kind">KIND</label>'
        + '<select id="kind" class="student-filter-select ops-select"><option value="a&amp;b">&lt;A&gt;</option></select></div>',
    ],
  ];
  for (const [markup, expected] of cases) assert.equal(String(markup), expected);
  assert.equal(
    formFields([[select], []]).map(String).join(''),
    `<div class="form-row">${fieldGroup(select)}</div><div class="form-row"></div>`,
  );
});

test('the signed-out look leaves autocomplete to the form unless a field names it; label id, row and note', () => {
  const look = { defaultAutocomplete: null };
  const cases = [
    [
      fieldGroup({ id: 'regPhone', label: 'PHONE', kind: 'text' }, look),
      '<div class="field-group"><label class="field-label" for="regPhone">PHONE</label><div class="field-input-wrap">'
        + '<input type="text" id="regPhone"></div></div>',
    ],
    [
      fieldGroup({ id: 'u', label: 'ADMIN USERNAME', labelId: 'uLabel', kind: 'text', autocomplete: 'off', note: 'A <note>' }, look),
      '<div class="field-group"><label class="field-label" for="u" id="uLabel">ADMIN USERNAME</label><div class="field-input-wrap">'
        + '<input type="text" id="u" autocomplete="off"></div><p class="field-note">A &lt;note&gt;</p></div>',
    ],
    [
      fieldGroup({ id: 'pw', label: 'PASSWORD', kind: 'password', labelRow: true }, look),
      '<div class="field-group"><div class="field-row"><label class="field-label" for="pw">PASSWORD</label></div>'
        + '<div class="field-input-wrap"><input type="password" id="pw"></div></div>',
    ],
    [
      fieldGroup({ id: 'pw', label: 'PASSWORD', kind: 'password', autocomplete: 'new-password' }),
      '<div class="field-group"><label class="field-label" for="pw">PASSWORD</label><div class="field-input-wrap">'
        + '<input type="password" id="pw" autocomplete="new-password"></div></div>',
    ],
  ];
  for (const [markup, expected] of cases) assert.equal(String(markup), expected);
});

test('a built control gets the same label and frame; a bare one brings its own look; a hint or second control follows it', () => {
  const control = html`<select id="s"></select>`;
  const cases = [
    [labelledControl('KIND', control), '<div class="field-group"><label class="field-label">KIND</label><div class="field-input-wrap"><select id="s"></select></div></div>'],
    [labelledControl('LINES', control, { bare: true }), '<div class="field-group"><label class="field-label">LINES</label><select id="s"></select></div>'],
    [labelledControl('KIND', control, { forId: 's' }), '<div class="field-group"><label class="field-label" for="s">KIND</label><div class="field-input-wrap"><select id="s"></select></div></div>'],
    [
      labelledControl('FILES', control, { forId: 's', groupClass: 'files <x>', after: html`<input id="path">`, note: 'n' }),
      '<div class="field-group files &lt;x&gt;"><label class="field-label" for="s">FILES</label><div class="field-input-wrap"><select id="s"></select></div>'
        + '<input id="path"><p class="field-note">n</p></div>',
    ],
    [
      fieldGroup({ id: 'pw', label: 'PASSWORD', kind: 'password', after: html`<div class="field-hint" id="pwHint">${'<kept>'}</div>` }),
      '<div class="field-group"><label class="field-label" for="pw">PASSWORD</label><div class="field-input-wrap">'
        + '<input type="password" id="pw" autocomplete="off"></div><div class="field-hint" id="pwHint">&lt;kept&gt;</div></div>',
    ],
  ];
  for (const [markup, expected] of cases) assert.equal(String(markup), expected);
});
