// Restoring a school from a backup file, through the panel's action and the restore functions,
// against the real database: the round trip, refusals, and failures that must change nothing.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import {
  addSchool,
  backupFolder,
  backupTables,
  closeMessages,
  dump,
  execute,
  inPage,
  listBackups,
  passphrase,
  readBackup,
  restoreInstallation,
  restoreResult,
  startRestoreFromFile,
  waitForMessages,
  writeBackup,
  writeBackupText,
  writeRawBackup,
} from './restore-support.js';

const app = restoreInstallation();
const outside = mkdtempSync(join(tmpdir(), 'tessary-restore-path-'));
/** The school's backup as the full backup run writes it: {filename, envelope}. */
let backup;

before(async () => {
  await app.start();
  await addSchool(app, 1, 'S100');
  await addSchool(app, 2, 'T200');
  backup = await writeBackup(app, 1, 'S100');
});
after(async () => {
  await app.stop();
  rmSync(outside, { recursive: true, force: true });
});

const confirmText = "Restore will overwrite this school's students, teachers, staff, and ops data from the backup. Continue?";

/** Runs the panel's action with `form`, confirms when asked, and answers the final message and result. */
async function panelRestore(form, { confirm = true } = {}) {
  await startRestoreFromFile(app, form);
  let [message] = await waitForMessages(app.page);
  if (message.message === confirmText) {
    assert.deepEqual(message.buttons, ['RESTORE NOW', 'CANCEL']);
    await app.page.locator(confirm ? '.tessary-modal-btn-action' : '.tessary-modal-btn-ack').click();
    if (!confirm) return { message: null, result: await restoreResult(app) };
    [message] = await waitForMessages(app.page);
  }
  const result = await restoreResult(app);
  await closeMessages(app.page);
  return { message, result };
}

/** Calls restoreBackupText on a local file's text; answers {ok, code} or {ok: false, error}. */
function restoreFileText(filename, pass = passphrase) {
  return inPage(
    app,
    async ({ restore, bridge }, a) => {
      const text = await bridge.invokeCommand('read_cloud_backup', { filename: a.filename });
      try {
        const envelope = await restore.restoreBackupText(text.trim(), a.pass);
        return { ok: true, code: envelope.school_code };
      } catch (error) {
        return { ok: false, error: error instanceof Error ? error.message : `not an Error: ${error}` };
      }
    },
    { filename, pass },
  );
}

const tweak = (envelope, change) => {
  const copy = structuredClone(envelope);
  change(copy);
  return JSON.stringify(copy);
};

app.test('a backup file brings back every table of the school and leaves the other school alone', async () => {
  const before = dump(app, 1);
  const otherSchool = dump(app, 2);
  for (const table of backupTables) assert.ok(before[table].length > 0, `the school has rows in ${table}`);
  assert.deepEqual(Object.keys(backup.envelope.tables), backupTables);

  await execute(app, [
    ["UPDATE schools SET school_name = 'Renamed', created_at = '2030-01-01 00:00:00' WHERE id = 1"],
    ['DELETE FROM library_issues WHERE school_id = 1'],
    ['DELETE FROM library_books WHERE school_id = 1'],
    ['DELETE FROM fee_invoice_lines WHERE school_id = 1'],
    ["UPDATE students SET full_name = 'Changed' WHERE id = 101"],
    ['INSERT INTO students (id, school_id, full_name, class) VALUES (150, 1, ?, ?)', ['Added later', '7']],
    ["UPDATE school_settings SET theme_accent = '#000000', logo_data_url = NULL WHERE school_id = 1"],
    ['UPDATE cloud_backup_meta SET sync_folder = ? WHERE school_id = 1', ['/elsewhere']],
  ]);
  const names = await listBackups(app);

  const { message, result } = await panelRestore({ passphrase, filename: backup.filename, path: '' });
  assert.equal(result, 'S100');
  assert.deepEqual(message, {
    kind: 'success',
    message: 'Restore complete for S100.\n\nLog out and log back in if School Code / session looks stale.',
    buttons: ['ACKNOWLEDGE'],
  });

  // Everything as backed up, except the local creation time, which stays.
  const expected = structuredClone(before);
  expected.schools[0].created_at = '2030-01-01 00:00:00';
  assert.deepEqual(dump(app, 1), expected);
  assert.deepEqual(dump(app, 2), otherSchool);

  // The data replaced was saved first, under the school's passphrase, beside the other backups.
  const added = (await listBackups(app)).filter((name) => !names.includes(name));
  assert.equal(added.length, 1);
  assert.match(added[0], /^tessary-S100-\d{8}-\d{4}-pre-restore\.tessary\.bak$/);
  const saved = await readBackup(app, added[0]);
  assert.equal(saved.tables.schools[0].school_name, 'Renamed');
  assert.ok(saved.tables.students.some((row) => row.id === 150));
  assert.equal(saved.tables.library_books.length, 0);
});

