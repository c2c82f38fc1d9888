import { test } from 'node:test';
import assert from 'node:assert/strict';

import { createSealingKey, encryptBackup, encryptWithKey } from '../../src/sync/backup/backupFormat.js';
import { forgetDerivedKeys } from '../../src/sync/backup/derivedKeys.js';
import { pullSyncRecords, pullSyncRecordsWithReport } from '../../src/sync/rows/rowPull.js';
import { callsOf, installSyncFakes } from './support/syncFakes.js';

const world = installSyncFakes();
const passphrase = 'correct horse';
const pushTime = '2026-01-31T08:15:00.000Z';

const columns = {
  schools: ['id', 'school_name', 'school_code', 'phone', 'email', 'username', 'password_hash', 'created_at'],
  students: ['id', 'school_id', 'full_name', 'class'],
  library_books: ['id', 'school_id', 'title'],
  library_issues: ['id', 'school_id', 'book_id', 'borrower_name'],
  school_settings: ['school_id', 'logo_data_url', 'theme_accent'],
};

// The records of these tests come from one push: one salt and key for all.
const sealingKeys = new Map();
async function record(table, row, fields = {}) {
  const p = fields.passphrase ?? passphrase;
  if (!sealingKeys.has(p)) sealingKeys.set(p, createSealingKey(p));
  return {
    school_code: 'S4',
    table_name: table,
    row_key: String(row.id ?? row.school_id),
    device_id: 'dev-2',
    payload_cipher: await encryptWithKey(JSON.stringify(row), await sealingKeys.get(p)),
    deleted: 0,
    updated_at: pushTime,
    ...fields,
  };
}

const written = () => world.units.flat();

test('a pull writes only what it may: skips, own columns, positional values, parents first', async () => {
  world.reset({ columns });
  world.meta.rows.push({ school_id: 4, enabled: 1, interval_hours: 1, interval_minutes: 15, last_row_sync_at: '2026-01-30T00:00:00.000Z', sync_fail_count: 2 });
  // The newest record merged before; the pull starts a day earlier.
  world.pullMark = '2026-01-31T06:00:00.000Z';
  world.cloudRecords = [
    // One push, the child before its parent, as the cloud may order them.
    await record('library_issues', { id: 5, school_id: 4, book_id: 9, borrower_name: 'Asha' }),
    await record('library_books', { id: 9, school_id: 4, title: 'Atlas', shelf: 'not a column' }),
    await record('students', { id: 1, school_id: 4, full_name: 'deleted "0"', class: '1' }, { deleted: '0' }),
    await record('students', { id: 2, school_id: 4, full_name: 'deleted 1', class: '1' }, { deleted: 1 }),
    await record('students', { id: 3, school_id: 4, full_name: 'deleted true', class: '1' }, { deleted: true }),
    await record('students', { id: 4, school_id: 4, full_name: 'deleted false', class: '1' }, { deleted: false }),
    await record('students', { id: 6, school_id: 4, full_name: 'deleted null', class: '1' }, { deleted: null }),
    await record('students', { id: 7, school_id: 4, full_name: 'no payload', class: '1' }, { payload_cipher: '' }),
    await record('students', { id: 8, school_id: 99, full_name: 'another school', class: '1' }),
    await record('students; DROP TABLE x', { id: 1, school_id: 4 }),
    await record('cloud_backup_meta', { school_id: 4, enabled: 0 }),
  ];

  assert.equal(await pullSyncRecords(4, 'S4', passphrase), 'merged');
  assert.deepEqual(callsOf(world, 'supabase_fetch_sync_records'), [{ schoolCode: 'S4', since: '2026-01-30T06:00:00.000Z' }]);

  const statements = written();
  assert.deepEqual(
    statements.map((s) => s.values[0]),
    [4, 6, 9, 5],
    'in table order, so the book before its loan; the deleted, empty, foreign and other-school records skipped',
  );
  assert.deepEqual(statements[2], {
    query:
      'INSERT OR REPLACE INTO library_books (id, school_id, title) SELECT ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM library_books WHERE id = ? AND school_id IS NOT ?)',
    values: [9, 4, 'Atlas', 9, 4],
    onError: 'skip',
  });
  assert.equal(world.meta.rows[0].sync_fail_count, 0);
  assert.ok(world.meta.rows[0].last_row_sync_at > '2026-01-30T00:00:00.000Z');
  assert.equal(world.pullMark, pushTime, 'the newest record merged');
});

