// Driven by sync_window.sh inside Xvfb: the row sync figures of sync_push.mjs in the real window.
// The sync engine is bundled from the sources and handed to the page through WebDriver; it talks
// to the program's own native side. The pull runs in the same program after its copy of the
// school's rows, fingerprints and pull mark are removed, which is what a second installation
// holds. Prints figures only.
import { writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

import { Driver } from '../tests/desktop/webdriver_client.mjs';
import { startCloud, passphrase } from '../ui/tests/e2e/sync-support.js';
import { counts, figureLines, forgetSchoolRows, pullFigures, pushFigures, rows, seedSchool } from './sync_figures.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const school = { schoolId: 1, code: 'BENCH1', passphrase };

/** The sync engine, the envelope module and the database handle as one script for the page. */
async function engineBundle() {
  const { build } = createRequire(join(root, 'ui/package.json'))('esbuild');
  const out = await build({
    stdin: {
      contents: `import * as engine from './src/sync/index.js';
        import * as backupFormat from './src/sync/backup/backupFormat.js';
        import { getDatabase } from './src/native/database.js';
        globalThis.__syncBench = { engine, backupFormat, getDatabase };`,
      resolveDir: join(root, 'ui'),
    },
    bundle: true,
    format: 'iife',
    target: 'es2022',
    write: false,
  });
  return out.outputFiles[0].text;
}

const cloud = await startCloud();
// The program reads the cloud settings from a .env in its folder and trusts the stand-in's CA.
writeFileSync('.env', `SUPABASE_URL=${cloud.url}\nSUPABASE_ANON_KEY=${cloud.anonKey}\n`);
const driver = await Driver.start({ env: { ...process.env, TESSARY_AUTOMATION: '1', SSL_CERT_FILE: cloud.caFile }, log: () => {} });
let session = null;
try {
  session = await driver.session(process.env.TESSARY_BIN);
  await session.setScriptTimeout(1800000);
  await session.navigate('tessary://localhost/index.html');
  for (let end = Date.now() + 60000; Date.now() < end; await sleep(200)) {
    if (await session.exec("return document.querySelector('#loginForm') !== null;")) break;
  }
  await session.exec(await engineBundle());

  /**
   * Runs one of the page functions of sync_figures.mjs with the bundled modules. The work is
   * started in the page and then polled for: a first push can outlast any one driver request.
   */
  const run = async (fn, arg) => {
    await session.exec(`globalThis.__benchResult = null;
      (async () => {
        const { engine, backupFormat, getDatabase } = globalThis.__syncBench;
        const db = await getDatabase();
        return (${fn.toString()})({ engine, backupFormat, db }, ${JSON.stringify(arg)});
      })().then((value) => { globalThis.__benchResult = { value }; },
        (error) => { globalThis.__benchResult = { error: String(error?.message ?? error) }; });`);
    for (;;) {
      await sleep(1000);
      const result = await session.exec('return globalThis.__benchResult;');
      if (result === null || result === undefined) continue;
      if (result.error !== undefined) throw new Error(`${fn.name}: ${result.error}`);
      return result.value ?? null;
    }
  };

  await run(async ({ db }, s) => {
    await db.execute('INSERT INTO schools (id, school_name, school_code, username, password_hash) VALUES (?, ?, ?, ?, ?)', [s.schoolId, 'Bench School', s.code, 'bench', 'hash']);
  }, school);
  await run(seedSchool, { schoolId: 1, counts });
  const push = await run(pushFigures, school);
  await run(forgetSchoolRows, school);
  const pull = await run(pullFigures, school);
  for (const line of figureLines('real window (WebKitGTK)', rows, push, pull)) console.log(line);
} finally {
  // Ending the session closes the program; stopping the driver alone would leave it running.
  await session?.end().catch(() => {});
  await driver.stop();
  await cloud.stop();
}
// The bundler's service process would keep this script waiting.
const { stop } = createRequire(join(root, 'ui/package.json'))('esbuild');
await stop?.();