app.test('a typed path wins over the selected file', async () => {
  await execute(app, [['DELETE FROM students WHERE id = 102']]);
  const copy = join(outside, backup.filename);
  copyFileSync(join(backupFolder(app), backup.filename), copy);
  const { message, result } = await panelRestore({ passphrase, filename: 'not-there.tessary.bak', path: `  ${copy} ` });
  assert.equal(result, 'S100', JSON.stringify(message));
  assert.equal(app.db('SELECT COUNT(*) AS n FROM students WHERE id = 102')[0].n, 1);
});

app.test('the panel asks for a passphrase and a file before anything, and CANCEL restores nothing', async () => {
  await execute(app, [['DELETE FROM gate_logs WHERE school_id = 1']]);
  const before = dump(app);
  const names = await listBackups(app);
  const cases = [
    [{ passphrase: '12345', filename: backup.filename, path: '' }, 'Enter the backup passphrase to decrypt and restore.'],
    [{ passphrase, filename: '', path: '   ' }, 'Select a local backup file or paste a full path to a .tessary.bak file.'],
  ];
  for (const [form, text] of cases) {
    const { message, result } = await panelRestore(form);
    assert.deepEqual(message, { kind: 'error', message: text, buttons: ['ACKNOWLEDGE'] });
    assert.equal(result, null);
  }
  const cancelled = await panelRestore({ passphrase, filename: backup.filename, path: '' }, { confirm: false });
  assert.equal(cancelled.result, null);
  assert.deepEqual(dump(app), before);
  assert.deepEqual(await listBackups(app), names);
});