test('the school row updates in place; the settings row keeps the local logo unless a new one arrives', async () => {
  world.reset({ columns });
  world.tables.school_settings = [{ school_id: 4, logo_data_url: 'data:image/png;base64,LOCAL' }];
  world.cloudRecords = [
    await record('schools', { id: 4, school_name: 'Renamed', school_code: 'S4', username: 'hill' }),
    await record('schools', { id: 5, school_name: 'Other', school_code: 'S4', username: 'x' }),
    await record('school_settings', {
      school_id: 4, logo_data_url: null, theme_accent: '#ff0000', logo_omitted: true, logo_ref: 'local:school_settings:4',
    }),
  ];
  assert.equal(await pullSyncRecords(4, 'S4', passphrase), 'merged');
  assert.deepEqual(written().map(({ query, values }) => ({ query, values })), [
    {
      query:
        'INSERT INTO schools (id, school_name, school_code, username) VALUES (?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET school_name=excluded.school_name, school_code=excluded.school_code, username=excluded.username',
      values: [4, 'Renamed', 'S4', 'hill'],
    },
    {
      query: 'INSERT OR REPLACE INTO school_settings (school_id, logo_data_url, theme_accent) VALUES (?, ?, ?)',
      values: [4, 'data:image/png;base64,LOCAL', '#ff0000'],
    },
  ]);

  // Without a local logo the payload's null stays.
  world.reset({ columns, cloudRecords: [world.cloudRecords[2]] });
  assert.equal(await pullSyncRecords(4, 'S4', passphrase), 'merged');
  assert.deepEqual(written()[0].values, [4, null, '#ff0000']);

  // A computer that never had the logo pushes its row back without one: the logo stays here.
  // A new logo does arrive.
  const cases = [
    [{ school_id: 4, logo_data_url: null, theme_accent: '#00ff00' }, 'data:image/png;base64,LOCAL'],
    [{ school_id: 4, logo_data_url: '', theme_accent: '#00ff00' }, 'data:image/png;base64,LOCAL'],
    [{ school_id: 4, logo_data_url: 'data:image/png;base64,NEW', theme_accent: '#00ff00' }, 'data:image/png;base64,NEW'],
  ];
  for (const [row, logo] of cases) {
    world.reset({ columns, cloudRecords: [await record('school_settings', row)] });
    world.tables.school_settings = [{ school_id: 4, logo_data_url: 'data:image/png;base64,LOCAL' }];
    assert.equal(await pullSyncRecords(4, 'S4', passphrase), 'merged');
    assert.deepEqual(written()[0].values, [4, logo, '#00ff00'], JSON.stringify(row));
  }
});

test('a row is written after the rows it refers to, whatever their order in the cloud; one that fails is tried again', async () => {
  world.reset({ columns });
  world.cloudRecords = [
    await record('library_issues', { id: 5, school_id: 4, book_id: 9, borrower_name: 'Asha' }, { updated_at: '2026-01-31T08:00:00.000Z' }),
    await record('library_books', { id: 9, school_id: 4, title: 'Atlas' }, { updated_at: '2026-01-31T09:00:00.000Z' }),
  ];
  // The loan's foreign key holds only once the book is in; and its first write fails all the same.
  let bookIn = false;
  let loanTries = 0;
  world.unitAnswer = (s) => {
    if (s.query.includes('INTO library_books')) bookIn = true;
    if (!s.query.includes('INTO library_issues')) return 1;
    loanTries += 1;
    return bookIn && loanTries > 1 ? 1 : 0;
  };
  assert.equal(await pullSyncRecords(4, 'S4', passphrase), 'merged');
  assert.deepEqual(world.units.map((unit) => unit.map((s) => s.values[0])), [[9, 5], [5]]);
});

