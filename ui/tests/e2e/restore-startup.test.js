// The start-up offer on a computer whose database holds no school but whose backup folder does.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';

import {
  addSchool,
  backupTables,
  closeMessages,
  dump,
  execute,
  inPage,
  listBackups,
  openMessages,
  passphrase,
  restoreInstallation,
  waitForMessages,
  writeBackup,
  writeBackupText,
} from './restore-support.js';

const app = restoreInstallation();
before(() => app.start());
after(() => app.stop());

const olderName = 'tessary-S100-20250101-0900.tessary.bak';
/** The school as the newest backup holds it. */
let backedUp;
let newestName;

/** Starts the offer without waiting; `offerEnded()` waits for it to end. */
const startOffer = () => inPage(app, ({ restore }) => void (window.offerRun = restore.offerStartupRestore()));
const offerEnded = () => app.page.evaluate(() => window.offerRun);
/** Runs the offer to its end, answering RESTORE NOW and the passphrase prompt. */
async function restoreNowWith(typed) {
  await startOffer();
  await waitForMessages(app.page);
  const prompt = app.handleNextDialog({ accept: typed });
  await app.page.locator('.tessary-modal-btn-action').click();
  await prompt;
  await offerEnded();
}
const schoolCount = () => app.db('SELECT COUNT(*) AS n FROM schools')[0].n;

/** Empties every backup table, as on a computer where the program was installed afresh. */
function wipeDatabase() {
  app.db([...backupTables].reverse().map((t) => `DELETE FROM ${t};`).join('\n'));
}

app.test('nothing is offered without backup files, or while a school exists', async () => {
  await startOffer();
  await offerEnded();
  assert.deepEqual(await openMessages(app.page), []);

  await addSchool(app, 1, 'S100');
  await execute(app, [["UPDATE schools SET school_name = 'Old name' WHERE id = 1"]]);
  await writeBackup(app, 1, 'S100', passphrase, olderName);
  await execute(app, [["UPDATE schools SET school_name = 'School S100' WHERE id = 1"]]);
  newestName = (await writeBackup(app, 1, 'S100')).filename;
  backedUp = dump(app);
  assert.deepEqual(await listBackups(app), [newestName, olderName]);

  await startOffer();
  await offerEnded();
  assert.deepEqual(await openMessages(app.page), []);
  wipeDatabase();
});

app.test('LATER, a cancelled or short passphrase and a wrong passphrase restore nothing', async () => {
  const question = {
    kind: 'info',
    message:
      'No school data found locally, but 2 encrypted backup(s) exist.\n\n' +
      `Open Settings after login to restore, or restore now from the newest local file (${newestName}).\n\n` +
      'You will need your backup passphrase.',
    buttons: ['RESTORE NOW', 'LATER'],
  };
  const cancelled = [{ kind: 'error', message: 'Restore cancelled — passphrase required.', buttons: ['ACKNOWLEDGE'] }];
  const cases = [
    { name: 'LATER', answer: 'later', after: [] },
    { name: 'prompt dismissed', answer: 'restore', typed: undefined, after: cancelled },
    { name: 'empty passphrase', answer: 'restore', typed: '', after: cancelled },
    { name: 'five characters', answer: 'restore', typed: '12345', after: cancelled },
    {
      name: 'wrong passphrase',
      answer: 'restore',
      typed: 'not the passphrase',
      after: [{
        kind: 'error',
        message: 'Restore failed. Nothing was restored: the passphrase opens none of the 2 backup(s) of school S100 on this computer.',
        buttons: ['ACKNOWLEDGE'],
      }],
    },
  ];
  for (const c of cases) {
    await startOffer();
    assert.deepEqual(await waitForMessages(app.page), [question], c.name);
    if (c.answer === 'later') {
      await app.page.locator('.tessary-modal-btn-ack').click();
    } else {
      const prompt = app.handleNextDialog({ accept: c.typed });
      await app.page.locator('.tessary-modal-btn-action').click();
      assert.deepEqual(await prompt, { type: 'prompt', message: 'Enter backup passphrase to restore:' }, c.name);
    }
    await offerEnded();
    assert.deepEqual(await openMessages(app.page), c.after, c.name);
    await closeMessages(app.page);
    assert.equal(schoolCount(), 0, c.name);
  }
});

app.test('RESTORE NOW with the passphrase restores the newest file into the empty database', async () => {
  await restoreNowWith(passphrase);
  assert.deepEqual(await openMessages(app.page), [
    { kind: 'success', message: 'Restored school S100. You can log in with your usual credentials.', buttons: ['ACKNOWLEDGE'] },
  ]);
  await closeMessages(app.page);

  assert.deepEqual(dump(app), backedUp);
  // The passphrase typed at start-up is not kept.
  assert.equal(await inPage(app, ({ engine }) => engine.cachedPassphrase(1)), null);
});

app.test('when the newest backup was made with another passphrase, the newest one that opens is restored and named', async () => {
  const newer = 'tessary-S100-29991231-2359.tessary.bak';
  await writeBackup(app, 1, 'S100', 'a mistyped passphrase', newer);
  wipeDatabase();
  await restoreNowWith(passphrase);
  assert.deepEqual(await openMessages(app.page), [{
    kind: 'success',
    message:
      `Restored school S100 from the older backup ${newestName}: the newest (${newer}) does not open with this passphrase.` +
      ' You can log in with your usual credentials.',
    buttons: ['ACKNOWLEDGE'],
  }]);
  await closeMessages(app.page);
  assert.deepEqual(dump(app), backedUp);
});

app.test('the message says what the restored backup could not bring back', async () => {
  const envelope = await inPage(app, ({ backupFormat }) => backupFormat.buildSnapshot(1, 'S100'));
  envelope.tables.students[0].section = { not: 'a value' };
  await writeBackupText(app, 'tessary-S100-30000101-0000.tessary.bak', JSON.stringify(envelope));
  wipeDatabase();
  await restoreNowWith(passphrase);
  assert.deepEqual(await openMessages(app.page), [{
    kind: 'success',
    message:
      'Restored school S100. You can log in with your usual credentials.\n\n' +
      '1 value(s) in the backup could not be restored and were left empty.',
    buttons: ['ACKNOWLEDGE'],
  }]);
  await closeMessages(app.page);
  assert.deepEqual(app.db(`SELECT section FROM students WHERE id = ${envelope.tables.students[0].id}`), [{ section: null }]);
});