app.test('damaged, foreign and refused backups fail with their reason and change nothing', async () => {
  const good = await inPage(app, ({ bridge }, f) => bridge.invokeCommand('read_cloud_backup', { filename: f }), backup.filename);
  const middle = Math.floor(good.length / 2);
  const flipped = good.slice(0, middle) + (good[middle] === 'A' ? 'B' : 'A') + good.slice(middle + 1);
  const asSchool2 = tweak(backup.envelope, (e) => {
    e.school_id = 2;
    for (const rows of Object.values(e.tables)) for (const row of rows) 'school_id' in row ? (row.school_id = 2) : (row.id = 2);
  });
  const cases = [
    { name: 'wrong passphrase', file: backup.filename, pass: 'not the passphrase', want: 'Wrong passphrase or corrupt backup.' },
    { name: 'too short', raw: 'QUJDREVG', want: 'Backup file is corrupt or too small.' },
    { name: 'one character changed', raw: flipped, want: 'Wrong passphrase or corrupt backup.' },
    { name: 'another format', plain: tweak(backup.envelope, (e) => (e.format = 'tessary.bak.v2')), want: 'Unsupported backup format.' },
    { name: 'no school row', plain: tweak(backup.envelope, (e) => (e.tables.schools = [])), want: 'Backup has no school record.' },
    {
      name: 'school id of another local school',
      plain: asSchool2,
      want: "Backup belongs to school S100, but this computer's school #2 is T200. Nothing was restored.",
    },
    {
      name: 'user name of another local school',
      plain: tweak(backup.envelope, (e) => {
        e.school_id = 3;
        e.school_code = 'U300';
        Object.assign(e.tables.schools[0], { id: 3, school_code: 'U300', username: 'admin-T200' });
      }),
      want: /^statement 0: .*UNIQUE constraint failed: schools\.username/,
    },
    { name: 'not JSON inside', plain: 'this is not an envelope', want: /JSON/ },
  ];

  await execute(app, [["UPDATE students SET full_name = 'Local edit' WHERE id = 101"]]);
  const before = dump(app);
  for (const [index, c] of cases.entries()) {
    const filename = c.file ?? `case-${index}.tessary.bak`;
    if (c.raw) await writeRawBackup(app, filename, c.raw);
    if (c.plain) await writeBackupText(app, filename, c.plain);
    const names = await listBackups(app);

    const { message, result } = await panelRestore({ passphrase: c.pass ?? passphrase, filename, path: '' });
    assert.equal(result, null, c.name);
    assert.equal(message.kind, 'error', c.name);
    assert.ok(message.message.startsWith('Restore failed.\n\n'), c.name);
    const reason = message.message.slice('Restore failed.\n\n'.length);
    if (typeof c.want === 'string') assert.equal(reason, c.want, c.name);
    else assert.match(reason, c.want, c.name);

    assert.deepEqual(dump(app), before, `${c.name}: the database is as it was`);
    assert.deepEqual(await listBackups(app), names, `${c.name}: no copy is written for a restore that cannot happen`);
  }
});

app.test('the unit itself refuses to write over a school that took the id after the check', async () => {
  const envelope = JSON.parse(
    tweak(backup.envelope, (e) => {
      e.school_id = 2;
      for (const rows of Object.values(e.tables)) for (const row of rows) 'school_id' in row ? (row.school_id = 2) : (row.id = 2);
    }),
  );
  const before = dump(app);
  const url = await app.sourceUrl('sync/restoreUnit.js');
  const outcome = await inPage(
    app,
    async ({ db }, a) => {
      const { buildRestoreUnit } = await import(a.url);
      try {
        await db.executeUnit((await buildRestoreUnit(db, a.envelope)).statements);
        return 'written';
      } catch (error) {
        return error;
      }
    },
    { url, envelope },
  );
  assert.equal(outcome, "Backup belongs to school S100, but this computer's school #2 is another school. Nothing was restored.");
  assert.deepEqual(dump(app), before);
});

app.test('a restore that fails part-way leaves the database exactly as it was', async () => {
  await execute(app, [
    ["UPDATE students SET full_name = 'Edited after the backup' WHERE id = 101"],
    ['DELETE FROM timetable_slots WHERE school_id = 1'],
  ]);
  const failures = [
    {
      name: 'an insert into the second-to-last table cannot run',
      setUp:
        'CREATE TABLE gone (x); CREATE TRIGGER restore_test_late AFTER INSERT ON lms_assignments BEGIN INSERT INTO gone VALUES (1); END; DROP TABLE gone;',
      tearDown: 'DROP TRIGGER restore_test_late;',
      want: /no such table/,
    },
    {
      // The other school's loan of this school's book keeps the book from being deleted.
      name: 'a delete in the middle is refused',
      setUp: 'INSERT INTO library_issues (id, school_id, book_id, borrower_name) VALUES (290, 2, 101, \'Cross loan\');',
      tearDown: 'DELETE FROM library_issues WHERE id = 290;',
      want: /FOREIGN KEY constraint failed/,
    },
  ];
  for (const f of failures) {
    app.db(f.setUp);
    const before = dump(app);
    const outcome = await restoreFileText(backup.filename);
    assert.equal(outcome.ok, false, f.name);
    assert.match(outcome.error, f.want, f.name);
    assert.deepEqual(dump(app), before, f.name);
    app.db(f.tearDown);
  }
  // With the obstacles gone, the same file restores.
  assert.deepEqual(await restoreFileText(backup.filename), { ok: true, code: 'S100' });
  assert.equal(app.db('SELECT full_name FROM students WHERE id = 101')[0].full_name, 'Asha Rao');
  assert.equal(app.db('SELECT COUNT(*) AS n FROM timetable_slots WHERE school_id = 1')[0].n, 1);
});

