// The accountancy page in the real program: the bills tab, a Nepali reminder draft and the
// printable bill. Started by accountancy.test.sh inside Xvfb with isolated folders.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { Driver, EnvironmentError } from './webdriver_client.mjs';

const binary = process.env.TESSARY_BIN;
const outputDir = process.env.TESSARY_DESKTOP_OUTPUT;
const dbFile = join(process.env.XDG_DATA_HOME, process.env.TESSARY_IDENTIFIER, 'tessary.db');
const password = 'Blue-Heron-2026';
const driverLog = [];
let driver;
let session;

function run(command, args, input) {
  const r = spawnSync(command, args, { input, encoding: 'utf8' });
  if (r.error) throw new EnvironmentError(`cannot run ${command}: ${r.error.message}`);
  return r;
}

function sqlite(sql) {
  const r = run('sqlite3', ['-bail', '-json', '-cmd', '.timeout 5000', dbFile], sql);
  if (r.status !== 0) throw new Error(`sqlite3 failed: ${r.stderr}`);
  return r.stdout.trim() ? JSON.parse(r.stdout) : [];
}

async function until(what, check, seconds = 20) {
  for (let end = Date.now() + seconds * 1000; Date.now() < end; await sleep(150)) {
    if (await check()) return;
  }
  assert.fail(`timed out waiting for ${what}`);
}

const shown = (css) => session.exec('return document.querySelector(arguments[0]) !== null;', [css]);
const waitFor = (css) => until(css, () => shown(css));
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

async function screenshot(name) {
  await session.execAsync(`const done = arguments[arguments.length - 1];
    requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`);
  await sleep(300);
  writeFileSync(join(outputDir, `accountancy-${name}.png`), await session.screenshot());
}

before(async () => {
  driver = await Driver.forProgram((s) => driverLog.push(s));
  session = await driver.session(binary);
  await session.setScriptTimeout(15000);
});

after(async () => {
  writeFileSync(join(outputDir, 'accountancy-driver.log'), driverLog.join(''));
  try {
    await session?.end();
  } finally {
    await driver?.stop();
  }
});

test('a school with a bill opens on the bills tab', async () => {
  await session.navigate('tessary://localhost/index.html');
  await waitFor('#loginForm');
  await sleep(1500);
  await acknowledge(); // the start-up update check has no update site here
  await click('#registerSchoolLink');
  await waitFor('#registerSchoolForm');
  await fill({ regSchoolName: 'Everest School', regPhone: '9800000000', regEmail: 'office@everest.example', regUsername: 'bursar', regPassword: password, regConfirmPassword: password });
  await click('#registerSchoolForm button[type="submit"]');
  await until('the school code', async () => (await messages()).some((m) => m.startsWith('Your School Code:')));
  const code = (await messages()).join('\n').match(/TESSARY-\d{4}/)[0];
  await acknowledge();
  await waitFor('#loginForm');
  await fill({ schoolCode: code, username: 'bursar', password });
  await click('#loginForm button[type="submit"]');
  await waitFor('.dash-grid');

  const [{ id: school }] = sqlite(`SELECT id FROM schools WHERE school_code = '${code}';`);
  sqlite(`INSERT INTO students (school_id, full_name, class, section, guardian_name, guardian_phone)
      VALUES (${school}, 'Asha Rai', '8', 'A', 'Hari Rai', '9800000001');
    INSERT INTO fee_invoices (school_id, invoice_no, student_name, class_label, description, amount, status, student_id, amount_paid, discount_type, discount_value, due_at)
      VALUES (${school}, 'INV-00012345', 'Asha Rai', '8-A', 'Monthly fee (tuition), Transportation fee', 3600, 'partial', last_insert_rowid(), 1000, 'percent', 10, '2026-12-31');
    INSERT INTO fee_invoice_lines (invoice_id, school_id, fee_type_id, description, amount)
      SELECT id, ${school}, NULL, 'Monthly fee (tuition)', 2500 FROM fee_invoices WHERE invoice_no = 'INV-00012345';
    INSERT INTO fee_invoice_lines (invoice_id, school_id, fee_type_id, description, amount)
      SELECT id, ${school}, NULL, 'Transportation fee', 1500 FROM fee_invoices WHERE invoice_no = 'INV-00012345';`);
  await click('#navAccountancy');
  await waitFor('#invoiceListContainer tbody tr');
  await screenshot('bills');
});

test('the Nepali reminder draft is drawn in Devanagari', async () => {
  await click('.acct-tab[data-tab="reminders"]');
  await waitFor('#reminderListContainer .draft-reminder-btn');
  await click('#reminderListContainer .draft-reminder-btn');
  await click('#reminderLangNp');
  await until('the Nepali draft', async () => (await session.exec(`return document.getElementById('reminderDraftText').value;`)).startsWith('नमस्कार'));
  assert.equal(run('fc-list', [':lang=ne']).stdout.trim() !== '', true, 'a Devanagari font is installed (scripts/install-deps.sh)');
  await screenshot('reminder-nepali');
});

test('PRINT shows the bill sheet over the page', async () => {
  await click('.acct-tab[data-tab="bills"]');
  await click('#invoiceListContainer .print-inv-btn');
  await waitFor('#billPrintOverlay:not([hidden]) .bill-sheet');
  await screenshot('bill-sheet');
});
