import { test } from 'node:test';
import assert from 'node:assert/strict';

import { blockFromText } from '../../src/native/rowIds.js';
import { UI_SCHEMA_STATEMENTS } from '../../src/native/uiSchema.js';

let fresh = 0;
/** A fresh copy of the module, so each test starts without a loaded handle. */
function importDatabase() {
  fresh += 1;
  return import(`../../src/native/database.js?run=${fresh}`);
}

function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

/**
 * A stand-in for the native bridge: every load waits for the test to settle it; executes
 * answer at once (or reject when `failExecute` says so). The installation's id block (its
 * statements and the device id) is kept apart, in `block` and `blockCalls`.
 */
function fakeBridge({ failExecute = () => false, rows = () => [], deviceId = 'dev-1700000000000-00000000000000aa', block = null } = {}) {
  const calls = [];
  const loads = [];
  const blockCalls = [];
  const state = { calls, loads, blockCalls, block };
  const blockStep = (cmd, args) => {
    if (cmd === 'get_or_create_device_id') return deviceId === null ? Promise.reject('app_data_dir: no home') : Promise.resolve(deviceId);
    const texts = [args?.query ?? '', ...(args?.statements ?? []).map((statement) => statement.query)].join('\n');
    if (!/\blocal_id_(block|marks)\b/.test(texts)) return null;
    if (cmd === 'plugin:sql|execute_batch') return Promise.resolve(args.statements.map(() => ({ rowsAffected: 0, lastInsertId: 0 })));
    if (cmd === 'plugin:sql|select') return Promise.resolve(state.block ? [{ block: state.block.block, device_id: state.block.deviceId }] : []);
    if (/^INSERT OR IGNORE/.test(args.query)) state.block ??= { block: args.values[0], deviceId: args.values[1] };
    return Promise.resolve([1, 0]);
  };
  globalThis.__TESSARY__ = {
    invoke(cmd, args) {
      const blockAnswer = blockStep(cmd, args);
      if (blockAnswer) {
        blockCalls.push(cmd);
        return blockAnswer;
      }
      calls.push([cmd, args]);
      if (cmd === 'plugin:sql|load') {
        const d = deferred();
        loads.push(d);
        return d.promise;
      }
      if (cmd === 'plugin:sql|execute') {
        return failExecute(args.query) ? Promise.reject('duplicate column name') : Promise.resolve([0, 0]);
      }
      if (cmd === 'plugin:sql|select') {
        const answer = rows(args.query);
        return typeof answer === 'string' ? Promise.reject(answer) : Promise.resolve(answer);
      }
      return Promise.reject(`Command ${cmd} not found`);
    },
  };
  return state;
}

const settle = () => new Promise((resolve) => setImmediate(resolve));

/** A fresh database module over a fake bridge (see fakeBridge), removed when test `t` ends. */
async function freshDatabase(t, bridgeOptions) {
  t.after(() => delete globalThis.__TESSARY__);
  const { getDatabase } = await importDatabase();
  return { getDatabase, bridge: fakeBridge(bridgeOptions) };
}

test('callers that arrive during the first load share one load and one run of the table statements', async (t) => {
  const { getDatabase, bridge } = await freshDatabase(t);
  const waiting = [getDatabase(), getDatabase(), getDatabase()];
  await settle();
  assert.equal(bridge.loads.length, 1);
  assert.deepEqual(bridge.calls, [['plugin:sql|load', { db: 'sqlite:tessary.db' }]]);

  bridge.loads[0].resolve('sqlite:tessary.db');
  const handles = await Promise.all(waiting);
  assert.ok(handles.every((h) => h === handles[0]));
  assert.equal(handles[0].path, 'sqlite:tessary.db');
  assert.deepEqual(
    bridge.calls.slice(1),
    UI_SCHEMA_STATEMENTS.map((query) => ['plugin:sql|execute', { db: 'sqlite:tessary.db', query, values: [] }]),
  );

  assert.equal(await getDatabase(), handles[0]);
  assert.equal(bridge.calls.length, 1 + 19);
});

test('no caller gets the handle before the table statements have finished', async (t) => {
  const { getDatabase, bridge } = await freshDatabase(t);
  let executesWhenResolved = -1;
  const waiting = getDatabase().then(() => {
    executesWhenResolved = bridge.calls.filter(([cmd]) => cmd === 'plugin:sql|execute').length;
  });
  bridge.loads[0].resolve('sqlite:tessary.db');
  await waiting;
  assert.equal(executesWhenResolved, 19);
});