app.test('rows the database refuses are left out and the rest of the school is restored', async () => {
  const otherSchool = dump(app, 2);
  const plain = tweak(backup.envelope, (e) => {
    const t = e.tables;
    t.lms_assignments.push({ id: 190, school_id: 1, class_label: '5', title: null });
    t.fee_structures.push({ id: 191, school_id: 1, fee_type_id: 999, class_label: '6', amount: 5 });
    t.students[0].nickname = 'not a column';
    t.students[0]["full_name) VALUES ('x'); DROP TABLE teachers; --"] = 'not a column either';
    // The other school's student id, and a row of the other school: neither may land there.
    t.students.push({ id: 201, school_id: 1, full_name: 'Takes an id', class: '1' });
    t.students.push({ id: 160, school_id: 2, full_name: 'Wrong school', class: '1' });
    t.students.push({ id: 161, school_id: 1, full_name: { nested: true }, class: '1' });
    delete t.gate_logs;
    t.canteen_sales = [];
  });
  await writeBackupText(app, 'edge-rows.tessary.bak', plain);
  assert.deepEqual(await restoreFileText('edge-rows.tessary.bak'), { ok: true, code: 'S100' });

  const now = dump(app, 1);
  const want = backup.envelope.tables;
  assert.deepEqual(now.students, want.students, 'the valid rows, with their unknown members ignored');
  assert.deepEqual(now.lms_assignments, want.lms_assignments);
  assert.deepEqual(now.fee_structures, want.fee_structures);
  assert.deepEqual(now.teachers, want.teachers);
  assert.deepEqual(now.gate_logs, [], 'a table missing from the backup ends empty');
  assert.deepEqual(now.canteen_sales, []);
  assert.deepEqual(now.canteen_items, want.canteen_items);
  assert.deepEqual(dump(app, 2), otherSchool);
  assert.deepEqual(app.db('SELECT id FROM students WHERE id IN (160, 161)'), []);
});

app.test('a vault pull without cloud settings answers not_configured and changes nothing', async () => {
  const before = dump(app);
  assert.equal(await inPage(app, ({ restore }, p) => restore.pullVault('S100', p), passphrase), 'not_configured');
  assert.deepEqual(dump(app), before);
});

