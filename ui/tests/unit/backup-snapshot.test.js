import { test, mock } from 'node:test';
import assert from 'node:assert/strict';

import { buildSnapshot, snapshotTables } from '../../src/sync/backup/backupFormat.js';
import { installFakeBridge, snapshotDb } from './support/backupFakes.js';
import { fakeClock } from './support/fakeClock.js';

const bridge = installFakeBridge();

// The envelope's table order is part of the file format.
const tableOrder = [
  'schools', 'students', 'teachers', 'staff_users', 'gate_logs', 'library_books', 'library_issues',
  'canteen_items', 'canteen_sales', 'transport_routes', 'transport_students', 'fee_invoices', 'fee_types',
  'fee_structures', 'fee_invoice_lines', 'teacher_class_assignments', 'timetable_slots', 'academic_years',
  'school_settings', 'lms_materials', 'lms_assignments', 'cloud_backup_meta',
];

const school = {
  id: 7, school_name: 'Green Valley', school_code: 'GV-7', phone: null, email: 'office@gv.example',
  username: 'gvadmin', password_hash: '$2b$10$abcdefghijklmnopqrstuv', created_at: '2026-01-05 09:00:00',
};

test('the envelope holds every table of the school in format order', async (t) => {
  const clock = fakeClock(mock, ['Date'], Date.parse('2026-01-31T08:00:00Z'));
  t.after(() => clock.reset());
  const rows = {
    schools: [school],
    students: [
      { id: 1, school_id: 7, full_name: 'Asha Rao', roll_number: null, class: '5', fee: 1250.5 },
      { id: 3, school_id: 7, full_name: 'Ünal', roll_number: '12', class: '6', fee: 0 },
    ],
    library_books: [{ id: 4, school_id: 7, title: 'Atlas', copies: 2, available: 1 }],
    library_issues: [{ id: 9, school_id: 7, book_id: 4, borrower_name: 'Asha', returned_at: null }],
    school_settings: [{ school_id: 7, logo_data_url: 'data:image/png;base64,' + 'A'.repeat(50000) }],
    cloud_backup_meta: [{ school_id: 7, enabled: 1, interval_minutes: 15 }],
  };
  // The clock moves during the last read; the envelope's time comes after it.
  const db = snapshotDb(rows, {
    onRead: (table) => table === 'cloud_backup_meta' && clock.setTime(Date.parse('2026-01-31T08:15:00Z')),
  });
  bridge.db = db;

  const envelope = await buildSnapshot(7, 'GV-7');

  assert.deepEqual(Object.keys(envelope), ['format', 'created_at', 'school_id', 'school_code', 'tables']);
  assert.equal(envelope.format, 'tessary.bak.v1');
  assert.equal(envelope.created_at, '2026-01-31T08:15:00.000Z');
  assert.equal(envelope.school_id, 7);
  assert.equal(envelope.school_code, 'GV-7');
  assert.deepEqual(Object.keys(envelope.tables), tableOrder);
  for (const table of tableOrder) assert.deepEqual(envelope.tables[table], rows[table] ?? [], table);
  assert.ok(JSON.stringify(envelope).startsWith('{"format":"tessary.bak.v1","created_at":"2026-01-31T08:15:00.000Z","school_id":7,'));

  // One statement at a time, each with the school id as its one value.
  assert.deepEqual(
    db.reads.map((r) => r.query),
    [
      'SELECT id, school_name, school_code, phone, email, username, password_hash, created_at FROM schools WHERE id = ?',
      ...tableOrder.slice(1).map((table) => `SELECT * FROM ${table} WHERE school_id = ?`),
    ],
  );
  assert.ok(db.reads.every((r) => r.inFlight === 0 && r.values.length === 1 && r.values[0] === 7));
  assert.deepEqual(snapshotTables.map((e) => e.table), tableOrder);
});

test('an empty school gives its schools row and 21 empty tables', async () => {
  bridge.db = snapshotDb({ schools: [school] });
  const { tables } = await buildSnapshot(7, 'GV-7');
  assert.equal(Object.keys(tables).length, 22);
  assert.deepEqual(tables.schools, [school]);
  assert.ok(tableOrder.slice(1).every((table) => Array.isArray(tables[table]) && tables[table].length === 0));
});

test('a table missing from an older database becomes an empty list', async () => {
  bridge.db = snapshotDb(
    { schools: [school], fee_types: [{ id: 1 }], students: [{ id: 2 }] },
    { missing: ['timetable_slots', 'academic_years'] },
  );
  const { tables } = await buildSnapshot(7, 'GV-7');
  assert.deepEqual(Object.keys(tables), tableOrder);
  assert.deepEqual(tables.timetable_slots, []);
  assert.deepEqual(tables.academic_years, []);
  assert.deepEqual(tables.students, [{ id: 2 }]);
});

test('any other failed read fails the snapshot instead of saving an empty table', async () => {
  // Saved as [], a restore of this backup would delete the school's students.
  bridge.db = snapshotDb({ schools: [school] }, { failing: { students: 'database is locked' } });
  await assert.rejects(buildSnapshot(7, 'GV-7'), (e) => e === 'database is locked');
});
