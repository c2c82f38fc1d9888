// Two installations of one school sharing the cloud stand-in: what one pushes the other pulls.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';

import { addSchool, inPage, passphrase, rowsOf, twoInstallations } from './sync-support.js';

let cloud;
let first;
let second;

twoInstallations(async (run) => {
  ({ cloud, first, second } = run);
  // The same school on both (as after a restore): id 1, code S100. The second computer also has
  // a school of its own, id 2.
  await addSchool(first, { id: 1, code: 'S100' });
  await addSchool(second, { id: 1, code: 'S100' });
  await addSchool(second, { id: 2, code: 'T200' });
  await inPage(first, async ({ db }) => {
    const statements = [
      ['INSERT INTO students (id, school_id, full_name, class) VALUES (?, ?, ?, ?)', [10, 1, 'Asha', '5']],
      ['INSERT INTO students (id, school_id, full_name, class) VALUES (?, ?, ?, ?)', [11, 1, 'Ravi', '6']],
      // Same id as the other school's student on the second computer.
      ['INSERT INTO students (id, school_id, full_name, class) VALUES (?, ?, ?, ?)', [77, 1, 'Meera', '7']],
      ['INSERT INTO library_books (id, school_id, title) VALUES (?, ?, ?)', [9, 1, 'Atlas']],
      ['INSERT INTO library_issues (id, school_id, book_id, borrower_name) VALUES (?, ?, ?, ?)', [5, 1, 9, 'Asha']],
      ['INSERT INTO fee_types (id, school_id, code, name) VALUES (?, ?, ?, ?)', [3, 1, 'TUI', 'Tuition']],
      ['INSERT INTO fee_structures (id, school_id, fee_type_id, class_label, amount) VALUES (?, ?, ?, ?, ?)', [4, 1, 3, '5', 1200.5]],
      ['INSERT INTO school_settings (school_id, logo_data_url) VALUES (?, ?)', [1, `data:image/png;base64,${'A'.repeat(180001)}`]],
    ];
    for (const [query, values] of statements) await db.execute(query, values);
  });
  await inPage(second, async ({ db }) => {
    await db.execute('INSERT INTO students (id, school_id, full_name, class) VALUES (?, ?, ?, ?)', [77, 2, 'Other school', '1']);
  });
});

const push = (app, p = passphrase) =>
  inPage(app, ({ engine }, p) => engine.pushSyncRecords(1, 'S100', p), p);
const pull = (app, p = passphrase) =>
  inPage(app, ({ engine }, p) => engine.pullSyncRecords(1, 'S100', p), p);
const settingsOf = (app, schoolId = 1) => rowsOf(app, 'cloud_backup_meta', `school_id = ${schoolId}`)[0];

test('a push from one installation and a pull into another carry the school across', async () => {
  const pushed = await push(first);
  // schools, 3 students, book, loan, fee type, fee structure, settings.
  assert.deepEqual(pushed, { ok: true, count: 9, error: null, nag: false });

  const cloudRows = await cloud.sql('select table_name, row_key, device_id from public.tessary_sync_records order by table_name, row_key');
  assert.equal(cloudRows.length, 9);
  const deviceId = cloudRows[0].device_id;
  assert.match(deviceId, /^dev-\d+-[0-9a-f]{16}$/);
  assert.ok(cloudRows.every((r) => r.device_id === deviceId));
  const mirrored = await cloud.sql('select row_key from public.sync_students order by row_key');
  assert.deepEqual(mirrored.map((r) => r.row_key), ['10', '11', '77']);
  // One post per mirror table of the batch; none for the fee type and fee structure.
  const mirrorPosts = cloud.log().filter((e) => e.method === 'POST' && e.target.startsWith('/rest/v1/sync_'));
  assert.deepEqual(
    mirrorPosts.map((e) => [e.target.split('?')[0], JSON.parse(e.body).length]),
    [['/rest/v1/sync_schools', 1], ['/rest/v1/sync_students', 3], ['/rest/v1/sync_library_books', 1], ['/rest/v1/sync_library_issues', 1], ['/rest/v1/sync_school_settings', 1]],
  );

  assert.equal(await pull(second), 'merged');
  for (const table of ['students', 'library_books', 'library_issues', 'fee_types', 'fee_structures']) {
    assert.deepEqual(rowsOf(second, table, 'school_id = 1'), rowsOf(first, table, 'school_id = 1').filter(
      (row) => !(table === 'students' && row.id === 77),
    ), table);
  }
  // The other school's student 77 is not written over; the pulled 77 cannot land anywhere.
  assert.deepEqual(rowsOf(second, 'students', 'id = 77').map((r) => [r.school_id, r.full_name]), [[2, 'Other school']]);
  // The long logo stayed out of the row; a computer without a logo keeps none.
  const settings = rowsOf(second, 'school_settings', 'school_id = 1')[0];
  assert.equal(settings.logo_data_url, null);
  assert.ok(settings.theme_accent);
  assert.ok(settingsOf(second).last_row_sync_at);
  // The other school's rows are untouched.
  assert.deepEqual(rowsOf(second, 'students', 'school_id = 2').map((r) => r.full_name), ['Other school']);
});