app.test('a backup and restore keep every row: a BLOB another tool wrote is carried as its bytes', async () => {
  // Thirteen pupils more than the fixture's two; one holds bytes in two text columns.
  const pupils = Array.from({ length: 13 }, (_, i) => `INSERT INTO students (id, school_id, full_name, class) VALUES (${120 + i}, 1, 'Pupil ${i}', '4');`);
  app.db(`${pupils.join('\n')}\nUPDATE students SET full_name = X'417368', address = X'00FF10C3' WHERE id = 125;`);
  const bytes = () => app.db("SELECT typeof(full_name) AS kind, hex(full_name) AS name, hex(address) AS address FROM students WHERE id = 125");
  const pupilCount = () => app.db('SELECT COUNT(*) AS n FROM students WHERE school_id = 1')[0].n;
  assert.equal(pupilCount(), 15);
  const before = dump(app, 1);
  const saved = await writeBackup(app, 1, 'S100', passphrase, 'blob-row.tessary.bak');

  await execute(app, [['DELETE FROM students WHERE id IN (124, 125)']]);
  const { message, result } = await panelRestore({ passphrase, filename: saved.filename, path: '' });
  assert.equal(result, 'S100');
  assert.equal(message.message, 'Restore complete for S100.\n\nLog out and log back in if School Code / session looks stale.', 'nothing was lost');
  assert.equal(pupilCount(), 15);
  assert.deepEqual(bytes(), [{ kind: 'blob', name: '417368', address: '00FF10C3' }]);
  assert.deepEqual(dump(app, 1), before);

  // Values no column can hold (no backup of this program has one) are restored empty, and the
  // message counts them with the rows the database refused.
  const odd = tweak(saved.envelope, (e) => {
    Object.assign(e.tables.students.find((row) => row.id === 120), { section: { not: 'a value' }, address: true });
    e.tables.fee_structures.push({ id: 191, school_id: 1, fee_type_id: 999, class_label: '6', amount: 5 });
  });
  await writeBackupText(app, 'odd-values.tessary.bak', odd);
  const oddRun = await panelRestore({ passphrase, filename: 'odd-values.tessary.bak', path: '' });
  assert.deepEqual(oddRun.message, {
    kind: 'success',
    message:
      'Restore complete for S100.\n\nLog out and log back in if School Code / session looks stale.\n\n' +
      '2 value(s) in the backup could not be restored and were left empty. 1 row(s) of the backup could not be restored and were left out.',
    buttons: ['ACKNOWLEDGE'],
  });
  assert.equal(pupilCount(), 15);
  assert.deepEqual(app.db('SELECT section, address FROM students WHERE id = 120'), [{ section: null, address: null }]);
  assert.deepEqual(bytes(), [{ kind: 'blob', name: '417368', address: '00FF10C3' }]);
});

app.test('two restores in one minute keep two safety copies, and the first still holds the work before them', async () => {
  await execute(app, [["UPDATE schools SET school_name = 'The right file' WHERE id = 1"]]);
  const right = await writeBackup(app, 1, 'S100', passphrase, 'right-file.tessary.bak');
  await execute(app, [
    ["UPDATE schools SET school_name = 'Work before the restores' WHERE id = 1"],
    ['INSERT INTO students (id, school_id, full_name, class) VALUES (170, 1, ?, ?)', ['Not in any backup', '3']],
  ]);
  const work = dump(app, 1);
  const names = await listBackups(app);
  // Both restores within one minute of the page's clock.
  await app.page.clock.setFixedTime(new Date(2031, 4, 6, 10, 20, 30));
  const copy = (suffix) => `tessary-S100-20310506-1020-pre-restore${suffix}.tessary.bak`;

  // The wrong file first, then at once the right one.
  assert.equal((await panelRestore({ passphrase, filename: backup.filename, path: '' })).result, 'S100');
  assert.equal((await panelRestore({ passphrase, filename: right.filename, path: '' })).result, 'S100');
  assert.equal(app.db('SELECT school_name FROM schools WHERE id = 1')[0].school_name, 'The right file');
  assert.deepEqual((await listBackups(app)).filter((name) => !names.includes(name)), [copy(''), copy('-2')]);
  const first = await readBackup(app, copy(''));
  assert.equal(first.tables.schools[0].school_name, 'Work before the restores');
  assert.ok(first.tables.students.some((row) => row.id === 170));
  assert.equal((await readBackup(app, copy('-2'))).tables.schools[0].school_name, 'School S100', 'the wrong file, as restored');

  // The first copy is offered and restores the work, keeping a third copy beside the two.
  const { message, result } = await panelRestore({ passphrase, filename: copy(''), path: '' });
  assert.equal(result, 'S100', JSON.stringify(message));
  assert.deepEqual(dump(app, 1), work);
  assert.deepEqual((await listBackups(app)).filter((name) => !names.includes(name)), [copy(''), copy('-3'), copy('-2')]);
});
