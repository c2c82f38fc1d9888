import { test } from 'node:test';
import assert from 'node:assert/strict';

import { checkedAmount } from '../../../src/app/amountRules.js';
import { catalogTexts, formRefusal } from '../../../src/features/accountancy/catalog.actions.js';

test('a catalogue form is refused for a missing field first, then for its amount', () => {
  const bad = checkedAmount('5000000000');
  assert.ok('error' in bad, 'an amount beyond the limit is refused');
  const cases = [
    [true, catalogTexts.codeAndName, checkedAmount('250'), null],
    [false, catalogTexts.codeAndName, checkedAmount('250'), catalogTexts.codeAndName],
    [false, catalogTexts.typeAndClass, bad, catalogTexts.typeAndClass],
    [true, catalogTexts.typeAndClass, bad, bad.error],
    [true, catalogTexts.codeAndName, { error: '' }, ''],
  ];
  for (const [complete, missingText, amount, refusal] of cases) {
    assert.equal(formRefusal(complete, missingText, amount), refusal, `${complete} ${JSON.stringify(amount)}`);
  }
});
