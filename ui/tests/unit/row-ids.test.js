// The installation's id block: the SQL of newRowId, newRowIds and lastRowId run by the sqlite3
// program on the school's real tables, and the block drawn, read and moved.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import './support/webCrypto.js';
import { sqliteBridge } from './support/sqliteBridge.js';
import { SqlDatabase } from '../../src/native/database.js';
import {
  blockFromText, blockIdTables, blockOf, currentIdBlock, ensureIdBlock, idBlockCount, idBlockSize, idBlockStatements, lastRowId,
  moveIdBlock, newRowId, newRowIds,
} from '../../src/native/rowIds.js';

const base = (block) => block * idBlockSize;
const topBlock = idBlockCount - 1;

/** Runs `script` on a fresh school database whose installation has `block` (none when null). */
function onDatabase(block, script) {
  const bridge = sqliteBridge();
  try {
    const hold = block === null ? '' : `INSERT INTO local_id_block (slot, block, device_id) VALUES (1, ${block}, 'd');`;
    return bridge.sql(`${idBlockStatements.join(';\n')};\n${hold}\n${script}`);
  } finally {
    bridge.remove();
  }
}

// Rows stored, in order; '-id' deletes one.
const gateRows = (ids) => ids.map((id) => (String(id).startsWith('-')
  ? `DELETE FROM gate_logs WHERE id = ${String(id).slice(1)};`
  : `INSERT INTO gate_logs (id, school_id, person_name) VALUES (${id}, 1, 'x');`)).join('\n');
const oneEntry = `INSERT INTO gate_logs (id, school_id, person_name) VALUES (${newRowId('gate_logs')}, 1, 'new');`;
const threeEntries = `INSERT INTO gate_logs (id, school_id, person_name)
  SELECT ${newRowIds('gate_logs')}, 1, v.column1 FROM (VALUES ('a'), ('b'), ('c')) AS v;`;
const newIds = "SELECT id FROM gate_logs WHERE person_name <> 'x' ORDER BY id;";

test('new rows take the next free ids of the installation\'s block, and SQLite\'s own without one', () => {
  // [what, the installation's block, ids already stored, statement, the new rows' ids]
  const cases = [
    ['a first row', 5, [], oneEntry, [base(5) + 1]],
    ['the row after the block\'s highest', 5, [base(5) + 1, base(5) + 9], oneEntry, [base(5) + 10]],
    ['rows made before blocks do not move it', 5, [1, 2, 3], oneEntry, [base(5) + 1]],
    ['nor do other blocks\' rows, below and above', 5, [base(4) + 7, base(6) + 1, base(5) - 1, base(6)], oneEntry, [base(5) + 1]],
    ['the highest block stays exact in the page', topBlock, [base(topBlock) + 41], oneEntry, [base(topBlock) + 42]],
    ['several rows of one statement', 5, [base(5) + 1, base(6) + 3], threeEntries, [base(5) + 2, base(5) + 3, base(5) + 4]],
    ['a row deleted from the top of the block leaves its id taken', 5, [base(5) + 1, base(5) + 2, `-${base(5) + 2}`], oneEntry, [base(5) + 3]],
    ['and several rows go on after it', 5, [base(5) + 1, base(5) + 2, `-${base(5) + 2}`], threeEntries, [base(5) + 3, base(5) + 4, base(5) + 5]],
    // SQLite's own highest id then lies in the other computer's block: the block keeps its own.
    ['also once another computer\'s row of a higher block came', 5, [base(5) + 1, base(5) + 2, base(9) + 1, `-${base(5) + 2}`], oneEntry, [base(5) + 3]],
    ['no block yet: one row', null, [1, 2], oneEntry, [3]],
    ['no block yet: several rows', null, [4], threeEntries, [5, 6, 7]],
  ];
  for (const [what, block, stored, statement, expected] of cases) {
    const ids = onDatabase(block, `${gateRows(stored)}\n${statement}\n${newIds}`).map((row) => row.id);
    assert.deepEqual(ids, expected, what);
    if (block !== null) assert.ok(ids.every((id) => blockOf(id) === block), what);
  }
});

