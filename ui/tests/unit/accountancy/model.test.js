import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  billRecord,
  discountLabel,
  filterLedger,
  formatClassLabel,
  invoiceNumber,
  nextInvoiceNumber,
  rolloverLabels,
} from '../../../src/features/accountancy/model.js';

test('formatClassLabel', () => {
  for (const [c, s, label] of [['8', 'A', '8-A'], [' 8 ', ' ', '8'], ['', 'A', '-A'], ['', '', ''], [null, undefined, ''], [10, 'B ', '10-B']]) {
    assert.equal(formatClassLabel(c, s), label, `${c}/${s}`);
  }
});

test('invoice numbers keep the format and wrap after 99999999', () => {
  assert.equal(invoiceNumber(1797500123456), 'INV-00123456');
  assert.equal(invoiceNumber(1797512345678), 'INV-12345678');
  assert.equal(nextInvoiceNumber('INV-00123456'), 'INV-00123457');
  assert.equal(nextInvoiceNumber('INV-99999999'), 'INV-00000000');
  assert.equal(nextInvoiceNumber('INV-09999999'), 'INV-10000000');
});

test('rollover labels', () => {
  const now = new Date();
  const y = now.getFullYear();
  for (const [years, previous, label] of [
    [[], null, `${y}/${String(y + 1).slice(-2)}`],
    [[{ label: '2082/83', is_current: 1 }], '2082/83', '2082-next'],
    [[{ label: '2082-next', is_current: 1 }, { label: '2082/83', is_current: 0 }], '2082-next', '2082-next-next'],
    [[{ label: 'newest', is_current: 0 }, { label: '2080/81', is_current: 1 }], '2080/81', '2080-next'],
    [[{ label: 'B/1', is_current: 0 }, { label: 'A/1', is_current: 0 }], 'B/1', 'B-next'],
    [[{ label: '/83', is_current: 1 }], '/83', `${y}-next`],
  ]) assert.deepEqual(rolloverLabels(years, now), { previous, label });
});

test('discount labels as printed', () => {
  for (const [type, value, reason, label] of [
    ['percent', 10, null, '10%'],
    ['percent', 12.5, 'sibling', '12.5% · sibling'],
    ['fixed', 500, '', 'Rs\u00a0500'],
    ['fixed', 0, 'x', undefined],
    [null, 10, 'x', undefined],
  ]) assert.equal(discountLabel(type, value, reason), label);
});

test('billRecord falls back to one line for a bill without line rows', () => {
  const bill = { invoice_no: 'INV-1', student_name: 'Asha', class_label: null, description: '', amount: 900, amount_paid: null, status: 'unpaid', issued_at: '2026-12-17 10:00:00', discount_type: null, discount_value: 10 };
  const record = billRecord(bill, [], { name: 'School', logo: null });
  assert.deepEqual(record.lines, [{ description: 'School fee', amount: 900 }]);
  assert.equal(record.classLabel, '');
  assert.equal(record.amountPaid, 0);
  assert.equal(record.discountLabel, undefined);
  const withLines = billRecord(bill, [{ description: 'A', amount: 1, id: 3 }], { name: 'School', logo: null });
  assert.deepEqual(withLines.lines, [{ description: 'A', amount: 1 }]);
});

test('ledger filter: case ignored, anywhere in the name', () => {
  const rows = [{ student_name: 'Ram Sharma' }, { student_name: 'Shriram' }, { student_name: 'Sita' }, { student_name: null }];
  assert.deepEqual(filterLedger(rows, ' RAM ').map((r) => r.student_name), ['Ram Sharma', 'Shriram']);
  assert.equal(filterLedger(rows, '').length, 4);
  assert.equal(filterLedger(rows, 'zzz').length, 0);
});
