// The sync engine in a page whose cloud does not answer, and the online probe.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';

import { addSchool, closedPort, inPage, installation, passphrase, rowsOf, startCloud } from './sync-support.js';

let cloud;
let app;

before(async () => {
  // The stand-in gives the test CA; the installation is pointed at a port where nothing listens.
  cloud = await startCloud();
  app = installation({ ...cloud, url: `https://127.0.0.1:${await closedPort()}` });
  await app.start();
  await addSchool(app, { id: 1, code: 'S100' });
});

after(async () => {
  await app?.stop();
  await cloud?.stop();
});

test('with the cloud down every cloud step fails with its text, the local backup is kept and the failure counted', async () => {
  const outcome = await inPage(app, async ({ engine }, p) => {
    engine.rememberPassphrase(1, p);
    return {
      vault: await engine.uploadVault('S100', 'ciphertext'),
      pull: await engine.pullSyncRecords(1, 'S100', p),
      run: await engine.runSync(1, 'S100', { force: true }),
    };
  }, passphrase);
  assert.equal(outcome.vault.ok, false);
  assert.match(outcome.vault.error, /^Supabase vault upsert failed: /);
  assert.equal(outcome.pull, 'error');
  assert.equal(outcome.run, 'error', 'a run whose vault upload and row push both failed is not a success');

  const settings = rowsOf(app, 'cloud_backup_meta', 'school_id = 1')[0];
  assert.match(settings.last_error, /^Supabase vault upsert failed: .* \| Supabase sync upsert failed: /);
  assert.ok(!settings.last_error.includes(passphrase));
  assert.equal(settings.sync_fail_count, 1);
  assert.equal(settings.last_supabase_at, null);
  assert.ok(settings.last_backup_path.endsWith('.tessary.bak') && existsSync(settings.last_backup_path));
});

test('the online probe: a HEAD request to the update manifest, and an offline run marks every table', async () => {
  const seen = [];
  const listener = (request) => {
    if (request.url().includes('/version.json')) seen.push({ method: request.method(), url: request.url() });
  };
  app.page.on('request', listener);
  const online = await inPage(app, async ({ engine }) => ({
    online: await engine.isOnline(),
    manifestUrl: (await import('/__ui_src__/config/updateSite.js')).manifestUrl,
  }));
  app.page.off('request', listener);
  assert.equal(online.online, true);
  assert.equal(seen.length, 1);
  assert.equal(seen[0].method, 'HEAD');
  assert.ok(seen[0].url.startsWith(`${online.manifestUrl}?t=`), seen[0].url);

  const offline = await inPage(app, async ({ engine }) => {
    Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => false });
    try {
      return { online: await engine.isOnline(), run: await engine.runSync(1, 'S100', { force: true }) };
    } finally {
      delete navigator.onLine;
    }
  });
  assert.deepEqual(offline, { online: false, run: 'offline' });
  const marks = app.db("SELECT table_name, row_key, op, attempts FROM cloud_sync_queue WHERE school_id = 1 ORDER BY id;");
  assert.equal(marks.length, 21);
  assert.ok(marks.every((m) => m.row_key === '*' && m.op === 'upsert' && m.attempts === 0));
  assert.equal(marks[0].table_name, 'schools');
});
