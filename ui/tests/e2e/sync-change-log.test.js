// Once a push has compared every row, later pushes look only at the rows the database noted as
// written. Every kind of write must be noted, and a change log that is damaged, tampered with
// or outdated by a schema change must send the push back to comparing every row: no write is
// ever left behind in this computer.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { App } from './fixture.js';
import { addSchool, inPage, installation, startCloud } from './sync-support.js';

const students = 300;

let cloud;
let app;

before(async () => {
  cloud = await startCloud();
  app = installation(cloud);
  await app.start();
  await addSchool(app, { id: 1, code: 'LOG1' });
  await addSchool(app, { id: 2, code: 'LOG2' });
  await inPage(app, async ({ db }, n) => {
    const units = [];
    for (let i = 1; i <= n; i += 1) {
      units.push({ query: 'INSERT INTO students (id, school_id, full_name, class) VALUES (?, ?, ?, ?)', values: [i, 1, `Student ${i}`, '5'] });
    }
    await db.executeUnit(units);
  }, students);
  const firstPush = await push();
  assert.deepEqual([firstPush.ok, firstPush.count], [true, 1 + students]);
});

after(async () => {
  await app?.stop();
  await cloud?.stop();
});

/** Pushes school 1; answers the push's result and the row keys the cloud received, sorted. */
async function push() {
  cloud.clearLog();
  const result = await inPage(app, ({ engine }) => engine.pushSyncRecords(1, 'LOG1', 'school passphrase 1'));
  const sent = cloud
    .log()
    .filter((e) => e.method === 'POST' && e.target.startsWith('/rest/v1/tessary_sync_records'))
    .flatMap((e) => JSON.parse(e.body).map((r) => `${r.table_name}:${r.row_key}`))
    .sort();
  return { ...result, sent };
}

/** Runs statements in the page, one after another. */
const sql = (...statements) =>
  inPage(app, async ({ db }, list) => {
    for (const query of list) await db.execute(query, []);
  }, statements);

test('from the push after the first on, only the noted rows are looked at: a row not written since is not even compared', async () => {
  // A fingerprint that no longer matches its row would make a comparing push send the row.
  await sql("UPDATE sync_row_fingerprints SET row_hash = 'stale' WHERE school_id = 1 AND table_name = 'students' AND row_key = '50'");
  assert.deepEqual((await push()).sent, []);
  // Once written, even unchanged, it is compared: its stale fingerprint sends it once.
  await sql("UPDATE students SET full_name = full_name WHERE id = 50", "UPDATE students SET full_name = 'Written' WHERE id = 51");
  assert.deepEqual((await push()).sent, ['students:50', 'students:51']);
  assert.deepEqual((await push()).sent, []);
});

test('every kind of write is noted and pushed once; writes of another school are not', async () => {
  const cases = [
    { write: "UPDATE students SET class = '6' WHERE id = 1", sent: ['students:1'] },
    { write: "INSERT INTO students (id, school_id, full_name, class) VALUES (1001, 1, 'New', '1')", sent: ['students:1001'] },
    { write: "INSERT OR REPLACE INTO students (id, school_id, full_name, class) VALUES (2, 1, 'Replaced', '1')", sent: ['students:2'] },
    { write: "UPDATE OR IGNORE students SET full_name = 'Ignored clause' WHERE id = 3", sent: ['students:3'] },
    { write: "INSERT OR IGNORE INTO students (id, school_id, full_name, class) VALUES (1002, 1, 'Quiet', '1')", sent: ['students:1002'] },
    {
      write: "INSERT INTO students (id, school_id, full_name, class) VALUES (4, 1, 'Upserted', '1') ON CONFLICT(id) DO UPDATE SET full_name = excluded.full_name",
      sent: ['students:4'],
    },
    { write: "UPDATE schools SET phone = '555' WHERE id = 1", sent: ['schools:LOG1'] },
    { write: "INSERT INTO school_settings (school_id, theme_accent) VALUES (1, '#123456')", sent: ['school_settings:1'] },
    { write: "INSERT INTO gate_logs (id, school_id, person_name) VALUES (77, 2, 'Other school')", sent: [] },
    { write: "UPDATE students SET class = class WHERE id = 5", sent: [], why: 'written but unchanged: compared, not sent' },
    { write: 'DELETE FROM students WHERE id = 6', sent: [], why: 'deletions do not travel' },
  ];
  for (const c of cases) {
    await sql(c.write);
    const pushed = await push();
    assert.equal(pushed.ok, true, c.write);
    assert.deepEqual(pushed.sent, c.sent, c.why ?? c.write);
    assert.deepEqual((await push()).sent, [], `${c.write}: nothing the second time`);
  }
});

