// When a pulled row and a row made here are different rows, and which of two rows with one unique
// name both computers keep: the same answer whichever computer asks.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { keeper, madeApart, moveRowUnit, nameNote } from '../../src/sync/rows/pullCollisions.js';

test('rows with one id are told apart by when they were made, or by any difference where rows never change', () => {
  const cases = [
    ['students', { id: 7, full_name: 'Bob', created_at: '2026-01-02 09:00:00' }, { id: 7, full_name: 'Alice', created_at: '2026-01-01 08:00:00' }, true],
    ['students', { id: 7, full_name: 'Bob', created_at: '2026-01-01 08:00:00' }, { id: 7, full_name: 'Bobby', created_at: '2026-01-01 08:00:00' }, false],
    // A payload of an older version without the column says nothing.
    ['students', { id: 7, full_name: 'Bob', created_at: '2026-01-01 08:00:00' }, { id: 7, full_name: 'Alice' }, false],
    ['gate_logs', { id: 1, logged_at: '2026-01-01 08:00:00' }, { id: 1, logged_at: '2026-01-01 08:00:01' }, true],
    ['fee_invoices', { id: 3, issued_at: 'a', amount_paid: 0 }, { id: 3, issued_at: 'a', amount_paid: 500 }, false],
    ['fee_invoice_lines', { id: 10, invoice_id: 3, amount: 1000 }, { id: 10, invoice_id: 3, amount: 2500 }, true],
    ['fee_invoice_lines', { id: 10, invoice_id: 9, amount: 2500 }, { id: 10, invoice_id: 3, amount: 2500 }, true],
    ['fee_invoice_lines', { id: 10, invoice_id: 3, amount: 2500 }, { id: 10, invoice_id: '3', amount: 2500 }, false],
    ['school_settings', { school_id: 1, theme_accent: '#fff' }, { school_id: 1, theme_accent: '#000' }, false],
    ['no_such_table', { id: 1 }, { id: 1, x: 2 }, false],
  ];
  for (const [table, local, pulled, apart] of cases) {
    assert.equal(madeApart(table, local, pulled), apart, `${table}: ${JSON.stringify([local, pulled])}`);
  }
});

test('of two rows with one name, both computers keep the one made first, then the lower id, then the lower text', () => {
  const row = (id, at, hash = 'h') => ({ id, username: 'reception', created_at: at, password_hash: hash });
  const cases = [
    [row(5, '2026-02-02 08:00:00'), row(9, '2026-02-01 08:00:00'), 'pulled'],
    [row(9, '2026-02-01 08:00:00'), row(5, '2026-02-02 08:00:00'), 'local'],
    [row(9, '2026-02-01 08:00:00'), row(5, '2026-02-01 08:00:00'), 'pulled'],
    [row(5, '2026-02-01 08:00:00', 'b'), row(5, '2026-02-01 08:00:00', 'a'), 'pulled'],
    [row(5, null), row(9, '2026-02-01 08:00:00'), 'local'],
  ];
  for (const [local, pulled, kept] of cases) {
    assert.equal(keeper('staff_users', local, pulled), kept, JSON.stringify([local, pulled]));
    // Asked on the other computer, the roles swap and so must the answer.
    assert.equal(keeper('staff_users', pulled, local), kept === 'local' ? 'pulled' : 'local', `swapped: ${JSON.stringify([local, pulled])}`);
  }
});

test('a row moves with every reference to it, checked when the unit ends', () => {
  const unit = moveRowUnit('fee_types', 4, 12);
  assert.equal(unit[0].query, 'PRAGMA defer_foreign_keys = ON');
  assert.match(unit[1].query, /^UPDATE fee_types SET id = \(SELECT .*local_id_block.*\) WHERE id = \? AND school_id = \?$/);
  assert.deepEqual(unit[1].values, [12, 4]);
  assert.deepEqual(
    unit.slice(2).map((s) => [s.query.split(' = ')[0], s.values]),
    [['UPDATE fee_structures SET fee_type_id', [12, 4]], ['UPDATE fee_invoice_lines SET fee_type_id', [12, 4]]],
  );
});

test('the note says which row both keep and where the one made here went', () => {
  assert.equal(
    nameNote('staff_users', 'reception', 'pulled', 'tessary-S1-20261218-0914-pre-pull.tessary.bak'),
    'Staff account "reception" was made on two computers; both now keep the one made first (on another computer). ' +
      'The one made here is kept in the backup tessary-S1-20261218-0914-pre-pull.tessary.bak.',
  );
  assert.equal(nameNote('fee_types', 'EXAM', 'local', null), 'Fee type "EXAM" was made on two computers; both now keep the one made first (on this computer).');
});
