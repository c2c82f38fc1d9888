// Restoring from the cloud vault (the cloud stand-in): a new computer, a computer with local work
// since the upload, and vault rows that must not be restored.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { renameSync, rmSync, writeFileSync } from 'node:fs';

import { startCloudStandIn } from '../../../tests/stand-ins/cloud/server.mjs';
import { addSchool, backupFolder, dump, execute, inPage, listBackups, passphrase, readBackup, restoreInstallation } from './restore-support.js';

let cloud;
let first;
let second;
/** School S100 as uploaded from the first computer. */
let uploaded;

/** Uploads `plaintext` (or the school's snapshot) to the vault under `code`. */
function upload(app, code, { schoolId = null, plaintext = null, raw = null } = {}) {
  return inPage(
    app,
    async ({ backupFormat, bridge, engine }, a) => {
      if (a.raw !== null) {
        return bridge.invokeCommand('supabase_upsert_vault', { schoolCode: a.code, kind: 'full_backup', ciphertext: a.raw, format: '' });
      }
      const plain = a.plaintext ?? JSON.stringify(await backupFormat.buildSnapshot(a.schoolId, a.code));
      return engine.uploadVault(a.code, await backupFormat.encryptBackup(plain, a.pass));
    },
    { code, schoolId, plaintext, raw, pass: passphrase },
  );
}

const pull = (app, code, pass = passphrase) =>
  inPage(app, ({ restore }, a) => restore.pullVaultWithReport(a.code, a.pass), { code, pass });

before(async () => {
  cloud = await startCloudStandIn();
  await cloud.ready();
  first = restoreInstallation({ cloud });
  second = restoreInstallation({ cloud });
  await Promise.all([first.start(), second.start()]);
  await addSchool(first, 1, 'S100');
  await addSchool(first, 2, 'T200');
  assert.deepEqual(await upload(first, 'S100', { schoolId: 1 }), { ok: true, error: null, nag: false });
  uploaded = dump(first, 1);
});

after(async () => {
  await Promise.all([first?.stop(), second?.stop()]);
  await cloud?.stop();
});

test('a new computer pulls the whole school from the vault', async () => {
  assert.equal(await inPage(second, ({ restore }, p) => restore.pullVault('S100', p), passphrase), 'restored');
  assert.deepEqual(dump(second), uploaded);
  assert.deepEqual(await listBackups(second), [], 'nothing local to keep, so no copy');
});

test('a pull over local work keeps that work in a copy first, and a wrong passphrase changes nothing', async () => {
  await execute(first, [
    ["UPDATE schools SET school_name = 'Renamed here' WHERE id = 1"],
    ['INSERT INTO students (id, school_id, full_name, class) VALUES (150, 1, ?, ?)', ['Added here', '7']],
  ]);
  const local = dump(first);
  const otherSchool = dump(first, 2);

  assert.deepEqual(await pull(first, 'S100', 'not the passphrase'), { outcome: 'error', error: 'Wrong passphrase or corrupt backup.', losses: null });
  assert.deepEqual(dump(first), local);
  assert.deepEqual(await listBackups(first), []);

  assert.deepEqual(await pull(first, 'S100'), { outcome: 'restored', error: null, losses: { emptiedValues: 0, leftOutRows: 0 } });
  assert.deepEqual(dump(first, 1), uploaded);
  assert.deepEqual(dump(first, 2), otherSchool);
  const [copy, ...more] = await listBackups(first);
  assert.deepEqual(more, []);
  assert.match(copy, /^tessary-S100-\d{8}-\d{4}-pre-restore\.tessary\.bak$/);
  const saved = await readBackup(first, copy);
  assert.equal(saved.tables.schools[0].school_name, 'Renamed here');
  assert.ok(saved.tables.students.some((row) => row.full_name === 'Added here'));
});

test('an empty, damaged, foreign or misdirected vault row restores nothing', async () => {
  await addSchool(second, 2, 'T200');
  const t200 = JSON.parse(JSON.stringify(await inPage(first, ({ backupFormat }) => backupFormat.buildSnapshot(2, 'T200'))));
  const asLocalSchool1 = structuredClone(t200);
  asLocalSchool1.school_id = 1;
  for (const rows of Object.values(asLocalSchool1.tables)) for (const row of rows) 'school_id' in row ? (row.school_id = 1) : (row.id = 1);
  const cases = [
    { name: 'no row', code: 'NOPE', want: { outcome: 'empty', error: null, losses: null } },
    { name: 'too short', code: 'D1', raw: 'QUJDREVG', want: { outcome: 'error', error: 'Backup file is corrupt or too small.', losses: null } },
    {
      name: 'another format',
      code: 'D2',
      plaintext: JSON.stringify({ ...t200, format: 'tessary.bak.v0' }),
      want: { outcome: 'error', error: 'Unsupported backup format.', losses: null },
    },
    {
      name: "another school's id on this computer",
      code: 'T200',
      plaintext: JSON.stringify(asLocalSchool1),
      want: { outcome: 'error', error: "Backup belongs to school T200, but this computer's school #1 is S100. Nothing was restored.", losses: null },
    },
  ];
  const before = dump(second);
  const names = await listBackups(second);
  for (const c of cases) {
    if (c.raw) assert.equal(await upload(second, c.code, { raw: c.raw }), 'ok', c.name);
    if (c.plaintext) assert.equal((await upload(second, c.code, { plaintext: c.plaintext })).ok, true, c.name);
    assert.deepEqual(await pull(second, c.code), c.want, c.name);
    assert.equal(await inPage(second, ({ restore }, a) => restore.pullVault(a.code, a.p), { code: c.code, p: passphrase }), c.want.outcome);
    assert.deepEqual(dump(second), before, c.name);
    assert.deepEqual(await listBackups(second), names, c.name);
  }
});

test('when the copy of local work cannot be written, the pull restores nothing', async () => {
  await execute(first, [['INSERT INTO students (id, school_id, full_name, class) VALUES (151, 1, ?, ?)', ['Not yet uploaded', '8']]]);
  const local = dump(first);
  // A regular file where the backup folder belongs: the folder cannot be made, so no copy.
  const folder = backupFolder(first);
  renameSync(folder, `${folder}.aside`);
  writeFileSync(folder, 'not a folder');
  try {
    const report = await pull(first, 'S100');
    assert.equal(report.outcome, 'error');
    assert.match(report.error, /^Could not save a copy of the current data before the restore, so nothing was restored: create backup dir: /);
    assert.deepEqual(dump(first), local);
  } finally {
    rmSync(folder);
    renameSync(`${folder}.aside`, folder);
  }
});

test('a pull answers what the vault backup could not bring back, for the panel to show', async () => {
  const envelope = await inPage(first, ({ backupFormat }) => backupFormat.buildSnapshot(1, 'S100'));
  envelope.tables.students[0].section = { not: 'a value' };
  envelope.tables.students.push({ id: 160, school_id: 1, full_name: 'Has no class', class: null });
  assert.equal((await upload(first, 'S100', { plaintext: JSON.stringify(envelope) })).ok, true);
  const result = await inPage(first, ({ engine }, p) => engine.pullFromCloud(1, 'S100', p), passphrase);
  assert.equal(result.vault, 'restored');
  assert.deepEqual(result.vaultLosses, { emptiedValues: 1, leftOutRows: 1 });
  assert.deepEqual(first.db(`SELECT section FROM students WHERE id = ${envelope.tables.students[0].id}`), [{ section: null }]);
  assert.deepEqual(first.db('SELECT id FROM students WHERE id = 160'), []);
});