test('a failed push keeps the notes: the next push still sends the edit', async () => {
  await sql("UPDATE students SET class = '9' WHERE id = 10");
  cloud.failRoute({ method: 'POST', path: '/rest/v1/tessary_sync_records', times: 1, status: 503, body: 'down' });
  try {
    assert.equal((await push()).ok, false);
  } finally {
    cloud.clearFaults();
  }
  assert.deepEqual((await push()).sent, ['students:10']);
});

test('a log that is damaged, tampered with or outdated sends the push back to every row', async () => {
  // Each case spoils the log so that the edit after it is not (or not surely) noted, then edits
  // a row: the next push must still send exactly that row, and the one after it nothing.
  const cases = [
    { what: 'a trigger dropped', spoil: ['DROP TRIGGER sync_note_students_update'], id: 20 },
    {
      what: 'the log replaced by another table',
      spoil: ['DROP TRIGGER sync_note_students_update'],
      after: ['DROP TABLE sync_row_changes', 'CREATE TABLE sync_row_changes (junk TEXT)'],
      id: 21,
    },
    {
      what: 'a trigger that notes nothing',
      spoil: [
        'DROP TRIGGER sync_note_students_update',
        'CREATE TRIGGER sync_note_students_update AFTER UPDATE ON students BEGIN SELECT 1; END',
      ],
      id: 22,
    },
    { what: 'the baseline lost', spoil: ['DROP TABLE sync_change_baselines'], id: 23 },
  ];
  for (const c of cases) {
    await sql(...c.spoil);
    await sql(`UPDATE students SET class = '11' WHERE id = ${c.id}`);
    if (c.after) await sql(...c.after);
    assert.deepEqual((await push()).sent, [`students:${c.id}`], c.what);
    assert.deepEqual((await push()).sent, [], `${c.what}: nothing the second time`);
    // The log works again: the next edit is noted.
    await sql(`UPDATE students SET class = '12' WHERE id = ${c.id}`);
    assert.deepEqual((await push()).sent, [`students:${c.id}`], `${c.what}: noted again`);
  }
});

test('notes naming unknown tables or rows are passed over', async () => {
  await sql(
    "INSERT INTO sync_row_changes (school_id, table_name, row_ref) VALUES (1, 'students; DROP TABLE students', 1)",
    "INSERT INTO sync_row_changes (school_id, table_name, row_ref) VALUES (1, 'students', 'not a row')",
    "INSERT INTO sync_row_changes (school_id, table_name, row_ref) VALUES (1, 'students', 999999)",
    "UPDATE students SET class = '3' WHERE id = 30",
  );
  const pushed = await push();
  assert.equal(pushed.ok, true);
  assert.deepEqual(pushed.sent, ['students:30']);
});

test('a column added to a table: every row of the school is compared, and sent once with it', async () => {
  await sql("ALTER TABLE students ADD COLUMN nickname TEXT DEFAULT 'none'");
  const pushed = await push();
  assert.equal(pushed.ok, true);
  assert.equal(pushed.sent.filter((key) => key.startsWith('students:')).length, students + 2 - 1);
  assert.deepEqual((await push()).sent, []);
});

