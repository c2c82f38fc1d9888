// The cloud sync panel against the cloud stand-in: SYNC NOW pushes the school, PULL FROM CLOUD
// merges it back after a safety copy, and a cloud that fails in the middle of a push leaves the
// local data whole and says so.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';

import {
  answerQuestion, closeMessages, expectText, fillPanel, listedBackups, nextMessage, openSettings, statusLines, storedSync,
  watchProgress,
} from './settings-support.js';
import { installation, startCloud } from './sync-support.js';

let cloud;
let app;
const passphrase = 'cloud panel passphrase';

before(async () => {
  cloud = await startCloud();
  app = installation(cloud);
  await app.start();
  app.school = await openSettings(app);
});

after(async () => {
  await app?.stop();
  await cloud?.stop();
});

/** Adds `count` students to the school, named "Pupil <n>". */
function addStudents(count, from = 1) {
  const rows = Array.from({ length: count }, (_, i) => `(${app.school.schoolId}, 'Pupil ${from + i}', '5')`);
  app.db(`INSERT INTO students (school_id, full_name, class) VALUES ${rows.join(', ')};`);
}

/** A test of this file, with a screenshot of the page when it fails. */
function cloudTest(name, fn) {
  test(name, async () => {
    try {
      await fn(app);
    } catch (error) {
      await app.screenshot(name).catch(() => {});
      throw error;
    }
  });
}

const students = () => app.db(`SELECT id, full_name, class FROM students WHERE school_id = ${app.school.schoolId} ORDER BY id;`);
const cloudRows = async (table) =>
  (await cloud.sql(`select count(*)::int as n from public.${table} where school_code = $1`, [app.school.code]))[0].n;

cloudTest('the panel shows the cloud as connected', async ({ page }) => {
  const box = await page.evaluate(() => {
    const element = document.getElementById('cloudSyncStatusBox');
    return [element.textContent, getComputedStyle(element).color];
  });
  assert.deepEqual(box, [
    'Cloud: Connected — vault + encrypted row sync [students, teachers, staff, ops, bills, LMS, settings]',
    'rgb(0, 227, 131)',
  ]);
});

cloudTest('SYNC NOW pushes the school to the vault and the row sync', async ({ page }) => {
  addStudents(3);
  await fillPanel(page, { cloudBackupPassphrase: passphrase });
  const watch = await watchProgress(page);
  await page.click('#backupNowBtn');
  const shown = await nextMessage(page);
  const progress = await watch.stop();
  await closeMessages(page);
  assert.ok(progress.buttonsDisabled, 'the run buttons were disabled meanwhile');
  assert.ok(
    progress.texts.some((text) => /^Encrypting and uploading the school’s data… \d+ of \d+ rows$/.test(text)),
    `the rows pushed are counted: ${JSON.stringify(progress.texts)}`,
  );
  assert.equal(shown.kind, 'success', shown.message);
  const local = shown.message.match(/^Encrypted sync complete\.\n\nLocal: (.+)\nRows pushed: (\d+)\n\nSupabase: vault \+ row sync uploaded \(ciphertext only\)\.$/);
  assert.ok(local, shown.message);
  assert.ok(existsSync(local[1]));
  assert.equal(Number(local[2]), await cloudRows('tessary_sync_records'));
  assert.ok(Number(local[2]) >= 5, 'the school, its settings and three pupils at least');
  assert.equal(await cloudRows('tessary_data_vault'), 1);
  const sent = JSON.stringify(await cloud.sql('select payload_cipher from public.tessary_sync_records'));
  assert.ok(!sent.includes('Pupil 1'), 'only ciphertext reaches the cloud');
  await page.waitForFunction(() => !document.getElementById('backupNowBtn').disabled);
  assert.equal((await statusLines(page))[2], `Path: supabase://tessary_data_vault/${app.school.code}`);
});

cloudTest('PULL FROM CLOUD asks first, keeps a safety copy, and merges the cloud back', async ({ page }) => {
  const pushed = students();
  app.db(
    `UPDATE students SET full_name = 'Local edit' WHERE id = ${pushed[0].id};` +
      `DELETE FROM students WHERE id = ${pushed[2].id};` +
      // Forget what this computer pushed, so that the pull merges every record again (records
      // it pushed itself are otherwise passed over).
      `DELETE FROM sync_row_fingerprints WHERE school_id = ${app.school.schoolId};`,
  );
  const edited = students();
  const backupsBefore = await listedBackups(page);
  await fillPanel(page, { cloudBackupPassphrase: passphrase });

  await page.click('#pullCloudBackupBtn');
  const question = await nextMessage(page);
  assert.deepEqual(question, {
    message: 'Pull from Supabase (row sync + vault) and merge into this school? Newer cloud rows win.',
    kind: 'info',
    buttons: ['PULL & MERGE', 'CANCEL'],
  });
  await answerQuestion(page, false);
  assert.deepEqual(students(), edited, 'CANCEL changes nothing');

  await page.click('#pullCloudBackupBtn');
  await nextMessage(page);
  await answerQuestion(page, true);
  await expectText(page, 'Cloud merge complete (vault: restored, rows: merged). Re-open modules if lists look stale.', 'success');
  assert.deepEqual(students(), pushed);

  await page.waitForFunction((count) => document.getElementById('cloudBackupFileSelect').options.length > count + 1, backupsBefore.length);
  const added = (await listedBackups(page)).filter((name) => !backupsBefore.includes(name));
  assert.equal(added.length, 1);
  assert.match(added[0], /-pre-restore\.tessary\.bak$/);
});

cloudTest('a cloud failing in the middle of a push leaves local data whole and reports the failure', async ({ page }) => {
  // More new rows than one batch holds (500 records).
  addStudents(560, 100);
  const before = students();
  // The first batch of records goes through, every later one and the vault upload fail.
  cloud.failRoute({ method: 'POST', path: '/rest/v1/tessary_sync_records', times: 1, delayMs: 1 });
  cloud.failRoute({ method: 'POST', path: '/rest/v1/tessary_sync_records', status: 503, body: 'cloud down' });
  cloud.failRoute({ method: 'POST', path: '/rest/v1/tessary_data_vault', status: 503, body: 'cloud down' });
  try {
    await fillPanel(page, { cloudBackupPassphrase: passphrase });
    await page.click('#backupNowBtn');
    const shown = await nextMessage(page);
    await closeMessages(page);
    assert.equal(shown.kind, 'error');
    assert.match(shown.message, /^Encrypted sync complete\.\n\nLocal: (.+)\nRows pushed: \d+\n\nSupabase warning: .*503/s);
    assert.ok(existsSync(shown.message.match(/Local: (.+)\n/)[1]), 'the local backup is written');
  } finally {
    cloud.clearFaults();
  }
  assert.deepEqual(students(), before);
  const stored = storedSync(app, app.school.schoolId);
  assert.match(stored.last_error, /503/);
  assert.equal(stored.sync_fail_count, 1);
  await page.waitForFunction(() => document.querySelector('.cloud-sync-error')?.textContent.startsWith('Last error: '));
});
