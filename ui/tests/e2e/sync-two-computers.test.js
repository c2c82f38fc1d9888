// Two computers of one 2,000-row school sharing the cloud stand-in: each push sends only what
// changed there, so edits made on both sides survive in either order, with a clock an hour off.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { addSchool, inPage, passphrase, rowsOf, twoInstallations } from './sync-support.js';

const students = 1200;
const gateLogs = 799;

let cloud;
let first;
let second;

twoInstallations(async (run) => {
  ({ cloud, first, second } = run);
  await addSchool(first, { id: 1, code: 'S200' });
  await addSchool(second, { id: 1, code: 'S200' });
  await inPage(first, async ({ db }, n) => {
    const units = [];
    for (let i = 1; i <= n.students; i += 1) {
      units.push({ query: 'INSERT INTO students (id, school_id, full_name, class) VALUES (?, ?, ?, ?)', values: [i, 1, `Student ${i}`, String(1 + (i % 12))] });
    }
    for (let i = 1; i <= n.gateLogs; i += 1) {
      units.push({ query: 'INSERT INTO gate_logs (id, school_id, person_name) VALUES (?, ?, ?)', values: [i, 1, `Visitor ${i}`] });
    }
    for (let start = 0; start < units.length; start += 500) await db.executeUnit(units.slice(start, start + 500));
  }, { students, gateLogs });
});

/**
 * Runs `fn` in the installation's page (as `inPage`) with the page's clock moved by
 * `clockOffsetMs` (a computer whose clock is wrong).
 */
function withClock(app, clockOffsetMs, fn, arg) {
  // The page runs a module made of the function's text, so the clock is moved in that text.
  const source = `async (modules, arg) => {
    const RealDate = globalThis.Date;
    const offset = ${Number(clockOffsetMs)};
    if (offset !== 0) {
      globalThis.Date = class extends RealDate {
        constructor(...args) {
          super(...(args.length === 0 ? [RealDate.now() + offset] : args));
        }
        static now() {
          return RealDate.now() + offset;
        }
      };
    }
    try {
      return await (${fn.toString()})(modules, arg);
    } finally {
      globalThis.Date = RealDate;
    }
  }`;
  return inPage(app, { toString: () => source }, arg);
}

/** Pushes from the installation, its clock moved by `clockOffsetMs`. */
const push = (app, { clockOffsetMs = 0, p = passphrase } = {}) =>
  withClock(app, clockOffsetMs, ({ engine }, p) => engine.pushSyncRecords(1, 'S200', p), p);
const pull = (app, p = passphrase, clockOffsetMs = 0) =>
  withClock(app, clockOffsetMs, async ({ engine }, p) => {
    const { outcome, applied, unchanged, problem } = await engine.pullSyncRecordsWithReport(1, 'S200', p);
    return { outcome, applied, unchanged, problem };
  }, p);
const rename = (app, id, name) =>
  inPage(app, ({ db }, [id, name]) => db.execute('UPDATE students SET full_name = ? WHERE id = ? AND school_id = 1', [name, id]), [id, name]);
const nameOn = (app, id) => rowsOf(app, 'students', `id = ${id}`)[0]?.full_name;
const sortedStudents = (app) => rowsOf(app, 'students', 'school_id = 1').map((r) => [r.id, r.full_name, r.class]);

test('the school pushed from one computer arrives whole on the other, and is not sent back', async () => {
  const rows = 1 + students + gateLogs; // and the schools row
  const pushed = await push(first);
  assert.deepEqual(pushed, { ok: true, count: rows, error: null, nag: false });
  const [{ n }] = await cloud.sql("select count(*)::int as n from public.tessary_sync_records where school_code = 'S200'");
  assert.equal(n, rows);

  const pulled = await pull(second);
  assert.equal(pulled.outcome, 'merged');
  assert.equal(pulled.applied, rows);
  assert.deepEqual(sortedStudents(second), sortedStudents(first));
  assert.equal(rowsOf(second, 'gate_logs', 'school_id = 1').length, gateLogs);

  // Nothing changed on either computer since: neither sends a row.
  assert.equal((await push(second)).count, 0);
  assert.equal((await push(first)).count, 0);
});

test('edits on both computers survive whichever pushes first, with a clock an hour or days behind', async () => {
  const hour = 60 * 60 * 1000;
  const cases = [
    { what: 'first pushes first', order: ['first', 'second'], secondClock: 0 },
    { what: 'second pushes first', order: ['second', 'first'], secondClock: 0 },
    { what: 'first first, second an hour behind', order: ['first', 'second'], secondClock: -hour },
    { what: 'second first and an hour behind', order: ['second', 'first'], secondClock: -hour },
    // Beyond any overlap a pull allows: only the cloud's own times keep the records in view.
    { what: 'first first, second three days behind', order: ['first', 'second'], secondClock: -72 * hour },
    { what: 'second first and three days behind', order: ['second', 'first'], secondClock: -72 * hour },
  ];
  for (const [i, c] of cases.entries()) {
    const apps = { first, second };
    const mine = { first: 100 + i, second: 200 + i };
    const names = { first: `Edited on the first computer (${i})`, second: `Edited on the second computer (${i})` };
    await rename(first, mine.first, names.first);
    await rename(second, mine.second, names.second);
    for (const who of c.order) {
      const result = await push(apps[who], { clockOffsetMs: who === 'second' ? c.secondClock : 0 });
      assert.deepEqual([result.ok, result.count], [true, 1], `${c.what}: ${who} sends its one edit`);
    }
    for (const who of c.order) {
      const pulled = await pull(apps[who], passphrase, who === 'second' ? c.secondClock : 0);
      assert.equal(pulled.outcome, 'merged', `${c.what}: ${who} pulls the other's edit`);
    }
    for (const app of [first, second]) {
      assert.equal(nameOn(app, mine.first), names.first, c.what);
      assert.equal(nameOn(app, mine.second), names.second, c.what);
    }
    // Pulled edits are not sent back.
    assert.equal((await push(first)).count, 0, c.what);
    assert.equal((await push(second)).count, 0, c.what);
  }
  assert.deepEqual(sortedStudents(second), sortedStudents(first));
});

