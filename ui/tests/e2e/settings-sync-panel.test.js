// The cloud sync panel of a computer whose cloud is not set up: its texts, SAVE SYNC SETTINGS with
// the interval clamped, SYNC NOW without and with a passphrase, a sync folder that cannot be
// written, record texts holding markup, and a typed passphrase that does not open the newest backup.
import assert from 'node:assert/strict';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import {
  answerQuestion, expectText, fillPanel, listedBackups, nextMessage, closeMessages, showSettings, sqlText, statusLines, storedSync,
  useSettingsApp, watchProgress,
} from './settings-support.js';
import { openDialogs } from './signin-support.js';

const app = useSettingsApp();
const passphrase = 'panel passphrase 1';

const cloudOff =
  'WARNING: Advanced cloud OFF — add SUPABASE_URL + SUPABASE_ANON_KEY (Desktop FULL-CLOUD-SYNC-SETUP.txt). ' +
  'Encrypted local + OneDrive backups still run; enable Supabase for full multi-PC cloud.';
const savedOff =
  'Settings saved. Supabase keys missing — encrypted backups go local + OneDrive. Paste SUPABASE_URL + SUPABASE_ANON_KEY to enable advanced cloud vault.';
const passphraseNeeded = 'Enter an encryption passphrase (at least 6 characters), or set CLOUD_ENCRYPTION_KEY in .env.';

app.test('a new school: cloud off, automatic sync on every 15 minutes, never synced, no backups listed', async ({ page }) => {
  const view = await page.evaluate(() => {
    const box = document.getElementById('cloudSyncStatusBox');
    const value = (id) => document.getElementById(id).value;
    return {
      header: document.querySelector('.cloud-sync-panel .label-caps').textContent,
      box: box.textContent,
      boxColour: getComputedStyle(box).color,
      enabled: document.getElementById('cloudBackupEnabled').checked,
      fields: ['cloudBackupPassphrase', 'cloudBackupHint', 'cloudBackupSyncFolder', 'cloudBackupInterval'].map(value),
      buttons: [...document.querySelectorAll('.cloud-sync-actions button')].map((b) => [b.id, b.textContent]),
      options: [...document.getElementById('cloudBackupFileSelect').options].map((o) => [o.value, o.textContent]),
      passphraseType: document.getElementById('cloudBackupPassphrase').type,
    };
  });
  assert.deepEqual(view, {
    header: 'CLOUD SYNC // FULL DATA (ON BY DEFAULT)',
    box: cloudOff,
    boxColour: 'rgb(255, 138, 128)',
    enabled: true,
    fields: ['', '', '', '15'],
    buttons: [
      ['saveCloudBackupBtn', 'SAVE SYNC SETTINGS'],
      ['backupNowBtn', 'SYNC NOW'],
      ['pullCloudBackupBtn', 'PULL FROM CLOUD'],
      ['restoreBackupBtn', 'RESTORE FROM FILE'],
    ],
    options: [['', '— Select local .tessary.bak —']],
    passphraseType: 'password',
  });
  assert.deepEqual(await statusLines(page), ['Last sync: Never', 'Last Supabase vault: Never', 'Path: —']);
});

app.test('SAVE SYNC SETTINGS clamps the interval, trims the texts, and keeps no short passphrase', async ({ page }) => {
  const cases = [
    ['', 15, 1],
    ['0', 15, 1],
    ['-5', 1, 1],
    ['125', 125, 3],
    ['20000', 10080, 168],
  ];
  for (const [interval, minutes, hours] of cases) {
    await fillPanel(page, { cloudBackupEnabled: false, cloudBackupHint: '  motto 1999 ', cloudBackupSyncFolder: '   ', cloudBackupInterval: interval, cloudBackupPassphrase: '12345' });
    await page.click('#saveCloudBackupBtn');
    await expectText(page, savedOff, 'success');
    const stored = storedSync(app, app.school.schoolId);
    assert.deepEqual(
      [stored.enabled, stored.passphrase_hint, stored.sync_folder, stored.interval_minutes, stored.interval_hours],
      [0, 'motto 1999', null, minutes, hours],
      `interval "${interval}"`,
    );
  }
  // The five characters were not kept: SYNC NOW with an empty field finds no passphrase.
  await fillPanel(page, { cloudBackupPassphrase: '' });
  await page.click('#backupNowBtn');
  await expectText(page, passphraseNeeded, 'error');
  assert.ok(!JSON.stringify(storedSync(app, app.school.schoolId)).includes('12345'));
});

app.test('SYNC NOW without any passphrase writes nothing', async ({ page }) => {
  const before = storedSync(app, app.school.schoolId);
  for (const typed of ['', '12345']) {
    await fillPanel(page, { cloudBackupPassphrase: typed, cloudBackupHint: 'changed hint', cloudBackupEnabled: true });
    await page.click('#backupNowBtn');
    await expectText(page, passphraseNeeded, 'error');
  }
  assert.deepEqual(storedSync(app, app.school.schoolId), before);
  assert.deepEqual(await listedBackups(page), []);
});