test('conflicting edits: the later push wins on both computers', async () => {
  await inPage(first, async ({ db }) => {
    await db.execute('UPDATE students SET full_name = ? WHERE id = ? AND school_id = ?', ['Asha (first)', 10, 1]);
  });
  await inPage(second, async ({ db }) => {
    await db.execute('UPDATE students SET full_name = ? WHERE id = ? AND school_id = ?', ['Asha (second)', 10, 1]);
    // The book that has a loan on this computer is replaced in place.
    await db.execute('UPDATE library_books SET title = ? WHERE id = ? AND school_id = ?', ['Atlas, 2nd ed.', 9, 1]);
  });
  // Each computer sends its own edits and nothing else.
  assert.deepEqual(await push(first), { ok: true, count: 1, error: null, nag: false });
  assert.deepEqual(await push(second), { ok: true, count: 2, error: null, nag: false });

  assert.equal(await pull(first), 'merged');
  assert.equal(rowsOf(first, 'students', 'id = 10')[0].full_name, 'Asha (second)');
  assert.equal(rowsOf(first, 'library_books', 'id = 9')[0].title, 'Atlas, 2nd ed.');
  assert.equal(rowsOf(first, 'library_issues', 'id = 5').length, 1, 'the loan of the replaced book stays');
  // The second computer never sends back the settings row it pulled without the long logo.
  assert.equal(rowsOf(first, 'school_settings', 'school_id = 1')[0].logo_data_url.length, 'data:image/png;base64,'.length + 180001);
  // The cloud holds the second computer's own record of the row: nothing new for it.
  assert.equal(await pull(second), 'empty');
  assert.equal(rowsOf(second, 'students', 'id = 10')[0].full_name, 'Asha (second)');
});

test('a child pushed before its parent arrives in the same pull', async () => {
  // Records written to the cloud by hand: the loan pushed a second before its book.
  const [loan, book] = await inPage(first, async ({ backupFormat }, p) => [
    await backupFormat.encryptBackup(JSON.stringify({ id: 6, school_id: 1, book_id: 12, borrower_name: 'Ravi', issued_at: '2026-01-31 08:00:00', returned_at: null, status: 'issued' }), p),
    await backupFormat.encryptBackup(JSON.stringify({ id: 12, school_id: 1, title: 'Botany', author: null, isbn: null, copies: 1, available: 0, created_at: '2026-01-31 07:00:00' }), p),
  ], passphrase);
  const later = new Date(Date.now() + 60000);
  await cloud.sql(
    `insert into public.tessary_sync_records (school_code, table_name, row_key, device_id, payload_cipher, deleted, updated_at)
     values ('S100', 'library_issues', '6', 'dev-x', $1, 0, $2), ('S100', 'library_books', '12', 'dev-x', $3, 0, $4)`,
    [loan, later.toISOString(), book, new Date(later.getTime() + 1000).toISOString()],
  );
  assert.equal(await pull(second), 'merged');
  assert.equal(rowsOf(second, 'library_books', 'id = 12')[0].title, 'Botany');
  assert.equal(rowsOf(second, 'library_issues', 'id = 6')[0].book_id, 12);
});