test('a full run with nothing written since the last one writes no new backup; any change backs up whole', async () => {
  /** One full run of school 1; answers whether it wrote and uploaded a backup, and its result. */
  const fullRun = async ({ p = 'school passphrase 1', folder = null } = {}) => {
    cloud.clearLog();
    const result = await inPage(app, ({ engine }, [p, folder]) => engine.runFullBackup(1, 'LOG1', p, folder), [p, folder]);
    const uploads = cloud.log().filter((e) => e.method === 'POST' && e.target.startsWith('/rest/v1/tessary_data_vault')).length;
    return { uploaded: uploads === 1, result };
  };
  const folder = `${app.home.root}/sync-folder`;
  const cases = [
    { what: 'nothing written', uploaded: false },
    { what: 'a row edited', before: () => sql("UPDATE students SET class = '7' WHERE id = 40"), uploaded: true },
    { what: 'nothing written again', uploaded: false },
    { what: 'a row deleted', before: () => sql('DELETE FROM students WHERE id = 41'), uploaded: true },
    { what: 'a row of an unsynced table', before: () => sql("INSERT INTO cloud_sync_queue (school_id, table_name, row_key, op, updated_at, attempts) VALUES (1, 'students', '*', 'upsert', datetime('now'), 0)"), uploaded: false },
    { what: 'a sync folder set', run: { folder }, uploaded: true },
    { what: 'the same sync folder', run: { folder }, uploaded: false },
    { what: 'the backup interval changed', before: () => sql('UPDATE cloud_backup_meta SET interval_minutes = 30 WHERE school_id = 1'), uploaded: true },
    { what: 'another passphrase', run: { p: 'another passphrase' }, uploaded: true },
    { what: 'back to the first passphrase', uploaded: true },
    { what: 'after sign-out', before: () => inPage(app, ({ engine }) => engine.forgetPassphrase(1)), uploaded: true },
    {
      what: 'a row edited, and the vault upload failing',
      before: async () => {
        await sql("UPDATE students SET class = '8' WHERE id = 40");
        cloud.failRoute({ method: 'POST', path: '/rest/v1/tessary_data_vault', times: 1, status: 500, body: 'x' });
      },
      uploaded: true,
    },
    { what: 'nothing written since the failed upload', uploaded: true },
    { what: 'nothing written after a good upload', uploaded: false },
  ];
  let previous = await fullRun();
  for (const c of cases) {
    await c.before?.();
    const run = await fullRun(c.run);
    cloud.clearFaults();
    assert.equal(run.uploaded, c.uploaded, c.what);
    assert.equal(run.result.supabaseOk, true, c.what);
    assert.equal(run.result.syncPath !== null, c.run?.folder !== undefined, c.what);
    if (!c.uploaded) assert.equal(run.result.localPath, previous.result.localPath, `${c.what}: the last backup file holds it`);
    previous = run;
  }
});

test('without a cloud set up, a full run drops the log and its triggers: writes are no longer noted', async () => {
  const local = new App();
  await local.start();
  try {
    await addSchool(local, { id: 1, code: 'LOCAL1' });
    const state = () =>
      inPage(local, async ({ db }) => {
        await db.execute("INSERT INTO students (school_id, full_name, class) VALUES (1, 'Written', '1')", []);
        const master = await db.select("SELECT name FROM sqlite_master WHERE name LIKE 'sync_note_%' OR name = 'sync_row_changes'", []);
        const notes = master.some((r) => r.name === 'sync_row_changes')
          ? (await db.select('SELECT COUNT(*) AS n FROM sync_row_changes', []))[0].n
          : null;
        return { objects: master.length, notes };
      });
    // A database that synced once keeps its log and triggers.
    await inPage(local, async () => (await import('/__ui_src__/sync/rows/changeLog.js')).ensureChangeLog(await (await import('/__ui_src__/native/database.js')).getDatabase()));
    assert.deepEqual(await state(), { objects: 1 + 21 * 3, notes: 1 });
    const result = await inPage(local, ({ engine }) => engine.runFullBackup(1, 'LOCAL1', 'school passphrase 1', null));
    assert.equal(result.supabaseNag, true);
    assert.deepEqual(await state(), { objects: 0, notes: null });
  } finally {
    await local.stop();
  }
});
