import { afterEach, beforeEach, mock, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  forgetPassphrase,
  rememberPassphrase,
  runSyncNow,
  scheduleSync,
  scheduleSyncFor,
  startAutoSync,
  stopAutoSync,
} from '../../src/sync/index.js';
import { callsOf, installSyncFakes, smallSchool } from './support/syncFakes.js';
import { fakeClock } from './support/fakeClock.js';

const world = installSyncFakes();
const passphrase = 'correct horse';
const realSetTimeout = globalThis.setTimeout;

/** Waits (in real time) until the condition holds; fails after two seconds. */
async function until(condition, what) {
  for (let waited = 0; waited < 2000; waited += 5) {
    if (condition()) return;
    await new Promise((resolve) => realSetTimeout(resolve, 5));
  }
  assert.fail(`timed out waiting for ${what}`);
}
/** Lets pending work run for a while (real time), for checks that something did not happen. */
const quiet = () => new Promise((resolve) => realSetTimeout(resolve, 150));

const writes = () => callsOf(world, 'write_cloud_backup').length;
const runsFinished = () => world.meta.log.filter((e) => /^UPDATE/.test(e.query) && e.values.includes(4)).length;

beforeEach(() => {
  world.reset({ tables: smallSchool() });
  world.meta.rows.push({
    school_id: 4, enabled: 1, passphrase_hint: null, sync_folder: null, interval_hours: 1, interval_minutes: 15,
    last_backup_at: null, last_backup_path: null, last_error: null, last_supabase_at: null, last_row_sync_at: null, sync_fail_count: 0,
  });
  rememberPassphrase(4, passphrase);
  fakeClock(mock, ['setTimeout', 'setInterval']);
});

afterEach(async () => {
  stopAutoSync();
  mock.timers.reset();
  forgetPassphrase(4);
  await quiet();
});

test('changes push the forced run back: one run, 45 seconds after the last change, without a pull', async () => {
  scheduleSyncFor({ schoolId: 4, schoolCode: 'S4' });
  await until(() => world.marks.length === 21, 'the first marks');
  mock.timers.tick(30000);
  scheduleSyncFor({ schoolId: 4, schoolCode: 'S4' });
  mock.timers.tick(44999);
  await quiet();
  assert.equal(writes(), 0, 'nothing before 45 seconds after the second change');
  assert.equal(world.marks.length, 42, 'each change marks all 21 tables');

  mock.timers.tick(1);
  await until(() => world.batches.length === 1, 'the forced run');
  assert.equal(writes(), 1);
  assert.equal(callsOf(world, 'supabase_fetch_sync_records').length, 0, 'a scheduled run does not pull');
  mock.timers.tick(600000);
  await quiet();
  assert.equal(writes(), 1, 'and only one');

  // A context without a school schedules nothing.
  for (const context of [{ schoolId: 4, schoolCode: '' }, { schoolId: null, schoolCode: 'S4' }, null]) scheduleSyncFor(context);
  mock.timers.tick(600000);
  await quiet();
  assert.equal(writes(), 1);
});

test('a later request for another school replaces the pending one; sign-out drops it', async () => {
  world.meta.rows.push({ ...world.meta.rows[0], school_id: 5 });
  rememberPassphrase(5, passphrase);
  scheduleSync(4, 'S4');
  mock.timers.tick(10000);
  scheduleSync(5, 'S5', 20000);
  mock.timers.tick(20000);
  await until(() => writes() === 1, 'the run of the later school');
  assert.match(callsOf(world, 'write_cloud_backup')[0].filename, /^tessary-S5-/);

  scheduleSync(4, 'S4');
  stopAutoSync();
  mock.timers.tick(600000);
  await quiet();
  assert.equal(writes(), 1, 'a scheduled run that had not fired is dropped');
  forgetPassphrase(5);
});

test('sign-in: the pull-first run takes the slot, the first periodic run is skipped, then a tick a minute', async () => {
  startAutoSync(4, 'S4');
  const signIn = runSyncNow(4, 'S4');
  mock.timers.tick(0); // the periodic first run, on the next turn: finds the sign-in run going
  assert.equal(await signIn, 'ok');
  assert.equal(writes(), 1);
  assert.equal(callsOf(world, 'supabase_fetch_sync_records').length, 1, 'the sign-in run pulled first');
  assert.equal(world.probes.length, 1, 'the skipped run did not probe');

  // Every minute the tick probes and reads the record; the interval (15 minutes) is not over.
  for (let minute = 1; minute <= 3; minute += 1) {
    mock.timers.tick(60000);
    await until(() => world.probes.length === 1 + minute, `tick ${minute}`);
    await quiet(); // the tick's run ends before the next one
  }
  await quiet();
  assert.equal(writes(), 1, 'nothing due yet');

  stopAutoSync();
  mock.timers.tick(60000 * 30);
  await quiet();
  assert.equal(world.probes.length, 4, 'no tick after sign-out');
});

test('ticks that fail are counted; the sign-in run then alerts; a tick never overlaps a running one', async () => {
  world.writeFailure = 'Failed to write backup: No space left on device';
  startAutoSync(4, 'S4');
  mock.timers.tick(0);
  await until(() => world.meta.rows[0].sync_fail_count === 1, 'the first run fails');
  mock.timers.tick(60000);
  await until(() => world.meta.rows[0].sync_fail_count === 2, 'the first tick fails');
  assert.equal(world.meta.rows[0].last_error, 'Failed to write backup: No space left on device');
  assert.equal(await runSyncNow(4, 'S4'), 'alert', 'the third failure in a row');

  // A run held in the middle: ticks meanwhile start nothing.
  world.writeFailure = null;
  let release;
  const held = new Promise((resolve) => (release = resolve));
  world.gate = async (cmd) => {
    if (cmd === 'write_cloud_backup') await held;
  };
  const before = writes();
  mock.timers.tick(60000);
  await until(() => writes() === before + 1, 'the held run');
  const finished = runsFinished();
  mock.timers.tick(60000);
  mock.timers.tick(60000);
  await quiet();
  assert.equal(writes(), before + 1, 'no second run while the first goes on');
  release();
  await until(() => runsFinished() > finished && world.meta.rows[0].sync_fail_count === 0, 'the held run ends');
  assert.equal(world.meta.rows[0].last_error, null);
});