test('a full backup run writes the file, fills the vault and pushes the rows', async () => {
  const result = await inPage(first, ({ engine }, p) => engine.runFullBackup(1, 'S100', p, null), passphrase);
  assert.equal(result.supabaseOk, true);
  assert.equal(result.supabaseError, null);
  // Every row is in the cloud already as it is here.
  assert.equal(result.rowsPushed, 0);
  assert.ok(existsSync(result.localPath), result.localPath);
  const vault = await cloud.sql("select kind, format, byte_length, length(ciphertext) as n from public.tessary_data_vault where school_code = 'S100'");
  assert.deepEqual(vault, [{ kind: 'full_backup', format: 'tessary.bak.v1', byte_length: vault[0].n, n: vault[0].n }]);
  const settings = settingsOf(first);
  assert.equal(settings.last_backup_path, 'supabase://tessary_data_vault/S100');
  assert.equal(settings.last_error, null);
  assert.equal(settings.last_backup_at, settings.last_supabase_at);

  // The vault's envelope opens with the passphrase and holds the long logo whole.
  const fetched = await inPage(first, async ({ backupFormat }, p) => {
    const { invokeCommand } = await import('/__ui_src__/native/bridge.js');
    const row = await invokeCommand('supabase_fetch_vault', { schoolCode: 'S100', kind: '' });
    const envelope = JSON.parse(await backupFormat.decryptBackup(row.ciphertext.trim(), p));
    return { code: envelope.school_code, logo: envelope.tables.school_settings[0].logo_data_url.length };
  }, passphrase);
  assert.deepEqual(fetched, { code: 'S100', logo: 'data:image/png;base64,'.length + 180001 });
});

test('a batch that fails halfway: the failure is reported, the sent batch stays, the record does not move', async () => {
  const full = await inPage(first, ({ engine }) => engine.syncBatchSize);
  await inPage(first, async ({ db }, count) => {
    const units = [];
    for (let i = 0; i < count; i += 1) {
      units.push({ query: 'INSERT INTO gate_logs (id, school_id, person_name) VALUES (?, ?, ?)', values: [1000 + i, 1, `Visitor ${i}`] });
    }
    await db.executeUnit(units);
  }, full + 5);
  const before = settingsOf(first).last_row_sync_at;
  cloud.clearLog();
  cloud.failRoute({ method: 'POST', path: '/rest/v1/tessary_sync_records', times: 1, delayMs: 1 });
  cloud.failRoute({ method: 'POST', path: '/rest/v1/tessary_sync_records', times: 1, status: 503, body: 'down' });
  const failed = await push(first);
  cloud.clearFaults();
  assert.deepEqual(failed, { ok: false, count: 0, error: 'Supabase sync upsert HTTP 503 Service Unavailable: down', nag: false });
  const batches = cloud.log().filter((e) => e.target.startsWith('/rest/v1/tessary_sync_records'));
  assert.deepEqual(batches.map((e) => JSON.parse(e.body).length), [full, 5], 'the second and last batch failed');
  assert.equal(settingsOf(first).last_row_sync_at, before);

  // Only the rows of the batch that failed are sent again.
  assert.equal((await push(first)).count, 5);
});

test('a slow cloud is waited for', async () => {
  await inPage(first, ({ db }) => db.execute("UPDATE gate_logs SET direction = 'out' WHERE school_id = 1", []));
  cloud.failRoute({ method: 'POST', path: '/rest/v1/tessary_sync_records', delayMs: 1500 });
  try {
    assert.equal((await push(first)).ok, true);
  } finally {
    cloud.clearFaults();
  }
  assert.equal(await pull(second), 'merged');
  const written = rowsOf(first, 'gate_logs', 'school_id = 1').length;
  assert.ok(written > 0);
  assert.equal(rowsOf(second, 'gate_logs', 'school_id = 1').length, written);
});

test('a wrong passphrase on pull: nothing written, nothing uploaded, the passphrase dropped', async () => {
  await inPage(first, async ({ db }) => {
    await db.execute('UPDATE students SET class = ? WHERE id = ? AND school_id = ?', ['9', 11, 1]);
  });
  assert.equal((await push(first)).ok, true);
  const vaultBefore = await cloud.sql("select ciphertext from public.tessary_data_vault where school_code = 'S100'");

  assert.equal(await pull(second, 'not the passphrase'), 'error');
  const outcome = await inPage(second, async ({ engine }) => {
    engine.rememberPassphrase(1, 'not the passphrase');
    const result = await engine.runSyncNow(1, 'S100');
    return { result, cached: engine.cachedPassphrase(1) };
  });
  assert.deepEqual(outcome, { result: 'error', cached: null });
  assert.equal(rowsOf(second, 'students', 'id = 11')[0].class, '6');
  assert.equal(settingsOf(second).last_error, 'Wrong passphrase or corrupt backup.');
  const vaultAfter = await cloud.sql("select ciphertext from public.tessary_data_vault where school_code = 'S100'");
  assert.deepEqual(vaultAfter, vaultBefore);

  // With the right one the change arrives.
  assert.equal(await pull(second), 'merged');
  assert.equal(rowsOf(second, 'students', 'id = 11')[0].class, '9');
});
