// Sign-in with the school's cloud configured (the cloud stand-in, a configured key): the sign-in
// run pulls first and then pushes, without asking for a passphrase; the third failed run in a row
// brings the repeated-failure alert.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { App } from './fixture.js';
import { startCloud } from './sync-support.js';
import {
  closeMessages,
  expectMessage,
  openDialogs,
  registerSchool,
  signInToDashboard,
  signOut,
  texts,
  waitForPage,
  watchPrompts,
} from './signin-support.js';

let cloud;
const app = new App({
  beforeStart(started) {
    writeFileSync(
      join(started.home.root, '.env'),
      `SUPABASE_URL=${cloud.url}\nSUPABASE_ANON_KEY=${cloud.anonKey}\nCLOUD_ENCRYPTION_KEY=configured-key-for-tests-42\n`,
    );
    started.home.env.SSL_CERT_FILE = cloud.caFile;
  },
});

before(async () => {
  cloud = await startCloud();
  await app.start();
});

after(async () => {
  await app.stop();
  await cloud?.stop();
});

let credentials;

/** The stand-in's requests as "METHOD /rest/v1/<table>", in the order received. */
const restCalls = () =>
  cloud.log().map((entry) => `${entry.method} ${entry.target.split('?')[0]}`).filter((call) => call.includes('/rest/v1/'));

async function until(what, check, seconds = 20) {
  for (let end = Date.now() + seconds * 1000; Date.now() < end; await new Promise((r) => setTimeout(r, 100))) {
    if (check()) return;
  }
  assert.fail(`timed out waiting for ${what}: ${JSON.stringify(restCalls())}`);
}

app.test('the sign-in run pulls the school\'s rows first, then pushes them and the vault', async ({ page }) => {
  await waitForPage(page, 'login');
  credentials = { code: await registerSchool(page, { username: 'cloudadmin' }), username: 'cloudadmin' };
  assert.deepEqual(restCalls(), [], 'registration sends nothing to the cloud');
  const prompts = watchPrompts(page);
  await signInToDashboard(page, credentials);
  await until('the push', () => restCalls().includes('POST /rest/v1/tessary_sync_records'));
  await until('the vault upload', () => restCalls().includes('POST /rest/v1/tessary_data_vault'));
  prompts.stop();

  const calls = restCalls();
  const firstPull = calls.indexOf('GET /rest/v1/tessary_sync_records');
  assert.ok(firstPull >= 0, JSON.stringify(calls));
  assert.ok(firstPull < calls.indexOf('POST /rest/v1/tessary_sync_records'), JSON.stringify(calls));
  assert.ok(firstPull < calls.indexOf('POST /rest/v1/tessary_data_vault'), JSON.stringify(calls));
  assert.deepEqual(prompts.seen, [], 'a configured key needs no prompt');
  assert.deepEqual(await openDialogs(page), []);
  const rows = await cloud.sql(`select count(*)::int as n from public.tessary_sync_records where school_code = '${credentials.code}'`);
  assert.ok(rows[0].n >= 1);
  await signOut(page);
});

app.test('a third failed run in a row shows the repeated-failure alert; the user stays signed in', async ({ page }) => {
  const [school] = app.db(`SELECT id FROM schools WHERE school_code = '${credentials.code}';`);
  app.db(`UPDATE cloud_backup_meta SET sync_fail_count = 2 WHERE school_id = ${school.id};`);
  // A push sends only changed rows: one change gives this run's push something to fail on.
  app.db(`INSERT INTO students (school_id, full_name, class, section) VALUES (${school.id}, 'Mina Tamang', '5', 'A');`);
  for (const path of ['/rest/v1/tessary_sync_records', '/rest/v1/tessary_data_vault']) {
    cloud.failRoute({ method: 'POST', path, status: 503, body: 'down' });
  }
  try {
    await signInToDashboard(page, credentials);
    await expectMessage(page, texts.syncAlert, 'error');
    assert.equal(await page.locator('.dash-grid').count(), 1);
  } finally {
    cloud.clearFaults();
  }
  await closeMessages(page);
  await signOut(page);
});
