import { test } from 'node:test';
import assert from 'node:assert/strict';

import { invokeCommand } from '../../src/native/bridge.js';
import { SqlDatabase } from '../../src/native/database.js';

function withBridge(invoke, fn) {
  globalThis.__TESSARY__ = { invoke };
  return fn().finally(() => delete globalThis.__TESSARY__);
}

test('invokeCommand passes name, arguments and options straight through', async () => {
  const calls = [];
  await withBridge(async (...a) => (calls.push(a), 'v'), async () => {
    assert.equal(await invokeCommand('hash_password', { password: 'x' }), 'v');
    await invokeCommand('list_cloud_backups');
  });
  assert.deepEqual(calls, [
    ['hash_password', { password: 'x' }, undefined],
    ['list_cloud_backups', {}, undefined],
  ]);
});

test('invokeCommand rejects with the plain error text', async () => {
  await withBridge(() => Promise.reject('Command nope not found'), async () => {
    await assert.rejects(invokeCommand('nope'), (e) => e === 'Command nope not found');
  });
});

test('SqlDatabase maps execute answers and sends empty values when none are given', async () => {
  const calls = [];
  const answers = { 'plugin:sql|load': 'sqlite:t.db', 'plugin:sql|execute': [1, 7], 'plugin:sql|select': [{ a: 1 }] };
  await withBridge(async (cmd, args) => (calls.push([cmd, args]), answers[cmd]), async () => {
    const db = await SqlDatabase.load('sqlite:t.db');
    assert.equal(db.path, 'sqlite:t.db');
    assert.deepEqual(await db.execute('INSERT INTO t VALUES (?)', [5]), { lastInsertId: 7, rowsAffected: 1 });
    assert.deepEqual(await db.select('SELECT a FROM t'), [{ a: 1 }]);
  });
  assert.deepEqual(calls[2], ['plugin:sql|select', { db: 'sqlite:t.db', query: 'SELECT a FROM t', values: [] }]);
});

test('SqlDatabase.executeUnit sends the statements as one execute_batch call and answers its list', async () => {
  const calls = [];
  const answer = [{ rowsAffected: 1, lastInsertId: 4 }, { rowsAffected: 1, lastInsertId: 9 }];
  const statements = [
    { query: 'INSERT INTO fee_invoices (school_id) VALUES (?)', values: [1] },
    { query: 'INSERT INTO fee_invoice_lines (invoice_id) VALUES (?)', values: [{ $lastInsertId: 0 }], expectChanges: 1 },
  ];
  await withBridge(async (cmd, args) => (calls.push([cmd, args]), answer), async () => {
    assert.deepEqual(await new SqlDatabase('sqlite:t.db').executeUnit(statements), answer);
  });
  assert.deepEqual(calls, [['plugin:sql|execute_batch', { db: 'sqlite:t.db', statements }]]);
  await withBridge(() => Promise.reject('Book not available'), async () => {
    await assert.rejects(new SqlDatabase('sqlite:t.db').executeUnit(statements), (e) => e === 'Book not available');
  });
});