test('a record encrypted with a salt of its own, as older versions push, still pulls', async () => {
  const cipher = await inPage(first, ({ backupFormat }, p) =>
    backupFormat.encryptBackup(JSON.stringify({ id: 5000, school_id: 1, full_name: 'From an older version', class: '3' }), p), passphrase);
  await cloud.sql(
    `insert into public.tessary_sync_records (school_code, table_name, row_key, device_id, payload_cipher, deleted, updated_at)
     values ('S200', 'students', '5000', 'dev-old', $1, 0, $2)`,
    [cipher, new Date().toISOString()],
  );
  for (const app of [first, second]) {
    const pulled = await pull(app);
    assert.deepEqual([pulled.outcome, pulled.applied], ['merged', 1]);
    assert.equal(nameOn(app, 5000), 'From an older version');
  }
});

test('a push cut off at its third batch: the next push sends exactly what was not confirmed', async () => {
  // Three full batches and more: every gate log and 800 students.
  const full = await inPage(first, ({ engine }) => engine.syncBatchSize);
  assert.ok(3 * full < gateLogs + 800, 'the school is large enough for three batches');
  await inPage(first, async ({ db }) => {
    await db.execute("UPDATE gate_logs SET direction = 'out' WHERE school_id = 1", []);
    await db.execute("UPDATE students SET section = 'B' WHERE school_id = 1 AND id <= 800", []);
  });
  cloud.clearLog();
  cloud.failRoute({ method: 'POST', path: '/rest/v1/tessary_sync_records', times: 2, delayMs: 1 });
  cloud.failRoute({ method: 'POST', path: '/rest/v1/tessary_sync_records', times: 1, status: 503, body: 'down' });
  let failed;
  try {
    failed = await push(first);
  } finally {
    cloud.clearFaults();
  }
  assert.deepEqual(failed, { ok: false, count: 0, error: 'Supabase sync upsert HTTP 503 Service Unavailable: down', nag: false });
  const batches = cloud.log().filter((e) => e.target.startsWith('/rest/v1/tessary_sync_records'));
  assert.deepEqual(batches.map((e) => JSON.parse(e.body).length), [full, full, full]);

  const again = await push(first);
  assert.deepEqual([again.ok, again.count], [true, gateLogs + 800 - 2 * full]);
  assert.equal((await pull(second)).outcome, 'merged');
  assert.equal(rowsOf(second, 'gate_logs', "school_id = 1 AND direction = 'out'").length, gateLogs);
  assert.equal(rowsOf(second, 'students', "school_id = 1 AND section = 'B'").length, 800);
});

test('a wrong passphrase still fails the pull, also when every record is already held', async () => {
  await rename(first, 300, 'Edited once more');
  assert.equal((await push(first)).count, 1);
  const cases = [
    { what: 'a new record to decrypt', before: async () => {} },
    { what: 'every record already held', before: async () => assert.equal((await pull(second)).outcome, 'merged') },
  ];
  for (const c of cases) {
    await c.before();
    const before = nameOn(second, 300);
    const wrong = await pull(second, 'not the passphrase');
    assert.equal(wrong.outcome, 'error', c.what);
    assert.equal(nameOn(second, 300), before, c.what);
    const run = await inPage(second, async ({ engine }) => {
      engine.rememberPassphrase(1, 'not the passphrase');
      return { outcome: await engine.runSyncNow(1, 'S200'), cached: engine.cachedPassphrase(1) };
    });
    assert.deepEqual(run, { outcome: 'error', cached: null }, c.what);
  }
});

test('after a restore, or without a usable fingerprint table, the next push sends everything once', async () => {
  const all = 1 + students + gateLogs + 1; // the schools row, and the student pulled from the older version
  const cases = ['restored from a backup', 'table missing', 'table damaged'];
  for (const c of cases) {
    await inPage(first, async (modules, what) => {
      const spoilers = {
        'restored from a backup': ({ engine, backupFormat }) => backupFormat.buildSnapshot(1, 'S200').then((envelope) => engine.restoreSnapshot(envelope)),
        'table missing': ({ db }) => db.execute('DROP TABLE sync_row_fingerprints', []),
        'table damaged': async ({ db }) => {
          await db.execute('DROP TABLE sync_row_fingerprints', []);
          await db.execute('CREATE TABLE sync_row_fingerprints (junk TEXT)', []);
        },
      };
      await spoilers[what](modules);
    }, c);
    const everything = await push(first);
    assert.deepEqual([everything.ok, everything.count], [true, all], c);
    assert.equal((await push(first)).count, 0, `${c}: remembered again`);
  }
});
