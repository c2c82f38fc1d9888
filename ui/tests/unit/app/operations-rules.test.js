// How the desks read their number fields: the page's default for empty or non-numeric text, and
// the handler's own refusal of values the browser's limits should have stopped.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { checkedNumber, checkedNumbers, numberOr, rupees } from '../../../src/app/operationsRules.js';

test('empty or non-numeric text counts as the default; numbers are read as typed', () => {
  const cases = [
    ['', 1, 1], ['   ', 0, 0], [undefined, 40, 40], ['abc', 1, 1], ['Infinity', 0, 0],
    ['3', 1, 3], [' 12.5 ', 0, 12.5], ['0', 1, 0], ['-2', 1, -2], ['1e2', 0, 100],
  ];
  for (const [value, fallback, expected] of cases) assert.equal(numberOr(value, fallback), expected, JSON.stringify(value));
});

test('whole-number and minimum checks name the field; the default passes', () => {
  const copies = { label: 'COPIES', fallback: 1, min: 1, whole: true };
  const price = { label: 'PRICE', fallback: 0, min: 0 };
  const cases = [
    ['', copies, { value: 1 }],
    ['3', copies, { value: 3 }],
    ['0', copies, { error: 'COPIES must be a whole number of at least 1.' }],
    ['-1', copies, { error: 'COPIES must be a whole number of at least 1.' }],
    ['1.5', copies, { error: 'COPIES must be a whole number of at least 1.' }],
    ['', price, { value: 0 }],
    ['12.5', price, { value: 12.5 }],
    ['-0.01', price, { error: 'PRICE must be at least 0.' }],
  ];
  for (const [value, rule, expected] of cases) assert.deepEqual(checkedNumber(value, rule), expected, `${rule.label} ${value}`);
});

test('counts are whole numbers up to 1,000,000; amounts keep the limit on money, rounded to the paisa', () => {
  const stock = { label: 'STOCK', fallback: 0, min: 0, whole: true };
  const capacity = { label: 'CAPACITY', fallback: 0, min: 0, whole: true };
  const price = { label: 'PRICE', fallback: 0, min: 0 };
  const tooLarge = { error: 'Amounts above Rs 1000000000.00 are not accepted.' };
  const cases = [
    ['1000000', stock, { value: 1000000 }],
    ['1000001', stock, { error: 'STOCK must be at most 1000000.' }],
    ['1e20', stock, { error: 'STOCK must be at most 1000000.' }],
    ['1e308', capacity, { error: 'CAPACITY must be at most 1000000.' }],
    ['1000000000', price, { value: 1e9 }],
    ['1000000000.01', price, tooLarge],
    ['1e308', price, tooLarge],
    ['0.1', price, { value: 0.1 }],
    ['2.675', price, { value: 2.68 }],
  ];
  for (const [value, rule, expected] of cases) assert.deepEqual(checkedNumber(value, rule), expected, `${rule.label} ${value}`);
  assert.deepEqual(checkedNumbers({ price: ['5', price], stock: ['1e20', stock] }), { error: 'STOCK must be at most 1000000.' });
});

test('several fields: all values, or the first refusal', () => {
  const stock = { label: 'STOCK', fallback: 0, min: 0, whole: true };
  const price = { label: 'PRICE', fallback: 0, min: 0 };
  assert.deepEqual(checkedNumbers({ price: ['', price], stock: ['7', stock] }), { values: { price: 0, stock: 7 } });
  assert.deepEqual(checkedNumbers({ price: ['-1', price], stock: ['0.5', stock] }), { error: 'PRICE must be at least 0.' });
});

test('money shows as rupees with two decimals', () => {
  for (const [amount, shown] of [[12.5, 'Rs 12.50'], [0, 'Rs 0.00'], [null, 'Rs 0.00'], [37.5, 'Rs 37.50'], [0.1 + 0.2, 'Rs 0.30']]) {
    assert.equal(rupees(amount), shown);
  }
});
