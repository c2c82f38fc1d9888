// The runs a user starts from the cloud sync panel: they take the school's run slot (never beside
// a scheduled run), and SYNC NOW under a passphrase that opens nothing in the cloud uploads nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { encryptBackup } from '../../src/sync/backup/backupFormat.js';
import { cachedPassphrase, forgetPassphrase, pullFromCloud, rememberPassphrase, runSync, syncNow } from '../../src/sync/index.js';
import { callsOf, installSyncFakes, smallSchool } from './support/syncFakes.js';

const world = installSyncFakes();
const passphrase = 'correct horse';

function fresh() {
  world.reset({ tables: smallSchool() });
  world.meta.rows.push({
    school_id: 4, enabled: 1, passphrase_hint: null, sync_folder: null, interval_hours: 1, interval_minutes: 15,
    last_backup_at: null, last_backup_path: null, last_error: null, last_supabase_at: null, last_row_sync_at: null, sync_fail_count: 0,
  });
  forgetPassphrase(4);
}

/** Holds the first local backup write until `release()`; answers the release function. */
function holdFirstWrite() {
  let release;
  const held = new Promise((resolve) => (release = resolve));
  world.gate = async (cmd) => {
    if (cmd === 'write_cloud_backup' && callsOf(world, 'write_cloud_backup').length === 1) await held;
  };
  return release;
}

async function untilWrites(count) {
  while (callsOf(world, 'write_cloud_backup').length < count) await new Promise((r) => setImmediate(r));
}

test('SYNC NOW waits for a run in progress and holds the slot against the schedule while it runs', async () => {
  const cases = [
    { what: 'a scheduled run first', first: () => runSync(4, 'S4', { force: true }), then: () => syncNow(4, 'S4', passphrase, null) },
    { what: 'SYNC NOW first', first: () => syncNow(4, 'S4', passphrase, null), then: () => runSync(4, 'S4', { force: true }) },
  ];
  for (const c of cases) {
    fresh();
    rememberPassphrase(4, passphrase);
    const release = holdFirstWrite();
    const first = c.first();
    await untilWrites(1);
    assert.equal(await runSync(4, 'S4'), 'skipped', `${c.what}: a tick meanwhile skips`);
    const second = c.then();
    // Nothing of the second run starts while the first holds the slot.
    for (let i = 0; i < 20; i += 1) await new Promise((r) => setImmediate(r));
    assert.equal(callsOf(world, 'write_cloud_backup').length, 1, `${c.what}: the second waits`);
    release();
    await Promise.all([first, second]);
    assert.equal(callsOf(world, 'write_cloud_backup').length, 2, c.what);
    assert.equal(world.vault.length, 2, c.what);
  }
});

test('SYNC NOW pulls first, then backs up whole and reports progress by step', async () => {
  fresh();
  const steps = [];
  const result = await syncNow(4, 'S4', passphrase, '  /mnt/share ', { onProgress: (p) => steps.push(p) });
  // The steps, then the push's rows confirmed of the rows to send.
  assert.deepEqual(steps, [
    { step: 'pull' },
    { step: 'backup' },
    { step: 'backup', done: 0, total: result.rowsPushed },
    { step: 'backup', done: result.rowsPushed, total: result.rowsPushed },
  ]);
  assert.equal(callsOf(world, 'supabase_fetch_sync_records').length, 1);
  assert.equal(result.syncPath, `/mnt/share/${result.filename}`);
  assert.equal(result.supabaseOk, true);
  assert.ok(result.rowsPushed > 0);
});

test('SYNC NOW whose passphrase opens no cloud record uploads nothing and forgets it', async () => {
  fresh();
  world.cloudRecords = [{
    school_code: 'S4', table_name: 'students', row_key: '10', device_id: 'dev-2', deleted: 0,
    payload_cipher: await encryptBackup('{"id":10,"school_id":4}', 'the real passphrase'), updated_at: '2026-01-31T08:15:00.000Z',
  }];
  rememberPassphrase(4, 'a typo passphrase');
  await assert.rejects(syncNow(4, 'S4', 'a typo passphrase', null), { message: 'Wrong passphrase or corrupt backup.' });
  assert.equal(callsOf(world, 'write_cloud_backup').length, 0);
  assert.equal(world.vault.length + world.batches.length, 0);
  assert.equal(cachedPassphrase(4), null);
  assert.equal(world.meta.rows[0].sync_fail_count, 0, 'a user run is not counted as a failed sync');
});

test('a failing listener does not stop a run; PULL answers both outcomes', async () => {
  fresh();
  world.configured = false;
  const outcome = await pullFromCloud(4, 'S4', passphrase, { onProgress: () => { throw new Error('page gone'); } });
  assert.deepEqual(outcome, { rows: 'not_configured', vault: 'not_configured', vaultError: null, vaultLosses: null, notes: [] });
});