test('the handle is ready once the installation has its id block, drawn from the device id', async (t) => {
  const cases = [
    { what: 'a new installation', block: null, deviceId: 'dev-1700000000000-00000000000000aa', drawn: blockFromText('dev-1700000000000-00000000000000aa') },
    { what: 'a block drawn before stays', block: { block: 12345, deviceId: 'dev-old' }, deviceId: 'dev-new', drawn: 12345 },
    { what: 'no device id: a block all the same', block: null, deviceId: null, drawn: 'any' },
  ];
  for (const c of cases) {
    const { getDatabase, bridge } = await freshDatabase(t, { block: c.block, deviceId: c.deviceId });
    const waiting = getDatabase();
    bridge.loads[0].resolve('sqlite:tessary.db');
    await waiting;
    assert.ok(bridge.block, c.what);
    if (c.drawn !== 'any') assert.equal(bridge.block.block, c.drawn, c.what);
    assert.ok(bridge.block.block >= 1 && bridge.block.block < 2 ** 21, c.what);
    assert.equal(bridge.blockCalls.includes('get_or_create_device_id'), c.block === null, `${c.what}: the device id is asked only to draw`);
  }
});

test('a failed load rejects every waiting caller with the bridge error and the next call loads again', async (t) => {
  const { getDatabase, bridge } = await freshDatabase(t);
  const error = 'migration 14 (cloud sync queue) failed: duplicate column name: last_row_sync_at';
  const waiting = [getDatabase(), getDatabase(), getDatabase()];
  bridge.loads[0].reject(error);
  const outcomes = await Promise.allSettled(waiting);
  assert.deepEqual(
    outcomes.map((o) => [o.status, o.reason]),
    [['rejected', error], ['rejected', error], ['rejected', error]],
  );
  assert.equal(bridge.calls.length, 1, 'no table statements after a failed load');

  const retry = getDatabase();
  await settle();
  assert.equal(bridge.loads.length, 2);
  bridge.loads[1].resolve('sqlite:tessary.db');
  assert.equal((await retry).path, 'sqlite:tessary.db');
});

test('a caller that retries from its own failure handler starts the new load', async (t) => {
  const { getDatabase, bridge } = await freshDatabase(t);
  const retried = getDatabase().catch(() => getDatabase());
  bridge.loads[0].reject('disk I/O error');
  await settle();
  assert.equal(bridge.loads.length, 2);
  bridge.loads[1].resolve('sqlite:tessary.db');
  assert.equal((await retried).path, 'sqlite:tessary.db');
});

test('failing table statements are ignored and the rest still run', async (t) => {
  const { getDatabase, bridge } = await freshDatabase(t, { failExecute: (query) => query.startsWith('ALTER') || query.includes('fee_types (') });
  const waiting = getDatabase();
  bridge.loads[0].resolve('sqlite:tessary.db');
  assert.equal((await waiting).path, 'sqlite:tessary.db');
  assert.equal(bridge.calls.filter(([cmd]) => cmd === 'plugin:sql|execute').length, 19);
});

test('one-statement reads and writes run on the shared handle once it is ready, and reject with the database text', async (t) => {
  t.after(() => delete globalThis.__TESSARY__);
  const { executeStatement, schoolRows, selectFirst, selectRows } = await importDatabase();
  const staffOf = schoolRows('SELECT * FROM staff WHERE school_id = ?');
  const bridge = fakeBridge({
    failExecute: (query) => query.startsWith('DELETE'),
    rows: (query) => (query.includes('broken') ? 'no such table: broken' : query.includes('none') ? [] : [{ id: 1 }, { id: 2 }]),
  });
  const answers = [
    selectRows('SELECT id FROM t WHERE school_id = ?', [7]),
    selectFirst('SELECT id FROM t', [7]),
    selectFirst('SELECT id FROM none'),
    executeStatement('UPDATE t SET a = 1'),
    selectRows('SELECT * FROM broken').catch((error) => ({ rejected: error })),
    executeStatement('DELETE FROM t').catch((error) => ({ rejected: error })),
    staffOf(4),
  ];
  await settle();
  assert.equal(bridge.calls.length, 1, 'nothing runs before the handle is loaded');
  bridge.loads[0].resolve('sqlite:tessary.db');
  assert.deepEqual(await Promise.all(answers), [
    [{ id: 1 }, { id: 2 }],
    { id: 1 },
    null,
    { lastInsertId: 0, rowsAffected: 0 },
    { rejected: 'no such table: broken' },
    { rejected: 'duplicate column name' },
    [{ id: 1 }, { id: 2 }],
  ]);
  const schemaRuns = UI_SCHEMA_STATEMENTS.length;
  assert.deepEqual(bridge.calls.slice(1 + schemaRuns).map(([cmd, args]) => [cmd, args.query, args.values]), [
    ['plugin:sql|select', 'SELECT id FROM t WHERE school_id = ?', [7]],
    ['plugin:sql|select', 'SELECT id FROM t', [7]],
    ['plugin:sql|select', 'SELECT id FROM none', []],
    ['plugin:sql|execute', 'UPDATE t SET a = 1', []],
    ['plugin:sql|select', 'SELECT * FROM broken', []],
    ['plugin:sql|execute', 'DELETE FROM t', []],
    ['plugin:sql|select', 'SELECT * FROM staff WHERE school_id = ?', [4]],
  ]);
});
