// The one limit on money every page keeps: amounts rounded to the paisa, none beyond
// Rs 1,000,000,000, and a total of a quantity at a price worked out in paise so it cannot overflow.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { amountTooLargeText, checkedAmount, checkedTotal } from '../../../src/app/amountRules.js';

const tooLarge = { error: amountTooLargeText };

test('the refusal names the limit as the accountancy page has always shown it', () => {
  assert.equal(amountTooLargeText, 'Amounts above Rs 1000000000.00 are not accepted.');
});

test('a typed amount is rounded to the paisa and refused beyond the limit', () => {
  const cases = [
    ['0', { value: 0 }], ['', { value: 0 }], ['abc', { value: 0 }], ['12.5', { value: 12.5 }], [0.1 + 0.2, { value: 0.3 }],
    ['1.006', { value: 1.01 }], ['1000000000', { value: 1e9 }], ['999999999.99', { value: 999999999.99 }],
    ['1000000000.01', tooLarge], ['1e20', tooLarge], ['1e308', tooLarge], [1.7976931348623157e308, tooLarge], ['-1e308', tooLarge],
  ];
  for (const [typed, expected] of cases) assert.deepEqual(checkedAmount(typed), expected, String(typed));
});

test('a total is worked out in paise and refused beyond the limit, never Infinity', () => {
  const cases = [
    [12.5, 3, { value: 37.5 }], [0.1, 3, { value: 0.3 }], [0, 1000000, { value: 0 }], [1000, 1000000, { value: 1e9 }],
    [1e9, 1, { value: 1e9 }], [1e9, 2, tooLarge], [1000.01, 1000000, tooLarge], [1e308, 1, tooLarge], [1e308, 1000000, tooLarge],
  ];
  for (const [price, qty, expected] of cases) assert.deepEqual(checkedTotal(price, qty), expected, `${price} × ${qty}`);
});
