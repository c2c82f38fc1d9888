// Marking a school's synced tables after a save: what reaches the bridge, and that a failure
// never reaches the page.
import { beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';

import { getDatabase } from '../../src/native/database.js';
import { markAllDirty } from '../../src/sync/dirtyMarks.js';
import { syncTables } from '../../src/sync/syncTables.js';
import { installFakeBridge } from './support/backupFakes.js';

const bridge = installFakeBridge();
bridge.db = { select: async () => [], execute: async () => ({ rowsAffected: 0, lastInsertId: 0 }) };

/** Every bridge call after the database load: {cmd, args}. */
let calls = [];
/** What the unit call does: null answers each statement, a text rejects with it. */
let unitFailure = null;

const invoke = globalThis.__TESSARY__.invoke;
globalThis.__TESSARY__.invoke = (cmd, args) => {
  calls.push({ cmd, args });
  return invoke(cmd, args);
};
bridge.command = async (cmd, args) => {
  if (cmd !== 'plugin:sql|execute_batch') throw `Command ${cmd} not found`;
  if (unitFailure) throw unitFailure;
  return args.statements.map(() => ({ rowsAffected: 1, lastInsertId: 0 }));
};

beforeEach(async () => {
  await getDatabase();
  calls = [];
  unitFailure = null;
});

test('every synced table of the school is marked in one bridge call, each mark skippable alone', async () => {
  await markAllDirty(4);
  assert.deepEqual(calls.map((c) => c.cmd), ['plugin:sql|execute_batch']);
  const { statements } = calls[0].args;
  assert.deepEqual(statements.map((s) => s.values), syncTables.map((table) => [4, table, '*']));
  for (const s of statements) {
    assert.match(s.query, /^INSERT INTO cloud_sync_queue \(school_id, table_name, row_key, op, updated_at, attempts\)/);
    assert.equal(s.onError, 'skip', 'one refused mark does not lose the others');
  }
});

test('a mark that cannot be written never reaches the caller', async () => {
  for (const failure of ['database is locked', 'statement 3: disk I/O error']) {
    unitFailure = failure;
    await assert.doesNotReject(markAllDirty(4), failure);
    assert.equal(calls.length, 1, failure);
    calls = [];
  }
});
