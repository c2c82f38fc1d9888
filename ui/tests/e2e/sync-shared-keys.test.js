// Two installations whose rows meet in the cloud: rows made apart with one id (as every computer
// numbered rows before id blocks), rows made apart with one unique name, and two installations
// that drew one id block. Neither computer loses a row in silence, both end alike.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { addSchool, inPage, passphrase, rowsOf, twoInstallations } from './sync-support.js';

let first;
let second;

twoInstallations(async (run) => {
  ({ first, second } = run);
  await addSchool(first, { id: 1, code: 'S300' });
  await addSchool(second, { id: 1, code: 'S300' });
});

const code = 'S300';
const push = (app) => inPage(app, ({ engine }, [code, p]) => engine.pushSyncRecords(1, code, p), [code, passphrase]);
const pull = (app) =>
  inPage(app, async ({ engine }, [code, p]) => {
    const { outcome, applied, moved, notes, refused } = await engine.pullSyncRecordsWithReport(1, code, p);
    return { outcome, applied, moved, notes, refused };
  }, [code, passphrase]);
/** Runs the statements on the installation, each [query, values]. */
const write = (app, statements) =>
  inPage(app, async ({ db }, statements) => {
    for (const [query, values] of statements) await db.execute(query, values);
  }, statements);
const blockOf = (app) => app.db('SELECT block FROM local_id_block;')[0]?.block;
const idBlock = 2 ** 32;

/** Both computers sync twice in turn (push, then pull on the other), as their runs would. */
async function syncBoth() {
  const reports = [];
  for (const [from, to] of [[first, second], [second, first], [first, second], [second, first]]) {
    assert.equal((await push(from)).ok, true);
    reports.push(await pull(to));
  }
  return reports;
}

test('rows made apart with one id are both kept on both computers, each bill with its own lines', async () => {
  await write(first, [
    ['INSERT INTO students (id, school_id, full_name, class, created_at) VALUES (?, 1, ?, ?, ?)', [7, 'Alice', '5', '2026-01-01 08:00:00']],
    ['INSERT INTO fee_invoices (id, school_id, invoice_no, student_name, amount, issued_at) VALUES (?, 1, ?, ?, ?, ?)', [3, 'INV-A', 'Alice', 2500, '2026-01-01 08:05:00']],
    ['INSERT INTO fee_invoice_lines (id, invoice_id, school_id, description, amount) VALUES (?, ?, 1, ?, ?)', [10, 3, 'Tuition', 2500]],
  ]);
  await write(second, [
    ['INSERT INTO students (id, school_id, full_name, class, created_at) VALUES (?, 1, ?, ?, ?)', [7, 'Bob', '6', '2026-01-02 09:00:00']],
    ['INSERT INTO fee_invoices (id, school_id, invoice_no, student_name, amount, issued_at) VALUES (?, 1, ?, ?, ?, ?)', [3, 'INV-B', 'Bob', 1500, '2026-01-02 09:05:00']],
    // The same text and amount as the other computer's line: only the bill tells them apart.
    ['INSERT INTO fee_invoice_lines (id, invoice_id, school_id, description, amount) VALUES (?, ?, 1, ?, ?)', [10, 3, 'Tuition', 1000]],
    ['INSERT INTO fee_invoice_lines (id, invoice_id, school_id, description, amount) VALUES (?, ?, 1, ?, ?)', [11, 3, 'Bus', 500]],
  ]);
  const reports = await syncBoth();
  assert.ok(reports.every((r) => r.outcome !== 'error' && r.refused === 0), JSON.stringify(reports));
  assert.equal(reports[0].moved, 3, 'the second computer moved its student, its bill and the line that met one');

  for (const app of [first, second]) {
    const students = rowsOf(app, 'students', 'school_id = 1').map((r) => r.full_name).sort();
    assert.deepEqual(students, ['Alice', 'Bob']);
    const bills = rowsOf(app, 'fee_invoices', 'school_id = 1');
    assert.equal(bills.length, 2);
    for (const bill of bills) {
      const lines = rowsOf(app, 'fee_invoice_lines', `invoice_id = ${bill.id}`);
      assert.equal(lines.reduce((sum, l) => sum + l.amount, 0), bill.amount, `${bill.invoice_no} keeps its own lines`);
    }
  }
  // The moved rows took ids of the second computer's block; both computers hold the same ids.
  const bob = rowsOf(second, 'students', "full_name = 'Bob'")[0];
  assert.equal(Math.floor(bob.id / idBlock), blockOf(second));
  assert.deepEqual(rowsOf(first, 'fee_invoice_lines', 'school_id = 1'), rowsOf(second, 'fee_invoice_lines', 'school_id = 1'));
});

