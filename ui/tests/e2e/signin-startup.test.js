// The page's start-up: the sign-in page, the update check and the database with its restore offer
// start together and none waits for another; a database that cannot be opened is reported.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { useApp } from './fixture.js';
import { closeMessages, openDialogs, shownPage, waitForDialogs, waitForPage } from './signin-support.js';

const appDataDir = (app) => join(app.home.dataHome, app.config.identifier);

// An installation without schools but with a backup file: the restore offer is due.
const withBackup = useApp({
  open: false,
  beforeStart(app) {
    mkdirSync(join(appDataDir(app), 'cloud-backups'), { recursive: true, mode: 0o700 });
    writeFileSync(join(appDataDir(app), 'cloud-backups', 'TESSARY-4321_2026-01-02T03-04-05.tessary.bak'), 'not read unless restored');
  },
});

// An installation whose database cannot be opened (a folder stands where the file goes).
const broken = useApp({
  open: false,
  beforeStart(app) {
    mkdirSync(join(appDataDir(app), 'tessary.db'), { recursive: true, mode: 0o700 });
  },
});

/** Holds the page's requests for the update manifest until `release()`. */
async function holdManifest(page) {
  const held = [];
  let holding = true;
  await page.route('**/version.json*', (route) => (holding ? held.push(route) : route.fallback()));
  return {
    held,
    async release() {
      holding = false;
      // Later requests pass straight on; the route stays, since taking it away while a held
      // request is being passed on can lose that request.
      for (const route of held) await route.fallback();
    },
  };
}

withBackup.test('the sign-in page and the restore offer come while the update check still waits', async ({ page }) => {
  const manifest = await holdManifest(page);
  await withBackup.open();
  await waitForPage(page, 'login');
  const [offer] = await waitForDialogs(page);
  assert.equal(
    offer.message,
    'No school data found locally, but 1 encrypted backup(s) exist.\n\n' +
      'Open Settings after login to restore, or restore now from the newest local file (TESSARY-4321_2026-01-02T03-04-05.tessary.bak).\n\n' +
      'You will need your backup passphrase.',
  );
  assert.deepEqual(offer.buttons.map((b) => b.label), ['RESTORE NOW', 'LATER']);
  assert.ok(manifest.held.length >= 1, 'the update check asked for the manifest');
  assert.deepEqual(manifest.held.map((route) => route.request().method()), manifest.held.map(() => 'GET'));

  await manifest.release();
  await page.click('.tessary-modal-btn-ack');
  await page.waitForTimeout(500);
  assert.deepEqual(await openDialogs(page), [], 'an up-to-date version shows nothing');
  assert.equal(await shownPage(page), 'login');
});

withBackup.test('CHECK FOR UPDATES is off while its check runs and reports the result', async ({ page }) => {
  const manifest = await holdManifest(page);
  await page.click('#checkUpdatesBtn');
  await page.waitForFunction(() => document.getElementById('checkUpdatesBtn').disabled);
  assert.equal(await shownPage(page), 'login', 'the button does not submit the sign-in form');
  assert.deepEqual(await openDialogs(page), []);
  await manifest.release();
  const [result] = await waitForDialogs(page);
  assert.match(result.message, /^You have \d+\.\d+\.\d+\nLatest is \d+\.\d+\.\d+\n\nYou are up to date\.$/);
  await closeMessages(page);
  await page.waitForFunction(() => !document.getElementById('checkUpdatesBtn').disabled);
});

broken.test('a database that cannot be opened is reported over the sign-in page', async ({ page }) => {
  await broken.open();
  await waitForPage(page, 'login');
  const dialogs = await waitForDialogs(page);
  const failure = dialogs.find((d) => d.message.startsWith('Database error: '));
  assert.ok(failure, JSON.stringify(dialogs));
  assert.equal(failure.message, 'Database error: "unable to open database file"');
  assert.match(failure.titleClass, /\berror\b/);
});
