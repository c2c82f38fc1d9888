import { test } from 'node:test';
import assert from 'node:assert/strict';

import { decryptBackup, encryptBackup } from '../../src/sync/backup/backupFormat.js';
import {
  cachedPassphrase,
  forgetPassphrase,
  rememberPassphrase,
  resolvePassphrase,
  runFullBackup,
  runSync,
  runSyncNow,
} from '../../src/sync/index.js';
import { syncTables } from '../../src/sync/rows/syncTables.js';
import { callsOf, installSyncFakes, smallSchool } from './support/syncFakes.js';

const world = installSyncFakes();
const passphrase = 'correct horse';

const metaRow = (fields = {}) => ({
  school_id: 4, enabled: 1, passphrase_hint: null, sync_folder: null, interval_hours: 1, interval_minutes: 15,
  last_backup_at: null, last_backup_path: null, last_error: null, last_supabase_at: null, last_row_sync_at: null,
  sync_fail_count: 0, ...fields,
});

function fresh(fields = {}, meta = {}) {
  world.reset({ tables: smallSchool(), ...fields });
  world.meta.rows.push(metaRow(meta));
  forgetPassphrase(4);
}
const stored = () => world.meta.rows[0];

test('run outcomes before any backup: offline, skipped, needs_passphrase', async () => {
  const recent = new Date(Date.now() - 60000).toISOString();
  const cases = [
    { what: 'offline, forced', world: { networkFlag: false }, options: { force: true }, outcome: 'offline', marks: true },
    { what: 'disabled, unforced', meta: { enabled: 0 }, cached: passphrase, outcome: 'skipped' },
    { what: 'interval not passed', meta: { last_backup_at: recent }, cached: passphrase, outcome: 'skipped' },
    { what: 'five-character passphrase, no key', cached: '12345', outcome: 'needs_passphrase' },
    { what: 'seven-character key', world: { encryptionKey: '1234567' }, outcome: 'needs_passphrase' },
  ];
  for (const c of cases) {
    fresh(c.world, c.meta);
    if (c.cached) rememberPassphrase(4, c.cached);
    assert.equal(await runSync(4, 'S4', c.options), c.outcome, c.what);
    assert.equal(callsOf(world, 'write_cloud_backup').length, 0, c.what);
    assert.deepEqual(world.marks, c.marks ? [...syncTables] : [], c.what);
    assert.equal(world.probes.length, c.world?.networkFlag === false ? 0 : 1, `${c.what}: probes`);
  }
});

test('a due or forced run backs up whole: file, copy, vault and rows', async () => {
  const cases = [
    { what: 'never backed up', meta: {} },
    { what: 'last backup not a date', meta: { last_backup_at: 'yesterday' } },
    { what: 'disabled but forced', meta: { enabled: 0, last_backup_at: new Date().toISOString() }, options: { force: true } },
  ];
  for (const c of cases) {
    fresh({}, { sync_folder: '  /mnt/share  ', ...c.meta });
    rememberPassphrase(4, passphrase);
    assert.equal(await runSync(4, 'S4', c.options), 'ok', c.what);
    const [write] = callsOf(world, 'write_cloud_backup');
    assert.match(write.filename, /^tessary-S4-\d{8}-\d{4}\.tessary\.bak$/);
    assert.deepEqual(callsOf(world, 'copy_backup_to_sync_folder'), [{ filename: write.filename, syncFolder: '/mnt/share' }]);
    // The vault gets exactly the text written locally.
    assert.deepEqual(world.vault, [{ schoolCode: 'S4', kind: 'full_backup', ciphertext: write.contentBase64, format: 'tessary.bak.v1' }]);
    const envelope = JSON.parse(await decryptBackup(write.contentBase64, passphrase));
    assert.equal(envelope.school_code, 'S4');
    assert.equal(world.batches.flat().length, 4);
    assert.equal(stored().last_backup_path, 'supabase://tessary_data_vault/S4', c.what);
    assert.equal(stored().last_error, null);
    assert.equal(stored().last_backup_at, stored().last_supabase_at);
    assert.equal(stored().last_backup_at, stored().last_row_sync_at);
  }
});