app.test('SYNC NOW with a passphrase backs up locally, shows its progress and the new state', async ({ page }) => {
  await fillPanel(page, { cloudBackupPassphrase: passphrase, cloudBackupSyncFolder: '', cloudBackupHint: 'our motto', cloudBackupEnabled: true });
  const watch = await watchProgress(page);
  await page.click('#backupNowBtn');
  const shown = await nextMessage(page);
  const progress = await watch.stop();
  const local = shown.message.match(/^Encrypted sync complete\.\n\nLocal: (.+\.tessary\.bak)\n/)?.[1];
  assert.ok(local && existsSync(local), shown.message);
  assert.equal(shown.kind, 'success');
  assert.equal(
    shown.message,
    `Encrypted sync complete.\n\nLocal: ${local}\nRows pushed: 0\n\n` +
      'Supabase not configured — paste SUPABASE_URL + SUPABASE_ANON_KEY (Desktop FULL-CLOUD-SYNC-SETUP.txt). Local/OneDrive backup is still safe.',
  );
  await closeMessages(page);
  assert.ok(progress.texts.length > 0, 'a progress line showed while the run worked');
  assert.ok(progress.buttonsDisabled, 'the run buttons were disabled meanwhile');

  const stored = storedSync(app, app.school.schoolId);
  assert.equal(stored.last_backup_path, local);
  assert.equal(stored.passphrase_hint, 'our motto');
  assert.equal(stored.enabled, 1);
  assert.ok(!JSON.stringify(stored).includes(passphrase), 'the passphrase is never stored');
  await page.waitForFunction(() => document.getElementById('cloudSyncProgress').hidden && !document.getElementById('backupNowBtn').disabled);
  const lines = await statusLines(page);
  assert.notEqual(lines[0], 'Last sync: Never');
  assert.equal(lines[2], `Path: ${local}`);
  assert.deepEqual(await listedBackups(page), [local.split('/').pop()]);

  // Back on the page, the passphrase field starts empty again.
  await showSettings(page);
  assert.equal(await page.inputValue('#cloudBackupPassphrase'), '');
});

app.test('a sync folder that cannot be made fails the run with the reason', async ({ page }) => {
  // A file where a folder would have to be: refused even for root, who may write anywhere.
  const blocker = join(app.home.root, 'not-a-folder');
  writeFileSync(blocker, 'x');
  await fillPanel(page, { cloudBackupPassphrase: passphrase, cloudBackupSyncFolder: join(blocker, 'backups') });
  await page.click('#backupNowBtn');
  const shown = await nextMessage(page);
  assert.equal(shown.kind, 'error');
  assert.match(shown.message, /^Sync failed\.\n\n\S/);
  await closeMessages(page);
});

app.test('a hint, folder, path and last error holding markup are shown as text', async ({ page }) => {
  const hostile = '"><img src=x onerror="window.__panelRan=1">';
  app.db(
    `UPDATE cloud_backup_meta SET passphrase_hint = ${sqlText(hostile)}, sync_folder = ${sqlText(hostile)}, ` +
      `last_backup_path = ${sqlText(`<b>${hostile}`)}, last_error = ${sqlText(`<i>${hostile}`)} WHERE school_id = ${app.school.schoolId};`,
  );
  await showSettings(page);
  const seen = await page.evaluate(() => ({
    hint: document.getElementById('cloudBackupHint').value,
    folder: document.getElementById('cloudBackupSyncFolder').value,
    error: document.querySelector('.cloud-sync-error').textContent,
    elements: document.querySelectorAll('.cloud-sync-panel img, .cloud-sync-panel b, .cloud-sync-panel i').length,
    ran: window.__panelRan ?? null,
  }));
  assert.deepEqual(seen, { hint: hostile, folder: hostile, error: `Last error: <i>${hostile}`, elements: 0, ran: null });
  assert.equal((await statusLines(page))[2], `Path: <b>${hostile}`);
});

app.test('a typed passphrase that does not open the newest backup is used only once confirmed', async ({ page }) => {
  // Earlier tests may have left backups of two minutes: the newest is the one questioned.
  const backupsBefore = await listedBackups(page);
  const [newest] = backupsBefore;
  assert.ok(newest, 'the school has a backup from the run before');
  const mistyped = 'panel passphrase 2';
  const warning = `This passphrase does not open the newest backup of this school on this computer (${newest}).`;
  await fillPanel(page, { cloudBackupSyncFolder: '' });
  const stateBefore = storedSync(app, app.school.schoolId);

  // SYNC NOW and PULL ask first; TYPE AGAIN stops there, with the field ready for retyping.
  for (const button of ['#backupNowBtn', '#pullCloudBackupBtn']) {
    await fillPanel(page, { cloudBackupPassphrase: mistyped });
    await page.click(button);
    const asked = await nextMessage(page);
    assert.ok(asked.message.startsWith(warning), asked.message);
    assert.deepEqual([asked.kind, asked.buttons], ['error', ['USE IT', 'TYPE AGAIN']]);
    await answerQuestion(page, false);
    await page.waitForFunction(() => !document.getElementById('backupNowBtn').disabled);
    assert.deepEqual(await openDialogs(page), [], `${button}: nothing more is asked or shown`);
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'cloudBackupPassphrase');
  }
  assert.deepEqual(storedSync(app, app.school.schoolId), stateBefore);
  assert.deepEqual(await listedBackups(page), backupsBefore);

  // USE IT on SAVE keeps it; from then on it is the one in use and is not questioned again.
  await fillPanel(page, { cloudBackupPassphrase: mistyped });
  await page.click('#saveCloudBackupBtn');
  assert.ok((await nextMessage(page)).message.startsWith(warning));
  await answerQuestion(page, true);
  await expectText(page, savedOff, 'success');
  await fillPanel(page, { cloudBackupPassphrase: mistyped });
  await page.click('#backupNowBtn');
  const done = await nextMessage(page);
  assert.match(done.message, /^Encrypted sync complete\./);
  await closeMessages(page);
});
