import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  discountAmount,
  paymentSavedText,
  paymentStatus,
  planBill,
  planPayment,
  rs,
  toPaise,
  wholeRupees,
} from '../../../src/features/accountancy/money.js';

const line = (amount, description = 'Fee', feeTypeId = 1) => ({ feeTypeId, description, amount });
const form = (fields) => ({ lines: [], manualTotal: 0, extraDescription: '', discountType: null, discountValue: 0, ...fields });

test('toPaise rounds to whole paise and counts anything unreadable as 0', () => {
  for (const [input, paise] of [
    [2500, 250000], ['1333.34', 133334], [0.1 + 0.2, 30], [1234567.89, 123456789], [1.006, 101],
    ['', 0], [null, 0], [undefined, 0], ['abc', 0], [Infinity, 0], [-12.5, -1250],
  ]) assert.equal(toPaise(input), paise, String(input));
});

test('discountAmount: percent rounds half-up to the paisa and every discount stays within the subtotal', () => {
  for (const [subtotal, type, value, discount] of [
    [4000, 'percent', 10, 400],
    [1333.34, 'percent', 15, 200],
    [0.05, 'percent', 50, 0.03],
    [4000, 'percent', 100, 4000],
    [4000, 'percent', 150, 4000],
    [4000, 'percent', -10, 0],
    [3000, 'fixed', 5000, 3000],
    [3000, 'fixed', 250.5, 250.5],
    [3000, 'fixed', -50, 0],
    [3000, 'other', 100, 100],
    [3000, null, 10, 0],
    [3000, '', 10, 0],
    [3000, 'percent', '', 0],
    [3000, 'percent', 0, 0],
  ]) assert.equal(discountAmount(subtotal, type, value), discount, `${type} ${value} of ${subtotal}`);
});

test('paymentStatus allows a tenth of a paisa', () => {
  for (const [amount, paid, status] of [
    [1000, 999.9995, 'paid'], [1000, 999.998, 'partial'], [1000, 0, 'unpaid'], [1000, 1000, 'paid'],
    [1000, -5, 'unpaid'], [1000, 500, 'partial'], [0, 0, 'unpaid'], [1000, undefined, 'unpaid'],
  ]) assert.equal(paymentStatus(amount, paid), status, `${paid} of ${amount}`);
});

test('planBill: the worked values give totals exact to the paisa', () => {
  const cases = [
    { name: '10 % of 2500 + 1500', form: form({ lines: [line(2500), line(1500)], discountType: 'percent', discountValue: 10 }), discount: 400, amount: 3600 },
    { name: 'fixed 5000 on 3000', form: form({ lines: [line(3000)], discountType: 'fixed', discountValue: 5000 }), discount: 3000, amount: 0 },
    { name: '0.10 + 0.20', form: form({ lines: [line(0.1), line(0.2)] }), discount: 0, amount: 0.3 },
    { name: '15 % of 1333.34', form: form({ lines: [line(1333.34)], discountType: 'percent', discountValue: 15 }), discount: 200, amount: 1133.34 },
    { name: 'manual 1234567.89', form: form({ manualTotal: 1234567.89 }), discount: 0, amount: 1234567.89 },
    { name: 'type None keeps the value but takes nothing', form: form({ lines: [line(1000)], discountValue: 10 }), discount: 0, amount: 1000 },
  ];
  for (const c of cases) {
    const bill = planBill(c.form);
    assert.equal(bill.discount, c.discount, c.name);
    assert.equal(bill.amount, c.amount, c.name);
    assert.equal(bill.subtotal, bill.lines.reduce((sum, l) => sum + toPaise(l.amount), 0) / 100, c.name);
  }
  assert.equal(rs(planBill(form({ manualTotal: 1234567.89 })).amount), 'Rs 1234567.89');
});

test('planBill: lines, the manual total and the description', () => {
  const manual = planBill(form({ manualTotal: 750, extraDescription: 'Trip' }));
  assert.deepEqual(manual.lines, [{ feeTypeId: null, description: 'Trip', amount: 750 }]);
  assert.equal(manual.description, 'Trip');
  assert.equal(planBill(form({ manualTotal: 750 })).lines[0].description, 'School fee');

  const ticked = planBill(form({ lines: [line(2500, 'Monthly'), line(1500, 'Transport', 4)], manualTotal: 99999 }));
  assert.equal(ticked.amount, 4000, 'a manual total is ignored when lines are ticked');
  assert.equal(ticked.description, 'Monthly, Transport');

  for (const manualTotal of [0, -10, '', 'abc', 0.001]) {
    assert.deepEqual(planBill(form({ manualTotal })), { error: 'Add fee lines or enter a manual amount.' }, String(manualTotal));
  }
  assert.match(planBill(form({ manualTotal: 5e12 })).error, /^Amounts above Rs 1000000000.00/);
  assert.match(planBill(form({ lines: [line(6e8), line(6e8)] })).error, /^Amounts above/);
  // The discount value is stored as typed: bounded like an amount whatever its type.
  for (const discountType of ['fixed', 'percent', null]) {
    assert.match(planBill(form({ manualTotal: 100, discountType, discountValue: 1e308 })).error ?? '', /^Amounts above/, String(discountType));
    assert.equal(planBill(form({ manualTotal: 100, discountType, discountValue: 1e9 })).error, undefined, String(discountType));
  }
});

test('planPayment caps at the amount, tells the excess and refuses what would record nothing', () => {
  for (const [amount, paid, payment, expected] of [
    [1000, 0, 500, { newPaid: 500, status: 'partial', excess: 0 }],
    [1000, 500, 600, { newPaid: 1000, status: 'paid', excess: 100 }],
    [1133.34, 0, 1133.34, { newPaid: 1133.34, status: 'paid', excess: 0 }],
    [0.3, 0.1, 0.2, { newPaid: 0.3, status: 'paid', excess: 0 }],
    [1000, 1000, 10, { error: 'Nothing is left to pay on this bill.' }],
    [0, 0, 10, { error: 'Nothing is left to pay on this bill.' }],
    [1000, 0, 0, { error: 'Enter a payment amount.' }],
    [1000, 0, -5, { error: 'Enter a payment amount.' }],
    [1000, 0, '', { error: 'Enter a payment amount.' }],
    [1000, 0, 0.004, { error: 'Enter a payment amount.' }],
  ]) assert.deepEqual(planPayment(amount, paid, payment), expected, `${payment} on ${paid}/${amount}`);
  assert.match(planPayment(1000, 0, 2e12).error, /^Amounts above/);
});

test('the payment text names money above the balance to two decimals', () => {
  assert.equal(paymentSavedText('partial', 0), 'Payment saved. Status: partial.');
  assert.equal(paymentSavedText('paid', 100), 'Payment saved. Status: paid. Rs 100.00 above the remaining balance was not recorded.');
  assert.equal(paymentSavedText('paid', 0.5), 'Payment saved. Status: paid. Rs 0.50 above the remaining balance was not recorded.');
});

test('display forms', () => {
  assert.equal(rs(3600), 'Rs 3600.00');
  assert.equal(rs('abc'), 'Rs 0.00');
  assert.equal(rs(null), 'Rs 0.00');
  assert.equal(wholeRupees(2500.4), '2500');
  assert.equal(wholeRupees(undefined), '0');
});
