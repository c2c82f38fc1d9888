import { test } from 'node:test';
import assert from 'node:assert/strict';

import { fieldGroup, formFields } from '../../../src/app/fields.js';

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
