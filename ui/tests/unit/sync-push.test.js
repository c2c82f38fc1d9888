import { test } from 'node:test';
import assert from 'node:assert/strict';

import { base64ToBytes, decryptBackup } from '../../src/sync/backup/backupFormat.js';
import { buildSyncRecords, pushSyncRecords, syncBatchSize as B } from '../../src/sync/rows/rowPush.js';
import { callsOf, installSyncFakes, smallSchool } from './support/syncFakes.js';

const world = installSyncFakes();
const passphrase = 'correct horse';

const gateLogs = (count, schoolId = 4) =>
  Array.from({ length: count }, (_, i) => ({ id: i + 1, school_id: schoolId, person_name: `P${i}`, direction: 'in' }));

test('a first push sends every keyed row under one key, in full batches with one time and device', async () => {
  const school = smallSchool();
  world.reset({ tables: { ...school, gate_logs: gateLogs(2 * B + 2) } });
  world.marks = ['students', 'gate_logs'];

  const result = await pushSyncRecords(4, 'S4', passphrase);
  assert.deepEqual(result, { ok: true, count: 2 * B + 6, error: null, nag: false });
  assert.deepEqual(world.batches.map((b) => b.length), [B, B, 6]);

  const records = world.batches.flat();
  assert.equal(new Set(records.map((r) => r.updated_at)).size, 1);
  assert.match(records[0].updated_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  assert.ok(records.every((r) => r.device_id === 'dev-1-00000000000000aa' && r.school_code === 'S4' && r.deleted === 0));
  // Table by table in sync order, rows in the order read.
  assert.deepEqual(
    records.slice(0, 5).map((r) => `${r.table_name}:${r.row_key}`),
    ['schools:S4', 'students:10', 'students:11', 'gate_logs:1', 'gate_logs:2'],
  );
  assert.equal(records.at(-1).table_name, 'school_settings');
  assert.deepEqual(Object.keys(records[0]), [
    'school_code', 'table_name', 'row_key', 'device_id', 'payload_cipher', 'deleted', 'updated_at',
  ]);
  // Each payload decrypts alone to its row's compact JSON; one salt for the push, every IV its own.
  assert.equal(await decryptBackup(records[1].payload_cipher, passphrase), JSON.stringify(school.students[0]));
  assert.equal(await decryptBackup(records.at(-1).payload_cipher, passphrase), JSON.stringify(school.school_settings[0]));
  const hex = (bytes) => Buffer.from(bytes).toString('hex');
  const headers = records.map((r) => base64ToBytes(r.payload_cipher));
  assert.equal(new Set(headers.map((b) => hex(b.subarray(0, 16)))).size, 1);
  assert.equal(new Set(headers.map((b) => hex(b.subarray(16, 28)))).size, records.length);

  const stored = world.meta.rows[0];
  assert.equal(stored.last_row_sync_at >= records[0].updated_at, true);
  assert.equal(stored.sync_fail_count, 0);
  assert.equal(world.queueDeletes, 1);
  assert.deepEqual(world.marks, []);
});

test('a push that fails halfway reports the failure and keeps the bookkeeping as it was', async () => {
  world.reset({ tables: { schools: smallSchool().schools, gate_logs: gateLogs(B + 60) } });
  world.meta.rows.push({ school_id: 4, enabled: 1, interval_hours: 1, interval_minutes: 15, last_row_sync_at: '2026-01-01T00:00:00.000Z', sync_fail_count: 2 });
  world.marks = ['gate_logs'];
  world.batchFailure = { at: 1, text: 'Supabase sync upsert HTTP 503 Service Unavailable: down' };

  const result = await pushSyncRecords(4, 'S4', passphrase);
  assert.deepEqual(result, { ok: false, count: 0, error: 'Supabase sync upsert HTTP 503 Service Unavailable: down', nag: false });
  assert.equal(world.batches.length, 1, 'the first batch stays sent; nothing after the failure');
  assert.equal(callsOf(world, 'supabase_upsert_sync_records').length, 2);
  assert.equal(world.meta.rows[0].last_row_sync_at, '2026-01-01T00:00:00.000Z');
  assert.equal(world.meta.rows[0].sync_fail_count, 2);
  assert.deepEqual(world.marks, ['gate_logs']);
});

test('a push with the cloud not configured sends nothing and nags', async () => {
  world.reset({ tables: smallSchool(), configured: false });
  assert.deepEqual(await pushSyncRecords(4, 'S4', passphrase), { ok: false, count: 0, error: null, nag: true });
  assert.deepEqual(world.calls.map(([cmd]) => cmd), ['supabase_sync_status']);
});

test('what goes into the records: keyed rows only, unreadable tables passed over, the device fallback', async () => {
  world.reset({
    tables: {
      schools: smallSchool().schools,
      students: [{ id: null, school_id: 4, full_name: 'No key' }],
      teachers: [{ id: 3, school_id: 4, full_name: 'T' }],
      library_books: [{ id: 8, school_id: 4, title: 'B' }],
    },
    deviceId: null,
  });
  world.failingTables.add('teachers');
  const records = await buildSyncRecords(4, 'S4', passphrase);
  assert.deepEqual(records.map((r) => `${r.table_name}:${r.row_key}`), ['schools:S4', 'library_books:8']);
  assert.ok(records.every((r) => r.device_id === 'web-fallback'));
  assert.equal(world.batches.length, 0, 'building sends nothing');

  // A school with nothing but its schools row pushes exactly one record.
  world.reset({ tables: { schools: smallSchool().schools } });
  assert.deepEqual(await pushSyncRecords(4, 'S4', passphrase), { ok: true, count: 1, error: null, nag: false });
  assert.equal(world.batches[0][0].row_key, 'S4');
});

test('later pushes send only what changed; only confirmed batches count as sent', async () => {
  const school = { ...smallSchool(), gate_logs: gateLogs(B + 60) };
  world.reset({ tables: school });
  const sentKeys = () => world.batches.flat().map((r) => `${r.table_name}:${r.row_key}`);
  const steps = [
    {
      what: 'first push, the second batch fails: the first batch is remembered',
      before: () => { world.batchFailure = { at: 1, text: 'Supabase sync upsert HTTP 503 Service Unavailable: down' }; },
      ok: false, sent: B,
    },
    { what: 'next push: the 64 rows not confirmed', before: () => { world.batchFailure = null; }, ok: true, count: 64, sent: 64 },
    { what: 'nothing changed: nothing sent', ok: true, count: 0, sent: 0 },
    {
      what: 'one row edited: that row alone',
      before: () => { school.students[1].class = '7'; },
      ok: true, count: 1, sent: 1, keys: ['students:11'],
    },
    {
      what: 'a row added and one edited',
      before: () => { school.gate_logs.push({ id: 5000, school_id: 4, person_name: 'New', direction: 'out' }); school.gate_logs[0].direction = 'out'; },
      ok: true, count: 2, sent: 2, keys: ['gate_logs:1', 'gate_logs:5000'],
    },
    {
      what: 'a damaged fingerprint table: everything is sent and the table made again',
      before: () => { world.printsDamaged = true; },
      ok: true, count: B + 65, sent: B + 65,
    },
    { what: 'after the rebuild: nothing to send', ok: true, count: 0, sent: 0, keys: [] },
  ];
  for (const step of steps) {
    world.batches = [];
    step.before?.();
    const result = await pushSyncRecords(4, 'S4', passphrase);
    assert.equal(result.ok, step.ok, step.what);
    if (step.ok) assert.equal(result.count, step.count, step.what);
    assert.equal(world.batches.flat().length, step.sent, step.what);
    if (step.keys) assert.deepEqual(sentKeys(), step.keys, step.what);
  }
  assert.equal(world.prints.size, B + 65);
});

test('a push tells its caller the rows confirmed of the rows to send', async () => {
  world.reset({ tables: { schools: smallSchool().schools, gate_logs: gateLogs(2 * B + 5) } });
  const seen = [];
  const result = await pushSyncRecords(4, 'S4', passphrase, { onProgress: (p) => seen.push(p) });
  assert.equal(result.count, 2 * B + 6);
  assert.deepEqual(seen, [
    { phase: 'push', done: 0, total: 2 * B + 6 },
    { phase: 'push', done: B, total: 2 * B + 6 },
    { phase: 'push', done: 2 * B, total: 2 * B + 6 },
    { phase: 'push', done: 2 * B + 6, total: 2 * B + 6 },
  ]);
  // A display that throws does not stop the push.
  world.reset({ tables: { schools: smallSchool().schools } });
  const thrown = await pushSyncRecords(4, 'S4', passphrase, { onProgress: () => { throw new Error('display'); } });
  assert.deepEqual(thrown, { ok: true, count: 1, error: null, nag: false });
});

test('a row read with its members in another order is not a changed row', async () => {
  const school = { schools: smallSchool().schools, gate_logs: gateLogs(3) };
  world.reset({ tables: school });
  assert.equal((await pushSyncRecords(4, 'S4', passphrase)).count, 4);
  // Some database bridges answer a row's members in no fixed order.
  school.gate_logs = school.gate_logs.map((row) => Object.fromEntries(Object.entries(row).reverse()));
  assert.equal((await pushSyncRecords(4, 'S4', passphrase)).count, 0);
});
