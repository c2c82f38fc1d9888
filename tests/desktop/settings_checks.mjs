// The Settings page in the real program: a theme saved and applied at once, and SYNC NOW against
// the cloud stand-in. Started by settings.test.sh inside Xvfb with isolated folders.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { startCloudStandIn } from '../stand-ins/cloud/server.mjs';
import { Driver, EnvironmentError } from './webdriver_client.mjs';

const binary = process.env.TESSARY_BIN;
const outputDir = process.env.TESSARY_DESKTOP_OUTPUT;
const dbFile = join(process.env.XDG_DATA_HOME, process.env.TESSARY_IDENTIFIER, 'tessary.db');
const password = 'Blue-Heron-2026';
const driverLog = [];
let cloud;
let driver;
let session;
let code;

function sqlite(sql) {
  const r = spawnSync('sqlite3', ['-bail', '-json', '-cmd', '.timeout 5000', dbFile], { input: sql, encoding: 'utf8' });
  if (r.error) throw new EnvironmentError(`cannot run sqlite3: ${r.error.message}`);
  if (r.status !== 0) throw new Error(`sqlite3 failed: ${r.stderr}`);
  return r.stdout.trim() ? JSON.parse(r.stdout) : [];
}

async function until(what, check, seconds = 30) {
  for (let end = Date.now() + seconds * 1000; Date.now() < end; await sleep(150)) {
    if (await check()) return;
  }
  assert.fail(`timed out waiting for ${what}`);
}

const shown = (css) => session.exec('return document.querySelector(arguments[0]) !== null;', [css]);
const waitFor = (css, seconds) => until(css, () => shown(css), seconds);
// Clicks from a later task, so a click that opens a modal dialog never holds up the driver.
const click = (css) => session.exec('setTimeout(() => document.querySelector(arguments[0]).click(), 0);', [css]);
const fill = (values) =>
  session.exec(`for (const [id, value] of Object.entries(arguments[0])) {
    const field = document.getElementById(id);
    field.value = value;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  }`, [values]);
const messages = () => session.exec(`return [...document.querySelectorAll('body > .tessary-modal-overlay .tessary-modal-message')].map((m) => m.textContent);`);
const acknowledge = () => session.exec(`for (const b of document.querySelectorAll('body > .tessary-modal-overlay .tessary-modal-btn-ack')) b.click();`);
const accent = () => session.exec(`return getComputedStyle(document.documentElement).getPropertyValue('--primary-container').trim();`);

async function screenshot(name) {
  await session.execAsync(`const done = arguments[arguments.length - 1];
    requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`);
  await sleep(300);
  writeFileSync(join(outputDir, `settings-${name}.png`), await session.screenshot());
}

before(async () => {
  cloud = await startCloudStandIn();
  await cloud.ready();
  // The program reads the cloud's address and key from its environment, which wins over any file.
  Object.assign(process.env, { SUPABASE_URL: cloud.url, SUPABASE_ANON_KEY: cloud.anonKey, SSL_CERT_FILE: cloud.caFile });
  driver = await Driver.forProgram((s) => driverLog.push(s));
  session = await driver.session(binary);
  await session.setScriptTimeout(15000);
});

after(async () => {
  writeFileSync(join(outputDir, 'settings-driver.log'), driverLog.join(''));
  try {
    await session?.end();
  } finally {
    await driver?.stop();
    await cloud?.stop();
  }
});

test('a signed-in school opens Settings', async () => {
  await session.navigate('tessary://localhost/index.html');
  await waitFor('#loginForm');
  await sleep(1500);
  await acknowledge(); // the start-up update check has no update site here
  await click('#registerSchoolLink');
  await waitFor('#registerSchoolForm');
  await fill({ regSchoolName: 'Everest School', regPhone: '9800000000', regEmail: 'office@everest.example', regUsername: 'admin', regPassword: password, regConfirmPassword: password });
  await click('#registerSchoolForm button[type="submit"]');
  await until('the school code', async () => (await messages()).some((m) => m.startsWith('Your School Code:')));
  code = (await messages()).join('\n').match(/TESSARY-\d{4}/)[0];
  await acknowledge();
  await waitFor('#loginForm');
  await fill({ schoolCode: code, username: 'admin', password });
  await click('#loginForm button[type="submit"]');
  await waitFor('.dash-grid');
  await click('#navSettings');
  await waitFor('#saveThemeBtn');
  await until('the cloud status', async () => (await session.exec(`return document.getElementById('cloudSyncStatusBox').textContent;`)).startsWith('Cloud: Connected'));
});

test('SAVE THEME stores the variant and colours the window at once', async () => {
  await click('.theme-variant-card[data-variant="plasma_magenta"]');
  await click('#saveThemeBtn');
  await until('the saved message', async () => (await messages()).includes('Theme saved for this school.'));
  await acknowledge();
  assert.equal(await accent(), '#ff2bd6');
  const [row] = sqlite(`SELECT theme_accent, theme_variant FROM school_settings WHERE school_id = (SELECT id FROM schools WHERE school_code = '${code}');`);
  assert.deepEqual(row, { theme_accent: '#ff2bd6', theme_variant: 'plasma_magenta' });
  await screenshot('theme');
});

test('SYNC NOW with the configured key uploads the school to the cloud', async () => {
  await session.exec(`document.querySelector('.cloud-sync-panel').scrollIntoView();`);
  await click('#backupNowBtn');
  await until('the sync report', async () => (await messages()).some((m) => m.startsWith('Encrypted sync complete.')), 120);
  const [report] = await messages();
  assert.match(report, /\n\nSupabase: vault \+ row sync uploaded \(ciphertext only\)\.$/, report);
  const vault = await cloud.sql('select count(*)::int as n from public.tessary_data_vault where school_code = $1', [code]);
  assert.equal(vault[0].n, 1);
  const rows = await cloud.sql('select count(*)::int as n from public.tessary_sync_records where school_code = $1', [code]);
  assert.ok(rows[0].n > 0);
  await screenshot('sync-now');
  await acknowledge();
  await until('the status lines', async () => (await session.exec(`return document.getElementById('cloudSyncStatusLines').textContent;`)).includes(`supabase://tessary_data_vault/${code}`));
  await screenshot('sync-panel');
});
