// A sync run asks the native side each of its shared questions once, however many of its steps
// need the answer: the cloud status, the school's sync settings record (read, and written at the
// end), the bookkeeping tables made where missing and the schema read that marks them. A table
// the run made that is gone when a step reads it is made again there.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { forgetPassphrase, rememberPassphrase, runFullBackup, runSync, runSyncNow, syncNow } from '../../src/sync/index.js';
import { loadFingerprints, loadPullMark, rowId } from '../../src/sync/rows/rowFingerprints.js';
import { installSyncFakes, smallSchool } from './support/syncFakes.js';

const world = installSyncFakes();
const passphrase = 'correct horse';

// Every call the page makes, as "command statement" (or the command alone), in order.
const asked = [];
const entry = globalThis.__TESSARY__;
globalThis.__TESSARY__ = {
  invoke(cmd, args) {
    const statements = args?.statements?.map((s) => s.query) ?? (args?.query ? [args.query] : []);
    if (statements.length === 0) asked.push(cmd);
    for (const query of statements) asked.push(`${cmd} ${query.replace(/\s+/g, ' ')}`);
    return entry.invoke(cmd, args);
  },
};

const questions = [
  { what: 'the cloud status', is: (call) => call === 'supabase_sync_status', times: 1 },
  // Once for the run, once more as a table of the backup it writes.
  { what: 'the settings record read', is: (call) => /\bSELECT \* FROM cloud_backup_meta\b/.test(call), times: 2 },
  { what: 'the settings record written', is: (call) => /\bUPDATE cloud_backup_meta\b/.test(call), times: 1 },
  { what: 'the schema read', is: (call) => /\bsqlite_master\b/.test(call), times: 1 },
];

const runs = [
  { what: 'a forced run after one edit', run: () => runSync(4, 'S4', { force: true }) },
  { what: 'the sign-in run, pulling first', run: () => runSyncNow(4, 'S4') },
  { what: 'SYNC NOW', run: () => syncNow(4, 'S4', passphrase, null) },
  { what: 'a full backup called alone', run: () => runFullBackup(4, 'S4', passphrase, null) },
];

test('a run asks the cloud status, the settings record and the bookkeeping tables once', async () => {
  for (const c of runs) {
    world.reset({ tables: smallSchool() });
    world.meta.rows.push({ school_id: 4, enabled: 1, interval_hours: 1, interval_minutes: 15, last_backup_at: null, sync_fail_count: 0 });
    rememberPassphrase(4, passphrase);
    // The first run loads the page's database handle and pushes everything; then one row changes.
    assert.equal(await runSync(4, 'S4', { force: true }), 'ok', c.what);
    world.tables.students[0].class = '9';
    asked.length = 0;

    await c.run();
    for (const q of questions) assert.equal(asked.filter(q.is).length, q.times, `${c.what}: ${q.what}\n${asked.join('\n')}`);
    // Each statement that makes a bookkeeping table or trigger where missing, once.
    const made = asked.filter((call) => /\bCREATE (TABLE|TRIGGER)\b/.test(call));
    assert.ok(made.length >= 4, `${c.what}: the bookkeeping tables are made`);
    assert.deepEqual(made, [...new Set(made)], `${c.what}: each made once`);
    assert.deepEqual(world.batches.at(-1)?.map((r) => r.row_key), ['10'], `${c.what}: the run pushed the edited row`);
    forgetPassphrase(4);
  }
});

test('a bookkeeping table dropped after the run made it is made again when a read misses it', async () => {
  const cases = [
    {
      what: 'the fingerprints',
      table: 'sync_row_fingerprints',
      rows: [{ table_name: 'students', row_key: '10', row_hash: 'r', cipher_hash: 'c' }],
      load: loadFingerprints,
      answer: { prints: new Map([[rowId('students', '10'), { row: 'r', cipher: 'c' }]]), rebuilt: false },
    },
    { what: 'the pull mark', table: 'sync_pull_marks', rows: [{ newest_stamp: '2026-01-31T08:15:00.000Z' }], load: loadPullMark, answer: '2026-01-31T08:15:00.000Z' },
  ];
  for (const c of cases) {
    // A database whose table is gone until a unit makes it again.
    const made = [];
    const db = {
      async select(query) {
        if (!made.some((q) => q.includes(c.table))) throw `no such table: ${c.table}`;
        assert.match(query, new RegExp(`FROM ${c.table}\\b`));
        return c.rows;
      },
      async executeUnit(statements) {
        made.push(...statements.map((s) => s.query));
        return statements.map(() => ({ rowsAffected: 0, lastInsertId: 0 }));
      },
    };
    assert.deepEqual(await c.load(db, 4), c.answer, c.what);
    assert.ok(made.every((q) => /^CREATE TABLE IF NOT EXISTS/.test(q)), `${c.what}: made, nothing dropped`);
  }
});
