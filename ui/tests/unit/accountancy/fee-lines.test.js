// The fee-line checkboxes of the new-bill form: one label per active fee type and nothing between
// them (a list once went in as text, with a "," line between every two).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { renderFeeLineChecks } from '../../../src/features/accountancy/bills.page.js';

const feeType = (id, name, active = 1) => ({ id, name, default_amount: id * 100, active });

/** What the container holds outside its labels, and the names of its checkboxes. */
function drawn(types) {
  const container = { innerHTML: '' };
  renderFeeLineChecks(container, types);
  const labels = [...container.innerHTML.matchAll(/<label class="acct-line-check">.*?<\/label>/gs)].map(([label]) => label);
  return {
    between: container.innerHTML.replace(/<label class="acct-line-check">.*?<\/label>/gs, ''),
    names: labels.map((label) => /data-name="([^"]*)"/.exec(label)[1]),
  };
}

test('the fee-line checks are one label per active fee type, with no text between them', () => {
  const cases = [
    ['one type', [feeType(1, 'Tuition')], ['Tuition']],
    ['three types', [feeType(1, 'Tuition'), feeType(2, 'Bus'), feeType(3, 'Lab <fee>')], ['Tuition', 'Bus', 'Lab &lt;fee&gt;']],
    ['an inactive type left out', [feeType(1, 'Tuition'), feeType(2, 'Old', 0), feeType(3, 'Bus')], ['Tuition', 'Bus']],
  ];
  for (const [name, types, names] of cases) {
    assert.deepEqual(drawn(types), { between: '', names }, name);
  }
});

test('with no active fee type the form says so instead', () => {
  for (const types of [[], [feeType(1, 'Old', 0)]]) {
    assert.deepEqual(drawn(types), { between: '<span class="acct-faint-inline">No fee types yet.</span>', names: [] });
  }
});