test('lastRowId names the row the unit\'s previous statement just made, also among other blocks\' rows', () => {
  const [bill] = onDatabase(5, `
    INSERT INTO fee_invoices (id, school_id, invoice_no, student_name) VALUES (${base(9) + 4}, 1, 'other', 'x');
    INSERT INTO fee_invoices (id, school_id, invoice_no, student_name) VALUES (${newRowId('fee_invoices')}, 1, 'A-1', 'y');
    INSERT INTO fee_invoice_lines (id, invoice_id, school_id, description) VALUES (${newRowId('fee_invoice_lines')}, ${lastRowId('fee_invoices')}, 1, 'fee');
    SELECT i.id, l.invoice_id FROM fee_invoices i JOIN fee_invoice_lines l ON l.invoice_id = i.id;`);
  assert.deepEqual(bill, { id: base(5) + 1, invoice_id: base(5) + 1 });
});

test('the helpers take only the synced tables named by id', () => {
  assert.ok(blockIdTables.includes('students') && blockIdTables.includes('fee_invoice_lines'));
  for (const table of ['schools', 'school_settings', 'cloud_backup_meta', 'students; DROP TABLE schools']) {
    for (const helper of [newRowId, newRowIds, lastRowId]) assert.throws(() => helper(table), /takes no block ids/, `${helper.name}(${table})`);
  }
});

test('the block of an id', () => {
  const cases = [
    [1, 0], [idBlockSize - 1, 0], [idBlockSize, 1], [base(5) + 1, 5], [String(base(7) + 3), 7], [Number.MAX_SAFE_INTEGER, topBlock],
    [0, null], [-4, null], [1.5, null], ['12a', null], [' 12', null], ['', null], [2 ** 53, null], [null, null], [undefined, null],
  ];
  for (const [id, block] of cases) assert.equal(blockOf(id), block, String(id));
});

test('a block drawn from a text is never block 0 nor past the last, and the same text draws the same block', () => {
  const texts = ['', 'a', 'é', '0'.repeat(500), ...Array.from({ length: 2000 }, (_, i) => `device-${i}-${(i * 7919).toString(36)}`)];
  const blocks = texts.map(blockFromText);
  for (const [i, block] of blocks.entries()) {
    assert.ok(Number.isInteger(block) && block >= 1 && block < idBlockCount, `${texts[i]}: ${block}`);
    assert.equal(blockFromText(texts[i]), block);
  }
  // Computers of one school draw apart: near-equal device ids do not cluster on a few blocks.
  assert.ok(new Set(blocks).size > blocks.length - 10, `${new Set(blocks).size} blocks for ${blocks.length} texts`);
});

/** A database handle over a fresh school database with an empty block table, and its bridge. */
function handle(t, deviceId) {
  const bridge = sqliteBridge({ deviceId });
  bridge.sql(`${idBlockStatements.join(';\n')};`);
  bridge.install();
  t.after(() => bridge.remove());
  return { db: SqlDatabase.get('sqlite:tessary.db'), bridge };
}

/** Makes crypto.getRandomValues answer the draws of these blocks, in order. */
function drawing(t, blocks) {
  const queue = [...blocks];
  t.mock.method(globalThis.crypto, 'getRandomValues', (array) => {
    array[0] = queue.shift() - 1;
    return array;
  });
}

test('the first start draws the block from the device id and later starts keep it', async (t) => {
  const { db, bridge } = handle(t, 'device-A');
  assert.equal(await currentIdBlock(db), null);
  await ensureIdBlock(db);
  assert.deepEqual(await currentIdBlock(db), { block: blockFromText('device-A'), deviceId: 'device-A' });
  bridge.sql(`UPDATE local_id_block SET block = 77`);
  await ensureIdBlock(db);
  assert.deepEqual(await currentIdBlock(db), { block: 77, deviceId: 'device-A' });
});

test('without a device id the block is drawn at random', async (t) => {
  const { db } = handle(t, '');
  drawing(t, [123]);
  await ensureIdBlock(db);
  assert.deepEqual(await currentIdBlock(db), { block: 123, deviceId: '' });
});

test('a move draws past the blocks taken and the current one, and keeps the device id', async (t) => {
  const { db } = handle(t, 'device-B');
  await ensureIdBlock(db);
  const current = blockFromText('device-B');
  drawing(t, [40, current, 41, 40, 42, 8, 9]);
  assert.equal(await moveIdBlock(db, [40, 41]), 42);
  assert.deepEqual(await currentIdBlock(db), { block: 42, deviceId: 'device-B' });
  // An installation without a block yet gets one.
  const fresh = handle(t, 'device-C').db;
  assert.equal(await moveIdBlock(fresh, new Set([8])), 9);
  assert.deepEqual(await currentIdBlock(fresh), { block: 9, deviceId: null });
});