test('pull outcomes without a write', async () => {
  const cases = [
    { what: 'not configured', setup: { configured: false }, outcome: 'not_configured', fetches: 0 },
    { what: 'nothing new', setup: { cloudRecords: [] }, outcome: 'empty', fetches: 1 },
    { what: 'fetch fails', setup: { cloudRecords: () => Promise.reject('Supabase request failed: x') }, outcome: 'error', fetches: 1 },
    {
      what: 'every record skipped',
      setup: { cloudRecords: [await record('students', { id: 1, school_id: 4 }, { deleted: 1 })] },
      outcome: 'empty',
      fetches: 1,
    },
    {
      what: 'nothing writable',
      setup: { cloudRecords: [await record('students', { id: 1, school_id: 4 })], unitAnswer: () => 0 },
      outcome: 'empty',
      fetches: 1,
    },
    {
      // A mistyped passphrase decrypts nothing: a failure, not an empty cloud.
      what: 'wrong passphrase',
      setup: { cloudRecords: [await record('students', { id: 1, school_id: 4 }, { passphrase: 'another one' })] },
      outcome: 'error',
      fetches: 1,
    },
  ];
  for (const c of cases) {
    world.reset({ columns, ...c.setup });
    world.meta.rows.push({ school_id: 4, enabled: 1, interval_hours: 1, interval_minutes: 15, last_row_sync_at: null, sync_fail_count: 1 });
    assert.equal(await pullSyncRecords(4, 'S4', passphrase), c.outcome, c.what);
    assert.equal(callsOf(world, 'supabase_fetch_sync_records').length, c.fetches, c.what);
    if (c.fetches) assert.deepEqual(callsOf(world, 'supabase_fetch_sync_records')[0], { schoolCode: 'S4', since: null });
    assert.equal(world.meta.rows[0].last_row_sync_at, null, `${c.what}: bound unchanged`);
    assert.equal(world.meta.rows[0].sync_fail_count, 1, `${c.what}: count unchanged`);
  }
});

/** Counts the key derivations made while `fn` runs. */
async function countDerivations(fn) {
  const subtle = globalThis.crypto.subtle;
  const original = subtle.deriveKey;
  let count = 0;
  subtle.deriveKey = function (...args) {
    count += 1;
    return original.apply(this, args);
  };
  try {
    const result = await fn();
    return { result, count };
  } finally {
    subtle.deriveKey = original;
  }
}

test('one key derivation per push; records this computer holds are passed over', async () => {
  forgetDerivedKeys();
  const sealing = await createSealingKey(passphrase);
  const onePush = [];
  for (let id = 1; id <= 30; id += 1) {
    const row = { id, school_id: 4, full_name: `S${id}`, class: '1' };
    onePush.push({ ...(await record('students', row)), payload_cipher: await encryptWithKey(JSON.stringify(row), sealing) });
  }
  // Older computers salt every row: each still decrypts, one derivation each.
  const perRow = [];
  for (const row of [{ id: 31, school_id: 4, full_name: 'Old', class: '2' }, { id: 32, school_id: 4, full_name: 'Older', class: '2' }]) {
    perRow.push({ ...(await record('students', row)), payload_cipher: await encryptBackup(JSON.stringify(row), passphrase) });
  }
  world.reset({ columns, cloudRecords: [...onePush, ...perRow] });
  world.tables.students = [...onePush, ...perRow].map((_, i) => ({ id: i + 1, school_id: 4, full_name: 'x', class: '1' }));

  const first = await countDerivations(() => pullSyncRecordsWithReport(4, 'S4', passphrase));
  assert.equal(first.result.outcome, 'merged');
  assert.equal(first.result.applied, 32);
  assert.equal(first.count, 3, 'one for the push, one per salted row');
  assert.equal(world.prints.size, 32);

  // The same records again (the day of overlap): nothing decrypted but one, to check the passphrase.
  forgetDerivedKeys();
  world.units = [];
  const again = await countDerivations(() => pullSyncRecordsWithReport(4, 'S4', passphrase));
  assert.deepEqual([again.result.outcome, again.result.unchanged, again.result.applied], ['empty', 32, 0]);
  assert.equal(again.count, 1);
  assert.deepEqual(world.units, []);
  // …which still catches a mistyped passphrase.
  const wrong = await pullSyncRecordsWithReport(4, 'S4', 'mistyped passphrase');
  assert.deepEqual([wrong.outcome, wrong.wrongPassphrase], ['error', true]);
});