test('the full run records where the backup went and counts cloud failures', async () => {
  const cases = [
    {
      what: 'vault fails, rows pushed',
      world: { vaultFailure: 'Supabase vault upsert HTTP 500 Internal Server Error: x' },
      meta: { sync_fail_count: 2, last_error: 'old' },
      outcome: 'ok',
      path: 'supabase://tessary_sync_records/S4',
      error: null,
      count: 0,
      supabaseError: 'Supabase vault upsert HTTP 500 Internal Server Error: x',
      supabaseOk: true,
      rowsPushed: 4,
    },
    {
      what: 'not configured, no copy',
      world: { configured: false },
      meta: { sync_fail_count: 1, last_error: 'old' },
      outcome: 'ok',
      path: '/data/cloud-backups/',
      error: null,
      count: 1,
      supabaseError: null,
      supabaseOk: false,
      rowsPushed: 0,
    },
    {
      what: 'not configured, copied',
      world: { configured: false },
      meta: { sync_folder: '/mnt/share', sync_fail_count: 1 },
      outcome: 'ok',
      path: '/mnt/share/',
      error: null,
      count: 1,
      supabaseError: null,
      supabaseOk: false,
      rowsPushed: 0,
    },
    {
      what: 'vault and rows both fail',
      world: { vaultFailure: 'vault down', batchFailure: { at: 0, text: 'rows down' } },
      meta: { sync_fail_count: 1 },
      outcome: 'error',
      path: '/data/cloud-backups/',
      error: 'vault down | rows down',
      count: 2,
      supabaseError: 'vault down | rows down',
      supabaseOk: false,
      rowsPushed: 0,
    },
    {
      what: 'both fail a third time',
      world: { vaultFailure: 'vault down', batchFailure: { at: 0, text: 'rows down' } },
      meta: { sync_fail_count: 2 },
      outcome: 'alert',
      path: '/data/cloud-backups/',
      error: 'vault down | rows down',
      count: 3,
      supabaseError: 'vault down | rows down',
      supabaseOk: false,
      rowsPushed: 0,
    },
  ];
  for (const c of cases) {
    fresh(c.world, c.meta);
    rememberPassphrase(4, passphrase);
    assert.equal(await runSync(4, 'S4'), c.outcome, c.what);
    assert.ok(stored().last_backup_path.startsWith(c.path), `${c.what}: ${stored().last_backup_path}`);
    assert.equal(stored().last_error, c.error, c.what);
    assert.equal(stored().sync_fail_count, c.count, c.what);
    assert.ok(stored().last_backup_at, c.what);

    fresh(c.world, c.meta);
    const result = await runFullBackup(4, 'S4', passphrase, c.meta.sync_folder ?? null);
    assert.equal(result.supabaseError, c.supabaseError, c.what);
    assert.equal(result.supabaseNag, c.world.configured === false, c.what);
    assert.equal(result.supabaseOk, c.supabaseOk, c.what);
    assert.equal(result.rowsPushed, c.rowsPushed, c.what);
  }
});

test('failures in a row: error, error, alert; a success in between starts again', async () => {
  fresh();
  rememberPassphrase(4, passphrase);
  world.writeFailure = 'Failed to write backup: No space left on device';
  const outcomes = [];
  for (let i = 0; i < 3; i += 1) outcomes.push(await runSync(4, 'S4', { force: true }));
  assert.deepEqual(outcomes, ['error', 'error', 'alert']);
  assert.equal(stored().last_error, 'Failed to write backup: No space left on device');
  assert.equal(stored().last_backup_at, null, 'a failed local write leaves the time alone');
  assert.equal(world.vault.length + world.batches.length, 0, 'nothing uploaded');

  fresh();
  rememberPassphrase(4, passphrase);
  const mixed = [];
  for (const failure of ['disk full', null, 'disk full']) {
    world.writeFailure = failure;
    mixed.push(await runSync(4, 'S4', { force: true }));
  }
  assert.deepEqual(mixed, ['error', 'ok', 'error']);
  assert.equal(stored().sync_fail_count, 1);

  await assert.rejects(runFullBackup(4, 'S4', '12345', null), { message: 'Passphrase must be at least 6 characters.' });
});

test('the passphrase: cache first, then the configured key, never stored or sent', async () => {
  fresh({ encryptionKey: 'configured-key-123' });
  assert.equal(await resolvePassphrase(4), 'configured-key-123');
  assert.equal(cachedPassphrase(4), 'configured-key-123');
  rememberPassphrase(4, 'typed passphrase');
  assert.equal(await resolvePassphrase(4), 'typed passphrase');
  forgetPassphrase(4);
  assert.equal(cachedPassphrase(4), null);

  world.reset({ tables: smallSchool() });
  world.meta.rows.push(metaRow({ sync_folder: '/mnt/share' }));
  world.cloudRecords = async () => {
    throw 'Supabase request failed: down';
  };
  rememberPassphrase(4, 'typed passphrase');
  assert.equal(await runSyncNow(4, 'S4'), 'ok');
  const everything = JSON.stringify([world.calls.filter(([cmd]) => cmd !== 'plugin:sql|execute_batch'), world.meta.rows, world.marks]);
  assert.ok(!everything.includes('typed passphrase'));
  forgetPassphrase(4);
});

