// The Settings page in the real program: a theme saved and applied at once, and SYNC NOW against
// the cloud stand-in. Started by settings.test.sh inside Xvfb with isolated folders.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import { startCloudStandIn } from '../stand-ins/cloud/server.mjs';
import { appDataDir, driveProgram, outputDir } from './driven_program.mjs';
import { pageSteps, registerAndSignIn, sqlite, until } from './school_steps.mjs';

const dbFile = join(appDataDir(), 'tessary.db');
const school = { name: 'Everest School', phone: '9800000000', email: 'office@everest.example', username: 'admin', password: 'Blue-Heron-2026' };
let cloud;
let code;

const program = driveProgram('settings', {
  async start() {
    cloud = await startCloudStandIn();
    await cloud.ready();
    // The program reads the cloud's address and key from its environment, which wins over any file.
    Object.assign(process.env, { SUPABASE_URL: cloud.url, SUPABASE_ANON_KEY: cloud.anonKey, SSL_CERT_FILE: cloud.caFile });
  },
  stop: () => cloud?.stop(),
});
const ui = pageSteps(program, { outputDir, prefix: 'settings-' });

const text = (id) => ui.exec('return document.getElementById(arguments[0]).textContent;', [id]);

test('a signed-in school opens Settings', async () => {
  code = await registerAndSignIn(ui, school);
  await ui.click('#navSettings');
  await ui.waitFor('#saveThemeBtn');
  await until('the cloud status', async () => (await text('cloudSyncStatusBox')).startsWith('Cloud: Connected'));
});

test('SAVE THEME stores the variant and colours the window at once', async () => {
  await ui.click('.theme-variant-card[data-variant="plasma_magenta"]');
  await ui.click('#saveThemeBtn');
  await until('the saved message', async () => (await ui.messages()).includes('Theme saved for this school.'));
  await ui.acknowledge();
  const accent = await ui.exec(`return getComputedStyle(document.documentElement).getPropertyValue('--primary-container').trim();`);
  assert.equal(accent, '#ff2bd6');
  const [row] = sqlite(dbFile, `SELECT theme_accent, theme_variant FROM school_settings WHERE school_id = (SELECT id FROM schools WHERE school_code = '${code}');`);
  assert.deepEqual(row, { theme_accent: '#ff2bd6', theme_variant: 'plasma_magenta' });
  await ui.screenshot('theme');
});

test('SYNC NOW with the configured key uploads the school to the cloud', async () => {
  await ui.exec(`document.querySelector('.cloud-sync-panel').scrollIntoView();`);
  await ui.click('#backupNowBtn');
  await until('the sync report', async () => (await ui.messages()).some((m) => m.startsWith('Encrypted sync complete.')), 120);
  const [report] = await ui.messages();
  assert.match(report, /\n\nSupabase: vault \+ row sync uploaded \(ciphertext only\)\.$/, report);
  const count = async (table) => (await cloud.sql(`select count(*)::int as n from public.${table} where school_code = $1`, [code]))[0].n;
  assert.equal(await count('tessary_data_vault'), 1);
  assert.ok((await count('tessary_sync_records')) > 0);
  await ui.screenshot('sync-now');
  await ui.acknowledge();
  await until('the status lines', async () => (await text('cloudSyncStatusLines')).includes(`supabase://tessary_data_vault/${code}`));
  await ui.screenshot('sync-panel');
});