test('bad records are passed over, counted and named; the good ones still merge', async () => {
  const good = await record('students', { id: 1, school_id: 4, full_name: 'Good', class: '1' });
  const cases = [
    { what: 'truncated', change: (r) => ({ ...r, payload_cipher: r.payload_cipher.slice(0, 30) }), count: 'undecryptable' },
    { what: 'cut in the tag', change: (r) => ({ ...r, payload_cipher: r.payload_cipher.slice(0, -8) }), count: 'undecryptable' },
    { what: 'not Base64', change: (r) => ({ ...r, payload_cipher: '%%% not base64 %%%' }), count: 'undecryptable' },
    { what: 'another passphrase', change: async () => record('students', { id: 2, school_id: 4 }, { passphrase: 'another one' }), count: 'undecryptable' },
    { what: 'another school', change: async () => record('students', { id: 2, school_id: 9, full_name: 'X' }), count: 'refused' },
    { what: 'not a row', change: async (r) => ({ ...r, row_key: '2', payload_cipher: await encryptBackup('[1,2]', passphrase) }), count: 'unreadable' },
    { what: 'not JSON', change: async (r) => ({ ...r, row_key: '2', payload_cipher: await encryptBackup('{"id":', passphrase) }), count: 'unreadable' },
  ];
  for (const c of cases) {
    const bad = await c.change(await record('students', { id: 2, school_id: 4, full_name: 'Bad', class: '1' }));
    world.reset({ columns, cloudRecords: [bad, good] });
    world.tables.students = [{ id: 1, school_id: 4, full_name: 'Good', class: '1' }];
    const report = await pullSyncRecordsWithReport(4, 'S4', passphrase);
    assert.equal(report.outcome, 'merged', c.what);
    assert.equal(report.applied, 1, c.what);
    assert.equal(report[c.count], 1, c.what);
    assert.match(report.problem, /^Cloud rows not merged: 1 /, c.what);
    assert.deepEqual([...world.prints.keys()], ['students/1'], `${c.what}: only the merged row is remembered`);
  }
});

test('a pull tells its caller the records handled of the records fetched', async () => {
  world.reset({ columns });
  world.cloudRecords = [];
  for (let id = 1; id <= 450; id += 1) world.cloudRecords.push(await record('students', { id, school_id: 4, full_name: `S${id}` }));
  const seen = [];
  assert.equal(await pullSyncRecords(4, 'S4', passphrase, { onProgress: (p) => seen.push(p) }), 'merged');
  assert.deepEqual(seen[0], { phase: 'pull', done: 0, total: 450 });
  assert.deepEqual(seen.at(-1), { phase: 'pull', done: 450, total: 450 });
  assert.ok(seen.length >= 4, 'reported as it goes');
  assert.ok(seen.every((p, i) => i === 0 || p.done >= seen[i - 1].done));
});

test('the pull mark: the newest cloud time seen, whatever this computer\'s clock says; the next pull starts a day before it', async () => {
  const cases = [
    { what: 'records of one push', stamps: ['2026-01-31T08:00:00.000Z', '2026-01-31T09:30:00.000Z'], mark: '2026-01-31T09:30:00.000Z' },
    { what: 'a stamp that is not a time is passed over', stamps: ['2026-01-31T08:00:00.000Z', 'yesterday'], mark: '2026-01-31T08:00:00.000Z' },
    { what: 'cloud times years after this computer\'s clock', stamps: ['2099-01-01T00:00:00.000Z'], mark: '2099-01-01T00:00:00.000Z' },
    { what: 'cloud times years before it', stamps: ['2001-05-01T00:00:00.000Z'], mark: '2001-05-01T00:00:00.000Z' },
  ];
  for (const c of cases) {
    world.reset({ columns });
    world.cloudRecords = await Promise.all(c.stamps.map((stamp, i) => record('students', { id: i + 1, school_id: 4, full_name: 'A' }, { updated_at: stamp })));
    assert.equal(await pullSyncRecords(4, 'S4', passphrase), 'merged', c.what);
    assert.equal(world.pullMark, c.mark, c.what);
    const mark = world.pullMark;
    await pullSyncRecords(4, 'S4', passphrase);
    const since = callsOf(world, 'supabase_fetch_sync_records')[1].since;
    assert.equal(Date.parse(mark) - Date.parse(since), 24 * 60 * 60 * 1000, c.what);
  }
});