test('one user name, fee code or year label made on both: one row on both, the other named and kept in a backup', async () => {
  const cases = [
    {
      table: 'staff_users', name: 'reception', column: 'username',
      row: (id, at, hash) => ['INSERT INTO staff_users (id, school_id, username, password_hash, role, full_name, created_at) VALUES (?, 1, ?, ?, ?, ?, ?)', [id, 'reception', hash, 'reception', `Desk ${hash}`, at]],
      note: 'Staff account "reception" was made on two computers',
    },
    {
      table: 'academic_years', name: '2083', column: 'label',
      row: (id, at, hash) => ['INSERT INTO academic_years (id, school_id, label, is_current, rolled_from, created_at) VALUES (?, 1, ?, 0, ?, ?)', [id, '2083', hash, at]],
      note: 'Academic year "2083" was made on two computers',
    },
  ];
  for (const c of cases) {
    // Made first on the second computer, then on the first; different ids (of the two blocks).
    await write(second, [c.row(2 * idBlock + 1, '2026-02-01 08:00:00', 'made-second')]);
    await write(first, [c.row(5 * idBlock + 1, '2026-02-02 08:00:00', 'made-first')]);
    const reports = await syncBoth();
    for (const app of [first, second]) {
      const rows = rowsOf(app, c.table, `school_id = 1 AND ${c.column} = '${c.name}'`);
      assert.equal(rows.length, 1, `${c.table}: one row`);
      assert.equal(rows[0].id, 2 * idBlock + 1, `${c.table}: the one made first`);
    }
    const notes = reports.flatMap((r) => r.notes);
    assert.ok(notes.some((n) => n.startsWith(c.note) && n.includes('(on another computer)') && /-pre-pull(-\d+)?\.tessary\.bak\.$/.test(n)), JSON.stringify(notes));
    assert.ok(notes.some((n) => n.startsWith(c.note) && n.includes('(on this computer)')), JSON.stringify(notes));
  }
  // The first computer's rows that gave way are in its backup written before the pull.
  const backups = await first.invoke('list_cloud_backups', {});
  const copy = backups.value.find((name) => name.includes('-pre-pull'));
  assert.ok(copy, JSON.stringify(backups));
  const text = (await first.invoke('read_cloud_backup', { filename: copy })).value;
  const envelope = await inPage(first, async ({ backupFormat }, [text, p]) => JSON.parse(await backupFormat.decryptBackup(text, p)), [text, passphrase]);
  assert.ok(envelope.tables.staff_users.some((r) => r.password_hash === 'made-first'));
});

test('a fee type made on both with one code: references move to the one kept, and an identical one goes without a note', async () => {
  await write(first, [
    ['INSERT INTO fee_types (id, school_id, code, name, default_amount, created_at) VALUES (?, 1, ?, ?, ?, ?)', [5 * idBlock + 2, 'EXAM', 'Exam fee', 300, '2026-03-01 08:00:00']],
    ['INSERT INTO fee_structures (id, school_id, fee_type_id, class_label, amount) VALUES (?, 1, ?, ?, ?)', [5 * idBlock + 3, 5 * idBlock + 2, '5', 300]],
  ]);
  await write(second, [
    ['INSERT INTO fee_types (id, school_id, code, name, default_amount, created_at) VALUES (?, 1, ?, ?, ?, ?)', [2 * idBlock + 2, 'EXAM', 'Exam fee', 300, '2026-03-01 07:00:00']],
  ]);
  const reports = await syncBoth();
  assert.deepEqual(reports.flatMap((r) => r.notes), []);
  for (const app of [first, second]) {
    assert.deepEqual(rowsOf(app, 'fee_types', "code = 'EXAM'").map((r) => r.id), [2 * idBlock + 2]);
    assert.deepEqual(rowsOf(app, 'fee_structures', `id = ${5 * idBlock + 3}`).map((r) => r.fee_type_id), [2 * idBlock + 2]);
  }
});

test('an installation that finds another computer\'s rows in its id block moves to a new one', async () => {
  const shared = blockOf(first);
  await write(second, [['UPDATE local_id_block SET block = ? WHERE slot = 1', [shared]]]);
  await inPage(first, async ({ db }) => {
    const { newRowId } = await import('/__ui_src__/native/rowIds.js');
    await db.execute(`INSERT INTO gate_logs (id, school_id, person_name) VALUES (${newRowId('gate_logs')}, 1, ?)`, ['Visitor']);
  });
  assert.equal((await push(first)).ok, true);
  assert.equal((await pull(second)).outcome, 'merged');
  const moved = blockOf(second);
  assert.notEqual(moved, shared);
  assert.ok(moved >= 1 && moved < 2 ** 21);
  // What the second computer makes now lies in its new block.
  await inPage(second, async ({ db }) => {
    const { newRowId } = await import('/__ui_src__/native/rowIds.js');
    await db.execute(`INSERT INTO gate_logs (id, school_id, person_name) VALUES (${newRowId('gate_logs')}, 1, ?)`, ['Courier']);
  });
  const courier = rowsOf(second, 'gate_logs', "person_name = 'Courier'")[0];
  assert.equal(Math.floor(courier.id / idBlock), moved);
});
