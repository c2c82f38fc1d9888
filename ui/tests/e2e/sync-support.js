// Shared by the sync browser tests: the cloud stand-in, installations (harness + page) that talk
// to it, and running the sync engine inside an installation's page.

import { writeFileSync } from 'node:fs';
import net from 'node:net';
import { join } from 'node:path';
import { after, before } from 'node:test';

import { startCloudStandIn } from '../../../tests/stand-ins/cloud/server.mjs';
import { App } from './fixture.js';
import { pageScriptServer } from './page-scripts.js';

export const passphrase = 'school passphrase 1';

/**
 * Two installations sharing one cloud stand-in, started before the file's tests (then
 * `ready({cloud, first, second})` runs, the file's own set-up) and stopped after them.
 */
export function twoInstallations(ready) {
  const run = {};
  before(async () => {
    run.cloud = await startCloud();
    run.first = installation(run.cloud);
    run.second = installation(run.cloud);
    await Promise.all([run.first.start(), run.second.start()]);
    await ready(run);
  });
  after(async () => {
    await Promise.all([run.first?.stop(), run.second?.stop()]);
    await run.cloud?.stop();
  });
}

/** The cloud stand-in with its database already started. */
export async function startCloud() {
  const cloud = await startCloudStandIn();
  await cloud.ready();
  return cloud;
}

/** A loopback port on which nothing listens. */
export async function closedPort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

/**
 * One installation: its own data folder, a `.env` in its current folder naming the cloud, and
 * the stand-in's test CA (trusted only through the process environment). Not started yet.
 */
export function installation({ url, anonKey, caFile }) {
  return new App({
    beforeStart(app) {
      writeFileSync(join(app.home.root, '.env'), `SUPABASE_URL=${url}\nSUPABASE_ANON_KEY=${anonKey}\n`);
      app.home.env.SSL_CERT_FILE = caFile;
    },
  });
}

const scriptUrl = pageScriptServer('__sync_test__');

/**
 * Runs `fn({engine, rowPull, backupFormat, db}, arg)` inside the installation's page: `engine`
 * is the sync engine module, `rowPull` the pull module, `backupFormat` the envelope module and
 * `db` the page's database handle. `fn` runs in the page, so it must not use anything from the
 * test's scope; `arg` must be JSON.
 */
export async function inPage(app, fn, arg = null) {
  const urls = {
    engine: await app.sourceUrl('sync/index.js'),
    rowPull: await app.sourceUrl('sync/rows/rowPull.js'),
    database: await app.sourceUrl('native/database.js'),
    backupFormat: await app.sourceUrl('sync/backup/backupFormat.js'),
    run: await scriptUrl(app, fn.toString()),
  };
  return app.page.evaluate(
    async ({ urls, arg }) => {
      const engine = await import(urls.engine);
      const rowPull = await import(urls.rowPull);
      const backupFormat = await import(urls.backupFormat);
      const db = await (await import(urls.database)).getDatabase();
      const { default: run } = await import(urls.run);
      return run({ engine, rowPull, backupFormat, db }, arg);
    },
    { urls, arg },
  );
}

/** Adds a school through the page's database handle; answers nothing. */
export function addSchool(app, { id, code, name = `School ${code}` }) {
  return inPage(
    app,
    async ({ db }, s) => {
      await db.execute(
        'INSERT INTO schools (id, school_name, school_code, username, password_hash) VALUES (?, ?, ?, ?, ?)',
        [s.id, s.name, s.code, `user-${s.code}`, 'hash'],
      );
    },
    { id, code, name },
  );
}

/** Rows of a table as the sqlite3 tool reads the installation's database file, by id. */
export function rowsOf(app, table, where = '1') {
  const order = table === 'school_settings' || table === 'cloud_backup_meta' ? 'school_id' : 'id';
  return app.db(`SELECT * FROM ${table} WHERE ${where} ORDER BY ${order};`);
}
