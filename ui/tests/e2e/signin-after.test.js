// After sign-in, with no cloud and no configured key on a computer that is online: the sync
// passphrase prompt and what each answer does, and a sign-out that comes before it.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { useApp } from './fixture.js';
import { openDialogs, registerSchool, signInToDashboard, signOut, texts, waitForPage, watchPrompts } from './signin-support.js';

const app = useApp();
let credentials;

const backupsDir = () => join(app.home.dataHome, app.config.identifier, 'cloud-backups');
const backupFiles = () => (existsSync(backupsDir()) ? readdirSync(backupsDir()).filter((f) => f.endsWith('.tessary.bak')) : []);

/** Signs in answering the passphrase prompt with `answer` (null: cancel); waits for the prompt. */
async function signInAnswering(page, answer) {
  const prompts = watchPrompts(page, answer);
  await signInToDashboard(page, credentials);
  for (let i = 0; i < 100 && prompts.seen.length === 0; i += 1) await page.waitForTimeout(100);
  // Whatever the answer started has had time to end.
  await page.waitForTimeout(1500);
  prompts.stop();
  return prompts.seen;
}

app.test('the prompt asks for the passphrase; cancelling it keeps the user signed in without a message', async ({ page }) => {
  await waitForPage(page, 'login');
  credentials = { code: await registerSchool(page, { username: 'afteradmin' }), username: 'afteradmin' };
  const seen = await signInAnswering(page, null);
  assert.deepEqual(seen, [{ type: 'prompt', message: texts.passphrasePrompt }]);
  assert.deepEqual(await openDialogs(page), []);
  assert.equal(await page.locator('#logout-btn').count(), 1, 'still signed in');
  assert.deepEqual(backupFiles(), []);
  await signOut(page);
});

app.test('an answer shorter than 6 characters skips the sync without a message', async ({ page }) => {
  const seen = await signInAnswering(page, 'abcde');
  assert.equal(seen.length, 1);
  assert.deepEqual(await openDialogs(page), []);
  assert.deepEqual(backupFiles(), []);
  await signOut(page);
});

app.test('a passphrase runs the sync for this sign-in only, and is kept nowhere', async ({ page }) => {
  const passphrase = 'quartz-lantern-77';
  const seen = await signInAnswering(page, passphrase);
  assert.equal(seen.length, 1);
  assert.deepEqual(await openDialogs(page), []);
  // The sync runs on after the prompt; a loaded machine may need longer than the prompt's wait.
  for (let end = Date.now() + 60_000; backupFiles().length === 0 && Date.now() < end; ) await page.waitForTimeout(200);
  const files = backupFiles();
  assert.ok(files.length >= 1, 'the sync wrote a local backup');
  for (const file of files) assert.ok(!readFileSync(join(backupsDir(), file), 'utf8').includes(passphrase));
  assert.ok(!readFileSync(app.dbPath).includes(passphrase));
  await signOut(page);

  // Signing out forgot it: the next sign-in asks again.
  const again = await signInAnswering(page, null);
  assert.equal(again.length, 1);
  await signOut(page);
});

app.test('a passphrase that does not open the newest backup is used only once confirmed', async ({ page }) => {
  // The right one opens the newest backup: no question.
  assert.equal((await signInAnswering(page, 'quartz-lantern-77')).length, 1);
  assert.deepEqual(await openDialogs(page), []);
  await signOut(page);
  const before = backupFiles().sort();
  const newest = before.at(-1);
  const contents = () => backupFiles().sort().map((f) => `${f}:${readFileSync(join(backupsDir(), f), 'utf8')}`).join('\n');
  const beforeContents = contents();

  const mistyped = 'quartz-lantren-77';
  const prompts = watchPrompts(page, mistyped);
  await signInToDashboard(page, credentials);
  const warning = async () => {
    for (let i = 0; i < 100; i += 1) {
      const [dialog] = await openDialogs(page);
      if (dialog) return dialog;
      await page.waitForTimeout(100);
    }
    return null;
  };
  const first = await warning();
  assert.ok(first, 'a warning comes up');
  const expected = `This passphrase does not open the newest backup of this school on this computer (${newest}).`;
  assert.ok(first.message.startsWith(expected), first.message);
  assert.deepEqual(first.buttons.map((b) => b.label), ['USE IT', 'TYPE AGAIN']);
  assert.equal(contents(), beforeContents, 'nothing is backed up with it while the question is open');

  // TYPE AGAIN asks again; the same mistake brings the same question; USE IT goes ahead.
  await page.locator('.tessary-modal-btn-ack').click();
  assert.ok(await warning(), 'asked again');
  assert.equal(prompts.seen.length, 2);
  await page.locator('.tessary-modal-btn-action').click();
  for (let i = 0; i < 100 && contents() === beforeContents; i += 1) await page.waitForTimeout(100);
  prompts.stop();
  assert.notEqual(contents(), beforeContents, 'once confirmed, the sync backs up with it');
  await signOut(page);
});

app.test('signing out while the update check still runs: nothing of the sign-in follows', async ({ page }) => {
  const held = [];
  let holding = true;
  // Only the update check's GET waits; the sync's online probe (HEAD) passes.
  await page.route('**/version.json*', (route) =>
    holding && route.request().method() === 'GET' ? held.push(route) : route.fallback(),
  );
  const prompts = watchPrompts(page, 'some-passphrase');
  const filesBefore = backupFiles().length;
  const syncBefore = app.db('SELECT * FROM cloud_backup_meta;');

  await signInToDashboard(page, credentials);
  for (let i = 0; i < 100 && held.length === 0; i += 1) await page.waitForTimeout(100);
  assert.equal(held.length, 1, 'the sign-in started its update check');
  await signOut(page);
  holding = false;
  for (const route of held) await route.fallback();
  await page.waitForTimeout(2500);
  prompts.stop();

  assert.deepEqual(prompts.seen, [], 'no passphrase prompt over the sign-in page');
  assert.deepEqual(await openDialogs(page), []);
  assert.equal(backupFiles().length, filesBefore);
  assert.deepEqual(app.db('SELECT * FROM cloud_backup_meta;'), syncBefore);
  assert.equal(await page.locator('#loginForm').count(), 1);
});