test('a pull-first run that decrypts nothing does not upload under that passphrase', async () => {
  fresh();
  world.cloudRecords = [{
    school_code: 'S4', table_name: 'students', row_key: '10', device_id: 'dev-2', deleted: 0,
    payload_cipher: await encryptBackup('{"id":10,"school_id":4}', 'the real passphrase'), updated_at: '2026-01-31T08:15:00.000Z',
  }];
  rememberPassphrase(4, 'a typo passphrase');
  assert.equal(await runSyncNow(4, 'S4'), 'error');
  assert.equal(callsOf(world, 'write_cloud_backup').length, 0);
  assert.equal(world.vault.length + world.batches.length, 0);
  assert.equal(stored().last_error, 'Wrong passphrase or corrupt backup.');
  assert.equal(stored().sync_fail_count, 1);
  assert.equal(cachedPassphrase(4), null, 'the mistyped passphrase is dropped');
});

test('one run per school: an unforced run finds it busy and skips, forced runs wait and join', async () => {
  fresh();
  rememberPassphrase(4, passphrase);
  let release;
  const held = new Promise((resolve) => (release = resolve));
  world.gate = async (cmd) => {
    if (cmd === 'write_cloud_backup' && callsOf(world, 'write_cloud_backup').length === 1) await held;
  };
  const first = runSync(4, 'S4', { force: true });
  // Wait for the held write, or for the run to end early (then the assertion below says so).
  let firstEnded = false;
  first.then(() => (firstEnded = true), () => (firstEnded = true));
  while (callsOf(world, 'write_cloud_backup').length === 0 && !firstEnded) await new Promise((r) => setImmediate(r));
  assert.equal(callsOf(world, 'write_cloud_backup').length, 1, `the first run reaches its backup write (ended: ${firstEnded})`);

  const probesBefore = world.probes.length;
  assert.equal(await runSync(4, 'S4'), 'skipped', 'the tick finds the run going');
  assert.equal(world.probes.length, probesBefore, 'and does not even probe');
  const second = runSync(4, 'S4', { force: true });
  const third = runSyncNow(4, 'S4');
  assert.equal(second, third, 'later forced requests join the one waiting run');
  // Another school is not held up.
  world.meta.rows.push(metaRow({ school_id: 5, enabled: 0 }));
  assert.equal(await runSync(5, 'S5'), 'skipped');

  release();
  assert.deepEqual(await Promise.all([first, second, third]), ['ok', 'ok', 'ok']);
  assert.equal(callsOf(world, 'write_cloud_backup').length, 2, 'the held run and one more');
  assert.equal(callsOf(world, 'supabase_fetch_sync_records').length, 1, 'the waiting run pulls first, as one joiner asked');
});

test('the sign-in run reports the pull, then the push; records it could not merge are named, not counted', async () => {
  fresh({ columns: { students: ['id', 'school_id', 'full_name'] } });
  world.cloudRecords = [
    {
      school_code: 'S4', table_name: 'students', row_key: '12', device_id: 'dev-2', deleted: 0, updated_at: '2026-01-31T08:15:00.000Z',
      payload_cipher: await encryptBackup('{"id":12,"school_id":4,"full_name":"New"}', passphrase),
    },
    { school_code: 'S4', table_name: 'students', row_key: '13', device_id: 'dev-2', deleted: 0, updated_at: '2026-01-31T08:15:00.000Z', payload_cipher: 'bm90IGEgY2lwaGVy' },
  ];
  rememberPassphrase(4, passphrase);
  const seen = [];
  assert.equal(await runSyncNow(4, 'S4', { onProgress: (p) => seen.push(`${p.phase} ${p.done}/${p.total}`) }), 'ok');
  assert.deepEqual(seen, ['pull 0/2', 'pull 0/2', 'pull 2/2', 'pull 2/2', 'push 0/4', 'push 4/4']);
  assert.equal(stored().last_error, 'Cloud rows not merged: 1 could not be decrypted with this passphrase.');
  assert.equal(stored().sync_fail_count, 0);
});
